// Reducing 32-bit pictures to at most 256 colours and the alpha operations around it: the
// palette request of an export, the 216-colour cube, median cut, nearest-colour mapping with
// serpentine Floyd-Steinberg dithering, alpha dithering for cursors, the conversions between
// alpha and 1-bit masks, the colour list of custom palettes, and the one-frame GIF writer.
#pragma once

#include <cstdint>

#include "engine/image/bitmap.h"
#include "platform/linux-system/linux_system.h"

enum : uint32_t {
  kQdImagePaletteNone = 0,
  kQdImagePaletteColorCube = 1,
  kQdImagePaletteOptimal = 2,
  kQdImagePaletteCustom = 3,
};

// What an export asks for; the custom colours are the caller's.
struct QdImagePaletteSettings {
  uint32_t kind;
  QdColor *colors;
  uint32_t colorCount;
};

bool QdImageBitmapQuantize(const QdImageBitmap *bitmap, const QdImagePaletteSettings &settings,
                           bool dither, bool keep_transparency, QdImageIndexedBitmap **r_indexed);
bool QdImageBitmapQuantizeToPalette(const QdImageBitmap *bitmap, const QdColor *palette,
                                    uint32_t count, bool dither, bool transparency,
                                    QdImageIndexedBitmap **r_indexed);
// Exact colours when there are at most 256 and no partial alpha, else the pixels mapped onto the
// display's first 255 palette colours with transparent pixels kept.
bool QdImageBitmapToIndexed(const QdImageBitmap *bitmap, bool dither,
                            QdImageIndexedBitmap **r_indexed);

// The palettes below are allocated with QdMemoryAllocate when *x_palette is null.
bool QdPaletteMakeColorCube(uint32_t *r_count, QdColor **x_palette);
uint32_t QdPaletteFindNearest(uint32_t pixel, const QdColor *palette, uint32_t count);
bool QdPaletteParseColorList(QdStringRef list, uint32_t *r_count, QdColor **r_palette);
bool QdImageBitmapMedianCut(const QdImageBitmap *bitmap, uint32_t wanted, QdColor **x_palette);

void QdImageBitmapFlattenAlpha(QdImageBitmap *bitmap, bool keep_transparency);
void QdImageBitmapSetAlpha(QdImageBitmap *bitmap, uint8_t alpha);
bool QdImageBitmapDitherAlpha(QdImageBitmap *bitmap);

// Strides in bytes. A set mask bit keeps the pixel's colour at alpha 255, a clear one makes the
// pixel 0; each mask row starts at bit 0x80 >> first_bit_shift of its first byte.
void QdImageMaskToAlpha(uint32_t *pixels, uint32_t pixel_stride, const uint8_t *mask,
                        uint32_t mask_stride, uint32_t first_bit_shift, uint32_t width,
                        uint32_t height);
void QdImageMaskFromAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *mask,
                          uint32_t mask_stride, uint32_t width, uint32_t height,
                          uint8_t threshold);
void QdImageBitmapExtractAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *plane,
                               uint32_t plane_stride, uint32_t width, uint32_t height);

// With false, the x86 paths that processors without AVX2 take run on this one too, so tests
// can hold them to the same results. True (the default) uses the widest the processor has.
void QdPaletteAllowWideVectors(bool allowed);

bool QdImageBitmapEncodeGif(const QdImageBitmap *bitmap, QdFileHandle *stream, bool dither,
                            uint32_t *r_byte_count);
bool QdImageIndexedBitmapEncodeGif(const QdImageIndexedBitmap *bitmap, QdFileHandle *stream,
                                   uint32_t *r_byte_count);
