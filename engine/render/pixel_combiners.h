// Pixel combiners: blend a rectangle of premultiplied ARGB source pixels onto a destination of
// the same size that is taken as opaque, one combiner per ink, with an opacity that scales the
// layer's effect. The compositor picks them from the table by ink.
#pragma once

#include <stdint.h>

#include "engine/render/ink.h"

// The rounded division by 255 every combiner uses; exact for 0 <= t <= 65535.
inline uint32_t QdDivide255(uint32_t t) {
  uint32_t u = t + 128;
  return (u + (u >> 8)) >> 8;
}

typedef void (*QdPixelCombiner)(uint32_t *destination, int32_t destination_stride,
                                const uint32_t *source, uint32_t source_stride, uint32_t width,
                                uint32_t height, uint8_t opacity);

// Indexed by ink 0..49 without a range check.
extern const QdPixelCombiner kQdOpaqueDestinationCombiners[kQdInkCount];

// Source-over of straight-alpha source pixels onto premultiplied ones.
void QdCombineSourceOverStraight(uint32_t *destination, int32_t destination_stride,
                                 const uint32_t *source, uint32_t source_stride, uint32_t width,
                                 uint32_t height, uint8_t opacity);
