// Images: immutable, reference-counted pixels over a Cairo image surface, made from rasters;
// and masks, an 8-bit coverage buffer with its device bounds.
#pragma once

#include "graphics/float_geometry.h"
#include "graphics/raster.h"

extern "C" {

typedef struct QdGImage *QdGImageRef;

bool QdGImageCreateWithRasterMode(const QdGRaster *raster, uint32_t mode, QdGImageRef *r_image);
bool QdGImageCreateWithRaster(const QdGRaster *raster, QdGImageRef *r_image);
bool QdGImageCreateWithRasterNoCopy(const QdGRaster *raster, QdGImageRef *r_image);
bool QdGImageCreateWithRasterAndRelease(const QdGRaster *raster, QdGImageRef *r_image);
// An image sharing the surface's pixels (the image takes a reference of its own).
bool QdGImageCreateWithSurface(cairo_surface_t *surface, QdGImageRef *r_image);
QdGImageRef QdGImageRetain(QdGImageRef image);
void QdGImageRelease(QdGImageRef image);
bool QdGImageIsValid(QdGImageRef image);
uint32_t QdGImageGetWidth(QdGImageRef image);
uint32_t QdGImageGetHeight(QdGImageRef image);
QdGSize QdGImageGetSize(QdGImageRef image);
bool QdGImageGetRaster(QdGImageRef image, QdGRaster *r_raster);
bool QdGImageGetPixel(QdGImageRef image, uint32_t x, uint32_t y, uint32_t *r_pixel);
bool QdGImageIsOpaque(QdGImageRef image);
bool QdGImageHasPartialTransparency(QdGImageRef image);
// Borrowed: valid while the image lives.
cairo_surface_t *QdGImageGetSurface(QdGImageRef image);

struct QdGMaskDescription {
  uint32_t format;
  int32_t x, y;
  uint32_t width, height;
  void *pixels;
};

struct QdGMask {
  void *pixels;
  int32_t left, top, right, bottom;
  uint32_t rowBytes;
  uint32_t format;
};

// The mask owns the description's pixels (malloc'ed) once it exists.
bool QdGMaskCreate(const QdGMaskDescription *description, QdGMask **r_mask);
void QdGMaskDestroy(QdGMask *mask);
QdGRectangle QdGMaskGetBounds(const QdGMask *mask);

}  // extern "C"
