// Regions over cairo_region_t. Rectangles are clamped to what Cairo's int rectangles hold.
// Copies through a transform that rotates or skews are scan-converted here: each rectangle maps
// to a convex quadrilateral, and the pixels whose centres it covers join the result.
#include "graphics/region.h"

#include <cairo.h>
#include <math.h>

#include <algorithm>
#include <new>
#include <vector>

#include "graphics/spare_record.h"

// Holds each region as a heap record around one Cairo region and turns Cairo's sticky error status
// into a bool. Rectangles enter through ToCairo and leave through FromCairo, and the set
// operations go straight to Cairo. Destroying a region empties it and offers it to a per-thread
// spare slot, which the next create on that thread empties first. A transformed copy walks the
// source with QdGRegionIterate and adds each mapped rectangle to a new region. Functions that hand
// out a new region write the caller's pointer only on success.
struct QdGRegion {
  cairo_region_t *region;
};

namespace {

// The far edges are formed in 64 bits, since x + width can pass the int range, and then cut at
// INT32_MAX. With x = 2147483640 and width 100 the right edge is cut to 2147483647, which leaves a
// width of 7.
cairo_rectangle_int_t ToCairo(const QdGIntegerRectangle &rect) {
  int64_t right = int64_t(rect.x) + rect.width, bottom = int64_t(rect.y) + rect.height;
  if (right > INT32_MAX) right = INT32_MAX;
  if (bottom > INT32_MAX) bottom = INT32_MAX;
  return {rect.x, rect.y, int(right - rect.x), int(bottom - rect.y)};
}

QdGIntegerRectangle FromCairo(const cairo_rectangle_int_t &rect) {
  return {rect.x, rect.y, uint32_t(rect.width), uint32_t(rect.height)};
}

bool Succeeded(cairo_status_t status) {
  return status == CAIRO_STATUS_SUCCESS;
}

// Pixel coordinates beyond these hold no surface's pixel; a rotated copy is scan-converted
// only inside them, so that a huge transform cannot make a huge region.
constexpr double kScanLimit = 65536;

// Keeps the later conversions to int64_t and int in range, because converting a double too large
// for the integer type is undefined.
double ClampToScan(double v) {
  return fmin(fmax(v, -kScanLimit), kScanLimit);
}

// Scan-converts by pixel centres: for each row, the polygon's edges are cut at the row's centre
// line, and the pixels whose centres lie between the leftmost and rightmost cut form one run.
// Because the shape is convex, one run per row is enough.
bool AddConvexQuad(cairo_region_t *result, const QdGPoint corners[4]) {
  double top = corners[0].y, bottom = corners[0].y;
  for (int i = 1; i < 4; i++) top = fmin(top, corners[i].y), bottom = fmax(bottom, corners[i].y);
  // Such a quadrilateral adds nothing but counts as success, so the walk over the remaining
  // rectangles goes on.
  if (!isfinite(top) || !isfinite(bottom)) return true;
  // ceil(v - 0.5) is the first row whose centre is at or below v on the screen. A top of 1.2 gives
  // row 1 (centre 1.5), and a bottom of 3.5 gives 3 as the excluded end, so rows 1 and 2 are
  // scanned.
  int64_t first = int64_t(ceil(ClampToScan(top) - 0.5));
  int64_t last = int64_t(ceil(ClampToScan(bottom) - 0.5));
  std::vector<cairo_rectangle_int_t> rows;
  for (int64_t y = first; y < last; y++) {
    double centre = double(y) + 0.5, left = INFINITY, right = -INFINITY;
    for (int i = 0; i < 4; i++) {
      QdGPoint p = corners[i], q = corners[(i + 1) % 4];
      // Each edge includes its upper end and leaves out its lower one, so a corner exactly on the
      // centre line is not missed or counted for both edges of a side. Horizontal edges never pass
      // the test, which keeps the divisor below from being zero.
      if ((p.y <= centre && q.y > centre) || (q.y <= centre && p.y > centre)) {
        double x = p.x + (centre - p.y) * (double(q.x) - p.x) / (double(q.y) - p.y);
        left = fmin(left, x), right = fmax(right, x);
      }
    }
    // Written as a negation so that a row without any crossing, where left is still INFINITY and
    // right -INFINITY, is skipped along with spans of no width.
    if (!(left < right)) continue;
    // The same centre rule across the row: a span from 0.5 to 2.5 gives x0 = 0 and x1 = 2, so
    // pixels 0 and 1. A span that lies between two centres gives x1 == x0 and no run.
    int64_t x0 = int64_t(ceil(ClampToScan(left) - 0.5));
    int64_t x1 = int64_t(ceil(ClampToScan(right) - 0.5));
    if (x1 > x0) rows.push_back({int(x0), int(y), int(x1 - x0), 1});
  }
  if (rows.empty()) return true;
  // If Cairo cannot make this region it returns one in an error state, and the union then reports
  // that error, so the single check below covers both calls.
  cairo_region_t *quad = cairo_region_create_rectangles(rows.data(), int(rows.size()));
  bool added = Succeeded(cairo_region_union(result, quad));
  cairo_region_destroy(quad);
  return added;
}

}  // namespace

namespace {

void FreeRegion(QdGRegion *region) {
  cairo_region_destroy(region->region);
  delete region;
}

// The region destroyed last on the thread, emptied, is kept for the next one made: the tile
// cache makes and destroys several for every frame.
using SpareRegion = QdGSpareRecord<QdGRegion, FreeRegion>;

}  // namespace

// A spare record needs no preparation, because QdGRegionDestroy emptied it before keeping it.
bool QdGRegionCreate(QdGRegionRef *r_region) {
  if (QdGRegion *spare = SpareRegion::take()) {
    *r_region = spare;
    return true;
  }
  QdGRegion *region = new (std::nothrow) QdGRegion;
  if (region == nullptr) return false;
  // Cairo reports a failed allocation through the region's status and not through a null pointer,
  // hence the status check.
  region->region = cairo_region_create();
  if (!Succeeded(cairo_region_status(region->region))) {
    cairo_region_destroy(region->region);
    delete region;
    return false;
  }
  *r_region = region;
  return true;
}

void QdGRegionDestroy(QdGRegionRef region) {
  if (region == nullptr) return;
  // Emptying must come first, since a kept record has to look like a new one. A region that cannot
  // be emptied, for instance one in an error state, is freed, as is one that the slot refuses.
  if (!QdGRegionSetEmpty(region) || !SpareRegion::keep(region)) FreeRegion(region);
}

bool QdGRegionIsEmpty(QdGRegionRef region) {
  return region == nullptr || cairo_region_is_empty(region->region);
}

QdGIntegerRectangle QdGRegionGetBounds(QdGRegionRef region) {
  if (QdGRegionIsEmpty(region)) return {0, 0, 0, 0};
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(region->region, &extents);
  return FromCairo(extents);
}

bool QdGRegionContainsPoint(QdGRegionRef region, int32_t x, int32_t y) {
  return region != nullptr && cairo_region_contains_point(region->region, x, y);
}

bool QdGRegionSetEmpty(QdGRegionRef region) {
  if (region == nullptr) return false;
  // Cairo has no call to clear a region, so it is intersected with a rectangle of no area.
  cairo_rectangle_int_t nothing = {0, 0, 0, 0};
  return Succeeded(cairo_region_intersect_rectangle(region->region, &nothing));
}

// An empty rectangle leaves the region empty, because QdGRegionAddRect then succeeds without
// adding anything.
bool QdGRegionSetRect(QdGRegionRef region, const QdGIntegerRectangle &rect) {
  return QdGRegionSetEmpty(region) && QdGRegionAddRect(region, rect);
}

bool QdGRegionSetRegion(QdGRegionRef region, QdGRegionRef other) {
  if (region == nullptr || other == nullptr) return false;
  // Without this test, setting a region to itself would empty it before it is read as the source.
  if (region == other) return true;
  return QdGRegionSetEmpty(region) && QdGRegionAddRegion(region, other);
}

namespace {

// The one rectangle that the union of two rectangles is, when it is one: either holds the
// other, or they share a side's span and touch or overlap across it.
bool UniteIntoRectangle(const cairo_rectangle_int_t &a, const cairo_rectangle_int_t &b,
                        cairo_rectangle_int_t *r_united) {
  const int64_t a_right = int64_t(a.x) + a.width, a_bottom = int64_t(a.y) + a.height;
  const int64_t b_right = int64_t(b.x) + b.width, b_bottom = int64_t(b.y) + b.height;
  // Touching counts, as the right edges are exclusive: (0, 0, 10, 5) and (10, 0, 10, 5) become (0,
  // 0, 20, 5), while a second rectangle starting at x = 11 leaves a gap and fails.
  const bool rows = a.y == b.y && a.height == b.height && b.x <= a_right && a.x <= b_right;
  const bool columns = a.x == b.x && a.width == b.width && b.y <= a_bottom && a.y <= b_bottom;
  const bool a_holds = a.x <= b.x && a.y <= b.y && a_right >= b_right && a_bottom >= b_bottom;
  const bool b_holds = b.x <= a.x && b.y <= a.y && b_right >= a_right && b_bottom >= a_bottom;
  if (!rows && !columns && !a_holds && !b_holds) return false;
  const int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int64_t width = std::max(a_right, b_right) - left;
  const int64_t height = std::max(a_bottom, b_bottom) - top;
  // Two rectangles that each fit may span more than an int can hold. The output is then left
  // untouched, which QdGRegionAddRect relies on.
  if (width > INT32_MAX || height > INT32_MAX) return false;
  *r_united = {int(left), int(top), int(width), int(height)};
  return true;
}

}  // namespace

bool QdGRegionAddRect(QdGRegionRef region, const QdGIntegerRectangle &rect) {
  if (region == nullptr) return false;
  if (rect.width == 0 || rect.height == 0) return true;
  cairo_rectangle_int_t r = ToCairo(rect);
  // A rectangle that grows a one-rectangle region into a larger rectangle is added as that
  // rectangle, which replaces the region outright instead of merging bands.
  if (cairo_region_num_rectangles(region->region) == 1) {
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region->region, &extents);
    // The result can be ignored: on false r still holds the rectangle to add. Passing r as input
    // and output works because the function writes its output last, from values already computed.
    UniteIntoRectangle(extents, r, &r);
  }
  return Succeeded(cairo_region_union_rectangle(region->region, &r));
}

bool QdGRegionAddRegion(QdGRegionRef region, QdGRegionRef other) {
  if (region == nullptr || other == nullptr) return false;
  return Succeeded(cairo_region_union(region->region, other->region));
}

bool QdGRegionIntersectRect(QdGRegionRef region, const QdGIntegerRectangle &rect) {
  if (region == nullptr) return false;
  cairo_rectangle_int_t r = ToCairo(rect);
  return Succeeded(cairo_region_intersect_rectangle(region->region, &r));
}

bool QdGRegionIntersectRegion(QdGRegionRef region, QdGRegionRef other) {
  if (region == nullptr || other == nullptr) return false;
  return Succeeded(cairo_region_intersect(region->region, other->region));
}

bool QdGRegionTranslate(QdGRegionRef region, int32_t dx, int32_t dy) {
  if (region == nullptr) return false;
  // Cairo's translate returns no status, so true here means only that the region was not null.
  cairo_region_translate(region->region, dx, dy);
  return true;
}

// Returns false both for null and when the callback stops the walk. The count is read once, so the
// callback must not change the region being walked.
bool QdGRegionIterate(QdGRegionRef region, QdGRegionIterateCallback callback, void *context) {
  if (region == nullptr) return false;
  int count = cairo_region_num_rectangles(region->region);
  for (int i = 0; i < count; i++) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(region->region, i, &rect);
    if (!callback(context, FromCairo(rect))) return false;
  }
  return true;
}

bool QdGRegionCopy(QdGRegionRef region, QdGRegionRef *r_region) {
  if (region == nullptr) return false;
  QdGRegionRef copy;
  if (!QdGRegionCreate(&copy)) return false;
  if (!QdGRegionAddRegion(copy, region)) {
    QdGRegionDestroy(copy);
    return false;
  }
  *r_region = copy;
  return true;
}

namespace {

// Passed through QdGRegionIterate's context pointer to the two callbacks below.
struct TransformedCopy {
  QdGRegionRef result;
  QdGAffineTransform transform;
};

bool AddScaledRect(void *context, const QdGIntegerRectangle &rect) {
  auto *copy = static_cast<TransformedCopy *>(context);
  return QdGRegionAddRect(copy->result,
                          QdGIntegerRectangleApplyAffineTransform(rect, copy->transform));
}

bool AddRotatedRect(void *context, const QdGIntegerRectangle &rect) {
  auto *copy = static_cast<TransformedCopy *>(context);
  float x = float(rect.x), y = float(rect.y);
  // The far edges are summed in 64 bits before the conversion, as x + width may not fit 32 bits.
  float right = float(int64_t(rect.x) + rect.width), bottom = float(int64_t(rect.y) + rect.height);
  const QdGAffineTransform &t = copy->transform;
  // Corners in order around the rectangle, so the quadrilateral's edges are its sides.
  QdGPoint corners[4] = {QdGPointApplyAffineTransform({x, y}, t),
                         QdGPointApplyAffineTransform({right, y}, t),
                         QdGPointApplyAffineTransform({right, bottom}, t),
                         QdGPointApplyAffineTransform({x, bottom}, t)};
  return AddConvexQuad(copy->result->region, corners);
}

}  // namespace

bool QdGRegionCopyWithTransform(QdGRegionRef region, const QdGAffineTransform &transform,
                                QdGRegionRef *r_region) {
  if (region == nullptr) return false;
  TransformedCopy copy = {nullptr, transform};
  if (!QdGRegionCreate(&copy.result)) return false;
  // Without b and c a rectangle stays a rectangle and can be added directly. A quarter turn has
  // both set, so it too goes through the scan conversion.
  bool axis_aligned = transform.b == 0 && transform.c == 0;
  if (!QdGRegionIterate(region, axis_aligned ? AddScaledRect : AddRotatedRect, &copy)) {
    QdGRegionDestroy(copy.result);
    return false;
  }
  *r_region = copy.result;
  return true;
}
