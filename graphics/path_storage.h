// Private to the graphics library: how a path keeps its elements, so that the context can hand
// them to Cairo without a callback per element.
#pragma once

#include <vector>

#include "graphics/path.h"

struct QdGPath {
  // One command per element (QdGPathCommand values 1-5) and its points, in order.
  std::vector<uint8_t> verbs;
  std::vector<QdGPoint> points;
  // Index into points of the last subpath's move, or -1.
  int64_t lastMoveIndex = -1;
  bool isValid = true;
  bool isMutable = true;
  int32_t referenceCount = 1;
};

// Whether the path may be changed now; an immutable path is poisoned by the attempt.
inline bool QdGPathBeginChange(QdGPathRef path) {
  if (path == nullptr || !path->isValid) return false;
  if (!path->isMutable) {
    path->isValid = false;
    return false;
  }
  return true;
}

// Points per command.
inline uint32_t QdGPathCommandPointCount(uint8_t command) {
  static const uint8_t kCounts[6] = {0, 1, 1, 3, 2, 0};
  return command < 6 ? kCounts[command] : 0;
}

// Elliptic arc pieces in radians; start mode 0 none, 1 move to the first point, 2 line to it.
void QdGPathAppendArc(QdGPathRef path, int start_mode, QdGPoint centre, QdGSize radii,
                      float start, float sweep, float rotation);
