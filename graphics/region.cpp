// Pixel regions kept as the union of the rectangles added to them. The rasterising back end of
// the graphics library will keep them in its own form; this one answers as a headless engine
// needs (set, union, transform, bounds) without drawing anything.
#include "graphics/region.h"

#include <math.h>

#include <new>
#include <vector>

struct QdGRegion {
  std::vector<QdGIntegerRectangle> rects;
};

namespace {

bool IsEmptyRect(const QdGIntegerRectangle &rect) {
  return rect.width == 0 || rect.height == 0;
}

}  // namespace

bool QdGRegionCreate(QdGRegionRef *r_region) {
  *r_region = new (std::nothrow) QdGRegion;
  return *r_region != nullptr;
}

void QdGRegionDestroy(QdGRegionRef region) {
  delete region;
}

void QdGRegionSetEmpty(QdGRegionRef region) {
  region->rects.clear();
}

bool QdGRegionSetRect(QdGRegionRef region, const QdGIntegerRectangle &rect) {
  region->rects.clear();
  return QdGRegionAddRect(region, rect);
}

bool QdGRegionAddRect(QdGRegionRef region, const QdGIntegerRectangle &rect) {
  if (!IsEmptyRect(rect)) region->rects.push_back(rect);
  return true;
}

bool QdGRegionCopyWithTransform(QdGRegionRef region, const QdGAffineTransform &t,
                                QdGRegionRef *r_region) {
  QdGRegionRef copy;
  if (!QdGRegionCreate(&copy)) return false;
  for (const QdGIntegerRectangle &rect : region->rects) {
    // The integer bounds of the transformed corners.
    double xs[4] = {double(rect.x), double(rect.x) + rect.width, double(rect.x),
                    double(rect.x) + rect.width};
    double ys[4] = {double(rect.y), double(rect.y), double(rect.y) + rect.height,
                    double(rect.y) + rect.height};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int i = 0; i < 4; i++) {
      double x = t.a * xs[i] + t.c * ys[i] + t.tx;
      double y = t.b * xs[i] + t.d * ys[i] + t.ty;
      left = fmin(left, x), right = fmax(right, x);
      top = fmin(top, y), bottom = fmax(bottom, y);
    }
    QdGIntegerRectangle mapped;
    mapped.x = int32_t(floor(left));
    mapped.y = int32_t(floor(top));
    mapped.width = uint32_t(ceil(right) - mapped.x);
    mapped.height = uint32_t(ceil(bottom) - mapped.y);
    QdGRegionAddRect(copy, mapped);
  }
  *r_region = copy;
  return true;
}

bool QdGRegionIsEmpty(QdGRegionRef region) {
  return region->rects.empty();
}

QdGIntegerRectangle QdGRegionGetBounds(QdGRegionRef region) {
  if (region->rects.empty()) return {0, 0, 0, 0};
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
  for (const QdGIntegerRectangle &rect : region->rects) {
    left = rect.x < left ? rect.x : left;
    top = rect.y < top ? rect.y : top;
    right = int64_t(rect.x) + rect.width > right ? int64_t(rect.x) + rect.width : right;
    bottom = int64_t(rect.y) + rect.height > bottom ? int64_t(rect.y) + rect.height : bottom;
  }
  return {int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
}
