// The context's current path: created by the first building call, consumed by fill, stroke and
// clip, and kept across save and restore. Fill and stroke hand their shape to the drawing road
// of context_draw.cpp.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "graphics/context_record.h"

namespace {

constexpr size_t kFirstPathRoom = 16;

template <typename Operation>
void Build(QdGContextRef ctx, Operation operation) {
  if (!QdGContextIsUsable(ctx)) return;
  if (ctx->path == nullptr && ctx->sparePath != nullptr) {
    ctx->path = ctx->sparePath;
    ctx->sparePath = nullptr;
  } else if (ctx->path == nullptr) {
    if (!QdGPathCreateMutable(&ctx->path)) {
      ctx->path = nullptr;
      ctx->isValid = false;
      return;
    }
    // The context's path is kept for its next shapes: room for a few figures up front spares
    // a context that draws one rectangle the doubling of both arrays from nothing.
    ctx->path->verbs.reserve(kFirstPathRoom);
    ctx->path->points.reserve(kFirstPathRoom);
  }
  operation(ctx->path);
  ctx->isValid = QdGPathIsValid(ctx->path);
}

}  // namespace

void QdGContextBeginPath(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return;
  if (ctx->path != nullptr) {
    ctx->isValid = false;
    return;
  }
  Build(ctx, [](QdGPathRef) {});
}

void QdGContextAddRectangle(QdGContextRef ctx, QdGRectangle rect) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddRectangle(path, rect); });
}

void QdGContextAddRoundedRectangle(QdGContextRef ctx, QdGRectangle rect, QdGSize radii) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddRoundedRectangle(path, rect, radii); });
}

void QdGContextAddEllipse(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddEllipse(path, centre, radii, rotation); });
}

void QdGContextAddArc(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation,
                      float start, float end) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddArc(path, centre, radii, rotation, start, end); });
}

void QdGContextAddSector(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation,
                         float start, float end) {
  Build(ctx,
        [&](QdGPathRef path) { QdGPathAddSector(path, centre, radii, rotation, start, end); });
}

void QdGContextAddSegment(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation,
                          float start, float end) {
  Build(ctx,
        [&](QdGPathRef path) { QdGPathAddSegment(path, centre, radii, rotation, start, end); });
}

void QdGContextAddLine(QdGContextRef ctx, QdGPoint start, QdGPoint end) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddLine(path, start, end); });
}

void QdGContextAddPolygon(QdGContextRef ctx, const QdGPoint *points, uint32_t count) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddPolygon(path, points, count); });
}

void QdGContextAddPolyline(QdGContextRef ctx, const QdGPoint *points, uint32_t count) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddPolyline(path, points, count); });
}

void QdGContextAddDot(QdGContextRef ctx, QdGPoint point) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddRectangle(path, {point, {0.25f, 0.25f}}); });
}

void QdGContextAddPath(QdGContextRef ctx, QdGPathRef other) {
  Build(ctx, [&](QdGPathRef path) { QdGPathAddPath(path, other); });
}

void QdGContextMoveTo(QdGContextRef ctx, QdGPoint point) {
  Build(ctx, [&](QdGPathRef path) { QdGPathMoveTo(path, point); });
}

void QdGContextLineTo(QdGContextRef ctx, QdGPoint point) {
  Build(ctx, [&](QdGPathRef path) { QdGPathLineTo(path, point); });
}

void QdGContextQuadraticTo(QdGContextRef ctx, QdGPoint control, QdGPoint end) {
  Build(ctx, [&](QdGPathRef path) { QdGPathQuadraticTo(path, control, end); });
}

void QdGContextCubicTo(QdGContextRef ctx, QdGPoint control1, QdGPoint control2, QdGPoint end) {
  Build(ctx, [&](QdGPathRef path) { QdGPathCubicTo(path, control1, control2, end); });
}

void QdGContextArcTo(QdGContextRef ctx, QdGSize radii, float rotation, bool large_arc,
                     bool sweep, QdGPoint end) {
  Build(ctx,
        [&](QdGPathRef path) { QdGPathArcTo(path, radii, rotation, large_arc, sweep, end); });
}

void QdGContextCloseSubpath(QdGContextRef ctx) {
  Build(ctx, [](QdGPathRef path) { QdGPathCloseSubpath(path); });
}

namespace {

cairo_fill_rule_t FillRule(uint32_t rule) {
  return rule == kQdGFillRuleNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// A rectangle in device pixels, left ≤ right and top ≤ bottom.
struct DeviceBox {
  double left, top, right, bottom;
  bool isWholePixels() const {
    return left == floor(left) && top == floor(top) && right == floor(right) &&
           bottom == floor(bottom);
  }
};

// The device box of a path that is one closed axis-aligned quadrilateral (a move, three lines,
// or four back to the start, and a close), with its points as Cairo is fed them; false for any
// other path.
bool FindDeviceBox(QdGPathRef path, QdGAffineTransform device, DeviceBox *r_box) {
  const std::vector<uint8_t> &verbs = path->verbs;
  size_t corners = verbs.size() == 5 ? 4 : verbs.size() == 6 ? 5 : 0;
  if (corners == 0 || path->points.size() != corners || verbs[0] != kQdGPathCommandMoveTo ||
      verbs.back() != kQdGPathCommandCloseSubpath)
    return false;
  for (size_t i = 1; i <= corners - 1; i++)
    if (verbs[i] != kQdGPathCommandLineTo) return false;
  double x[5], y[5];
  for (size_t i = 0; i < corners; i++) {
    QdGPoint p = path->points[i];
    if (!isfinite(p.x) || !isfinite(p.y)) return false;
    QdGFedPoint(p, device, &x[i], &y[i]);
    if (!isfinite(x[i]) || !isfinite(y[i])) return false;
  }
  if (corners == 5 && (x[4] != x[0] || y[4] != y[0])) return false;
  // Sides alternate between horizontal and vertical, starting either way.
  bool across = y[0] == y[1];
  for (size_t i = 0; i < 4; i++) {
    size_t j = (i + 1) & 3;
    bool horizontal = (i & 1) == 0 ? across : !across;
    if (horizontal ? y[i] != y[j] : x[i] != x[j]) return false;
  }
  *r_box = {fmin(x[0], x[2]), fmin(y[0], y[2]), fmax(x[0], x[2]), fmax(y[0], y[2])};
  return true;
}

// Writes the pixel word into the whole-pixel box of the surface (only its outermost ring of
// pixels when ring is set), as far as the box lies on the surface.
void StoreBox(cairo_surface_t *surface, uint32_t pixel, const DeviceBox &box, bool ring) {
  double offset_x, offset_y;
  cairo_surface_get_device_offset(surface, &offset_x, &offset_y);
  int64_t width = cairo_image_surface_get_width(surface);
  int64_t height = cairo_image_surface_get_height(surface);
  int64_t x0 = int64_t(box.left + offset_x), x1 = int64_t(box.right + offset_x);
  int64_t y0 = int64_t(box.top + offset_y), y1 = int64_t(box.bottom + offset_y);
  int64_t cx0 = x0 < 0 ? 0 : x0, cx1 = x1 > width ? width : x1;
  int64_t cy0 = y0 < 0 ? 0 : y0, cy1 = y1 > height ? height : y1;
  if (cx0 >= cx1 || cy0 >= cy1) return;
  cairo_surface_flush(surface);
  uint8_t *pixels = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // wmemset fills 32-bit words, with the C library's vector code.
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  wchar_t word;
  memcpy(&word, &pixel, sizeof word);
  auto span = [&](int64_t row, int64_t from, int64_t to) {
    from = from < cx0 ? cx0 : from;
    to = to > cx1 ? cx1 : to;
    if (from >= to) return;
    auto *words = reinterpret_cast<wchar_t *>(pixels + size_t(row) * size_t(stride));
    wmemset(words + from, word, size_t(to - from));
  };
  for (int64_t row = cy0; row < cy1; row++) {
    if (!ring || row == y0 || row == y1 - 1) {
      span(row, x0, x1);
    } else {
      span(row, x0, x0 + 1);
      span(row, x1 - 1, x1);
    }
  }
  cairo_surface_mark_dirty_rectangle(surface, int(cx0), int(cy0), int(cx1 - cx0), int(cy1 - cy0));
}

struct PathFill : QdGCoverage {
  QdGPathRef path;
  QdGAffineTransform device;
  uint32_t rule;
  PathFill(QdGPathRef p, QdGAffineTransform d, uint32_t r) : path(p), device(d), rule(r) {}
  bool isArea() const override { return true; }
  void addPath(cairo_t *cairo) const override {
    cairo_set_fill_rule(cairo, FillRule(rule));
    QdGFeedPath(cairo, path, device);
  }
  void draw(cairo_t *cairo) const override {
    addPath(cairo);
    cairo_fill(cairo);
  }
  // A rectangle whose edges lie on pixel edges covers whole pixels, whatever the fill rule and
  // the antialiasing: Cairo would store the colour in each of them.
  bool fillPixels(cairo_surface_t *surface, uint32_t pixel) const override {
    DeviceBox box;
    if (!FindDeviceBox(path, device, &box) || !box.isWholePixels()) return false;
    StoreBox(surface, pixel, box, false);
    return true;
  }
};

// Pens wider than this many device pixels are drawn at this width: Cairo's coordinates end
// near 2^23, and a wider round pen only costs vertices.
constexpr double kWidestPen = 1 << 22;
// A stroke that would break into more dashes than this is drawn solid, as a runaway pattern
// (tiny lengths on a long path) would exhaust memory.
constexpr double kMostDashes = 1000000;

// How far the transform stretches a unit length at most: a pen is that much wider in device
// pixels along its longest axis, however little the transform's area scale.
double LargestStretch(QdGAffineTransform t) {
  double a = t.a, b = t.b, c = t.c, d = t.d;
  double squares = a * a + b * b + c * c + d * d;
  double determinant = a * d - b * c;
  double spread = squares * squares - 4 * determinant * determinant;
  return sqrt((squares + sqrt(fmax(spread, 0))) / 2);
}

// The most the length of the path's control polygon, which no segment's curve exceeds, can
// be as Cairo dashes it: the points fed in device pixels (clamped), then, for a pen in user
// space, taken back through the inverse of the device transform, each moved by as much as
// Cairo's rounding to its fixed point moves it. Clamping and rounding under a nearly singular
// transform can make that length far longer than the path's own.
double DashedLength(QdGPathRef path, QdGAffineTransform device, bool hairline) {
  double a = device.a, b = device.b, c = device.c, d = device.d;
  double determinant = a * d - b * c;
  const double kFixedPointStep = 1.0 / 256;
  double rounding = kFixedPointStep * M_SQRT2;
  if (!hairline) rounding *= LargestStretch(device) / fabs(determinant);
  double length = 0, last_x = 0, last_y = 0;
  for (size_t i = 0; i < path->points.size(); i++) {
    double x, y;
    QdGFedPoint(path->points[i], device, &x, &y);
    if (!hairline) {
      double dx = x - device.tx, dy = y - device.ty;
      x = (d * dx - c * dy) / determinant;
      y = (a * dy - b * dx) / determinant;
    }
    if (i > 0) length += hypot(x - last_x, y - last_y) + 2 * rounding;
    last_x = x;
    last_y = y;
  }
  return length;
}

struct PathStroke : QdGCoverage {
  QdGPathRef path;
  QdGAffineTransform device;
  const QdGContextState *state;
  QdGContextLayer *layer;
  double *intervals = nullptr;
  uint32_t intervalCount = 0;
  PathStroke(QdGPathRef p, QdGAffineTransform d, const QdGContextState *s, QdGContextLayer *l)
      : path(p), device(d), state(s), layer(l) {}
  ~PathStroke() { free(intervals); }

  // A hairline has no joins of its own: its corners are whole pixels, which mitred joins give
  // (and which keep Cairo on its fast road for rectilinear strokes). On the layer's own Cairo
  // state an undashed pen it already holds is not set again, as runs of strokes share one.
  void setPen(cairo_t *cairo, double width, bool hairline) const {
    static const cairo_line_join_t kJoins[3] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND,
                                                CAIRO_LINE_JOIN_MITER};
    static const cairo_line_cap_t kCaps[3] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                              CAIRO_LINE_CAP_SQUARE};
    cairo_line_join_t join = state->joinStyle < 3 ? kJoins[state->joinStyle] : kJoins[0];
    if (hairline) join = CAIRO_LINE_JOIN_MITER;
    cairo_line_cap_t cap = state->capStyle < 3 ? kCaps[state->capStyle] : kCaps[0];
    float miter = state->miterLimit;
    double limit = hairline ? 10 : isfinite(miter) && miter >= 0 ? miter : 0;
    bool onLayer = cairo == layer->cairo;
    if (onLayer && intervalCount == 0 && layer->penKnown && layer->knownPenWidth == width &&
        layer->knownJoin == join && layer->knownCap == cap && layer->knownMiterLimit == limit)
      return;
    cairo_set_line_width(cairo, width);
    cairo_set_line_join(cairo, join);
    cairo_set_line_cap(cairo, cap);
    cairo_set_miter_limit(cairo, limit);
    cairo_set_dash(cairo, intervals, int(intervalCount),
                   intervalCount > 0 ? state->dashes->phase : 0);
    if (!onLayer) return;
    layer->penKnown = intervalCount == 0;
    layer->knownPenWidth = width;
    layer->knownJoin = join;
    layer->knownCap = cap;
    layer->knownMiterLimit = limit;
  }

  // Dashes stay when they make a bounded number of pieces over the path (measured in the
  // space the intervals are in).
  // A pen under a transform that stretches one way more than float precision covers the
  // other is drawn undashed too: Cairo's dasher works through the transform's inverse, where
  // the lengths lose all meaning and the pieces can take minutes.
  void limitDashes(bool hairline) {
    if (intervalCount == 0) return;
    const double kWorstCondition = 1 << 24;
    double stretch = LargestStretch(device);
    double determinant = double(device.a) * device.d - double(device.b) * device.c;
    if (!hairline && !(stretch * stretch <= kWorstCondition * fabs(determinant))) {
      intervalCount = 0;
      return;
    }
    double period = 0;
    for (uint32_t i = 0; i < intervalCount; i++) period += intervals[i];
    double pieces = DashedLength(path, device, hairline) / period * intervalCount;
    if (!(pieces <= kMostDashes)) intervalCount = 0;
  }

  // A hairline around a rectangle whose sides lie on pixel centres covers whole pixels: the
  // ring between the rectangle grown and shrunk by half a pixel, corners mitred. That is what
  // Cairo draws with or without antialiasing, written here without building a stroke.
  bool fillPixels(cairo_surface_t *surface, uint32_t pixel) const override {
    if (state->strokeWidth > 0 || intervalCount != 0) return false;
    DeviceBox box;
    if (!FindDeviceBox(path, device, &box)) return false;
    box = {box.left - 0.5, box.top - 0.5, box.right + 0.5, box.bottom + 0.5};
    if (!box.isWholePixels() || box.right - box.left < 2 || box.bottom - box.top < 2) return false;
    StoreBox(surface, pixel, box, true);
    return true;
  }

  void draw(cairo_t *cairo) const override {
    float width = state->strokeWidth;
    // Width 0 (or less) is the hairline: one device pixel wide whatever the transform.
    if (!(width > 0)) {
      if (!QdGFeedPath(cairo, path, device)) return;
      setPen(cairo, 1, true);
      cairo_stroke(cairo);
      return;
    }
    if (!QdGTransformIsInvertible(device) || !QdGFeedPath(cairo, path, device)) {
      cairo_new_path(cairo);
      return;
    }
    cairo_matrix_t m;
    cairo_matrix_init(&m, device.a, device.b, device.c, device.d, device.tx, device.ty);
    cairo_set_matrix(cairo, &m);
    double widest = kWidestPen / fmax(LargestStretch(device), 1e-30);
    setPen(cairo, width < widest ? width : widest, false);
    cairo_stroke(cairo);
    cairo_identity_matrix(cairo);
  }
};

// Fill or stroke of the current path; the path is released when the step succeeds.
bool PaintPath(QdGContextRef ctx, QdGPaintRole role) {
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  if (role == QdGPaintRole::kFill) {
    PathFill fill(ctx->path, device, ctx->state->fillRule);
    return QdGContextDrawCoverage(ctx, role, fill);
  }
  PathStroke stroke(ctx->path, device, ctx->state, ctx->layer);
  if (ctx->state->strokePaint == nullptr) return true;
  if (ctx->state->dashes != nullptr &&
      !QdGDashesGetIntervals(ctx->state->dashes, &stroke.intervals, &stroke.intervalCount))
    return false;
  stroke.limitDashes(!(ctx->state->strokeWidth > 0));
  return QdGContextDrawCoverage(ctx, role, stroke);
}

void ConsumePath(QdGContextRef ctx) {
  QdGPathRef path = ctx->path;
  ctx->path = nullptr;
  if (path->referenceCount != 1 || ctx->sparePath != nullptr) {
    QdGPathRelease(path);
    return;
  }
  path->verbs.clear();
  path->points.clear();
  path->lastMoveIndex = -1;
  ctx->sparePath = path;
}

}  // namespace

void QdGContextFill(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx) || ctx->path == nullptr) return;
  ctx->isValid = PaintPath(ctx, QdGPaintRole::kFill) && ctx->isValid;
  if (ctx->isValid) ConsumePath(ctx);
}

void QdGContextStroke(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx) || ctx->path == nullptr) return;
  ctx->isValid = PaintPath(ctx, QdGPaintRole::kStroke) && ctx->isValid;
  if (ctx->isValid) ConsumePath(ctx);
}

void QdGContextFillAndStroke(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx) || ctx->path == nullptr) return;
  bool done = PaintPath(ctx, QdGPaintRole::kFill) && ctx->isValid;
  if (done) done = PaintPath(ctx, QdGPaintRole::kStroke) && ctx->isValid;
  ctx->isValid = done;
  if (done) ConsumePath(ctx);
}

void QdGContextClip(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx) || ctx->path == nullptr) return;
  cairo_t *cairo = ctx->layer->cairo;
  QdGContextLayerForgetSettings(ctx->layer);
  QdGContextLayerNoteClip(ctx->layer);
  cairo_new_path(cairo);
  cairo_set_antialias(cairo, ctx->state->antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cairo, FillRule(ctx->state->fillRule));
  QdGFeedPath(cairo, ctx->path, QdGContextStateDeviceTransform(ctx->state));
  cairo_clip(cairo);
  QdGContextCheckCairo(ctx);
  ConsumePath(ctx);
}

void QdGContextCopyPath(QdGContextRef ctx, QdGPathRef *r_path) {
  *r_path = nullptr;
  if (!QdGContextIsUsable(ctx)) return;
  QdGPathCopy(ctx->path, r_path);
  ctx->isValid = QdGPathIsValid(*r_path);
}
