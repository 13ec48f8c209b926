// Gradient and pattern sources of the PDF writer, matching the engine's raster gradients: the
// repeat count, mirror and wrap flags become repeated stops and Cairo's extend modes.
#include "engine/print/pdf_paints.h"

#include <algorithm>

namespace {

void AddStop(cairo_pattern_t *pattern, const QdPrintLibraryStop &stop, double offset) {
  cairo_pattern_add_color_stop_rgba(pattern, offset, stop.red, stop.green, stop.blue, stop.alpha);
}

}  // namespace

cairo_pattern_t *QdPdfGradientCreate(const QdPrintLibraryPaint &paint) {
  if (paint.stopCount == 0 || paint.stops == nullptr) return nullptr;
  cairo_pattern_t *pattern = nullptr;
  if (paint.gradientKind == kQdPrintGradientLinear)
    pattern = cairo_pattern_create_linear(0, 0, 1, 0);
  else if (paint.gradientKind == kQdPrintGradientRadial)
    pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  else
    return nullptr;
  uint32_t segments = std::max<uint32_t>(1, paint.repeat);
  for (uint32_t k = 0; k < segments; ++k) {
    bool reversed = paint.mirror && k % 2 == 1;
    for (uint32_t i = 0; i < paint.stopCount; ++i) {
      const QdPrintLibraryStop &stop = paint.stops[reversed ? paint.stopCount - 1 - i : i];
      double offset = std::clamp(reversed ? 1 - stop.offset : stop.offset, 0.0, 1.0);
      AddStop(pattern, stop, (k + offset) / segments);
    }
  }
  cairo_extend_t extend = !paint.wrap    ? CAIRO_EXTEND_PAD
                          : paint.mirror ? CAIRO_EXTEND_REFLECT
                                         : CAIRO_EXTEND_REPEAT;
  cairo_pattern_set_extend(pattern, extend);
  return pattern;
}

cairo_surface_t *QdPdfPixelsCreate(const QdPrintLibraryImage &image) {
  uint64_t rowBytes = uint64_t(image.width) * 4;
  if (image.width == 0 || image.height == 0 || image.data == nullptr || image.width > 32767 ||
      image.height > 32767 || rowBytes * image.height > image.dataSize)
    return nullptr;
  cairo_format_t format =
      image.type == kQdPrintImageOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
  cairo_surface_t *pixels = cairo_image_surface_create_for_data(
      static_cast<unsigned char *>(const_cast<void *>(image.data)), format, int(image.width),
      int(image.height), int(rowBytes));
  if (cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS) return pixels;
  cairo_surface_destroy(pixels);
  return nullptr;
}

cairo_pattern_t *QdPdfPatternCreate(const QdPrintLibraryPaint &paint, cairo_surface_t **r_pixels) {
  cairo_surface_t *pixels = QdPdfPixelsCreate(paint.patternImage);
  *r_pixels = pixels;
  if (pixels == nullptr) return nullptr;
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(pixels);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, paint.patternSmooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  return pattern;
}

cairo_matrix_t QdPdfMatrix(const QdPrintLibraryTransform &outer,
                           const QdPrintLibraryTransform &inner) {
  cairo_matrix_t a, b, product;
  cairo_matrix_init(&a, outer.xx, outer.yx, outer.xy, outer.yy, outer.x0, outer.y0);
  cairo_matrix_init(&b, inner.xx, inner.yx, inner.xy, inner.yy, inner.x0, inner.y0);
  // Cairo's product applies its first matrix first.
  cairo_matrix_multiply(&product, &b, &a);
  return product;
}
