// The loader base with its lazy protocol (the header and the frames each read at most once; a
// failure is final), the sniffing rules and the factory over the per-format loaders.
#include "engine/image/image_loader.h"

#include <cmath>
#include <cstring>

#include "engine/image/codecs/codecs.h"

// Frees the frames unless takeFrames has moved them out, which leaves a null array here.
QdImageLoader::~QdImageLoader() {
  QdImageFramesDestroy(frames_, frame_count_);
  QdValueRelease(name_);
}

// Before the frames are decoded this is the count the header gave; afterwards it is the number
// decoded, and 0 once they have been taken.
bool QdImageLoader::getFrameCount(uint32_t *r_count) {
  if (!ensureHeader()) return false;
  *r_count = frame_count_;
  return true;
}

// Runs the format's loadHeader on first need and stores its result. The members change only on
// success; a failure clears valid_, so later calls return false without reading the stream again.
bool QdImageLoader::ensureHeader() {
  if (header_loaded_) return true;
  if (!valid_) return false;
  Header header;
  bool loaded = loadHeader(header);
  header_loaded_ = valid_ = loaded;
  if (loaded) {
    width_ = header.width, height_ = header.height;
    hot_spot_x_ = header.hotSpotX, hot_spot_y_ = header.hotSpotY;
    frame_count_ = header.frameCount;
    metadata_ = header.metadata;
    // The member takes its own reference, or the empty string for a picture without a name, so
    // name_ isn't null after a successful header.
    QdValueRelease(name_);
    name_ = static_cast<QdStringRef>(
        QdValueRetain(header.name != nullptr ? header.name : kQdEmptyString));
  }
  // Released on both outcomes: loadHeader hands over a reference in header.name, also when it set
  // one and then failed.
  QdValueRelease(header.name);
  return loaded;
}

// The header is read first, as the frames follow it in the format's protocol. The decoded count
// then replaces the header's.
bool QdImageLoader::ensureFrames() {
  if (frames_loaded_) return true;
  if (!ensureHeader()) return false;
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  // The local array is dropped when this fails, so a loadFrames that returns false must already
  // have freed whatever it built.
  bool loaded = loadFrames(&frames, &count);
  frames_loaded_ = valid_ = loaded;
  if (loaded) {
    frames_ = frames;
    frame_count_ = count;
  }
  return loaded;
}

bool QdImageLoader::getGeometry(uint32_t *r_width, uint32_t *r_height) {
  if (!ensureHeader()) return false;
  *r_width = width_, *r_height = height_;
  return true;
}

bool QdImageLoader::getHotSpot(int32_t *r_x, int32_t *r_y) {
  if (!ensureHeader()) return false;
  *r_x = hot_spot_x_, *r_y = hot_spot_y_;
  return true;
}

// The caller gets a new reference and has to release it.
bool QdImageLoader::getName(QdStringRef *r_name) {
  if (!ensureHeader()) return false;
  *r_name = static_cast<QdStringRef>(QdValueRetain(name_));
  return true;
}

bool QdImageLoader::getMetadata(QdImageMetadata *r_metadata) {
  if (!ensureHeader()) return false;
  *r_metadata = metadata_;
  return true;
}

// The array and its bitmaps stay the loader's: they last until the loader is deleted or takeFrames
// passes them to someone else.
bool QdImageLoader::getFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  if (!ensureFrames()) return false;
  *r_frames = frames_, *r_count = frame_count_;
  return true;
}

// Moves the array and its bitmaps to the caller, who frees them with QdImageFramesDestroy. The
// frames still count as loaded, so a second call succeeds with a null array and a count of 0;
// callers should check the count.
bool QdImageLoader::takeFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  if (!ensureFrames()) return false;
  *r_frames = frames_, *r_count = frame_count_;
  frames_ = nullptr, frame_count_ = 0;
  return true;
}

// Wraps one bitmap as a still picture of duration 0. The bitmap is given up in either case, since
// a failed append destroys it.
bool QdImageFramesCreateSingle(QdImageBitmap *bitmap, QdImageFrame **r_frames, uint32_t *r_count) {
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  if (!QdImageFramesAppend(&frames, &count, bitmap, 0)) return false;
  *r_frames = frames, *r_count = count;
  return true;
}

// Peeks at a 12-byte header: four signature bytes, the zero included, then width and height as
// little-endian floats at offsets 4 and 8. The results are written only on success.
bool QdImageReadDrawingHeader(QdFileHandle *stream, uint32_t *r_width, uint32_t *r_height) {
  uint64_t position = QdOsTell(stream);
  uint8_t header[12];
  bool read = QdOsReadFixed(header, sizeof header, stream) == kQdOsStatusNormal;
  // The position is restored before the read is judged, so that after a short read or a wrong
  // signature the sniffer can go on with its other tests.
  QdOsSeekSet(stream, position);
  if (!read || memcmp(header, "ZTD\0", 4) != 0) return false;
  float sides[2];
  for (int i = 0; i < 2; ++i) {
    uint32_t bits = QdReadLE32(header + 4 + 4 * i);
    // Copying the bits avoids reading an integer through a float pointer, which the language
    // doesn't allow.
    memcpy(&sides[i], &bits, 4);
  }
  // A side that is not a number, infinite or beyond the largest picture side refuses the
  // header before it is rounded and converted; one at or below 0 is empty.
  for (float value : sides)
    if (!std::isfinite(value) || value > 32767.0f) return false;
  // Rounds up so that a partly covered last pixel counts: 99.2 gives 100. For -3.5 the result is
  // 0, and the header is still accepted.
  auto side = [](float value) -> uint32_t {
    double up = std::ceil(double(value));
    return up > 0 ? uint32_t(up) : 0;
  };
  *r_width = side(sides[0]), *r_height = side(sides[1]);
  return true;
}

// Tells the format from the first bytes and leaves the stream where it was. A stream with fewer
// than 8 bytes left fails; an unrecognised one succeeds with kQdImageFormatUnknown.
bool QdImageSniffFormat(QdFileHandle *stream, uint32_t *r_id) {
  uint8_t b[8];
  if (QdOsReadFixed(b, 8, stream) != kQdOsStatusNormal) return false;
  // The loaders and the drawing test read the signature themselves, so the 8 bytes have to be
  // given back.
  if (!QdOsSeekRelative(stream, -8)) return false;
  uint32_t width, height;
  // The tests with the shortest signatures carry the least certainty: "BM" and the "P1" to "P6"
  // pairs rest on two bytes, and come after the drawing test.
  if (memcmp(b, "GIF8", 4) == 0 && (memcmp(b + 4, "7a", 2) == 0 || memcmp(b + 4, "9a", 2) == 0))
    *r_id = kQdImageFormatGif;
  else if (memcmp(b, "\x89PNG", 4) == 0)
    *r_id = kQdImageFormatPng;
  else if (b[0] == 0xFF && b[1] == 0xD8)
    *r_id = kQdImageFormatJpeg;
  else if (QdImageReadDrawingHeader(stream, &width, &height))
    *r_id = kQdImageFormatDrawing;
  else if (memcmp(b, "BM", 2) == 0)
    *r_id = kQdImageFormatBmp;
  else if (memcmp(b, "#define", 7) == 0)
    *r_id = kQdImageFormatXbm;
  else if (memcmp(b, "/* XPM", 6) == 0)
    *r_id = kQdImageFormatXpm;
  else if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6')
    *r_id = kQdImageFormatNetpbm;
  else
    *r_id = kQdImageFormatUnknown;
  return true;
}

// Picks the loader for a format id; r_loader is written only on success, and the caller deletes
// the loader.
bool QdImageLoaderCreate(QdFileHandle *stream, uint32_t id, QdImageLoader **r_loader) {
  QdImageLoader *loader;
  switch (id) {
    case kQdImageFormatGif:
      loader = QdImageGifLoaderCreate(stream);
      break;
    case kQdImageFormatPng:
      loader = QdImagePngLoaderCreate(stream);
      break;
    case kQdImageFormatJpeg:
      loader = QdImageJpegLoaderCreate(stream);
      break;
    case kQdImageFormatBmp:
      loader = QdImageBmpLoaderCreate(stream);
      break;
    case kQdImageFormatXbm:
      loader = QdImageXbmLoaderCreate(stream);
      break;
    case kQdImageFormatXpm:
      loader = QdImageXpmLoaderCreate(stream);
      break;
    case kQdImageFormatNetpbm:
      loader = QdImageNetpbmLoaderCreate(stream);
      break;
    // The sniffer has no test for XWD and reports such a stream as unknown, so the XWD loader is
    // the one to try on anything unrecognised.
    case kQdImageFormatUnknown:
    case kQdImageFormatXwd:
      loader = QdImageXwdLoaderCreate(stream);
      break;
    // Drawings land here too: they have a format id but no loader in this factory.
    default:
      return false;
  }
  if (loader == nullptr) return false;
  *r_loader = loader;
  return true;
}

// Sniffing first is possible because it returns the stream to the picture's start, where the
// loader begins.
bool QdImageLoaderCreateForStream(QdFileHandle *stream, QdImageLoader **r_loader) {
  uint32_t id;
  return QdImageSniffFormat(stream, &id) && QdImageLoaderCreate(stream, id, r_loader);
}
