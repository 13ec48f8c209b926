// Blurring and spreading 8-bit masks, the ground of shadows and glows: a spread (a dilation
// that makes the shape solid and larger) and then three box passes along each axis, which
// approximate a Gaussian.
#pragma once

#include <stdint.h>

#include "graphics/image.h"

extern "C" {

enum : uint32_t { kQdGMaskFormatA8 = 1 };

// A new mask: the source outset by spread plus blur on each axis, its pixels malloc'ed and the
// caller's to free (null when the source has none, the result then only giving the bounds).
// False when memory runs out or the result would hold no pixel.
bool QdGBlurMask(const QdGMask *mask, float radius_x, float radius_y, float spread,
                 QdGMask *r_mask);

// Every destination pixel 255 or 0: set within the ellipse of radii (spread_x, spread_y) of a
// set source pixel, or along the one axis whose spread is not 0. The output is
// (width + 2 spread_x) × (height + 2 spread_y). False when scratch memory runs out.
bool QdGSpreadMask(const uint8_t *source, uint32_t source_row_bytes, uint8_t *destination,
                   uint32_t spread_x, uint32_t spread_y, int32_t width, int32_t height,
                   int32_t *r_width, int32_t *r_height);

// One box pass of radius r over each row; the output row is width + 2r long, written
// transposed (row i, column y of rows height long) when asked. Answers the output width.
int32_t QdGBoxBlur(const uint8_t *source, uint32_t source_row_bytes, uint8_t *destination,
                   int32_t radius, int32_t width, int32_t height, bool transpose);

}  // extern "C"
