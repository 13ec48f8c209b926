// Private to the graphics library: the generalized gradient shader, which draws every gradient
// Cairo has no primitive for (sweep, diamond, spiral, xy, sqrtxy, and any filtered gradient) in
// 16.16-style fixed point, 65535 gradient units to one unit of gradient space. It reaches Cairo
// as a raster-source pattern whose pattern space is device pixels.
#pragma once

#include <cairo.h>
#include <stdint.h>

#include "graphics/paint_source.h"

struct QdGGradientShaderSettings {
  int32_t function = 0;
  const QdGGradientRamp *ramp = nullptr;
  // From gradient space to user space.
  QdGAffineTransform transform = {1, 0, 0, 1, 0, 0};
  int32_t repeats = 1;
  bool filtered = false;
  bool mirror = false;
  bool wrap = false;
};

struct QdGGradientStop {
  int32_t position;
  uint32_t color;
  uint32_t drawingColor;
  uint32_t scale;
};

// One draw's state: the stop table and the fixed-point steps from device pixels to gradient
// units. Rows may be shaded in any order.
struct QdGGradientShaderContext {
  QdGGradientStop *stops = nullptr;
  uint64_t stopCount = 0;
  int32_t function = -1;
  uint32_t repeatCount = 1;
  int64_t dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
  // Gradient coordinates of the first sample point of device pixel (0, 0).
  int64_t u0 = 0, v0 = 0;
  uint8_t flags = 0;
  uint32_t *samples = nullptr;
  uint32_t sampleRowLength = 0;
  // For large draws: the colour at every position 0-65535 strictly between two stop positions
  // (premultiplied unless filtered), and a bit per position that lies on an inner stop, where
  // the colour depends on the segment the walk reaches first and is looked up the long way.
  // A ramp of at most kQdGGradientMixStops stops keeps instead the 256 colours of each
  // segment, one per interpolation weight, with the first colour before the segments and the
  // last after them (mixTable, indexed segment × 256 + weight, small enough for the
  // first-level cache), and for every position 0-65535 its entry there (mixIndex, 16 bits
  // each), or kQdGGradientOnStop for a position on an inner stop.
  uint32_t *colorTable = nullptr;
  uint32_t *mixTable = nullptr;
  uint16_t *mixIndex = nullptr;
  uint64_t *stopBits = nullptr;
  uint32_t firstColor = 0, lastColor = 0;

  // Builds the colour table; worth it when a draw shades many more points than 65536.
  bool prepareColorTable();

  // False leaves a context that fills nothing.
  bool create(const QdGGradientShaderSettings &settings, QdGAffineTransform device);
  void destroy();
  // Fills count premultiplied pixels, the first at device pixel (x, y).
  void shadeSpan(int32_t x, int32_t y, uint32_t *span, uint32_t count);
};

constexpr uint64_t kQdGGradientMixStops = 8;
constexpr uint16_t kQdGGradientOnStop = 0xFFFF;
constexpr uint8_t kQdGGradientMirror = 1, kQdGGradientWrap = 2, kQdGGradientFiltered = 4;

// The pieces of the shader, exposed for their own tests.
int64_t QdGGradientRawPosition(int32_t function, int64_t u, int64_t v, bool wrap);
int64_t QdGGradientTiledPosition(int64_t p, uint32_t repeat_count, uint8_t flags);
// The straight colour at a tiled position; *x_segment carries the stop segment from one
// position to the next.
uint32_t QdGGradientColorAt(const QdGGradientStop *stops, uint64_t count, int64_t p,
                            uint64_t *x_segment);
// R(t) = (u + (u >> 8)) >> 8 with u = t + 128: t / 255 rounded, exact for 0 <= t <= 65535.
inline uint32_t QdGDivideBy255(uint32_t t) {
  uint32_t u = t + 128;
  return (u + (u >> 8)) >> 8;
}

// A raster-source pattern drawing the gradient over the device rectangle area (Cairo may ask for
// all of it at once); owner is retained for as long as Cairo keeps the pattern. device maps user
// space to device pixels; the pattern's space is device pixels moved by area's origin.
bool QdGGradientShaderCreatePattern(const QdGGradientShaderSettings &settings,
                                    const QdGPaint *owner, QdGAffineTransform device,
                                    QdGIntegerRectangle area, cairo_pattern_t **r_pattern);
