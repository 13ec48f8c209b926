// Rectangle arithmetic on 16-bit geometry. Edges are formed in 32 bits (x and y sign-extended,
// width and height zero-extended) and stored back with 16-bit wrap-around.
#include "graphics/rectangle.h"

#include <stdlib.h>

namespace {

int32_t Right(QdRectangle rect) {
  return int32_t(rect.x) + int32_t(rect.width);
}

int32_t Bottom(QdRectangle rect) {
  return int32_t(rect.y) + int32_t(rect.height);
}

bool IsEmpty(QdRectangle rect) {
  return rect.width == 0 || rect.height == 0;
}

int32_t Max(int32_t a, int32_t b) {
  return a > b ? a : b;
}

int32_t Min(int32_t a, int32_t b) {
  return a < b ? a : b;
}

// One axis of QdRectangleConstrain: the extent pushed inside [b, b + size), the start winning.
int32_t ConstrainAxis(int32_t start, int32_t extent, int32_t b, int32_t size) {
  if (start + extent > b + size) start = b + size - extent;
  return Max(start, b);
}

// One axis of QdRectangleClipTo: clips the span [start, start + extent) to [b, b + size).
void ClipAxis(int16_t &start, uint16_t &extent, int32_t b, int32_t size) {
  int32_t oldStart = start, oldEnd = int32_t(start) + int32_t(extent);
  int32_t newStart = oldStart, newExtent = extent;
  if (oldStart < b) {
    newExtent = newExtent > b - oldStart ? newExtent - (b - oldStart) : 0;
    newStart = b;
  }
  if (oldEnd > b + size) newExtent = newStart > b + size ? 0 : b + size - newStart;
  start = int16_t(newStart);
  extent = uint16_t(newExtent);
}

}  // namespace

bool gGrid = false;
uint16_t gGridSize = 8;

void QdRectangleSet(QdRectangle *r_rect, int16_t x, int16_t y, uint16_t width, uint16_t height) {
  *r_rect = {x, y, width, height};
}

bool QdRectangleContainsPoint(QdRectangle rect, int32_t x, int32_t y) {
  return x >= rect.x && x < Right(rect) && y >= rect.y && y < Bottom(rect);
}

bool QdRectangleIsInside(QdRectangle inner, QdRectangle outer) {
  return inner.x >= outer.x && Right(inner) <= Right(outer) && inner.y >= outer.y &&
         Bottom(inner) <= Bottom(outer);
}

QdRectangle QdRectangleIntersect(QdRectangle a, QdRectangle b) {
  // An empty operand is the answer itself, so its position survives.
  if (IsEmpty(a)) return a;
  if (IsEmpty(b)) return b;
  int32_t x = Max(a.x, b.x), y = Max(a.y, b.y);
  int32_t width = Min(Right(a), Right(b)) - x, height = Min(Bottom(a), Bottom(b)) - y;
  return {int16_t(x), int16_t(y), uint16_t(Max(width, 0)), uint16_t(Max(height, 0))};
}

bool QdRectangleTouches(QdRectangle a, QdRectangle b) {
  // A line (zero width or height) touches when it lies on the rectangle's edge or inside it.
  if (b.width == 0) {
    b.width = 1;
    if (a.x > b.x) b.x--;
  }
  if (b.height == 0) {
    b.height = 1;
    if (a.y > b.y) b.y--;
  }
  return !IsEmpty(QdRectangleIntersect(a, b));
}

QdRectangle QdRectangleUnion(QdRectangle a, QdRectangle b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  int32_t x = Min(a.x, b.x), y = Min(a.y, b.y);
  return {int16_t(x), int16_t(y), uint16_t(Max(Right(a), Right(b)) - x),
          uint16_t(Max(Bottom(a), Bottom(b)) - y)};
}

QdRectangle QdRectangleInset(QdRectangle rect, int32_t n) {
  int32_t width = 2 * n > int32_t(rect.width) ? 0 : int32_t(rect.width) - 2 * n;
  int32_t height = 2 * n > int32_t(rect.height) ? 0 : int32_t(rect.height) - 2 * n;
  return {int16_t(rect.x + n), int16_t(rect.y + n), uint16_t(width), uint16_t(height)};
}

QdRectangle QdRectangleOffset(QdRectangle rect, int32_t dx, int32_t dy) {
  return {int16_t(rect.x + dx), int16_t(rect.y + dy), rect.width, rect.height};
}

QdRectangle QdRectangleScale(QdRectangle rect, int32_t n) {
  if (n >= 0)
    return {int16_t(rect.x * n), int16_t(rect.y * n), uint16_t(rect.width * n),
            uint16_t(rect.height * n)};
  return {int16_t(rect.x / -n), int16_t(rect.y / -n), uint16_t(rect.width / -n),
          uint16_t(rect.height / -n)};
}

QdRectangle QdRectangleFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {int16_t(Min(x1, x2)), int16_t(Min(y1, y2)), uint16_t(abs(x2 - x1) + 1),
          uint16_t(abs(y2 - y1) + 1)};
}

QdRectangle QdRectangleCenterSize(QdRectangle outer, QdRectangle size) {
  // Halved by an arithmetic shift, so an odd or negative difference is floored.
  int32_t dx = (int32_t(outer.width) - int32_t(size.width)) >> 1;
  int32_t dy = (int32_t(outer.height) - int32_t(size.height)) >> 1;
  return {int16_t(outer.x + dx), int16_t(outer.y + dy), size.width, size.height};
}

QdRectangle QdRectangleConstrain(QdRectangle rect, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
  return {int16_t(ConstrainAxis(rect.x, rect.width, bx, bw)),
          int16_t(ConstrainAxis(rect.y, rect.height, by, bh)), rect.width, rect.height};
}

QdRectangle QdRectangleClipTo(QdRectangle rect, int32_t bx, int32_t by, int32_t bw, int32_t bh) {
  ClipAxis(rect.x, rect.width, bx, bw);
  ClipAxis(rect.y, rect.height, by, bh);
  return rect;
}

void QdSnapToGrid(int16_t *x_coordinate) {
  // A grid size of 0 has no grid to snap to.
  if (!gGrid || gGridSize == 0) return;
  int32_t g = gGridSize;
  *x_coordinate = int16_t(g * ((*x_coordinate + g / 2) / g));
}

bool QdRegionCreate(QdRegionRef *r_region) {
  return QdGRegionCreate(r_region);
}

void QdRegionDestroy(QdRegionRef region) {
  QdGRegionDestroy(region);
}

bool QdRegionSetEmpty(QdRegionRef region) {
  QdGRegionSetEmpty(region);
  return true;
}

static QdGIntegerRectangle Widen(QdRectangle rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

bool QdRegionSetRect(QdRegionRef region, QdRectangle rect) {
  return QdGRegionSetRect(region, Widen(rect));
}

bool QdRegionAddRect(QdRegionRef region, QdRectangle rect) {
  return QdGRegionAddRect(region, Widen(rect));
}

bool QdRegionCopyWithTransform(QdRegionRef region, const QdGAffineTransform &transform,
                               QdRegionRef *r_region) {
  return QdGRegionCopyWithTransform(region, transform, r_region);
}
