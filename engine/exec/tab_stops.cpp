// Tab-stop lists (see tab_stops.h).
#include "engine/exec/tab_stops.h"

bool QdExecInterfaceConvertTabStops(bool relative, const std::vector<uint32_t> &values,
                                    std::vector<uint16_t> *r_stops) {
  std::vector<uint16_t> stops;
  stops.reserve(values.size());
  uint32_t previous = 0;
  for (uint32_t value : values) {
    if (value > 65535) return false;
    const uint32_t stop = relative || value < previous ? previous + value : value;
    // A sum past 16 bits would wrap into a stop before the earlier ones.
    if (stop > 65535) return false;
    stops.push_back(uint16_t(stop));
    previous = stop;
  }
  *r_stops = std::move(stops);
  return true;
}
