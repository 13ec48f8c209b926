// Tab-stop lists as scripts give them, turned into the stops a field keeps.
#include <gtest/gtest.h>

#include "engine/exec/exec.h"
#include "engine/exec/tab_stops.h"

namespace {

TEST(TabStopsTest, AbsoluteRelativeAndOutOfRangeLists) {
  struct Case {
    bool relative;
    std::vector<uint32_t> values;
    bool converts;
    std::vector<uint16_t> stops;
  } const cases[] = {
      // A value below the previous stop counts from it.
      {false, {10, 20, 5}, true, {10, 20, 25}},
      {true, {10, 20, 5}, true, {10, 30, 35}},
      {false, {}, true, {}},
      {false, {65535}, true, {65535}},
      {false, {65536}, false, {}},
      // A sum past 16 bits is refused rather than wrapped round to a small stop.
      {true, {65000, 1000}, false, {}},
  };
  for (const Case &c : cases) {
    std::vector<uint16_t> stops = {7};
    EXPECT_EQ(QdExecInterfaceConvertTabStops(c.relative, c.values, &stops), c.converts);
    if (c.converts) EXPECT_EQ(stops, c.stops);
    else EXPECT_EQ(stops, std::vector<uint16_t>{7});
  }
}

}  // namespace
