// Reading encoded pictures: the sniffing of a stream's first bytes to a format id, the factory
// of loaders, and the loader base class, which answers a picture's size from its header and
// decodes its frames only when they are asked for. The codecs of each format derive from it.
#pragma once

#include <cstdint>

#include "engine/image/image_frame.h"
#include "platform/linux-system/linux_system.h"

enum : uint32_t {
  kQdImageFormatUnknown = 0,
  kQdImageFormatGif = 1,
  kQdImageFormatPng = 2,
  kQdImageFormatJpeg = 3,
  kQdImageFormatDrawing = 4,
  kQdImageFormatBmp = 5,
  kQdImageFormatXbm = 6,
  kQdImageFormatXpm = 7,
  kQdImageFormatNetpbm = 8,
  kQdImageFormatXwd = 9,
};

enum : uint8_t { kQdImageMetadataDensity = 1 };

struct QdImageMetadata {
  uint8_t flags;
  double density;
};

class QdImageLoader {
 public:
  explicit QdImageLoader(QdFileHandle *stream) : stream_(stream) {}
  QdImageLoader(const QdImageLoader &) = delete;
  QdImageLoader &operator=(const QdImageLoader &) = delete;
  virtual ~QdImageLoader();

  virtual uint32_t getFormat() = 0;
  virtual bool getFrameCount(uint32_t *r_count);

  bool ensureHeader();
  bool ensureFrames();
  bool getGeometry(uint32_t *r_width, uint32_t *r_height);
  bool getHotSpot(int32_t *r_x, int32_t *r_y);
  // A new reference for the caller.
  bool getName(QdStringRef *r_name);
  bool getMetadata(QdImageMetadata *r_metadata);
  // Lent: the loader keeps the array.
  bool getFrames(QdImageFrame **r_frames, uint32_t *r_count);
  // Handed over: the loader keeps none.
  bool takeFrames(QdImageFrame **r_frames, uint32_t *r_count);
  QdFileHandle *getStream() const { return stream_; }

 protected:
  // The header fields, all written on success; r_name is a new reference.
  struct Header {
    uint32_t width = 0, height = 0;
    int32_t hotSpotX = 0, hotSpotY = 0;
    QdStringRef name = nullptr;
    uint32_t frameCount = 1;
    QdImageMetadata metadata = {0, 0};
  };
  virtual bool loadHeader(Header &header) = 0;
  // Every frame of the picture, in an array from QdMemoryAllocate.
  virtual bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) = 0;

  QdFileHandle *stream_;
  uint32_t width_ = 0, height_ = 0;

 private:
  bool header_loaded_ = false;
  bool frames_loaded_ = false;
  bool valid_ = true;
  int32_t hot_spot_x_ = 0, hot_spot_y_ = 0;
  QdImageFrame *frames_ = nullptr;
  uint32_t frame_count_ = 0;
  QdImageMetadata metadata_ = {0, 0};
  QdStringRef name_ = nullptr;
};

// Reads 8 bytes and moves back over them; false when either fails.
bool QdImageSniffFormat(QdFileHandle *stream, uint32_t *r_id);
// No loader for a drawing (4) or ids above 9.
bool QdImageLoaderCreate(QdFileHandle *stream, uint32_t id, QdImageLoader **r_loader);
bool QdImageLoaderCreateForStream(QdFileHandle *stream, QdImageLoader **r_loader);

// The 12-byte header of a compiled drawing ("ZTD", a zero byte, width and height as
// little-endian floats, each rounded up); the position is put back whatever happens.
bool QdImageReadDrawingHeader(QdFileHandle *stream, uint32_t *r_width, uint32_t *r_height);

// A single-frame result of a loader: the bitmap becomes the array's only frame.
bool QdImageFramesCreateSingle(QdImageBitmap *bitmap, QdImageFrame **r_frames, uint32_t *r_count);
