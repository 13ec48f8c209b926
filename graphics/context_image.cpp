// Image draws go straight to Cairo with the context's device transform as the matrix; the
// source is a sub-surface of the image padded at its edges, so sampling never reaches pixels
// outside the wanted rectangle.
#include "graphics/context_image.h"

#include <math.h>

#include "graphics/affine_transform.h"
#include "graphics/context_record.h"
#include "graphics/paint_source.h"

namespace {

struct Sampling {
  cairo_filter_t filter;
  bool antialias;
};

// No resampling when the image lands pixel for pixel: a pure translation, or a scale whose
// rounded edges keep the source's size; otherwise what the filter asks for.
Sampling ChooseSampling(QdGAffineTransform device, QdGRectangle source, QdGRectangle destination,
                        QdGImageFilter filter) {
  QdGAffineTransform m = QdGAffineTransformConcat(
      device, QdGAffineTransformMakeRectangleToRectangle(source, destination));
  if (m.b == 0 && m.c == 0) {
    if (m.a == 1 && m.d == 1) return {CAIRO_FILTER_NEAREST, false};
    QdGRectangle mapped = QdGRectangleApplyAffineTransform(source, m);
    // Both edges round to the nearest whole pixel. A source 100 wide, scaled by 1.003 from x 10.1,
    // spans 10.1 to 110.4, rounds to 10 and 110 and stays unfiltered; from 10.3 it ends at 110.6,
    // rounds to 111 and gets the filter.
    float left = floorf(mapped.origin.x + 0.5f), top = floorf(mapped.origin.y + 0.5f);
    float right = floorf(mapped.origin.x + mapped.size.width + 0.5f);
    float bottom = floorf(mapped.origin.y + mapped.size.height + 0.5f);
    if (right - left == source.size.width && bottom - top == source.size.height)
      return {CAIRO_FILTER_NEAREST, false};
  }
  switch (filter) {
    case 1: return {CAIRO_FILTER_BILINEAR, false};
    case 2: return {CAIRO_FILTER_GOOD, true};
    case 3: return {CAIRO_FILTER_BEST, true};
    default: return {CAIRO_FILTER_NEAREST, false};
  }
}

// A NaN size fails the > 0 test and an infinite one fails isfinite; a rectangle that passes has
// sizes that can be divided by.
bool IsDrawable(QdGRectangle r) {
  return r.size.width > 0 && r.size.height > 0 && isfinite(r.origin.x) && isfinite(r.origin.y) &&
         isfinite(r.size.width) && isfinite(r.size.height);
}

// The pattern over the source rectangle of the surface, mapped onto the destination.
cairo_pattern_t *CreateSourcePattern(cairo_surface_t *surface, QdGRectangle source,
                                     QdGRectangle destination, cairo_filter_t filter) {
  // Rounded outward to take in partly covered edge pixels: x 2.5 with width 3 gives columns 2 up
  // to, but not including, 6.
  double left = floor(source.origin.x), top = floor(source.origin.y);
  double right = ceil(double(source.origin.x) + source.size.width);
  double bottom = ceil(double(source.origin.y) + source.size.height);
  cairo_surface_t *part =
      cairo_surface_create_for_rectangle(surface, left, top, right - left, bottom - top);
  cairo_pattern_t *pattern = cairo_pattern_create_for_surface(part);
  cairo_surface_destroy(part);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, filter);
  cairo_matrix_t m;
  // A pattern matrix leads from user space to the surface, and each later call here acts earlier
  // on a point. With source x 2.5 width 3 and destination x 10 width 6, user x 16 becomes 6, then
  // 3, then 3.5 in the sub-surface: column 5.5 of the image, the source's right edge.
  cairo_matrix_init_translate(&m, source.origin.x - left, source.origin.y - top);
  cairo_matrix_scale(&m, source.size.width / destination.size.width,
                     source.size.height / destination.size.height);
  cairo_matrix_translate(&m, -destination.origin.x, -destination.origin.y);
  cairo_pattern_set_matrix(pattern, &m);
  return pattern;
}

void SetDeviceMatrix(cairo_t *cairo, QdGAffineTransform t) {
  cairo_matrix_t m;
  QdGAffineTransformToCairoMatrix(t, &m);
  cairo_set_matrix(cairo, &m);
}

QdGRectangle WholeSurface(cairo_surface_t *surface) {
  return {{0, 0},
          {float(cairo_image_surface_get_width(surface)),
           float(cairo_image_surface_get_height(surface))}};
}

// A source reaching past the image keeps only its part inside, with the destination cut in
// proportion, so a sub-surface never reads pixels the image does not have.
bool KeepInsideSurface(cairo_surface_t *surface, QdGRectangle &source, QdGRectangle &destination) {
  QdGRectangle inside = QdGRectangleIntersection(source, WholeSurface(surface));
  if (!IsDrawable(inside)) return false;
  // The division needs a source of nonzero size, which DrawSurfacePart checks first. For an image
  // 10 wide, source x -5 width 10 and destination x 0 width 20 give a ratio of 2, an inside part
  // from 0 to 5 and a destination from 10 to 20.
  float xRatio = destination.size.width / source.size.width;
  float yRatio = destination.size.height / source.size.height;
  destination = {{destination.origin.x + (inside.origin.x - source.origin.x) * xRatio,
                  destination.origin.y + (inside.origin.y - source.origin.y) * yRatio},
                 {inside.size.width * xRatio, inside.size.height * yRatio}};
  source = inside;
  return IsDrawable(destination);
}

void DrawSurfacePart(QdGContextRef ctx, cairo_surface_t *surface, QdGRectangle source,
                     QdGRectangle destination, Sampling sampling) {
  if (!IsDrawable(source) || !IsDrawable(destination)) return;
  if (!KeepInsideSurface(surface, source, destination)) return;
  const QdGContextState *state = ctx->state;
  QdGAffineTransform device = QdGContextStateDeviceTransform(state);
  // A singular matrix would put the cairo_t into a lasting error state, so such a draw ends here
  // and shows nothing.
  if (!QdGTransformIsInvertible(device)) return;
  QdGContextLayer *layer = ctx->layer;
  cairo_t *cairo = layer->cairo;
  if (ctx->pixelsShared) cairo_surface_mark_dirty(layer->surface);
  cairo_pattern_t *pattern = CreateSourcePattern(surface, source, destination, sampling.filter);
  cairo_save(cairo);
  SetDeviceMatrix(cairo, device);
  cairo_set_source(cairo, pattern);
  cairo_set_operator(cairo, QdGBlendModeToCairo(state->blendMode));
  cairo_set_antialias(cairo, sampling.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // cairo_save does not cover the path, so a leftover one would join the clip. Painting through a
  // clip, unlike cairo_fill, takes an alpha, and operators such as IN stay inside the rectangle.
  cairo_new_path(cairo);
  cairo_rectangle(cairo, destination.origin.x, destination.origin.y, destination.size.width,
                  destination.size.height);
  cairo_clip(cairo);
  // Opacity goes down in steps of 1/255, cut rather than rounded: 0.5 gives 127/255.
  cairo_paint_with_alpha(cairo, double(int32_t(state->opacity * 255)) / 255);
  cairo_restore(cairo);
  cairo_pattern_destroy(pattern);
  QdGContextLayerForgetSettings(layer);
  QdGContextCheckCairo(ctx);
}

// An A8 bitmap as coverage of the fill, mapped onto the destination.
struct MaskCoverage : QdGCoverage {
  cairo_pattern_t *mask;
  // Sets no source, since the caller has: the fill when drawn straight onto the layer, opaque
  // black when RenderCoverage collects a mask.
  void draw(cairo_t *cairo) const override { cairo_mask(cairo, mask); }
};

bool IsUsableImage(QdGContextRef ctx, QdGImageRef image) {
  return QdGContextIsUsable(ctx) && image != nullptr && QdGImageIsValid(image);
}

}  // namespace

void QdGContextDrawPixels(QdGContextRef ctx, const QdGRaster *raster, QdGRectangle destination,
                          QdGImageFilter filter) {
  if (!QdGContextIsUsable(ctx) || raster == nullptr) return;
  cairo_surface_t *surface = nullptr;
  if (!QdGRasterToSurface(raster, kQdGRasterModeInPlace, &surface)) {
    ctx->isValid = false;
    return;
  }
  QdGRectangle source = WholeSurface(surface);
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  Sampling sampling = ChooseSampling(device, source, destination, filter);
  // Colour rasters use the state's opacity and ignore the fill; an A8 raster takes the fill paint,
  // its style and fillOpacity through QdGContextDrawCoverage.
  if (raster->format != kQdGRasterFormatA8) {
    DrawSurfacePart(ctx, surface, source, destination, sampling);
  } else if (IsDrawable(destination) && QdGTransformIsInvertible(device)) {
    MaskCoverage coverage;
    coverage.mask = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(coverage.mask, sampling.filter);
    // The coverage is drawn under the identity matrix, so the mask maps device pixels.
    cairo_matrix_t m;
    QdGAffineTransformToCairoMatrix(
        QdGAffineTransformConcat(device,
                                 QdGAffineTransformMakeRectangleToRectangle(source, destination)),
        &m);
    // Inverted because Cairo looks up a mask position for each device pixel. A mask 10 wide drawn
    // from x 10 to 30 maps x to 2x + 10, so device x 30 has to lead back to 10.
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(coverage.mask, &m);
    if (!QdGContextDrawCoverage(ctx, QdGPaintRole::kFill, coverage)) ctx->isValid = false;
    cairo_pattern_destroy(coverage.mask);
  }
  cairo_surface_destroy(surface);
}

void QdGContextDrawImage(QdGContextRef ctx, QdGImageRef image, QdGRectangle destination,
                         QdGImageFilter filter) {
  if (!IsUsableImage(ctx, image)) return;
  QdGContextDrawRectOfImage(ctx, image, WholeSurface(QdGImageGetSurface(image)), destination,
                            filter);
}

void QdGContextDrawRectOfImage(QdGContextRef ctx, QdGImageRef image, QdGRectangle source,
                               QdGRectangle destination, QdGImageFilter filter) {
  if (!IsUsableImage(ctx, image)) return;
  // Sampling is chosen from the rectangles as given. KeepInsideSurface later cuts both in the same
  // proportion, so the scale it was chosen for still holds.
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  DrawSurfacePart(ctx, QdGImageGetSurface(image), source, destination,
                  ChooseSampling(device, source, destination, filter));
}

void QdGContextDrawImageWithCenter(QdGContextRef ctx, QdGImageRef image, QdGRectangle centre,
                                   QdGRectangle destination, QdGImageFilter filter) {
  if (!IsUsableImage(ctx, image)) return;
  cairo_surface_t *surface = QdGImageGetSurface(image);
  QdGRectangle whole = WholeSurface(surface);
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  Sampling sampling = ChooseSampling(device, whole, destination, filter);
  float w = whole.size.width, h = whole.size.height;
  // Rounded inward onto whole source pixels: a centre at 3.2 with width 4.5 becomes 4 to 7.
  float left = ceilf(centre.origin.x), top = ceilf(centre.origin.y);
  float right = floorf(centre.origin.x + centre.size.width);
  float bottom = floorf(centre.origin.y + centre.size.height);
  // Written as a negated test so that NaN lands here too and gives a plain stretch. A centre of
  // zero width passes, and IsDrawable then drops its column.
  if (!(left >= 0 && top >= 0 && left <= right && top <= bottom && right <= w && bottom <= h)) {
    DrawSurfacePart(ctx, surface, whole, destination, sampling);
    return;
  }
  // Source and destination edges of the three columns and rows.
  const float sx[4] = {0, left, right, w}, sy[4] = {0, top, bottom, h};
  float dx0 = destination.origin.x, dx3 = dx0 + destination.size.width;
  float dy0 = destination.origin.y, dy3 = dy0 + destination.size.height;
  // Corners keep their source size in user units: an image 30 wide with centre 10 to 20, drawn
  // from 0 to 100, gets edges 0, 10, 90 and 100.
  float dx1 = dx0 + left, dx2 = dx3 - (w - right);
  float dy1 = dy0 + top, dy2 = dy3 - (h - bottom);
  // Corners that do not fit meet at one point, sharing the space by their widths: 15 wide with
  // corners of 10 and 10 gives 7.5, and the middle column vanishes. The divisor falls back to 1
  // when both corners are zero wide.
  if (dx2 < dx1) dx1 = dx2 = dx0 + (dx3 - dx0) * (left / (left + (w - right) > 0 ? left + (w - right) : 1));
  if (dy2 < dy1) dy1 = dy2 = dy0 + (dy3 - dy0) * (top / (top + (h - bottom) > 0 ? top + (h - bottom) : 1));
  const float dx[4] = {dx0, dx1, dx2, dx3}, dy[4] = {dy0, dy1, dy2, dy3};
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 3; column++)
      DrawSurfacePart(ctx, surface,
                      {{sx[column], sy[row]}, {sx[column + 1] - sx[column], sy[row + 1] - sy[row]}},
                      {{dx[column], dy[row]}, {dx[column + 1] - dx[column], dy[row + 1] - dy[row]}},
                      sampling);
}

// Takes the surface of the innermost open layer, so inside a pushed layer the image holds that
// layer's content without what lies below. An unusable context leaves r_image untouched.
bool QdGContextCopyImage(QdGContextRef ctx, QdGImageRef *r_image) {
  if (!QdGContextIsUsable(ctx)) return false;
  return QdGImageCreateWithSurface(ctx->layer->surface, r_image);
}
