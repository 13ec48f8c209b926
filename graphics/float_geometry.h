// The value records of the graphics library (points, sizes, rectangles, integer rectangles and
// affine transforms) and the exact single-precision arithmetic on rectangles and points.
// Nothing here allocates, fails or keeps state.
#pragma once

#include <stdint.h>

extern "C" {

struct QdGPoint {
  float x, y;
};

struct QdGSize {
  float width, height;
};

struct QdGRectangle {
  QdGPoint origin;
  QdGSize size;
};

// Device-pixel rectangles; edges are signed 32-bit sums (x + width).
struct QdGIntegerRectangle {
  int32_t x, y;
  uint32_t width, height;
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct QdGAffineTransform {
  float a, b, c, d, tx, ty;
};

QdGRectangle QdGRectangleIntersection(QdGRectangle r, QdGRectangle s);
QdGRectangle QdGRectangleUnion(QdGRectangle r, QdGRectangle s);
QdGIntegerRectangle QdGIntegerRectangleIntersection(QdGIntegerRectangle r, QdGIntegerRectangle s);
QdGIntegerRectangle QdGRectangleGetIntegerBound(QdGRectangle r);
QdGRectangle QdGRectangleApplyAffineTransform(QdGRectangle r, QdGAffineTransform t);
QdGIntegerRectangle QdGIntegerRectangleApplyAffineTransform(QdGIntegerRectangle r,
                                                            QdGAffineTransform t);
QdGPoint QdGPointApplyAffineTransform(QdGPoint p, QdGAffineTransform t);
QdGSize QdGSizeApplyAffineTransform(QdGSize s, QdGAffineTransform t);

}  // extern "C"
