// Creation of paints and ramps, the expansion of gradient stops for repeated and mirrored
// gradients, and the Cairo sources of solid, pattern, linear, radial and conical paints.
#include "graphics/paint_source.h"

#include <math.h>
#include <stdlib.h>

#include <initializer_list>
#include <new>

#include "graphics/affine_transform.h"
#include "graphics/gradient_shader.h"

// Frees both arrays, which the ramp owns because QdGGradientRampCreate copies the caller's. Either
// may be null when that function gives up halfway, and free accepts null.
QdGGradientRamp::~QdGGradientRamp() {
  free(offsets);
  free(colors);
}

QdGPatternPaint::~QdGPatternPaint() {
  QdGImageRelease(image);
}

// Drops the reference NewGradient took. Paints may share a ramp, so it lives on while another
// holder has it.
QdGGradientPaint::~QdGGradientPaint() {
  if (ramp != nullptr) ramp->release();
}

namespace {

// Turns a component into a byte by scaling it and cutting off the fraction, so 0.5 gives 127.5 and
// then 127. Values out of range are clamped first, since converting a negative or too large float
// to an unsigned integer is undefined.
uint32_t Channel(float component) {
  float scaled = component * 255;
  // The negated comparison is also true for NaN, which becomes 0; anything above 255, infinity
  // included, becomes 255.
  if (!(scaled <= 255)) scaled = scaled != scaled ? 0 : 255;
  if (scaled < 0) scaled = 0;
  return uint32_t(scaled);
}

// Common ending of the paint creators: hands the new paint, with its first reference, to the
// caller. A null paint means memory ran out, and *r_paint is then left as it was.
template <typename Paint>
bool Store(Paint *paint, QdGPaintRef *r_paint) {
  if (paint == nullptr) return false;
  *r_paint = paint;
  return true;
}

}  // namespace

// The components (1, 0.5, 0, 1) give red 255, green 127, blue 0 and alpha 255, which is the word
// 0xFFFF7F00.
QdGColor QdGColorMakeWithRGBA(float r, float g, float b, float a) {
  return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

bool QdGSolidPaintCreate(float r, float g, float b, float a, QdGPaintRef *r_paint) {
  QdGSolidPaint *paint = new (std::nothrow) QdGSolidPaint;
  if (paint != nullptr) paint->color = QdGColorMakeWithRGBA(r, g, b, a);
  return Store(paint, r_paint);
}

bool QdGSolidPaintCreateWithRGBA(float r, float g, float b, float a, QdGPaintRef *r_paint) {
  return QdGSolidPaintCreate(r, g, b, a, r_paint);
}

// The paint holds its own image reference, which its destructor gives back. The filter is stored
// unchecked; apply deals with values outside 0 to 3.
bool QdGPatternPaintCreate(QdGImageRef image, QdGAffineTransform transform, QdGImageFilter filter,
                           QdGPaintRef *r_paint) {
  QdGPatternPaint *paint = new (std::nothrow) QdGPatternPaint;
  if (paint != nullptr) {
    paint->image = QdGImageRetain(image);
    paint->transform = transform;
    paint->filter = filter;
  }
  return Store(paint, r_paint);
}

// Copies the stops, so the caller's arrays need not outlive the call. They are kept in the given
// order, neither sorted nor checked. On success *r_ramp carries one reference for the caller; on
// failure it is not set.
bool QdGGradientRampCreate(const float *offsets, const QdGColor *colors, uint32_t count,
                           QdGGradientRampRef *r_ramp) {
  QdGGradientRamp *ramp = new (std::nothrow) QdGGradientRamp;
  if (ramp == nullptr) return false;
  // A count of 0 still allocates one element, because calloc of 0 bytes may return null and would
  // look like a failure below.
  ramp->offsets = static_cast<float *>(calloc(count ? count : 1, sizeof(float)));
  ramp->colors = static_cast<QdGColor *>(calloc(count ? count : 1, sizeof(QdGColor)));
  if (ramp->offsets == nullptr || ramp->colors == nullptr) {
    // Drops the sole reference, and the destructor frees whichever array was obtained.
    ramp->release();
    return false;
  }
  for (uint32_t i = 0; i < count; i++) {
    ramp->offsets[i] = offsets[i];
    ramp->colors[i] = colors[i];
  }
  ramp->count = count;
  *r_ramp = ramp;
  return true;
}

bool QdGGradientRampCreateWithRGBA(const float *offsets, const float *colors, uint32_t count,
                                   QdGGradientRampRef *r_ramp) {
  QdGColor *words = static_cast<QdGColor *>(calloc(count ? count : 1, sizeof(QdGColor)));
  if (words == nullptr) return false;
  for (uint32_t i = 0; i < count; i++) {
    // Four floats make a stop, so stop 3 begins at float 12. The index is widened before the
    // multiplication, which could wrap in 32 bits.
    const float *c = colors + 4 * size_t(i);
    words[i] = QdGColorMakeWithRGBA(c[0], c[1], c[2], c[3]);
  }
  bool made = QdGGradientRampCreate(offsets, words, count, r_ramp);
  // The ramp has its own copy by now, so the temporary words go whether or not it was made.
  free(words);
  return made;
}

QdGGradientRampRef QdGGradientRampRetain(QdGGradientRampRef ramp) {
  if (ramp != nullptr) ramp->retain();
  return ramp;
}

void QdGGradientRampRelease(QdGGradientRampRef ramp) {
  if (ramp != nullptr) ramp->release();
}

uint32_t QdGGradientRampGetCount(QdGGradientRampRef ramp) {
  return uint32_t(ramp->count);
}

// The array belongs to the ramp and stays valid while the caller holds a reference; the same goes
// for the colours below.
const float *QdGGradientRampGetOffsets(QdGGradientRampRef ramp) {
  return ramp->offsets;
}

const QdGColor *QdGGradientRampGetColors(QdGGradientRampRef ramp) {
  return ramp->colors;
}

namespace {

// Fills in what the gradient classes share and leaves the geometry to the caller. The ramp is
// retained after the paint exists, so a failed allocation leaves its reference count unchanged.
template <typename Paint>
Paint *NewGradient(QdGGradientRampRef ramp, int32_t tile_mode, QdGAffineTransform transform) {
  Paint *paint = new (std::nothrow) Paint;
  if (paint == nullptr) return nullptr;
  paint->ramp = QdGGradientRampRetain(ramp);
  paint->tileMode = tile_mode;
  paint->transform = transform;
  return paint;
}

}  // namespace

// The points are stored unchecked; apply deals with non-finite or very large ones.
bool QdGLinearGradientPaintCreate(QdGPoint start, QdGPoint end, QdGGradientRampRef ramp,
                                  int32_t tile_mode, QdGAffineTransform transform,
                                  QdGPaintRef *r_paint) {
  auto *paint = NewGradient<QdGLinearGradientPaint>(ramp, tile_mode, transform);
  if (paint != nullptr) paint->start = start, paint->end = end;
  return Store(paint, r_paint);
}

bool QdGRadialGradientPaintCreate(QdGPoint centre, float radius, QdGGradientRampRef ramp,
                                  int32_t tile_mode, QdGAffineTransform transform,
                                  QdGPaintRef *r_paint) {
  auto *paint = NewGradient<QdGRadialGradientPaint>(ramp, tile_mode, transform);
  if (paint != nullptr) paint->centre = centre, paint->radius = radius;
  return Store(paint, r_paint);
}

bool QdGConicalGradientPaintCreate(QdGPoint start_centre, float start_radius, QdGPoint end_centre,
                                   float end_radius, QdGGradientRampRef ramp, int32_t tile_mode,
                                   QdGAffineTransform transform, QdGPaintRef *r_paint) {
  auto *paint = NewGradient<QdGConicalGradientPaint>(ramp, tile_mode, transform);
  if (paint != nullptr) {
    paint->startCentre = start_centre, paint->startRadius = start_radius;
    paint->endCentre = end_centre, paint->endRadius = end_radius;
  }
  return Store(paint, r_paint);
}

bool QdGSweepGradientPaintCreate(QdGPoint centre, QdGGradientRampRef ramp, int32_t tile_mode,
                                 QdGAffineTransform transform, QdGPaintRef *r_paint) {
  auto *paint = NewGradient<QdGSweepGradientPaint>(ramp, tile_mode, transform);
  if (paint != nullptr) paint->centre = centre;
  return Store(paint, r_paint);
}

// The tile mode is passed as 0 because this paint's apply hands repeats, mirror and wrap to the
// shader instead of choosing a Cairo extend.
bool QdGGeneralizedGradientPaintCreate(int32_t function, QdGGradientRampRef ramp, bool mirror,
                                       bool wrap, int32_t repeats, QdGAffineTransform transform,
                                       QdGImageFilter filter, QdGPaintRef *r_paint) {
  auto *paint = NewGradient<QdGGeneralizedGradientPaint>(ramp, 0, transform);
  if (paint != nullptr) {
    paint->function = function, paint->repeats = repeats, paint->filter = filter;
    paint->mirror = mirror, paint->wrap = wrap;
  }
  return Store(paint, r_paint);
}

namespace {

// Cairo takes each added stop in time growing with the stops already there, so a ramp expanded
// for a huge repeat count would hold up drawing for minutes or exhaust memory; beyond this many
// stops the generalized shader, which repeats and mirrors by arithmetic, shades the gradient.
constexpr uint64_t kMaxExpandedStops = 16384;

// Counts the stops QdGGradientPaintCreate would build, so it must follow the same rules as the
// expansion there. Three stops repeated 4 times make 12; wrapped and mirrored in a linear gradient
// they make 6. The product is taken in 64 bits, so a huge repeat count cannot wrap to a small
// number and pass the limit.
uint64_t ExpandedStopCount(int32_t function, uint32_t count, bool mirror, bool wrap,
                           int32_t repeats) {
  uint64_t copies = repeats < 1 ? 1 : uint64_t(repeats);
  if (copies == 1 && !mirror) return count;
  // Tiling repeats a forward and a reflected copy endlessly, so two suffice for linear and radial
  // gradients. A sweep needs its full number, since its apply puts no tile mode in the shader
  // settings.
  if (wrap && mirror && function != kQdGGradientFunctionSweep) copies = 2;
  return uint64_t(count) * copies;
}

}  // namespace

// On both routes the function creates the ramp, lets the paint take its own reference and then
// releases the first one, which also frees the ramp if the paint could not be made.
bool QdGGradientPaintCreate(int32_t function, const float *offsets, const QdGColor *colors,
                            uint32_t count, bool mirror, bool wrap, int32_t repeats,
                            QdGAffineTransform transform, QdGImageFilter filter,
                            QdGPaintRef *r_paint) {
  QdGGradientRampRef ramp;
  // These cases go to the generalized shader with the stops unexpanded and the repeats passed as a
  // number.
  if (function >= 3 || function < 0 || filter != 0 ||
      ExpandedStopCount(function, count, mirror, wrap, repeats) > kMaxExpandedStops) {
    if (!QdGGradientRampCreate(offsets, colors, count, &ramp)) return false;
    bool made = QdGGeneralizedGradientPaintCreate(function, ramp, mirror, wrap, repeats, transform,
                                                  filter, r_paint);
    ramp->release();
    return made;
  }
  int32_t tile_mode = wrap ? kQdGGradientTileModeRepeat : kQdGGradientTileModeClamp;
  uint32_t copies = repeats < 1 ? 1 : uint32_t(repeats);
  float scale = 1;
  if (copies == 1 && !mirror) {
    if (!QdGGradientRampCreate(offsets, colors, count, &ramp)) return false;
  } else {
    if (wrap && mirror && function != kQdGGradientFunctionSweep) {
      // The gradient now spans two copies rather than the full number, so its length shrinks to
      // match: with 4 repeats it is 2 / 4 = 0.5. With 1 repeat it is 2, the reflected copy lying
      // between 1 and 2.
      scale = float(2.0 / copies);
      copies = 2;
    }
    // Cannot overflow: ExpandedStopCount made the same product in 64 bits and found it within
    // kMaxExpandedStops.
    uint32_t total = count * copies;
    float *new_offsets = static_cast<float *>(calloc(total ? total : 1, sizeof(float)));
    QdGColor *new_colors = static_cast<QdGColor *>(calloc(total ? total : 1, sizeof(QdGColor)));
    bool made = new_offsets != nullptr && new_colors != nullptr;
    if (made) {
      // The copies fill equal shares g of the ramp, starting at t. With 2 copies, mirrored, the
      // offsets 0, 0.25 and 1 become 0, 0.125 and 0.5, then 0.5, 0.875 and 1.
      float g = 1.0f / float(copies);
      for (uint32_t i = 0; i < copies; i++) {
        float t = float(i) * g;
        bool reflected = mirror && (i & 1) != 0;
        for (uint32_t k = 0; k < count; k++) {
          // A reflected copy reads the stops from last to first, so that ascending offsets are
          // still ascending after 1 - offset turns them round.
          uint32_t from = reflected ? count - 1 - k : k;
          new_offsets[i * count + k] = (reflected ? 1 - offsets[from] : offsets[from]) * g + t;
          new_colors[i * count + k] = colors[from];
        }
      }
      made = QdGGradientRampCreate(new_offsets, new_colors, total, &ramp);
    }
    free(new_offsets);
    free(new_colors);
    if (!made) return false;
  }
  bool made;
  // The gradient is laid out along x from the origin or around it, and transform carries it to
  // user space. The sweep takes no scale, which is still 1 for it.
  if (function == kQdGGradientFunctionLinear) {
    made = QdGLinearGradientPaintCreate({0, 0}, {scale, 0}, ramp, tile_mode, transform, r_paint);
  } else if (function == kQdGGradientFunctionRadial) {
    made = QdGRadialGradientPaintCreate({0, 0}, scale, ramp, tile_mode, transform, r_paint);
  } else {
    made = QdGSweepGradientPaintCreate({0, 0}, ramp, tile_mode, transform, r_paint);
  }
  ramp->release();
  return made;
}

QdGPaintRef QdGPaintRetain(QdGPaintRef paint) {
  if (paint != nullptr) paint->retain();
  return paint;
}

void QdGPaintRelease(QdGPaintRef paint) {
  if (paint != nullptr) paint->release();
}

// Cairo sources.

bool QdGSolidPaint::isSolid(QdGColor *r_color) const {
  *r_color = color;
  return true;
}

// The transform and area are ignored, as one colour looks the same everywhere. Cairo expects
// components not multiplied by alpha, which is how the word stores them.
bool QdGSolidPaint::apply(QdGAffineTransform, QdGIntegerRectangle,
                          cairo_pattern_t **r_pattern) const {
  *r_pattern =
      cairo_pattern_create_rgba(((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0,
                                (color & 255) / 255.0, (color >> 24) / 255.0);
  return true;
}

namespace {

// Cairo hands patterns to pixman in 16.16 fixed point, and a draw whose pattern does not fit
// fails for good: coordinates of the pattern's space, and the map to it from device pixels,
// are kept within this bound.
constexpr double kPatternLimit = 30000;

bool FitsFixedPoint(const cairo_matrix_t &m) {
  const double entries[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
  for (double v : entries) {
    // Written as a negated comparison so that NaN is refused along with infinity and large values.
    if (!(fabs(v) <= kPatternLimit)) return false;
  }
  return true;
}

bool FitsFixedPoint(std::initializer_list<float> values) {
  for (float v : values) {
    if (!(fabsf(v) <= kPatternLimit)) return false;
  }
  return true;
}

// Nothing to draw: a transparent source.
bool Transparent(cairo_pattern_t *pattern, cairo_pattern_t **r_pattern) {
  // The pattern is consumed, so callers must not touch it afterwards. Answering true lets the draw
  // go on without adding colour, where false would make it fail.
  cairo_pattern_destroy(pattern);
  *r_pattern = cairo_pattern_create_rgba(0, 0, 0, 0);
  return true;
}

// Sets the pattern's matrix to the inverse of the transform from its own space to user space.
// A transform that cannot be inverted, or that Cairo could not render under the draw's device
// transform, leaves nothing to draw: the pattern becomes transparent.
bool SetPatternTransform(cairo_pattern_t *pattern, QdGAffineTransform to_user,
                         QdGAffineTransform device, cairo_pattern_t **r_pattern) {
  cairo_matrix_t matrix, from_device, device_to_pattern;
  QdGAffineTransformToCairoMatrix(to_user, &matrix);
  QdGAffineTransformToCairoMatrix(device, &from_device);
  // Cairo's pattern matrix runs from user space to pattern space, hence the inverse of to_user.
  // Inverting device gives the way back from pixels to user space.
  if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS ||
      cairo_matrix_invert(&from_device) != CAIRO_STATUS_SUCCESS)
    return Transparent(pattern, r_pattern);
  // The first matrix applies first: pixels to user space, then to the pattern. With a transform
  // scaling by 2 and a device scaling by 3, the result scales by 1/3 × 1/2 = 1/6. The product
  // serves the check alone; the pattern gets the user-space part, as Cairo adds the device
  // transform itself.
  cairo_matrix_multiply(&device_to_pattern, &from_device, &matrix);
  if (!FitsFixedPoint(device_to_pattern)) return Transparent(pattern, r_pattern);
  cairo_pattern_set_matrix(pattern, &matrix);
  if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return false;
  }
  *r_pattern = pattern;
  return true;
}

// Clamp and unknown modes both pad, carrying the end colours outwards.
cairo_extend_t TileExtend(int32_t tile_mode) {
  switch (tile_mode) {
    case kQdGGradientTileModeMirror:
      return CAIRO_EXTEND_REFLECT;
    case kQdGGradientTileModeRepeat:
      return CAIRO_EXTEND_REPEAT;
    default:
      return CAIRO_EXTEND_PAD;
  }
}

bool IsFinitePoint(QdGPoint p) {
  return isfinite(p.x) && isfinite(p.y);
}

// Adds the ramp's stops and tiling; false for a ramp without stops, which draws nothing.
bool FinishGradient(const QdGGradientPaint &paint, QdGAffineTransform device,
                    cairo_pattern_t *pattern, cairo_pattern_t **r_pattern) {
  // The pattern is taken over: it is destroyed here or passed on to SetPatternTransform, so
  // callers just return the result. The status test catches a pattern Cairo could not allocate.
  if (paint.ramp->count == 0 || cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return false;
  }
  for (uint64_t i = 0; i < paint.ramp->count; i++) {
    QdGColor c = paint.ramp->colors[i];
    float offset = paint.ramp->offsets[i];
    // A NaN or infinite offset is put at 0, and its stop stays in the ramp.
    if (!isfinite(offset)) offset = 0;
    // Cairo keeps stops with equal offsets in the order they were added, so the ramp's order
    // decides the colours on the two sides of a hard edge, such as the seam between repeated
    // copies.
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((c >> 16) & 255) / 255.0,
                                      ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                                      (c >> 24) / 255.0);
  }
  cairo_pattern_set_extend(pattern, TileExtend(paint.tileMode));
  return SetPatternTransform(pattern, paint.transform, device, r_pattern);
}

}  // namespace

bool QdGPatternPaint::apply(QdGAffineTransform device, QdGIntegerRectangle,
                            cairo_pattern_t **r_pattern) const {
  cairo_surface_t *surface = QdGImageGetSurface(image);
  if (surface == nullptr) return false;
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(surface);
  // Cairo paints a surface pattern once by default; repeating it tiles the image.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  static const cairo_filter_t kFilters[4] = {CAIRO_FILTER_NEAREST, CAIRO_FILTER_BILINEAR,
                                             CAIRO_FILTER_GOOD, CAIRO_FILTER_BEST};
  // A filter outside the table leaves Cairo's default in place.
  if (filter >= 0 && filter <= 3) cairo_pattern_set_filter(pattern, kFilters[filter]);
  return SetPatternTransform(pattern, transform, device, r_pattern);
}

bool QdGLinearGradientPaint::apply(QdGAffineTransform device, QdGIntegerRectangle,
                                   cairo_pattern_t **r_pattern) const {
  // Non-finite points fail the draw before there is a pattern to destroy, while finite ones beyond
  // the fixed-point bound succeed and draw nothing.
  if (!IsFinitePoint(start) || !IsFinitePoint(end)) return false;
  cairo_pattern_t *pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
  if (!FitsFixedPoint({start.x, start.y, end.x, end.y})) return Transparent(pattern, r_pattern);
  return FinishGradient(*this, device, pattern, r_pattern);
}

bool QdGRadialGradientPaint::apply(QdGAffineTransform device, QdGIntegerRectangle,
                                   cairo_pattern_t **r_pattern) const {
  // The negated comparison refuses a NaN radius along with a negative one; zero passes.
  if (!IsFinitePoint(centre) || !(radius >= 0) || !isfinite(radius)) return false;
  // Two circles share the centre, the inner of radius 0, so offset 0 lies at the centre and offset
  // 1 at the radius.
  cairo_pattern_t *pattern =
      cairo_pattern_create_radial(centre.x, centre.y, 0, centre.x, centre.y, radius);
  if (!FitsFixedPoint({centre.x, centre.y, radius})) return Transparent(pattern, r_pattern);
  return FinishGradient(*this, device, pattern, r_pattern);
}

bool QdGConicalGradientPaint::apply(QdGAffineTransform device, QdGIntegerRectangle,
                                    cairo_pattern_t **r_pattern) const {
  if (!IsFinitePoint(startCentre) || !IsFinitePoint(endCentre) || !(startRadius >= 0) ||
      !(endRadius >= 0) || !isfinite(startRadius) || !isfinite(endRadius))
    return false;
  cairo_pattern_t *pattern = cairo_pattern_create_radial(startCentre.x, startCentre.y, startRadius,
                                                         endCentre.x, endCentre.y, endRadius);
  if (!FitsFixedPoint(
          {startCentre.x, startCentre.y, startRadius, endCentre.x, endCentre.y, endRadius}))
    return Transparent(pattern, r_pattern);
  return FinishGradient(*this, device, pattern, r_pattern);
}

bool QdGSweepGradientPaint::apply(QdGAffineTransform device, QdGIntegerRectangle area,
                                  cairo_pattern_t **r_pattern) const {
  QdGGradientShaderSettings settings;
  settings.function = kQdGGradientFunctionSweep;
  settings.ramp = ramp;
  // The centre travels inside the transform. No repeats are set, as QdGGradientPaintCreate has
  // already expanded them into the ramp.
  settings.transform = QdGAffineTransformPreTranslate(transform, centre.x, centre.y);
  return QdGGradientShaderCreatePattern(settings, this, device, area, r_pattern);
}

bool QdGGeneralizedGradientPaint::apply(QdGAffineTransform device, QdGIntegerRectangle area,
                                        cairo_pattern_t **r_pattern) const {
  QdGGradientShaderSettings settings;
  settings.function = function;
  settings.ramp = ramp;
  settings.transform = transform;
  settings.repeats = repeats;
  settings.filtered = filter != 0;
  settings.mirror = mirror;
  settings.wrap = wrap;
  return QdGGradientShaderCreatePattern(settings, this, device, area, r_pattern);
}

cairo_operator_t QdGBlendModeToCairo(uint32_t mode) {
  // Indexed by the mode's number, so the order must match QdGBlendMode and the length must match
  // the bound tested below.
  static const cairo_operator_t kOperators[28] = {
      CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_OVER,
      CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_IN,
      CAIRO_OPERATOR_OUT,         CAIRO_OPERATOR_ATOP,
      CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_DEST_IN,
      CAIRO_OPERATOR_DEST_OUT,    CAIRO_OPERATOR_DEST_ATOP,
      CAIRO_OPERATOR_XOR,         CAIRO_OPERATOR_ADD,
      CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_MULTIPLY,
      CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,
      CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,
      CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,
      CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_HARD_LIGHT,
      CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,
      CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION,
      CAIRO_OPERATOR_HSL_COLOR,   CAIRO_OPERATOR_HSL_LUMINOSITY};
  return mode < 28 ? kOperators[mode] : CAIRO_OPERATOR_OVER;
}

// The Cairo operators of these modes, IN, OUT, DEST_IN and DEST_ATOP, also change the destination
// where the source is empty, so the drawn shape does not limit them.
bool QdGBlendModeIsUnbounded(uint32_t mode) {
  return mode == kQdGBlendModeSourceIn || mode == kQdGBlendModeSourceOut ||
         mode == kQdGBlendModeDestinationIn || mode == kQdGBlendModeDestinationAtop;
}
