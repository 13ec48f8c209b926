// The codecs of each image format: the loaders the factory makes, and the writers. Every loader
// reads outside bytes and holds the picture to the decoder limits before it allocates.
#pragma once

#include <cstdint>

#include "engine/image/image_loader.h"

QdImageLoader *QdImageGifLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImagePngLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImageJpegLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImageBmpLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImageXbmLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImageXpmLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImageNetpbmLoaderCreate(QdFileHandle *stream);
QdImageLoader *QdImageXwdLoaderCreate(QdFileHandle *stream);

// PNG: a bitmap of at most 256 colours and no partial alpha goes through the indexed writer.
bool QdImageBitmapEncodePng(const QdImageBitmap *bitmap, const QdImageMetadata *options,
                            QdFileHandle *stream, uint32_t *r_byte_count);
bool QdImageIndexedBitmapEncodePng(const QdImageIndexedBitmap *bitmap,
                                   const QdImageMetadata *options, QdFileHandle *stream,
                                   uint32_t *r_byte_count);

// JPEG at the jpegquality setting; alpha is dropped.
bool QdImageBitmapEncodeJpeg(const QdImageBitmap *bitmap, const QdImageMetadata *options,
                             QdFileHandle *stream, uint32_t *r_byte_count);

// GIF writing goes through this callback over an output stream; giflib's user data is a
// QdImageGifWriteContext.
struct GifFileType;
struct QdImageGifWriteContext {
  QdFileHandle *stream;
  uint32_t byteCount;
};
int QdImageGifWrite(GifFileType *gif, const uint8_t *bytes, int count);

// BMP: indexed at 1, 4 or 8 bits when the exact conversion works, else 24 bits.
bool QdImageBitmapEncodeBmp(const QdImageBitmap *bitmap, QdFileHandle *stream,
                            uint32_t *r_byte_count);
// Raw pixel rows in one of the byte orders "argb", "abgr", "rgba", "bgra".
enum : uint32_t {
  kQdImageRawOrderArgb = 0,
  kQdImageRawOrderAbgr = 1,
  kQdImageRawOrderRgba = 2,
  kQdImageRawOrderBgra = 3,
};
bool QdImageBitmapWriteRawPixels(const QdImageBitmap *bitmap, uint32_t order, QdFileHandle *stream,
                                 uint32_t *r_byte_count);
bool QdImageIndexedBitmapWriteRawIndices(const QdImageIndexedBitmap *bitmap, QdFileHandle *stream,
                                         uint32_t *r_byte_count);
bool QdImageBitmapWriteRawIndices(const QdImageBitmap *bitmap, QdFileHandle *stream,
                                  uint32_t *r_byte_count);

// Netpbm: the mask of an imported picture, and the PPM and PBM-mask writers.
bool QdImageLoadNetpbmMask(QdFileHandle *stream, QdImageBitmap **r_bitmap);
bool QdImageBitmapEncodePpm(const QdImageBitmap *bitmap, QdFileHandle *stream,
                            uint32_t *r_byte_count);
bool QdImageBitmapEncodePbmMask(const QdImageBitmap *bitmap, QdFileHandle *stream,
                                uint32_t *r_byte_count);
// Expands count packed samples of 1, 2, 4 or 8 bits to a byte each, walking backwards so that
// source and destination may share memory.
void QdImageUnpackBits(uint8_t *destination, const uint8_t *source, uint32_t count, uint32_t bits,
                       bool most_significant_first);
