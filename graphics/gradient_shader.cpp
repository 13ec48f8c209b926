// The generalized gradient shader: maps each device pixel back to fixed-point gradient
// coordinates, turns them into a ramp position by the gradient function, tiles that position
// by the repeat count, mirror and wrap flags, and interpolates the ramp's straight colours
// before premultiplying. Products that would overflow 32 bits under large transforms are taken
// in 64 bits and clamped.
#include "graphics/gradient_shader.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "graphics/affine_transform.h"

namespace {

constexpr int64_t kUnit = 65535;

int64_t Clamp(int64_t v, int64_t low, int64_t high) {
  return v < low ? low : v > high ? high : v;
}

int64_t ClampToInt32(__int128 v) {
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return int64_t(v);
}

// Truncation toward zero, saturated; NaN gives 0. Entries are kept within 2^30 so that the
// determinant's products stay inside 64 bits.
int64_t TruncateEntry(float f) {
  if (!(f == f)) return 0;
  double d = f;
  if (d >= 1073741824.0) return 1073741824;
  if (d <= -1073741824.0) return -1073741824;
  return int64_t(d);
}

int64_t FloorMod(int64_t t, int64_t m) {
  int64_t r = t % m;
  return r < 0 ? r + m : r;
}

int64_t Fold(int64_t t) {
  int64_t r = FloorMod(t, 131072);
  return r <= 65535 ? r : 65535 - FloorMod(t, 65536);
}

int64_t RoundedRoot(double squared) {
  return int64_t(nearbyint(sqrt(squared)));
}

int64_t Angle(int64_t u, int64_t v) {
  return int64_t(nearbyint(256 * atan2(double(v), double(u))));
}

uint32_t Premultiply(uint32_t c) {
  uint32_t a = c >> 24;
  uint32_t r = QdGDivideBy255(((c >> 16) & 255) * a);
  uint32_t g = QdGDivideBy255(((c >> 8) & 255) * a);
  uint32_t b = QdGDivideBy255((c & 255) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Mix(uint32_t low, uint32_t high, uint32_t w) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t l = (low >> shift) & 255, h = (high >> shift) & 255;
    result |= QdGDivideBy255(h * w + l * (255 - w)) << shift;
  }
  return result;
}

}  // namespace

int64_t QdGGradientRawPosition(int32_t function, int64_t u, int64_t v, bool wrap) {
  double du = double(u), dv = double(v);
  int64_t au = u < 0 ? -u : u, av = v < 0 ? -v : v;
  switch (function) {
    case kQdGGradientFunctionLinear:
      return u;
    case kQdGGradientFunctionRadial: {
      double squared = du * du + dv * dv;
      if (!wrap && squared > double(kUnit) * double(kUnit)) return 65536;
      return RoundedRoot(squared);
    }
    case kQdGGradientFunctionSweep: {
      int64_t a = Angle(u, v);
      if (a < 0) a += 1608;
      return (a * 10433) >> 8;
    }
    case kQdGGradientFunctionDiamond:
      return au > av ? au : av;
    case kQdGGradientFunctionSpiral: {
      int64_t a = Angle(u, v);
      if (a > 0) a -= 1608;
      return FloorMod(RoundedRoot(du * du + dv * dv) - ((a * 10433) >> 8), kUnit);
    }
    case kQdGGradientFunctionXY:
      return int32_t(uint32_t(uint64_t(au) * uint64_t(av) / uint64_t(kUnit)));
    case kQdGGradientFunctionSqrtXY:
      return RoundedRoot(double(au) * double(av));
    default:
      return 0;
  }
}

int64_t QdGGradientTiledPosition(int64_t p, uint32_t n, uint8_t flags) {
  bool mirror = flags & kQdGGradientMirror, wrap = flags & kQdGGradientWrap;
  if (mirror && wrap) {
    if (n > 1) p *= n;
    return Fold(p);
  }
  if (mirror) {
    if (p >= kUnit) return (n & 1) ? p : -p;
    if (n <= 1 || p <= 0) return p;
    return Fold(p * n);
  }
  int64_t e = wrap ? FloorMod(p, 65536) : p;
  if (n > 1 && e > 0 && e < kUnit) return FloorMod(e * n, 65536);
  return e;
}

uint32_t QdGGradientColorAt(const QdGGradientStop *stops, uint64_t count, int64_t p,
                            uint64_t *x_segment) {
  if (p <= stops[0].position) return stops[0].drawingColor;
  if (p >= stops[count - 1].position) return stops[count - 1].drawingColor;
  uint64_t i = *x_segment;
  if (i + 1 >= count) i = count - 2;
  while (p < stops[i].position && i > 0) i--;
  while (p > stops[i + 1].position && i + 2 < count) i++;
  *x_segment = i;
  uint32_t w = (uint32_t(p - stops[i].position) * stops[i].scale) >> 24;
  return Mix(stops[i].drawingColor, stops[i + 1].drawingColor, w);
}

bool QdGGradientShaderContext::create(const QdGGradientShaderSettings &settings,
                                      QdGAffineTransform device) {
  QdGAffineTransform t = QdGAffineTransformConcat(device, settings.transform);
  int64_t a = TruncateEntry(t.a), b = TruncateEntry(t.b), c = TruncateEntry(t.c);
  int64_t d = TruncateEntry(t.d), tx = TruncateEntry(t.tx), ty = TruncateEntry(t.ty);
  const QdGGradientRamp *ramp = settings.ramp;
  if (ramp == nullptr || ramp->count == 0) return false;
  stops = static_cast<QdGGradientStop *>(calloc(ramp->count, sizeof(QdGGradientStop)));
  if (stops == nullptr) return false;
  stopCount = ramp->count;
  for (uint64_t i = 0; i < stopCount; i++) {
    float scaled = ramp->offsets[i] * 65535.0f;
    stops[i].position = int32_t(Clamp(TruncateEntry(scaled), INT32_MIN, INT32_MAX));
    uint32_t color = ramp->colors[i];
    stops[i].color = color;
    stops[i].drawingColor = color;
  }
  for (uint64_t i = 0; i < stopCount; i++) {
    int64_t span = i + 1 < stopCount ? int64_t(stops[i + 1].position) - stops[i].position : 0;
    stops[i].scale = span > 0 ? uint32_t(0xFF000000u / uint64_t(span)) : 0xFF00;
  }
  repeatCount = settings.repeats < 1 ? 1 : uint32_t(settings.repeats);
  flags = (settings.mirror ? kQdGGradientMirror : 0) | (settings.wrap ? kQdGGradientWrap : 0) |
          (settings.filtered ? kQdGGradientFiltered : 0);
  int64_t det = a * d - b * c;
  if (det != 0) {
    dudx = ClampToInt32(__int128(kUnit) * d / det);
    dudy = ClampToInt32(__int128(-kUnit) * c / det);
    dvdx = ClampToInt32(__int128(-kUnit) * b / det);
    dvdy = ClampToInt32(__int128(kUnit) * a / det);
    u0 = ClampToInt32(__int128(kUnit) * (__int128(c) * ty - __int128(d) * tx) / det);
    v0 = ClampToInt32(__int128(kUnit) * (__int128(b) * tx - __int128(a) * ty) / det);
  }
  int shift = settings.filtered ? 2 : 1;
  u0 += (dudx + dudy) >> shift;
  v0 += (dvdx + dvdy) >> shift;
  function = settings.function >= 0 && settings.function <= 6 ? settings.function : -1;
  return function >= 0;
}

void QdGGradientShaderContext::destroy() {
  free(stops);
  free(samples);
  stops = nullptr;
  samples = nullptr;
}

namespace {

// The gradient coordinate is clamped to 32 bits before the function sees it, as in a
// 32-bit implementation that does not overflow.
uint32_t SampleAt(const QdGGradientShaderContext &g, int64_t u, int64_t v, uint64_t *segment) {
  u = Clamp(u, INT32_MIN, INT32_MAX);
  v = Clamp(v, INT32_MIN, INT32_MAX);
  bool wrap = g.flags & kQdGGradientWrap;
  int64_t p = QdGGradientRawPosition(g.function, u, v, wrap);
  p = QdGGradientTiledPosition(p, g.repeatCount, g.flags);
  return QdGGradientColorAt(g.stops, g.stopCount, p, segment);
}

}  // namespace

void QdGGradientShaderContext::shadeSpan(int32_t x, int32_t y, uint32_t *span, uint32_t count) {
  memset(span, 0, size_t(count) * 4);
  if (function < 0 || stops == nullptr || count == 0) return;
  int64_t u_row = u0 + dudy * y, v_row = v0 + dvdy * y;
  uint64_t segment = 0;
  if (!(flags & kQdGGradientFiltered)) {
    for (uint32_t i = 0; i < count; i++) {
      int64_t px = int64_t(x) + i;
      span[i] = Premultiply(SampleAt(*this, u_row + px * dudx, v_row + px * dvdx, &segment));
    }
    return;
  }
  if (sampleRowLength < 2 * uint64_t(count)) {
    uint32_t *grown = static_cast<uint32_t *>(realloc(samples, size_t(count) * 4 * 4));
    if (grown == nullptr) return;
    samples = grown;
    sampleRowLength = 2 * count;
  }
  int64_t hdudx = dudx / 2, hdudy = dudy / 2, hdvdx = dvdx / 2, hdvdy = dvdy / 2;
  for (int s = 0; s < 2; s++) {
    uint32_t *row = samples + size_t(s) * sampleRowLength;
    for (uint32_t k = 0; k < 2 * count; k++) {
      int64_t kx = 2 * int64_t(x) + k;
      row[k] = SampleAt(*this, u_row + s * hdudy + kx * hdudx, v_row + s * hdvdy + kx * hdvdx,
                        &segment);
    }
  }
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t q[4] = {samples[2 * i], samples[2 * i + 1], samples[sampleRowLength + 2 * i],
                           samples[sampleRowLength + 2 * i + 1]};
    uint32_t average = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      uint32_t sum = 0;
      for (uint32_t sample : q) sum += (sample >> shift) & 255;
      average |= (sum / 4) << shift;
    }
    span[i] = Premultiply(average);
  }
}

// The Cairo side: a raster source that shades the requested device rectangle.

namespace {

struct GradientSource {
  QdGGradientShaderSettings settings;
  const QdGPaint *owner;
  QdGAffineTransform device;
  int32_t x, y;  // device pixel of the pattern's origin
};

cairo_user_data_key_t kGradientSourceKey;

void DestroySource(void *data) {
  auto *source = static_cast<GradientSource *>(data);
  const_cast<QdGPaint *>(source->owner)->release();
  delete source;
}

cairo_surface_t *AcquireShadedSurface(cairo_pattern_t *, void *data, cairo_surface_t *,
                                      const cairo_rectangle_int_t *extents) {
  auto *source = static_cast<GradientSource *>(data);
  cairo_surface_t *surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, extents->width, extents->height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
  QdGGradientShaderContext context;
  if (context.create(source->settings, source->device)) {
    uint8_t *pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < extents->height; row++) {
      context.shadeSpan(source->x + extents->x, source->y + extents->y + row,
                        reinterpret_cast<uint32_t *>(pixels + size_t(row) * stride),
                        uint32_t(extents->width));
    }
  }
  context.destroy();
  cairo_surface_mark_dirty(surface);
  cairo_surface_set_device_offset(surface, -extents->x, -extents->y);
  return surface;
}

void ReleaseShadedSurface(cairo_pattern_t *, void *, cairo_surface_t *surface) {
  cairo_surface_destroy(surface);
}

}  // namespace

bool QdGGradientShaderCreatePattern(const QdGGradientShaderSettings &settings,
                                    const QdGPaint *owner, QdGAffineTransform device,
                                    QdGIntegerRectangle area, cairo_pattern_t **r_pattern) {
  int width = area.width == 0 ? 1 : int(area.width > 32767 ? 32767 : area.width);
  int height = area.height == 0 ? 1 : int(area.height > 32767 ? 32767 : area.height);
  GradientSource *source =
      new (std::nothrow) GradientSource{settings, owner, device, area.x, area.y};
  if (source == nullptr) return false;
  const_cast<QdGPaint *>(owner)->retain();
  cairo_pattern_t *pattern =
      cairo_pattern_create_raster_source(source, CAIRO_CONTENT_COLOR_ALPHA, width, height);
  if (cairo_pattern_set_user_data(pattern, &kGradientSourceKey, source, DestroySource) !=
      CAIRO_STATUS_SUCCESS) {
    DestroySource(source);
    cairo_pattern_destroy(pattern);
    return false;
  }
  cairo_raster_source_pattern_set_acquire(pattern, AcquireShadedSurface, ReleaseShadedSurface);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  // The pattern's pixels are device pixels from the area's corner; it is set as the source
  // with no user transform in force.
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, -area.x, -area.y);
  cairo_pattern_set_matrix(pattern, &matrix);
  if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
    cairo_pattern_destroy(pattern);
    return false;
  }
  *r_pattern = pattern;
  return true;
}
