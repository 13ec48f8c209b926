// Rectangle and point arithmetic in single precision, exactly as the drawing code relies on it:
// empty rectangles lose in unions, integer bounds floor the near edges and ceil the far ones.
#include "graphics/float_geometry.h"

#include <math.h>

namespace {

// Only a size of exactly zero counts as empty; a negative width or height does not.
bool IsEmpty(QdGRectangle r) {
  return r.size.width == 0 || r.size.height == 0;
}

}  // namespace

// Rectangles that do not meet give a zero size instead of a negative one: spans 0 to 10 and 20 to
// 30 yield x = 20, right = 10 and width 0.
QdGRectangle QdGRectangleIntersection(QdGRectangle r, QdGRectangle s) {
  float x = fmaxf(r.origin.x, s.origin.x);
  float y = fmaxf(r.origin.y, s.origin.y);
  float right = fminf(r.origin.x + r.size.width, s.origin.x + s.size.width);
  float bottom = fminf(r.origin.y + r.size.height, s.origin.y + s.size.height);
  return {{x, y}, {fmaxf(0, right - x), fmaxf(0, bottom - y)}};
}

QdGRectangle QdGRectangleUnion(QdGRectangle r, QdGRectangle s) {
  // An empty rectangle is skipped entirely, otherwise its origin would stretch the result. When
  // both are empty, s is returned.
  if (IsEmpty(r)) return s;
  if (IsEmpty(s)) return r;
  float left = fminf(r.origin.x, s.origin.x);
  float top = fminf(r.origin.y, s.origin.y);
  float right = fmaxf(r.origin.x + r.size.width, s.origin.x + s.size.width);
  float bottom = fmaxf(r.origin.y + r.size.height, s.origin.y + s.size.height);
  return {{left, top}, {right - left, bottom - top}};
}

QdGIntegerRectangle QdGIntegerRectangleIntersection(QdGIntegerRectangle r, QdGIntegerRectangle s) {
  // Edges in 64 bits: a far edge past INT32_MAX must not wrap.
  int64_t x = r.x > s.x ? r.x : s.x;
  int64_t y = r.y > s.y ? r.y : s.y;
  int64_t r_right = int64_t(r.x) + r.width, s_right = int64_t(s.x) + s.width;
  int64_t r_bottom = int64_t(r.y) + r.height, s_bottom = int64_t(s.y) + s.height;
  int64_t right = r_right < s_right ? r_right : s_right;
  int64_t bottom = r_bottom < s_bottom ? r_bottom : s_bottom;
  // Pulling the far edge back to the near one makes disjoint rectangles empty; a negative
  // difference would turn into a huge unsigned size in the casts below.
  if (right < x) right = x;
  if (bottom < y) bottom = y;
  return {int32_t(x), int32_t(y), uint32_t(right - x), uint32_t(bottom - y)};
}

namespace {

// Float to int32 without undefined behaviour: NaN becomes 0, out-of-range values saturate.
int32_t SaturateToInt32(double v) {
  // NaN is the only value that differs from itself.
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return int32_t(v);
}

// A negative difference, which a rectangle of negative size can produce, becomes 0 instead of
// wrapping.
uint32_t SaturateToUint32(int64_t v) {
  if (v < 0) return 0;
  if (v > int64_t(UINT32_MAX)) return UINT32_MAX;
  return uint32_t(v);
}

}  // namespace

// Covers each pixel the rectangle touches: x = 1.5 with width 2 spans 1.5 to 3.5, giving x0 = 1,
// x1 = 4 and width 3.
QdGIntegerRectangle QdGRectangleGetIntegerBound(QdGRectangle r) {
  int32_t x0 = SaturateToInt32(floorf(r.origin.x));
  int32_t y0 = SaturateToInt32(floorf(r.origin.y));
  // Without this case, an empty rectangle at x = 1.5 would round outward to a width of 1.
  if (r.size.width == 0 || r.size.height == 0) return {x0, y0, 0, 0};
  int32_t x1 = SaturateToInt32(ceilf(r.origin.x + r.size.width));
  int32_t y1 = SaturateToInt32(ceilf(r.origin.y + r.size.height));
  // The subtraction needs 64 bits: saturated edges can lie 4294967295 apart, which still fits the
  // unsigned result.
  return {x0, y0, SaturateToUint32(int64_t(x1) - x0), SaturateToUint32(int64_t(y1) - y0)};
}

QdGPoint QdGPointApplyAffineTransform(QdGPoint p, QdGAffineTransform t) {
  return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

// A size is a displacement, so the translation is left out. A mirroring transform can make the
// result negative.
QdGSize QdGSizeApplyAffineTransform(QdGSize s, QdGAffineTransform t) {
  return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

// The result is the upright box around the mapped rectangle, and rotation or skew can make any
// corner the extreme one, so all four are mapped. With a = 0, b = 1, c = -1, d = 0, a 4 by 2
// rectangle at the origin becomes left -2, top 0, width 2, height 4.
QdGRectangle QdGRectangleApplyAffineTransform(QdGRectangle r, QdGAffineTransform t) {
  float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  QdGPoint corners[4] = {
      QdGPointApplyAffineTransform({x, y}, t), QdGPointApplyAffineTransform({x + w, y}, t),
      QdGPointApplyAffineTransform({x, y + h}, t), QdGPointApplyAffineTransform({x + w, y + h}, t)};
  float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (int i = 1; i < 4; i++) {
    left = fminf(left, corners[i].x), right = fmaxf(right, corners[i].x);
    top = fminf(top, corners[i].y), bottom = fmaxf(bottom, corners[i].y);
  }
  return {{left, top}, {right - left, bottom - top}};
}

// The mapped box is rounded outward to whole pixels. The mapping runs in floats, which hold every
// integer exactly only up to 2^24.
QdGIntegerRectangle QdGIntegerRectangleApplyAffineTransform(QdGIntegerRectangle r,
                                                            QdGAffineTransform t) {
  QdGRectangle f = {{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
  return QdGRectangleGetIntegerBound(QdGRectangleApplyAffineTransform(f, t));
}
