// Geometry of decoded bitmaps: scaling at three qualities (nearest in 16.16 fixed point, exact
// 8.8 bilinear, and a two-pass natural cubic spline whose shrink averages the curve), rotation
// by quarter turns plus a smooth or fast small-angle rotation, flips and opaque bounds.
#pragma once

#include <cstdint>

#include "engine/image/bitmap.h"

enum : uint32_t {
  kQdImageScaleNearest = 0,
  kQdImageScaleBilinear = 1,
  kQdImageScaleSpline = 2,
  kQdImageScaleNearestCursor = 3,
};

bool QdImageBitmapScale(const QdImageBitmap *source, uint32_t width, uint32_t height,
                        uint32_t quality, QdImageBitmap **r_bitmap);
void QdImageBitmapScaleNearest(const uint32_t *source, uint32_t source_stride,
                               uint32_t *destination, uint32_t destination_stride,
                               uint32_t source_width, uint32_t source_height,
                               uint32_t destination_width, uint32_t destination_height);
void QdImageBitmapScaleBilinear(const uint32_t *source, uint32_t source_stride,
                                uint32_t *destination, uint32_t destination_stride,
                                uint32_t source_width, uint32_t source_height,
                                uint32_t destination_width, uint32_t destination_height);
// False when its work memory can't be had; the destination is zeroed by the call.
bool QdImageBitmapScaleSpline(const uint32_t *source, uint32_t source_stride, uint32_t *destination,
                              uint32_t destination_stride, uint32_t source_width,
                              uint32_t source_height, uint32_t destination_width,
                              uint32_t destination_height);
// One 8-bit channel (at shift) of count samples, step bytes apart, to another count; the results
// are ORed into the destination words. The value array holds max(n, m) doubles and the
// derivative array twice that.
void QdImageResampleChannel(const uint8_t *source, uint32_t source_count, uint32_t source_step,
                            uint8_t *destination, uint32_t destination_count,
                            uint32_t destination_step, uint32_t shift, double *work_values,
                            double *work_derivatives);

// Angles in degrees, counter-clockwise on screen for positive values.
bool QdImageBitmapRotate(const QdImageBitmap *bitmap, double angle, bool smooth,
                         uint32_t background, QdImageBitmap **r_bitmap);
bool QdImageBitmapRotateSmooth(const QdImageBitmap *bitmap, double angle, uint32_t background,
                               QdImageBitmap **r_bitmap);
bool QdImageBitmapRotateFast(const QdImageBitmap *bitmap, double angle, uint32_t background,
                             QdImageBitmap **r_bitmap);

void QdImageBitmapFlip(QdImageBitmap *bitmap, bool horizontal, bool vertical);
bool QdImageBitmapCopyFlippedHorizontal(const QdImageBitmap *bitmap, QdImageBitmap **r_copy);
bool QdImageBitmapCopyFlippedVertical(const QdImageBitmap *bitmap, QdImageBitmap **r_copy);
QdRectangle QdImageBitmapGetOpaqueBounds(const QdImageBitmap *bitmap, uint8_t threshold);
