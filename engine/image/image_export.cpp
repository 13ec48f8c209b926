// The stored form of bitmaps, the two export dispatch tables (32-bit and indexed), and import:
// encoded formats that keep well as they are stay bytes, the rest is decoded to a bitmap, with
// a netpbm picture's mask taken from a second stream.
#include "engine/image/image_export.h"

#include <algorithm>
#include <cstring>

#include "engine/image/codecs/codecs.h"
#include "engine/image/image_rep.h"
#include "engine/image/image_settings.h"
#include "engine/image/run_length.h"

namespace {

using Encoder = bool (*)(const QdImageBitmap *bitmap, bool dither, QdFileHandle *stream,
                         uint32_t *r_byte_count);

// These three wrappers give the encoders one signature for EncodeToBuffer. Only the GIF one uses
// dithering, and the JPEG and PNG ones pass no metadata.
bool EncodeGif(const QdImageBitmap *bitmap, bool dither, QdFileHandle *stream, uint32_t *r_count) {
  return QdImageBitmapEncodeGif(bitmap, stream, dither, r_count);
}

bool EncodeJpeg(const QdImageBitmap *bitmap, bool, QdFileHandle *stream, uint32_t *r_count) {
  return QdImageBitmapEncodeJpeg(bitmap, nullptr, stream, r_count);
}

bool EncodePng(const QdImageBitmap *bitmap, bool, QdFileHandle *stream, uint32_t *r_count) {
  return QdImageBitmapEncodePng(bitmap, nullptr, stream, r_count);
}

// Encodes into a growable memory handle and takes its bytes.
bool EncodeToBuffer(const QdImageBitmap *bitmap, bool dither, Encoder encode, uint8_t **r_bytes,
                    uint32_t *r_size) {
  QdFileHandle *handle = QdMemoryFileHandleCreate();
  if (handle == nullptr) return false;
  uint32_t count;
  // The outputs are set only on success, and the caller then owns the bytes and frees them with
  // QdMemoryDeallocate.
  if (!encode(bitmap, dither, handle, &count)) {
    QdOsCloseFile(handle);
    return false;
  }
  void *bytes;
  if (!QdOsTakeFileBufferLimited(handle, &bytes, r_size)) return false;
  *r_bytes = static_cast<uint8_t *>(bytes);
  return true;
}

bool ExportBitmap(const QdImageBitmap *bitmap, uint32_t format, bool dither,
                  const QdImageMetadata *options, QdFileHandle *stream) {
  uint32_t count;
  // Only GIF heeds the dither flag, and only JPEG and PNG receive the metadata options. The byte
  // count is required by the writers but dropped here.
  switch (format) {
    case kQdImageExportGif:
      return QdImageBitmapEncodeGif(bitmap, stream, dither, &count);
    case kQdImageExportJpeg:
      return QdImageBitmapEncodeJpeg(bitmap, options, stream, &count);
    case kQdImageExportPng:
      return QdImageBitmapEncodePng(bitmap, options, stream, &count);
    case kQdImageExportArgb:
      return QdImageBitmapWriteRawPixels(bitmap, kQdImageRawOrderArgb, stream, &count);
    case kQdImageExportAbgr:
      return QdImageBitmapWriteRawPixels(bitmap, kQdImageRawOrderAbgr, stream, &count);
    case kQdImageExportRgba:
      return QdImageBitmapWriteRawPixels(bitmap, kQdImageRawOrderRgba, stream, &count);
    case kQdImageExportBgra:
      return QdImageBitmapWriteRawPixels(bitmap, kQdImageRawOrderBgra, stream, &count);
    case kQdImageExportIndices:
      return QdImageBitmapWriteRawIndices(bitmap, stream, &count);
    case kQdImageExportBmp:
      return QdImageBitmapEncodeBmp(bitmap, stream, &count);
    // Every format without a case of its own ends up as PPM, so a new format needs a case here or
    // it is silently written as that.
    default:
      return QdImageBitmapEncodePpm(bitmap, stream, &count);
  }
}

bool ExportIndexed(const QdImageIndexedBitmap *indexed, uint32_t format,
                   const QdImageMetadata *options, QdFileHandle *stream) {
  uint32_t count;
  switch (format) {
    case kQdImageExportGif:
      return QdImageIndexedBitmapEncodeGif(indexed, stream, &count);
    case kQdImageExportPng:
      return QdImageIndexedBitmapEncodePng(indexed, options, stream, &count);
    case kQdImageExportIndices:
      return QdImageIndexedBitmapWriteRawIndices(indexed, stream, &count);
    default: {
      // The other formats have no indexed writer, so the picture is expanded to 32 bits and goes
      // through ExportBitmap. Dithering is off because the colours have already been reduced. The
      // temporary bitmap is freed whether or not the export succeeds.
      QdImageBitmap *expanded;
      if (!QdImageIndexedBitmapToBitmap(indexed, &expanded)) return false;
      bool ok = ExportBitmap(expanded, format, false, options, stream);
      QdImageBitmapDestroy(expanded);
      return ok;
    }
  }
}

bool ImportKept(QdFileHandle *stream, uint32_t format, uint32_t word,
                QdImageCompressedBitmap **r_record) {
  // Only a drawing has its size read here; for the other kept formats the record's width and
  // height stay 0.
  uint32_t width = 0, height = 0;
  if (format == kQdImageFormatDrawing && !QdImageReadDrawingHeader(stream, &width, &height))
    return false;
  QdImageCompressedBitmap *record;
  if (!QdImageCompressedBitmapCreate(word, &record)) return false;
  record->width = width, record->height = height;
  if (!QdImageReadStreamRemainder(stream, &record->data, &record->dataSize)) {
    QdImageCompressedBitmapDestroy(record);
    return false;
  }
  *r_record = record;
  return true;
}

bool ImportDecoded(QdFileHandle *stream, QdFileHandle *mask_stream, uint32_t format,
                   QdPoint *r_hot_spot, QdStringRef *r_name, QdImageBitmap **r_bitmap) {
  QdImageLoader *loader;
  if (!QdImageLoaderCreate(stream, format, &loader)) return false;
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  int32_t x, y;
  QdAutoRef<QdStringRef> name;
  // A stream that decodes to no frames counts as a failure. The loader can be deleted right after,
  // since the frames taken from it now belong to this function.
  bool ok = loader->getHotSpot(&x, &y) && loader->getName(&name) &&
            loader->takeFrames(&frames, &count) && count > 0;
  delete loader;
  // The mask stream is read for netpbm pictures only, and a mask that can't be loaded or applied
  // fails the whole import.
  if (ok && mask_stream != nullptr && format == kQdImageFormatNetpbm) {
    QdImageBitmap *mask;
    ok = QdImageLoadNetpbmMask(mask_stream, &mask);
    if (ok) {
      ok = QdImageApplyNetpbmMask(frames[0].bitmap, mask);
      QdImageBitmapDestroy(mask);
    }
  }
  if (ok) {
    *r_bitmap = frames[0].bitmap;
    // Only the first frame is kept. Clearing its pointer passes the bitmap to the caller, so
    // destroying the frame array below doesn't free it; later frames go with the array.
    frames[0].bitmap = nullptr;
    if (r_hot_spot != nullptr) *r_hot_spot = {int16_t(x), int16_t(y)};
    if (r_name != nullptr) *r_name = name.take();
  }
  QdImageFramesDestroy(frames, count);
  return ok;
}

}  // namespace

bool QdImageBitmapCompress(const QdImageBitmap *bitmap, bool dither,
                           QdImageCompressedBitmap **r_record) {
  uint32_t setting = gImageCodecSettings->getPaintCompression();
  bool partial;
  QdImageBitmapHasTransparency(bitmap, &partial);
  // Run-length form is used only without partial transparency. A soft-edged bitmap under that
  // setting falls through to PNG, which is also the choice for any setting other than GIF and
  // JPEG.
  if (!partial && setting == kQdPaintCompressionRle) return QdImageBitmapCompressRle(bitmap, r_record);
  Encoder encode = EncodePng;
  uint32_t word = kQdImageCompressionPng;
  if (setting == kQdPaintCompressionGif)
    encode = EncodeGif, word = kQdImageCompressionGif;
  else if (setting == kQdPaintCompressionJpeg)
    encode = EncodeJpeg, word = kQdImageCompressionJpeg;
  uint8_t *bytes;
  uint32_t size;
  if (!EncodeToBuffer(bitmap, dither, encode, &bytes, &size)) return false;
  QdImageCompressedBitmap *record;
  // Until a record exists to hold them the encoded bytes belong to this function, so they are
  // freed if it can't be created.
  if (!QdImageCompressedBitmapCreate(word, &record)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  record->data = bytes, record->dataSize = size;
  record->width = bitmap->width, record->height = bitmap->height;
  *r_record = record;
  return true;
}

bool QdImageBitmapExport(const QdImageBitmap *bitmap, uint32_t format,
                         const QdImagePaletteSettings *palette, bool dither,
                         const QdImageMetadata *options, QdFileHandle *stream,
                         QdFileHandle *mask_stream) {
  bool ok;
  // With a palette the bitmap is reduced to indexed colour first and dithering happens in that
  // step; without one the dither flag goes on to the encoder.
  if (palette != nullptr && palette->kind != kQdImagePaletteNone) {
    bool keep = format == kQdImageExportGif || format == kQdImageExportPng;
    QdImageIndexedBitmap *indexed;
    ok = QdImageBitmapQuantize(bitmap, *palette, dither, keep, &indexed);
    if (ok) {
      ok = ExportIndexed(indexed, format, options, stream);
      QdImageIndexedBitmapDestroy(indexed);
    }
  } else {
    ok = ExportBitmap(bitmap, format, dither, options, stream);
  }
  uint32_t count;
  // The mask comes from the original bitmap, not the reduced one, and is written only after the
  // picture itself succeeded. A failed mask fails the export, though the picture is already in its
  // stream.
  if (ok && mask_stream != nullptr) ok = QdImageBitmapEncodePbmMask(bitmap, mask_stream, &count);
  return ok;
}

bool QdImageIsRawExportFormat(uint32_t format) {
  // The range test relies on the raw formats having consecutive values, so a constant added
  // between these two would count as raw. The index format is tested separately.
  return (format >= kQdImageExportRaw && format <= kQdImageExportBgra) ||
         format == kQdImageExportIndices;
}

bool QdImageReadStreamRemainder(QdFileHandle *stream, uint8_t **r_bytes, uint32_t *r_length) {
  // Streams that know their size are refused before anything is read; the others (pipes) are
  // read to their end and refused once they pass the limit.
  uint64_t remaining = QdOsGetRemaining(stream);
  if (remaining > UINT32_MAX) return false;
  // The starting size is what the stream reports, but at least 4096, so a stream reporting 0
  // begins there and doubles: 4096, 8192, 16384.
  uint64_t capacity = std::max<uint64_t>(remaining, 4096), used = 0;
  void *block;
  if (!QdMemoryAllocate(size_t(capacity), &block)) return false;
  auto *bytes = static_cast<uint8_t *>(block);
  for (;;) {
    if (used == capacity) {
      // The ceiling is one byte above the largest length that fits the 32-bit result, so a stream
      // that is too long can be told from one that just fits. A buffer already full at the ceiling
      // can't grow and is refused. When reallocation fails the old block is still held and has to
      // be freed.
      capacity = std::min<uint64_t>(capacity * 2, uint64_t(UINT32_MAX) + 1);
      if (used == capacity || !QdMemoryReallocate(bytes, size_t(capacity), &block)) {
        QdMemoryDeallocate(bytes);
        return false;
      }
      bytes = static_cast<uint8_t *>(block);
    }
    uint64_t read = 0;
    QdOsStatus status = QdOsRead(bytes + used, capacity - used, &read, stream);
    // Counted before the status is looked at, because a read that reports the end may also have
    // delivered bytes.
    used += read;
    if (status == kQdOsStatusError) {
      QdMemoryDeallocate(bytes);
      return false;
    }
    // A read of nothing ends the loop as well, or a stream that never reports its end would keep
    // it spinning. An empty stream succeeds with length 0 and a block the caller must still free.
    if (status == kQdOsStatusEof || read == 0) break;
  }
  if (used > UINT32_MAX) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  *r_bytes = bytes;
  *r_length = uint32_t(used);
  return true;
}

bool QdImageApplyNetpbmMask(QdImageBitmap *bitmap, const QdImageBitmap *mask) {
  // Sizes are compared before any pixel changes, so a mismatch leaves the bitmap as it was.
  if (bitmap->width != mask->width || bitmap->height != mask->height) return false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    const uint32_t *bits = QdImageBitmapRow(mask, y);
    // Pure white in the mask keeps a pixel; anything else clears its top byte, the alpha. Under a
    // black mask pixel 0xFF112233 becomes 0x00112233.
    for (uint32_t x = 0; x < bitmap->width; ++x)
      if (bits[x] != 0xFFFFFFFFu) row[x] &= 0x00FFFFFFu;
  }
  // Has to follow the loop, since the alpha values it examines have just changed.
  QdImageBitmapCheckTransparency(bitmap);
  return true;
}

bool QdImageImportStream(QdFileHandle *stream, QdFileHandle *mask_stream, QdPoint *r_hot_spot,
                         QdStringRef *r_name, QdImageCompressedBitmap **r_record,
                         QdImageBitmap **r_bitmap) {
  *r_record = nullptr, *r_bitmap = nullptr;
  // On success exactly one of the record and the bitmap is set; on failure both stay null. The hot
  // spot is written only for decoded formats, so a caller that reads it must give it a value
  // beforehand.
  QdStringRef name = nullptr;
  uint32_t format, word;
  bool ok = QdImageSniffFormat(stream, &format);
  // GIF, PNG, JPEG and drawings are kept as their bytes, under their compression word.
  if (ok && QdImageCompressionForFormat(format, &word))
    ok = ImportKept(stream, format, word, r_record);
  else if (ok)
    ok = ImportDecoded(stream, mask_stream, format, r_hot_spot, &name, r_bitmap);
  // The caller gets a name to release even on failure or when the picture has none, in which case
  // it is the empty string.
  if (!ok || name == nullptr) {
    QdValueRelease(name);
    name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  }
  if (r_name != nullptr)
    *r_name = name;
  else
    QdValueRelease(name);
  return ok;
}

bool QdImageLoadFramesFromStream(QdFileHandle *stream, QdImageFrame **r_frames,
                                 uint32_t *r_count) {
  QdImageLoader *loader;
  if (!QdImageLoaderCreateForStream(stream, &loader)) return false;
  // Every frame is handed over, not just the first as in ImportDecoded, and a count of 0 is not
  // turned into a failure here.
  bool ok = loader->takeFrames(r_frames, r_count);
  delete loader;
  return ok;
}

bool QdImageBitmapEncodePngData(const QdImageBitmap *bitmap, QdDataRef *r_data) {
  uint8_t *bytes;
  uint32_t size;
  if (!EncodeToBuffer(bitmap, false, EncodePng, &bytes, &size)) return false;
  // On success the data object takes over the bytes without copying them; on failure they are
  // still held here and must be freed.
  if (!QdDataCreateWithBytesAndRelease(bytes, size, r_data)) {
    QdMemoryDeallocate(bytes);
    return false;
  }
  return true;
}
