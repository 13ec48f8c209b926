// How the context puts shapes down through Cairo. Solid and fully opaque sources draw straight;
// Cairo's unbounded operators (IN, OUT, DEST_IN, DEST_ATOP) would clear the destination outside
// the shape, so a fill clips to its path and paints, and a stroke or glyph run goes through a
// coverage mask; translucent patterns and stippling take the same roads.
#include <math.h>
#include <string.h>

#include "graphics/context_record.h"

namespace {

// Within Cairo's 24.8 fixed point, with room left for stroke widths.
constexpr double kCoordinateLimit = 4194304;

double ClampCoordinate(double v) {
  return v < -kCoordinateLimit ? -kCoordinateLimit : v > kCoordinateLimit ? kCoordinateLimit : v;
}

struct DevicePoint {
  double x, y;
};

DevicePoint Map(QdGPoint p, const QdGAffineTransform &t) {
  return {double(t.a) * p.x + double(t.c) * p.y + t.tx, double(t.b) * p.x + double(t.d) * p.y + t.ty};
}

}  // namespace

void QdGFedPoint(QdGPoint p, const QdGAffineTransform &device, double *r_x, double *r_y) {
  DevicePoint d = Map(p, device);
  *r_x = ClampCoordinate(d.x);
  *r_y = ClampCoordinate(d.y);
}

namespace {

bool IsIdentity(const QdGAffineTransform &t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

}  // namespace

bool QdGFeedRectangle(cairo_t *cairo, QdGRectangle rect, QdGAffineTransform device) {
  const float left = rect.origin.x, top = rect.origin.y;
  const float right = left + rect.size.width, bottom = top + rect.size.height;
  const QdGPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const bool identity = IsIdentity(device);
  DevicePoint q[4];
  for (int i = 0; i < 4; i++) {
    DevicePoint d = identity ? DevicePoint{corners[i].x, corners[i].y} : Map(corners[i], device);
    if (!isfinite(d.x) || !isfinite(d.y)) return false;
    q[i] = {ClampCoordinate(d.x), ClampCoordinate(d.y)};
  }
  cairo_move_to(cairo, q[0].x, q[0].y);
  for (int i = 1; i < 4; i++) cairo_line_to(cairo, q[i].x, q[i].y);
  cairo_close_path(cairo);
  return true;
}

bool QdGFeedPath(cairo_t *cairo, QdGPathRef path, QdGAffineTransform device) {
  const std::vector<QdGPoint> &points = path->points;
  bool identity = IsIdentity(device);
  // One pass to refuse non-finite points before anything reaches Cairo; a short path keeps
  // its mapped points for the second.
  constexpr size_t kKept = 16;
  DevicePoint kept[kKept];
  bool keep = points.size() <= kKept;
  for (size_t i = 0; i < points.size(); i++) {
    QdGPoint p = points[i];
    DevicePoint d = identity ? DevicePoint{p.x, p.y} : Map(p, device);
    if (!isfinite(d.x) || !isfinite(d.y)) return false;
    if (keep) kept[i] = {ClampCoordinate(d.x), ClampCoordinate(d.y)};
  }
  size_t next = 0;
  DevicePoint q[3];
  for (uint8_t verb : path->verbs) {
    uint32_t count = QdGPathCommandPointCount(verb);
    for (uint32_t i = 0; i < count; i++) {
      if (keep) {
        q[i] = kept[next + i];
        continue;
      }
      QdGPoint p = points[next + i];
      DevicePoint d = identity ? DevicePoint{p.x, p.y} : Map(p, device);
      q[i] = {ClampCoordinate(d.x), ClampCoordinate(d.y)};
    }
    switch (verb) {
      case kQdGPathCommandMoveTo:
        cairo_move_to(cairo, q[0].x, q[0].y);
        break;
      case kQdGPathCommandLineTo:
        cairo_line_to(cairo, q[0].x, q[0].y);
        break;
      case kQdGPathCommandCubicTo:
        cairo_curve_to(cairo, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
        break;
      case kQdGPathCommandQuadraticTo: {
        double x0, y0;
        cairo_get_current_point(cairo, &x0, &y0);
        cairo_curve_to(cairo, x0 + 2.0 / 3 * (q[0].x - x0), y0 + 2.0 / 3 * (q[0].y - y0),
                       q[1].x + 2.0 / 3 * (q[0].x - q[1].x), q[1].y + 2.0 / 3 * (q[0].y - q[1].y),
                       q[1].x, q[1].y);
        break;
      }
      case kQdGPathCommandCloseSubpath:
        cairo_close_path(cairo);
        break;
    }
    next += count;
  }
  return true;
}

namespace {

void SetMatrix(cairo_t *cairo, QdGAffineTransform t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_set_matrix(cairo, &m);
}

struct Source {
  bool solid = false;
  QdGColor color = 0;
  cairo_pattern_t *pattern = nullptr;
  // What the pattern still needs of the opacity (a solid colour carries it in its alpha).
  double alpha = 1;
  ~Source() {
    if (pattern != nullptr) cairo_pattern_destroy(pattern);
  }
};

void SetSource(cairo_t *cairo, const Source &source, const QdGAffineTransform &device) {
  if (source.solid) {
    QdGColor c = source.color;
    cairo_set_source_rgba(cairo, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0,
                          (c & 255) / 255.0, (c >> 24) / 255.0);
    return;
  }
  // Shaded gradients come already in device pixels, and go down as they are: a round trip
  // through an extreme device transform and its inverse would move them anywhere.
  if (cairo_pattern_get_type(source.pattern) == CAIRO_PATTERN_TYPE_RASTER_SOURCE) {
    cairo_set_source(cairo, source.pattern);
    return;
  }
  // Cairo locks a pattern to the user space in force when it becomes the source.
  SetMatrix(cairo, device);
  cairo_set_source(cairo, source.pattern);
  cairo_identity_matrix(cairo);
}

cairo_antialias_t Antialias(bool on) {
  return on ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE;
}

// Keeps every second pixel of the coverage, at full strength: those whose row and column add
// up to an odd number.
void Stipple(cairo_surface_t *mask) {
  cairo_surface_flush(mask);
  uint8_t *pixels = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
  for (int y = 0; y < height; y++) {
    uint8_t *row = pixels + size_t(y) * stride;
    for (int x = 0; x < width; x++) row[x] = row[x] != 0 && ((x + y) & 1) ? 255 : 0;
  }
  cairo_surface_mark_dirty(mask);
}

void ScaleCoverage(cairo_surface_t *mask, double alpha) {
  cairo_surface_flush(mask);
  uint8_t *pixels = cairo_image_surface_get_data(mask);
  int stride = cairo_image_surface_get_stride(mask);
  int width = cairo_image_surface_get_width(mask), height = cairo_image_surface_get_height(mask);
  uint32_t factor = uint32_t(alpha * 255);
  for (int y = 0; y < height; y++) {
    uint8_t *row = pixels + size_t(y) * stride;
    for (int x = 0; x < width; x++) {
      uint32_t t = row[x] * factor + 128;
      row[x] = uint8_t((t + (t >> 8)) >> 8);
    }
  }
  cairo_surface_mark_dirty(mask);
}

// The coverage of the shape as an A8 surface the size of the layer; null when Cairo could not
// make one.
cairo_surface_t *RenderCoverage(const QdGContextLayer *layer, const QdGCoverage &coverage,
                                bool antialias) {
  cairo_surface_t *mask =
      cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(layer->surface),
                                 cairo_image_surface_get_height(layer->surface));
  if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(mask);
    return nullptr;
  }
  // A layer's surface may start at a device offset; the mask covers the same pixels.
  double offset_x, offset_y;
  cairo_surface_get_device_offset(layer->surface, &offset_x, &offset_y);
  cairo_surface_set_device_offset(mask, offset_x, offset_y);
  cairo_t *cairo = cairo_create(mask);
  cairo_set_antialias(cairo, Antialias(antialias));
  cairo_set_source_rgba(cairo, 0, 0, 0, 1);
  coverage.draw(cairo);
  cairo_destroy(cairo);
  return mask;
}

// The destination where the mask covers, the source combined with it by the operator; the
// rest of the destination is left as it was: lerp(mask, destination, source op destination).
void CompositeUnbounded(cairo_t *cairo, cairo_surface_t *target, const Source &source,
                        const QdGAffineTransform &device, cairo_operator_t op,
                        cairo_surface_t *mask) {
  cairo_push_group(cairo);
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cairo, target, 0, 0);
  cairo_paint(cairo);
  SetSource(cairo, source, device);
  cairo_set_operator(cairo, op);
  cairo_paint_with_alpha(cairo, source.alpha);
  cairo_pop_group_to_source(cairo);
  cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
  cairo_mask_surface(cairo, mask, 0, 0);
}

// The device pixels a draw can reach: the clip's bounds.
QdGIntegerRectangle DrawArea(cairo_t *cairo) {
  double x1, y1, x2, y2;
  cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
  int32_t left = int32_t(floor(x1)), top = int32_t(floor(y1));
  int32_t right = int32_t(ceil(x2)), bottom = int32_t(ceil(y2));
  if (right <= left || bottom <= top) return {0, 0, 0, 0};
  return {left, top, uint32_t(right - left), uint32_t(bottom - top)};
}

bool MakeSource(cairo_t *cairo, QdGPaintRef paint, float opacity,
                const QdGAffineTransform &device, Source *source) {
  if (paint->isSolid(&source->color)) {
    uint32_t alpha = uint32_t(float(source->color >> 24) * opacity);
    source->color = (source->color & 0x00FFFFFF) | (alpha << 24);
    source->solid = true;
    return true;
  }
  source->alpha = opacity;
  return paint->apply(device, DrawArea(cairo), &source->pattern);
}

}  // namespace

bool QdGContextDrawCoverage(QdGContextRef ctx, QdGPaintRole role, const QdGCoverage &coverage) {
  const QdGContextState *state = ctx->state;
  bool fill = role == QdGPaintRole::kFill;
  QdGPaintRef paint = fill ? state->fillPaint : state->strokePaint;
  if (paint == nullptr) return true;
  QdGAffineTransform device = QdGContextStateDeviceTransform(state);
  Source source;
  if (!paint->isSolid(&source.color) && !QdGTransformIsInvertible(device)) return true;
  QdGContextLayer *layer = ctx->layer;
  cairo_t *cairo = layer->cairo;
  if (!MakeSource(cairo, paint, fill ? state->fillOpacity : state->strokeOpacity, device,
                  &source))
    return false;
  if (ctx->pixelsShared) cairo_surface_mark_dirty(layer->surface);
  bool stippled = (fill ? state->fillPaintStyle : state->strokePaintStyle) == kQdGPaintStyleStippled;
  bool unbounded = QdGBlendModeIsUnbounded(state->blendMode);
  cairo_operator_t op = QdGBlendModeToCairo(state->blendMode);
  cairo_antialias_t antialias = Antialias(state->antialias);
  if (!layer->settingsKnown || layer->knownAntialias != antialias || layer->knownOperator != op) {
    cairo_set_antialias(cairo, antialias);
    cairo_set_operator(cairo, op);
    layer->knownAntialias = antialias;
    layer->knownOperator = op;
    layer->settingsKnown = true;
  }
  // The base layer's own surface, opaque colour, an operator that then just stores it.
  bool storesPixels = source.solid && (source.color >> 24) == 255 && layer->below == nullptr &&
                      layer->clipDepth < 0 &&
                      (op == CAIRO_OPERATOR_OVER || op == CAIRO_OPERATOR_SOURCE) &&
                      (cairo_image_surface_get_format(layer->surface) == CAIRO_FORMAT_ARGB32 ||
                       cairo_image_surface_get_format(layer->surface) == CAIRO_FORMAT_RGB24);
  if (!stippled && !unbounded && source.alpha >= 1 && storesPixels &&
      coverage.fillPixels(layer->surface, source.color)) {
    // Drawn without Cairo.
  } else if (!stippled && !unbounded && source.alpha >= 1) {
    if (!source.solid || !layer->colorKnown || layer->knownColor != source.color)
      SetSource(cairo, source, device);
    layer->colorKnown = source.solid;
    layer->knownColor = source.color;
    coverage.draw(cairo);
  } else if (!stippled && coverage.isArea()) {
    cairo_save(cairo);
    cairo_new_path(cairo);
    coverage.addPath(cairo);
    cairo_clip(cairo);
    SetSource(cairo, source, device);
    cairo_set_operator(cairo, op);
    cairo_paint_with_alpha(cairo, source.alpha);
    cairo_restore(cairo);
  } else {
    cairo_surface_t *mask = RenderCoverage(layer, coverage, state->antialias);
    if (mask != nullptr) {
      if (stippled) Stipple(mask);
      cairo_save(cairo);
      if (unbounded) {
        CompositeUnbounded(cairo, layer->surface, source, device, op, mask);
      } else {
        if (source.alpha < 1) ScaleCoverage(mask, source.alpha);
        SetSource(cairo, source, device);
        cairo_set_operator(cairo, op);
        cairo_mask_surface(cairo, mask, 0, 0);
      }
      cairo_restore(cairo);
      cairo_surface_destroy(mask);
    }
  }
  cairo_new_path(cairo);
  QdGContextCheckCairo(ctx);
  return true;
}
