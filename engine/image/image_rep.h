// Image representations: the kinds that decode a picture lazily (files and URLs, encoded bytes,
// compiled drawings, run-length records, raw pixels, resampled copies), the frame keeper they
// share, and the process-wide cache that drops decoded frames, least recently used first, when
// their total passes the image cache limit. The base class is the renderer's; the control and
// the canvas library reach these through the creation functions below.
#pragma once

#include <cstdint>

#include "engine/image/image_frame.h"
#include "engine/image/image_loader.h"
#include "engine/render/render.h"
#include "foundation/foundation.h"

enum : uint32_t {
  kQdImageRepTypeEditable = 1,
  kQdImageRepTypeReferenced = 2,
  kQdImageRepTypeEncoded = 3,
  kQdImageRepTypeVector = 4,
  kQdImageRepTypeCompressed = 5,
  kQdImageRepTypeResident = 6,
  kQdImageRepTypeResampled = 8,
};

// Pixel byte orders of resident pixels, as they lie in memory.
enum : uint32_t {
  kQdImagePixelFormatBgra = 0,
  kQdImagePixelFormatRgba = 1,
  kQdImagePixelFormatAbgr = 2,
  kQdImagePixelFormatArgb = 3,
};

// A representation kept in the cache list. The list holds no reference: the destructor unlinks.
class QdCachedImageRep : public QdImageRep {
 public:
  ~QdCachedImageRep() override;
  // The name a search by key matches, null for a representation that is never searched for.
  virtual QdStringRef getSearchKey() { return nullptr; }
  // Bytes counted against the cache limit; 64 bits, so many large frames cannot wrap.
  virtual uint64_t getFrameDataSize() = 0;
  virtual void flushFrames() = 0;

  QdCachedImageRep *older = nullptr;
  QdCachedImageRep *newer = nullptr;
  bool linked = false;
};

// The frame keeper: header on demand, frames decoded when first asked for and kept as graphics
// images, bitmaps made only for a lock.
class QdDecodedImageRep : public QdCachedImageRep {
 public:
  ~QdDecodedImageRep() override;
  uint32_t getFrameCount() override;
  bool getFrameDuration(uint32_t index, uint32_t &r_duration) override;
  bool lockBitmapFrame(uint32_t index, float density, QdImageBitmap *&r_bitmap) override;
  void unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) override;
  bool lockImageFrame(uint32_t index, float density, QdImageGFrame &r_frame) override;
  void unlockImageFrame(uint32_t index, QdImageGFrame &frame) override;
  bool getGeometry(uint32_t &r_width, uint32_t &r_height) override;
  bool getMetadata(QdImageMetadata &r_metadata) override;
  uint64_t getFrameDataSize() override;
  void flushFrames() override;

  virtual bool loadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) = 0;
  // Frames in an array from QdMemoryAllocate, which the caller takes.
  virtual bool loadFrames(QdImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) = 0;

  bool ensureHeader();

  QdImageMetadata metadata = {0, 0};
  bool headerLoaded = false;
  bool durationsReady = false;
  uint32_t width = 0, height = 0;
  uint32_t *durations = nullptr;
  int32_t lockCount = 0;
  QdImageFrame *bitmapFrames = nullptr;
  QdImageGFrame *imageFrames = nullptr;
  uint32_t frameCount = 0;
  bool premultiplied = false;

 protected:
  // Decodes when there are neither bitmaps nor images.
  bool ensureDecoded();
  bool ensureBitmaps();
  // Turns the bitmap frames into images and counts them against the cache.
  bool convertToImages();
  void freeBitmapFrames();
};

// Reads a stream through a format loader; the stream is opened for each step and closed again.
class QdLoaderImageRep : public QdDecodedImageRep {
 public:
  ~QdLoaderImageRep() override;
  uint32_t getCompression() override;
  bool loadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
  bool loadFrames(QdImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;
  virtual QdFileHandle *openStream() = 0;

  bool formatKnown = false;
  uint32_t compression = 0;
  QdImageLoader *loader = nullptr;
  QdFileHandle *stream = nullptr;

 protected:
  bool openLoader();
  void closeLoader();
};

class QdReferencedImageRep : public QdLoaderImageRep {
 public:
  QdReferencedImageRep(QdStringRef path, QdStringRef key);
  ~QdReferencedImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeReferenced; }
  QdStringRef getSearchKey() override { return key; }
  QdFileHandle *openStream() override;

  QdStringRef path;
  QdStringRef key;
  uint8_t *fetchedBytes = nullptr;
  uint32_t fetchedLength = 0;
  bool fetchTried = false;
};

class QdEncodedImageRep : public QdLoaderImageRep {
 public:
  ~QdEncodedImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeEncoded; }
  QdFileHandle *openStream() override;

  uint8_t *bytes = nullptr;
  uint32_t length = 0;
};

class QdVectorImageRep : public QdDecodedImageRep {
 public:
  ~QdVectorImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeVector; }
  uint32_t getCompression() override { return kQdImageCompressionDrawing; }
  uint32_t getFrameCount() override { return 1; }
  bool loadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
  bool loadFrames(QdImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override {
    return false;
  }

  uint8_t *bytes = nullptr;
  uint32_t length = 0;
};

class QdCompressedImageRep : public QdDecodedImageRep {
 public:
  ~QdCompressedImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeCompressed; }
  uint32_t getCompression() override { return 0; }
  uint32_t getFrameCount() override { return 1; }
  bool loadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
  bool loadFrames(QdImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;

  QdImageCompressedBitmap *record = nullptr;
};

class QdResidentImageRep : public QdDecodedImageRep {
 public:
  ~QdResidentImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeResident; }
  uint32_t getCompression() override { return 0; }
  uint32_t getFrameCount() override { return 1; }
  bool loadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
  bool loadFrames(QdImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;

  QdDataRef pixels = nullptr;
  uint32_t pixelWidth = 0, pixelHeight = 0;
  uint32_t pixelFormat = 0;
  bool pixelsPremultiplied = false;
};

class QdResampledImageRep : public QdDecodedImageRep {
 public:
  ~QdResampledImageRep() override;
  uint32_t getType() override { return kQdImageRepTypeResampled; }
  uint32_t getCompression() override;
  uint32_t getFrameCount() override;
  bool loadHeader(uint32_t &r_width, uint32_t &r_height, uint32_t &r_frame_count) override;
  bool loadFrames(QdImageFrame *&r_frames, uint32_t &r_count, bool &r_premultiplied) override;
  bool matches(uint32_t width, uint32_t height, bool flip_horizontal, bool flip_vertical,
               QdImageRep *other) const {
    return targetWidth == width && targetHeight == height &&
           flipHorizontal == flip_horizontal && flipVertical == flip_vertical && source == other;
  }

  uint32_t targetWidth = 0, targetHeight = 0;
  bool flipHorizontal = false, flipVertical = false;
  QdImageRep *source = nullptr;
};

QdImageRep *QdImageRepRetainIfSet(QdImageRep *rep);
void QdImageRepReleaseIfSet(QdImageRep *rep);

// Each creator links the new representation at the head of the cache and hands out one
// reference; false only when memory runs out.
bool QdImageRepCreateReferenced(QdStringRef path, QdStringRef key, QdImageRep **r_rep);
// The cached representation found under the path (retained, not moved), else a new one.
bool QdImageRepGetReferenced(QdStringRef path, QdImageRep **r_rep);
bool QdImageRepCreateWithData(const void *bytes, uint32_t length, QdImageRep **r_rep);
bool QdImageRepCreateVector(const void *bytes, uint32_t length, QdImageRep **r_rep);
bool QdImageRepCreateCompressed(const QdImageCompressedBitmap *record, QdImageRep **r_rep);
bool QdImageRepCreateWithPixels(QdDataRef data, uint32_t width, uint32_t height, uint32_t format,
                                bool premultiplied, QdImageRep **r_rep);
bool QdImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_horizontal,
                               bool flip_vertical, QdImageRep *source, QdImageRep **r_rep);
// A drawing when the data is longer than 2 bytes and begins "ZTD", else encoded bytes.
bool QdImageRepCreateFromData(QdDataRef data, QdImageRep **r_rep);

bool QdImageRepGetGeometry(QdImageRep *rep, uint32_t *r_width, uint32_t *r_height);
// An array holding "density" when the picture carries one.
bool QdImageRepCopyMetadataArray(QdImageRep *rep, QdArrayRef *r_array);
// The picture's density, 72 without one; always true.
bool QdImageRepGetDensity(QdImageRep *rep, double *r_density);
// Draws the source rectangle of a frame into the destination; a drawing is played, a raster is
// locked at the density of the context's transform. A frame that can't be locked draws nothing.
void QdImageRepDraw(QdImageRep *rep, QdGContextRef context, uint32_t index, QdGRectangle source,
                    QdGRectangle destination, QdGImageFilter filter, QdGPaintRef default_paint);
bool QdImageCompressionForFormat(uint32_t format, uint32_t *x_word);

// The cache, engine thread only.
extern QdCachedImageRep *gImageRepCacheHead;
extern QdCachedImageRep *gImageRepCacheTail;
extern uint32_t gImageCacheLimit;
extern uint64_t gImageCacheUsage;
void QdImageRepCacheInitialize();
void QdImageRepCacheAdd(QdCachedImageRep *rep);
void QdImageRepCacheUnlink(QdCachedImageRep *rep);
void QdImageRepCacheTouch(QdCachedImageRep *rep);
// Not retained.
bool QdImageRepCacheFind(QdStringRef key, QdCachedImageRep **r_rep);
void QdImageRepCacheTrim();
// The usage as the read-only global property reports it: at most 2^32 - 1.
uint32_t QdImageRepCacheGetUsage();
