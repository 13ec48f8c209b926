// Bitmaps on the drawing context: a caller's raster, an image, part of an image, an image
// stretched in nine slices around a centre, and a snapshot of the context as an image. Each
// draw decides whether it needs resampling, so images at their natural size land unfiltered.
#pragma once

#include "graphics/context.h"

extern "C" {

// Rectangles are in user space; an A8 raster is a coverage mask painted with the fill.
void QdGContextDrawPixels(QdGContextRef ctx, const QdGRaster *raster, QdGRectangle destination,
                          QdGImageFilter filter);
void QdGContextDrawImage(QdGContextRef ctx, QdGImageRef image, QdGRectangle destination,
                         QdGImageFilter filter);
void QdGContextDrawRectOfImage(QdGContextRef ctx, QdGImageRef image, QdGRectangle source,
                               QdGRectangle destination, QdGImageFilter filter);
// Corners unscaled, edges stretched along one axis, the centre along both.
void QdGContextDrawImageWithCenter(QdGContextRef ctx, QdGImageRef image, QdGRectangle centre,
                                   QdGRectangle destination, QdGImageFilter filter);
// An image sharing the top layer's pixels.
bool QdGContextCopyImage(QdGContextRef ctx, QdGImageRef *r_image);

}  // extern "C"
