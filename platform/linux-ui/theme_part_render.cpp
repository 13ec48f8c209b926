// Theme parts through a bitmap of their own into the context. Under a transform that only
// scales and moves, the part is painted at the device pixels it covers, so its edges stay
// sharp; under a rotation or skew it is painted at its own size and the context turns it.
#include "platform/linux-ui/theme_part_render.h"

#include <algorithm>
#include <cstdint>

namespace {

void AddRect(cairo_t *cairo, const QdRectangle &rect) {
  cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
}

QdGRectangle FloatRect(const QdRectangle &r) {
  return {{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
}

// The device pixels a user rectangle touches.
QdGIntegerRectangle DeviceBound(const QdRectangle &r, const QdGAffineTransform &t) {
  return QdGRectangleGetIntegerBound(QdGRectangleApplyAffineTransform(FloatRect(r), t));
}

// A device rectangle relative to the bitmap's origin, in the part record's own type.
QdRectangle Local(const QdGIntegerRectangle &r, int32_t x, int32_t y) {
  auto coordinate = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  auto extent = [](uint32_t v) { return uint16_t(std::min<uint32_t>(v, UINT16_MAX)); };
  return {coordinate(int64_t(r.x) - x), coordinate(int64_t(r.y) - y), extent(r.width),
          extent(r.height)};
}

QdRectangle Shifted(const QdRectangle &r, int32_t x, int32_t y) {
  return {int16_t(r.x - x), int16_t(r.y - y), r.width, r.height};
}

}  // namespace

bool QdThemeRenderPart(QdGContextRef ctx, const QdThemePart &part, const QdThemePainter &paint) {
  if (part.rect.width == 0 || part.rect.height == 0) return true;
  const QdGAffineTransform t = QdGContextGetDeviceTransform(ctx);
  // The record the painter sees holds its rectangles relative to the bitmap's origin.
  QdThemePart local = part;
  uint32_t width, height;
  QdGRectangle destination;
  if (t.b == 0 && t.c == 0) {
    const QdGIntegerRectangle device = DeviceBound(part.rect, t);
    const QdGIntegerRectangle clip =
        QdGIntegerRectangleIntersection(DeviceBound(part.clip, t), device);
    if (clip.width == 0 || clip.height == 0) return true;
    width = clip.width, height = clip.height;
    local.rect = Local(device, clip.x, clip.y);
    local.clip = Local(clip, clip.x, clip.y);
    if (part.has_excluded) local.excluded = Local(DeviceBound(part.excluded, t), clip.x, clip.y);
    const QdGRectangle pixels = {{float(clip.x), float(clip.y)},
                                 {float(clip.width), float(clip.height)}};
    destination = QdGRectangleApplyAffineTransform(pixels, QdGAffineTransformInvert(t));
  } else {
    width = part.rect.width, height = part.rect.height;
    const int32_t x = part.rect.x, y = part.rect.y;
    local.rect = Shifted(part.rect, x, y);
    local.clip = Shifted(part.clip, x, y);
    if (part.has_excluded) local.excluded = Shifted(part.excluded, x, y);
    destination = FloatRect(part.rect);
  }
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t *cairo = cairo_create(surface);
  AddRect(cairo, local.clip);
  cairo_clip(cairo);
  if (local.has_excluded) {
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    AddRect(cairo, local.rect);
    AddRect(cairo, local.excluded);
    cairo_clip(cairo);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
  }
  paint(cairo, local);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, width, height,
                      uint32_t(cairo_image_surface_get_stride(surface)),
                      cairo_image_surface_get_data(surface)};
  QdGContextDrawPixels(ctx, &raster, destination, 2);
  cairo_surface_destroy(surface);
  return true;
}
