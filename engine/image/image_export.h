// Moving pictures between images and the outside: the stored form of a bitmap by the
// paintcompression setting, the export of a bitmap (optionally reduced to a palette) to the
// writer of a format, and the import of an encoded stream, which keeps GIF, PNG, JPEG and
// compiled drawings as their bytes and decodes every other format.
#pragma once

#include <cstdint>

#include "engine/image/image_frame.h"
#include "engine/image/image_loader.h"
#include "engine/image/palette.h"

// The script's names of the paintcompression setting.
enum : uint32_t {
  kQdPaintCompressionGif = 4,
  kQdPaintCompressionJpeg = 5,
  kQdPaintCompressionRle = 6,
  kQdPaintCompressionPng = 7,
};

// The export format ids of the image-format keywords.
enum : uint32_t {
  kQdImageExportGif = 4,
  kQdImageExportJpeg = 5,
  kQdImageExportPaint = 6,
  kQdImageExportPng = 7,
  kQdImageExportRaw = 17,
  kQdImageExportArgb = 18,
  kQdImageExportAbgr = 19,
  kQdImageExportRgba = 20,
  kQdImageExportBgra = 21,
  kQdImageExportIndices = 26,
  kQdImageExportBmp = 27,
};

bool QdImageBitmapCompress(const QdImageBitmap *bitmap, bool dither,
                           QdImageCompressedBitmap **r_record);
// A palette request of kind 0 (or none) writes the 32-bit bitmap; with a mask stream the
// bitmap's mask follows as binary PBM.
bool QdImageBitmapExport(const QdImageBitmap *bitmap, uint32_t format,
                         const QdImagePaletteSettings *palette, bool dither,
                         const QdImageMetadata *options, QdFileHandle *stream,
                         QdFileHandle *mask_stream);
bool QdImageIsRawExportFormat(uint32_t format);

// Exactly one of the record and the bitmap is set on success. The hot spot and the name may be
// null; the name is a new reference (the empty string on failure, or when the picture names
// none), and the hot spot is left alone for a picture that has none.
bool QdImageImportStream(QdFileHandle *stream, QdFileHandle *mask_stream, QdPoint *r_hot_spot,
                         QdStringRef *r_name, QdImageCompressedBitmap **r_record,
                         QdImageBitmap **r_bitmap);
bool QdImageLoadFramesFromStream(QdFileHandle *stream, QdImageFrame **r_frames,
                                 uint32_t *r_count);
// From the current position to the end, in a block from QdMemoryAllocate; a rest of 4 GiB or
// more is refused, since stored lengths are 32-bit.
bool QdImageReadStreamRemainder(QdFileHandle *stream, uint8_t **r_bytes, uint32_t *r_length);
bool QdImageApplyNetpbmMask(QdImageBitmap *bitmap, const QdImageBitmap *mask);

// The bitmap as PNG bytes.
bool QdImageBitmapEncodePngData(const QdImageBitmap *bitmap, QdDataRef *r_data);
