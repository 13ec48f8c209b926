// Dash patterns with their offset folded in: the lengths, on and off in turn, as they run from
// the start of a line, starting with an empty dash when the offset ends inside a gap.
#pragma once

#include <stdint.h>

#include <vector>

std::vector<double> QdPrintDashesFromOffset(const uint8_t *lengths, uint32_t count,
                                            uint32_t offset);
