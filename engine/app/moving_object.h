// Objects gliding along paths of points: one record per moving object, advanced by the wait
// loop each time it handles pending messages, so several objects move while scripts run.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"

struct QdMovingObject {
  QdObjectHandle object;
  std::vector<QdPoint> points;
  uint16_t last_index = 0;             // number of points - 1
  uint16_t segment = 0;                // the point where the current segment starts
  int16_t target_x = 0, target_y = 0;  // top-left that centres the object on the segment's end
  double dx = 0, dy = 0;
  double segment_start = 0, segment_duration = 0;
  double speed = 0;  // pixels per second, constant along the path
  bool no_message = false;
};
