// Logical and screen pixels.
#include "platform/linux-ui/pixel_scale.h"

#include <cmath>

namespace {

// Scales points and rectangles in floating point, then narrows the results by clamping, so a value
// too large for its field sticks at the limit instead of wrapping. The public functions first
// replace an unusable factor with 1, so no conversion divides by zero or flips a sign.
int16_t ClampCoordinate(double value) {
  // Written as a negated comparison so that NaN, for which comparisons are false, also lands here
  // and never reaches the integer cast.
  if (!(value >= -32768)) return -32768;
  if (value > 32767) return 32767;
  return int16_t(value);
}

uint16_t ClampExtent(double value) {
  if (!(value >= 0)) return 0;
  if (value > 65535) return 65535;
  return uint16_t(value);
}

QdPoint ScalePoint(float factor, int32_t x, int32_t y) {
  return QdPoint{ClampCoordinate(std::trunc(float(x) * factor)),
                 ClampCoordinate(std::trunc(float(y) * factor))};
}

// To the screen multiplies and rounds down; back divides (no reciprocal, whose error would
// push whole results past the next integer) and rounds up.
QdRectangle ScaleRect(double scale, double x, double y, double width, double height, bool back) {
  auto convert = [scale, back](double v) {
    // At scale 1.5 a width of 5 becomes floor(7.5) = 7 on the screen, and 7 comes back as
    // ceil(4.67) = 5.
    return back ? std::ceil(v / scale) : std::floor(v * scale);
  };
  return QdRectangle{ClampCoordinate(convert(x)), ClampCoordinate(convert(y)),
                     ClampExtent(convert(width)), ClampExtent(convert(height))};
}

}  // namespace

float QdUiPixelScaleSanitize(float scale) {
  return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

QdPoint QdUiLogicalToScreenPoint(float scale, int32_t x, int32_t y) {
  return ScalePoint(QdUiPixelScaleSanitize(scale), x, y);
}

QdPoint QdUiScreenToLogicalPoint(float scale, int32_t x, int32_t y) {
  // Points do use the reciprocal: at scale 2, x = -5 gives -2.5, which truncates to -2.
  return ScalePoint(1.0f / QdUiPixelScaleSanitize(scale), x, y);
}

QdRectangle QdUiLogicalToScreenRect(float scale, const QdRectangle &rect) {
  return ScaleRect(QdUiPixelScaleSanitize(scale), rect.x, rect.y, rect.width, rect.height, false);
}

QdRectangle QdUiScreenToLogicalRect(float scale, const QdRectangle &rect) {
  return QdUiScreenToLogicalRectWide(scale, rect.x, rect.y, rect.width, rect.height);
}

QdRectangle QdUiScreenToLogicalRectWide(float scale, int64_t x, int64_t y, int64_t width,
                                        int64_t height) {
  return ScaleRect(QdUiPixelScaleSanitize(scale), double(x), double(y), double(width),
                   double(height), true);
}
