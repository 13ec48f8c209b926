// Theme parts through a bitmap of their own into the context.
#include "platform/linux-ui/theme_part_render.h"

#include <cmath>

namespace {

// The device scale when the context neither rotates nor skews, else 1.
void DeviceScale(QdGContextRef ctx, double *r_sx, double *r_sy) {
  const QdGAffineTransform t = QdGContextGetDeviceTransform(ctx);
  const bool plain = t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
  *r_sx = plain ? t.a : 1;
  *r_sy = plain ? t.d : 1;
}

void AddRect(cairo_t *cairo, const QdRectangle &rect) {
  cairo_rectangle(cairo, rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

bool QdThemeRenderPart(QdGContextRef ctx, const QdThemePart &part, const QdThemePainter &paint) {
  const QdRectangle &rect = part.rect;
  if (rect.width == 0 || rect.height == 0) return true;
  double sx, sy;
  DeviceScale(ctx, &sx, &sy);
  const int width = int(std::ceil(rect.width * sx)), height = int(std::ceil(rect.height * sy));
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t *cairo = cairo_create(surface);
  cairo_scale(cairo, sx, sy);
  cairo_translate(cairo, -rect.x, -rect.y);
  AddRect(cairo, part.clip);
  cairo_clip(cairo);
  if (part.has_excluded) {
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    AddRect(cairo, rect);
    AddRect(cairo, part.excluded);
    cairo_clip(cairo);
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
  }
  paint(cairo, part);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, uint32_t(width), uint32_t(height),
                      uint32_t(cairo_image_surface_get_stride(surface)),
                      cairo_image_surface_get_data(surface)};
  const QdGRectangle destination = {{float(rect.x), float(rect.y)},
                                    {float(rect.width), float(rect.height)}};
  QdGContextDrawPixels(ctx, &raster, destination, 2);
  cairo_surface_destroy(surface);
  return true;
}
