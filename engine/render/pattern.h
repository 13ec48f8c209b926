// Fill patterns: a fixed image with a transform, or an image representation asked at drawing
// time for a frame of the density of the context it is drawn into. Rotated or skewed
// representation patterns keep their resampled frame until another density is asked for.
#pragma once

#include <stdint.h>

#include "engine/render/image_rep.h"
#include "graphics/graphics.h"

class QdPattern {
 public:
  QdImageRep *rep = nullptr;
  QdGAffineTransform transform = {1, 0, 0, 1, 0, 0};
  QdGImageFilter filter = 0;
  QdGImageRef image = nullptr;
  QdGImageRef cachedImage = nullptr;
  QdGAffineTransform cachedTransform = {1, 0, 0, 1, 0, 0};
  float cachedXScale = 0, cachedYScale = 0;
  uint32_t references = 1;
};

bool QdPatternCreateWithImage(const QdGRaster &raster, float scale, QdGImageFilter filter,
                              QdPattern **r_pattern);
bool QdPatternCreateWithImageRep(QdImageRep *rep, QdGAffineTransform transform,
                                 QdGImageFilter filter, QdPattern **r_pattern);
QdPattern *QdPatternRetain(QdPattern *pattern);
void QdPatternRelease(QdPattern *pattern);
bool QdPatternIsOpaque(QdPattern *pattern);
QdImageRep *QdPatternGetImageRep(QdPattern *pattern);
QdGAffineTransform QdPatternGetTransform(QdPattern *pattern);
bool QdPatternGetSize(QdPattern *pattern, uint32_t &r_width, uint32_t &r_height);
bool QdPatternGetFilter(QdPattern *pattern, QdGImageFilter &r_filter);
// An image (the caller's until unlock) and its transform for a pattern paint in a context of
// the given device transform.
bool QdPatternLockForContextTransform(QdPattern *pattern, QdGAffineTransform context,
                                      QdGImageRef &r_image, QdGAffineTransform &r_transform);
void QdPatternUnlock(QdPattern *pattern, QdGImageRef image);
