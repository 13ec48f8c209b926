// The curves of the engine's arcs, pie segments and rounded rectangles, computed in integers on
// a half-pixel grid so that an ellipse fitted to an engine rectangle lands on the same positions
// whatever its size; and the conversion of the engine's path records into graphics paths.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

// Command bytes and their points, coordinates in 1/256 pixel.
enum : uint8_t {
  kQdPathMoveTo = 1,
  kQdPathLineTo = 2,
  kQdPathCubicTo = 3,
  kQdPathQuadraticTo = 4,
  kQdPathClose = 5,
};

struct QdPathPoint {
  int32_t x, y;
};

struct QdPath {
  const uint8_t *commands;
  uint32_t commandCount;
  const QdPathPoint *points;
  uint32_t pointCount;
};

// Each adds to the current path of the context; angles are degrees counter-clockwise from
// the right.
void QdGraphicsContextAddArc(QdGContextRef ctx, QdGRectangle rect, uint32_t start,
                             uint32_t angle);
void QdGraphicsContextAddSector(QdGContextRef ctx, QdGRectangle rect, uint32_t start,
                                uint32_t angle);
void QdGraphicsContextAddRoundRect(QdGContextRef ctx, QdGRectangle rect, float radius);
// A new path, or null when it cannot be made or the record asks for more points than it holds.
QdGPathRef QdPathToGPath(const QdPath &path);
