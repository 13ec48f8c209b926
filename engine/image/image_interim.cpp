// Plain forms of the stored-picture and file-name steps: a picture is stored as PNG, an
// import keeps GIF, PNG, JPEG and drawings as their bytes and decodes the rest, and a file name
// is taken relative to its stack's file. Each is weak, so the full forms win where linked.
#include "engine/image/image_interim.h"

#include <string.h>

#include "engine/image/codecs/codecs.h"
#include "engine/image/image_limits.h"
#include "engine/image/image_loader.h"
#include "engine/image/image_rep.h"
#include "engine/object/object.h"

// Run-length records can't be decoded by this form: it fails without writing the result.
__attribute__((weak)) bool QdImageBitmapDecompressRle(const QdImageCompressedBitmap *,
                                                      QdImageBitmap **) {
  return false;
}

// Encodes into a memory stream, takes the stream's buffer and makes the data object from it.
__attribute__((weak)) bool QdImageBitmapEncodePngData(const QdImageBitmap *bitmap,
                                                      QdDataRef *r_data) {
  QdFileHandle *stream = QdMemoryFileHandleCreate();
  if (stream == nullptr) return false;
  uint32_t written = 0;
  if (!QdImageBitmapEncodePng(bitmap, nullptr, stream, &written)) {
    QdOsCloseFile(stream);
    return false;
  }
  void *bytes = nullptr;
  uint32_t size = 0;
  if (!QdOsTakeFileBufferLimited(stream, &bytes, &size)) return false;
  bool ok = QdDataCreateWithBytes(static_cast<uint8_t *>(bytes), size, r_data);
  // The buffer taken from the stream belongs to this function, and is freed whether or not the
  // data object was made.
  QdMemoryDeallocate(bytes);
  return ok;
}

// The dither argument has no effect, as the picture is stored as PNG without a palette step. The
// colours, mask, planes and depth keep the zeros from the record's creation.
__attribute__((weak)) bool QdImageBitmapCompress(const QdImageBitmap *bitmap, bool,
                                                 QdImageCompressedBitmap **r_record) {
  QdAutoRef<QdDataRef> png;
  if (!QdImageBitmapEncodePngData(bitmap, &png)) return false;
  QdImageCompressedBitmap *record = nullptr;
  if (!QdImageCompressedBitmapCreate(kQdImageCompressionPng, &record)) return false;
  void *copy = nullptr;
  // The record needs a block of its own, because QdImageCompressedBitmapDestroy frees data while
  // the PNG reference is released on return.
  if (!QdMemoryAllocateCopy(QdDataGetBytePtr(png), QdDataGetLength(png), &copy)) {
    QdImageCompressedBitmapDestroy(record);
    return false;
  }
  record->data = static_cast<uint8_t *>(copy);
  record->dataSize = QdDataGetLength(png);
  record->width = bitmap->width, record->height = bitmap->height;
  *r_record = record;
  return true;
}

// Sniffs the format, then either keeps the rest of the stream as a record or decodes it and hands
// over the first frame's bitmap. The mask stream is not used, and no name is reported: r_name gets
// null even on success. Both results are cleared first, so a failure leaves them null.
__attribute__((weak)) bool QdImageImportStream(QdFileHandle *stream, QdFileHandle *,
                                               QdPoint *r_hot_spot, QdStringRef *r_name,
                                               QdImageCompressedBitmap **r_record,
                                               QdImageBitmap **r_bitmap) {
  if (r_hot_spot != nullptr) *r_hot_spot = {1, 1};
  if (r_name != nullptr) *r_name = nullptr;
  *r_record = nullptr, *r_bitmap = nullptr;
  uint32_t id = 0, compression = 0;
  if (!QdImageSniffFormat(stream, &id)) return false;
  if (QdImageCompressionForFormat(id, &compression)) {
    // Sniffing put the stream back, so this is the picture's first byte, which need not be the
    // start of the file: at position 200 of a 1000-byte file, 800 bytes are kept.
    const uint64_t start = QdOsTell(stream);
    const uint64_t length = QdOsGetFileSize(stream);
    // The subtraction is unsigned, and would wrap to a huge length if the position lay past the
    // end.
    if (length < start) return false;
    // The record's length is 32 bits: a longer stream can't be kept.
    if (length - start > UINT32_MAX) return false;
    QdImageCompressedBitmap *record = nullptr;
    if (!QdImageCompressedBitmapCreate(compression, &record)) return false;
    void *bytes = nullptr;
    const uint32_t size = uint32_t(length - start);
    if (!QdMemoryAllocate(size == 0 ? 1 : size, &bytes) ||
        QdOsReadFixed(bytes, size, stream) != kQdOsStatusNormal) {
      QdMemoryDeallocate(bytes);
      QdImageCompressedBitmapDestroy(record);
      return false;
    }
    // Width, height and depth stay 0 here, unlike the width and height in QdImageBitmapCompress;
    // the size has to be found from the bytes themselves.
    record->data = static_cast<uint8_t *>(bytes);
    record->dataSize = size;
    *r_record = record;
    return true;
  }
  QdImageLoader *loader = nullptr;
  if (!QdImageLoaderCreateForStream(stream, &loader)) return false;
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  // An empty frame array counts as a failure, since frames[0] is read next.
  bool ok = loader->takeFrames(&frames, &count) && count > 0;
  if (ok) {
    *r_bitmap = frames[0].bitmap;
    // The first bitmap now belongs to the caller. Clearing its slot keeps the destroy below from
    // freeing it, while the bitmaps of any further frames are freed there.
    frames[0].bitmap = nullptr;
    int32_t x = 1, y = 1;
    // Taking the frames leaves the header's values in the loader, so the hot spot can still be
    // asked for, but it must be read before the loader is deleted.
    if (r_hot_spot != nullptr && loader->getHotSpot(&x, &y)) *r_hot_spot = {int16_t(x), int16_t(y)};
  }
  QdImageFramesDestroy(frames, count);
  delete loader;
  return ok;
}

// Strips a prefix, sends internet URLs straight to the shared representation, and resolves other
// names against the stack before doing the same.
__attribute__((weak)) bool QdImageRepCreateForFileName(QdStringRef name, QdStack *stack,
                                                       QdImageRep **r_rep) {
  QdAutoRef<QdStringRef> path(QdStringRef(QdValueRetain(name)));
  for (const char *prefix : {"file:", "binfile:"}) {
    if (QdStringBeginsWithCString(path, prefix, kQdStringOptionCompareCaseless)) {
      QdAutoRef<QdStringRef> rest;
      // For "binfile:a/b.png" the skip is 8 and the length 15, so the range takes the 7 characters
      // of "a/b.png".
      const uint32_t skip = uint32_t(strlen(prefix));
      if (!QdStringCopySubstring(path, QdRangeMake(skip, QdStringGetLength(path) - skip), &rest))
        return false;
      path = rest;
      // One prefix at most comes off: "file:binfile:x" becomes "binfile:x".
      break;
    }
  }
  // This has to come before the relative step, so that a URL isn't taken for a name in the stack's
  // folder.
  if (QdUrlIsInternetUrl(path)) return QdImageRepGetReferenced(path, r_rep);
  QdAutoRef<QdStringRef> resolved;
  // With no stack, or when the stack can't resolve the name, the path goes on unchanged.
  if (!QdPathIsAbsolute(path) && stack != nullptr && stack->resolveRelativePath(path, &resolved))
    path = resolved;
  if (QdSecureAllowsDisk() && !QdOsFileExists(path, 1)) return false;
  return QdImageRepGetReferenced(path, r_rep);
}
