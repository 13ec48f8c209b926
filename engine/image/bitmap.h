// Decoded pictures: the 32-bit bitmap every codec makes and takes (pixels 0xAARRGGBB with
// straight alpha and two summary flags), its indexed form of at most 256 colours, the
// operations on both, the raster views the graphics library draws, the clipboard sniffers and
// the two wait wrappers of the display object.
#pragma once

#include <cstdint>

#include "foundation/foundation.h"
#include "graphics/graphics.h"

struct QdColorTransform;

struct QdImageBitmap {
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  uint32_t *pixels;
  uint8_t hasTransparency;
  uint8_t hasPartialAlpha;
};

struct QdImageIndexedBitmap {
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  uint8_t *indices;
  uint32_t colorCount;
  uint32_t transparentIndex;
  QdColor *colors;
};

struct QdImageFrame;

// Row r of a bitmap, through its stride.
inline uint32_t *QdImageBitmapRow(const QdImageBitmap *bitmap, uint32_t row) {
  return reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(bitmap->pixels) +
                                      uint64_t(row) * bitmap->stride);
}

bool QdImageBitmapCreate(uint32_t width, uint32_t height, QdImageBitmap **r_bitmap);
// The same with the pixels left as the heap gives them, for callers that write every one.
bool QdImageBitmapCreateUncleared(uint32_t width, uint32_t height, QdImageBitmap **r_bitmap);
void QdImageBitmapDestroy(QdImageBitmap *bitmap);
bool QdImageBitmapCopy(const QdImageBitmap *bitmap, QdImageBitmap **r_copy);
bool QdImageBitmapCopyRect(const QdImageBitmap *bitmap, const QdRectangle &rect,
                           QdImageBitmap **r_copy);
void QdImageBitmapClear(QdImageBitmap *bitmap);
void QdImageBitmapClearRect(QdImageBitmap *bitmap, const QdRectangle &rect);
void QdImageBitmapFill(QdImageBitmap *bitmap, uint32_t pixel);
void QdImageBitmapCopyArea(const QdImageBitmap *source, QdImageBitmap *destination,
                           int32_t source_x, int32_t source_y, int32_t destination_x,
                           int32_t destination_y, int32_t width, int32_t height);
void QdImageBitmapCheckTransparency(QdImageBitmap *bitmap);
bool QdImageBitmapIsTransparent(const QdImageBitmap *bitmap);
bool QdImageBitmapHasTransparency(const QdImageBitmap *bitmap, bool *r_partial);
uint32_t QdImageBitmapGetPixel(const QdImageBitmap *bitmap, uint32_t x, uint32_t y);
void QdImageBitmapSetPixel(QdImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t pixel);

// c·a/255 rounded, on one pixel; the bitmap operations apply it to each pixel.
uint32_t QdImagePixelPremultiply(uint32_t pixel);
void QdImageBitmapPremultiply(QdImageBitmap *bitmap);
// Channels above their alpha come out as 255, so a premultiplied pixel never darkens.
void QdImageBitmapUnpremultiply(QdImageBitmap *bitmap);
void QdImageBitmapUnpremultiplyClamped(QdImageBitmap *bitmap);
void QdImageBitmapClampToAlpha(QdImageBitmap *bitmap);
void QdImageBitmapPremultiplyInto(const QdImageBitmap *bitmap, int32_t x, int32_t y, int32_t width,
                                  int32_t height, uint32_t destination_stride, void *destination);
void QdImageBitmapReadRect(const QdImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height, uint32_t destination_stride, void *destination);
void QdImageBitmapWriteRect(QdImageBitmap *bitmap, const QdRectangle &rect, const void *source,
                            uint32_t source_stride);
void QdImageBitmapCopyAreaToRect(QdImageBitmap *destination, const QdImageBitmap *source,
                                 QdPoint destination_origin, const QdRectangle &source_rect);
void QdImageBitmapApplyMask(QdImageBitmap *bitmap, const uint8_t *mask, uint32_t mask_stride);
void QdImageBitmapExtractMask(const QdImageBitmap *bitmap, uint8_t *mask, uint32_t mask_stride,
                              uint8_t threshold);

QdGRaster QdImageBitmapGetRaster(const QdImageBitmap *bitmap, bool premultiplied);
void QdImageBitmapInitWithRaster(QdImageBitmap *header, const QdGRaster &raster);
// Converts the pixels in place through a display colour transform (the decoders' embedded
// profiles and PNG colour spaces); false when the transform holds none and nothing changed.
bool QdImageBitmapTransformColors(QdImageBitmap *bitmap, QdColorTransform *transform);
bool QdImageBitmapCreateHeader(QdImageBitmap **r_header);
bool QdImageBitmapCreateGImage(const QdImageBitmap *bitmap, bool premultiplied,
                               QdGImageRef *r_image);
bool QdImageFrameTakeGImage(QdImageFrame *frame, bool premultiplied, QdGImageRef *r_image);

bool QdImageIndexedBitmapCreate(uint32_t width, uint32_t height, QdImageIndexedBitmap **r_bitmap);
// The same with the indices left as the heap gives them (the colours are still cleared).
bool QdImageIndexedBitmapCreateUncleared(uint32_t width, uint32_t height,
                                         QdImageIndexedBitmap **r_bitmap);
void QdImageIndexedBitmapDestroy(QdImageIndexedBitmap *bitmap);
bool QdImageIndexedBitmapHasTransparentIndex(const QdImageIndexedBitmap *bitmap);
bool QdImageIndexedBitmapAddTransparentIndex(QdImageIndexedBitmap *bitmap);
bool QdImageIndexedBitmapToBitmap(const QdImageIndexedBitmap *bitmap, QdImageBitmap **r_bitmap);
// Colours numbered by first appearance; fails on partial alpha or a 257th colour.
bool QdImageBitmapToIndexedExact(const QdImageBitmap *bitmap, QdImageIndexedBitmap **r_indexed);

bool QdImageDataIsJpeg(QdDataRef data);
bool QdImageDataIsPng(QdDataRef data);
bool QdImageDataIsGif(QdDataRef data);
bool QdImageDataIsBmp(QdDataRef data);

void QdScreenPingWait();
void QdScreenWaitFor(double seconds, bool flag);
