// Rasters: plain descriptions of a caller's pixel buffer in one of four formats, and their
// conversion into Cairo image surfaces in place, taken over or copied. Straight-alpha pixels are
// always copied and premultiplied.
#pragma once

#include <stdint.h>

typedef struct _cairo_surface cairo_surface_t;

extern "C" {

enum QdGRasterFormat : uint32_t {
  kQdGRasterFormatXRGB = 0,
  kQdGRasterFormatPremultipliedARGB = 1,
  kQdGRasterFormatARGB = 2,
  kQdGRasterFormatA8 = 3,
};

enum QdGRasterMode : uint32_t {
  kQdGRasterModeInPlace = 0,
  kQdGRasterModeTakeOver = 1,
  kQdGRasterModeCopy = 2,
};

struct QdGRaster {
  uint32_t format;
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  void *pixels;
};

// One straight ARGB word premultiplied, each channel c·a/255 rounded to nearest.
uint32_t QdGPixelPremultiply(uint32_t word);

// A new surface over the raster (caller releases it). In mode 1 the buffer, from malloc, is the
// surface's from the call on, also when the call fails.
bool QdGRasterToSurface(const QdGRaster *raster, uint32_t mode, cairo_surface_t **r_surface);

}  // extern "C"
