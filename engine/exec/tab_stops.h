// The conversion of a tab-stop list, as scripts give it, into the stops a field keeps: each
// value is a distance from the previous stop when the list is relative or when it is smaller
// than the previous stop, else the stop itself.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// False (error 453 for the caller) when a value does not fit in 16 bits or a stop passes 65535.
bool QdExecInterfaceConvertTabStops(bool relative, const std::vector<uint32_t> &values,
                                    std::vector<uint16_t> *r_stops);
