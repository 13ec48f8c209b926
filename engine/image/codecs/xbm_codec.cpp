// XBM, a picture written as C source: "#define" lines give the size and hot spot, then the
// bytes follow the "_bits[] = {" line, least significant bit first, set bits black.
#include <cstring>
#include <string>

#include "engine/image/codecs/codecs.h"
#include "engine/image/codecs/define_line.h"
#include "engine/image/image_limits.h"
#include "engine/stream/stream.h"

namespace {

// Decodes a one-bit picture from text lines into opaque black and white pixels. The header step
// reads up to and including the line that opens the data, and the frame step carries on from there
// in the same stream, so the header must be loaded first. Both steps share one line buffer, which
// each read overwrites.
constexpr uint32_t kLineSize = 128;

class XbmLoader : public QdImageLoader {
 public:
  using QdImageLoader::QdImageLoader;
  uint32_t getFormat() override { return kQdImageFormatXbm; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readLine() { return QdIoReadTextLine(line_, kLineSize, stream_) == kQdIoStatusNormal; }
  char line_[kLineSize];
};

bool XbmLoader::loadHeader(Header &header) {
  QdImageDefines defines;
  for (;;) {
    if (!readLine()) return false;
    // The first line without '#' ends the defines and stays in line_, where the opening text is
    // looked for below.
    if (line_[0] != '#') break;
    if (strncmp(line_, "#define ", 8) == 0 && !QdImageParseDefineLine(line_, false, &defines))
      return false;
  }
  if (!defines.named || defines.width <= 0 || defines.height <= 0) return false;
  if (!QdImageFrameSizeAllowed(uint64_t(defines.width), uint64_t(defines.height))) return false;
  std::string opening = defines.name + "_bits[] = {";
  if (strstr(line_, opening.c_str()) == nullptr) return false;
  QdStringRef name;
  if (!QdStringCreateWithNativeChars(defines.name.data(), uint32_t(defines.name.size()), &name))
    return false;
  header.name = name;
  header.width = uint32_t(defines.width), header.height = uint32_t(defines.height);
  header.hotSpotX = int32_t(defines.hotX), header.hotSpotY = int32_t(defines.hotY);
  return true;
}

bool XbmLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width_, height_, &bitmap)) return false;
  // Data starts on the line after the opening one.
  line_[0] = 0;
  const char *position = line_;
  bool ok = true;
  for (uint32_t y = 0; ok && y < height_; ++y) {
    uint32_t *out = QdImageBitmapRow(bitmap, y);
    for (uint32_t column = 0; ok && column < (width_ + 7) / 8; ++column) {
      uint8_t byte;
      // When no byte can be parsed at position, the next line is tried, so a picture row may be
      // spread over several lines. Only the end of the lines makes the load fail.
      while (!QdImageParseHexByte(&position, &byte)) {
        if (!readLine()) {
          ok = false;
          break;
        }
        position = line_;
      }
      if (!ok) break;
      // The zero test keeps position from stepping past the end of the line.
      if (*position != 0) ++position;  // the comma
      // Rows are padded to whole bytes. A width of 10 takes two bytes, and of the second only bits
      // 0 and 1 are used, for pixels 8 and 9.
      for (uint32_t bit = 0; bit < 8 && column * 8 + bit < width_; ++bit)
        out[column * 8 + bit] = byte & (1u << bit) ? 0xFF000000u : 0xFFFFFFFFu;
    }
  }
  // The bitmap has not been handed on yet, so it is destroyed here.
  if (!ok) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  bitmap->hasTransparency = bitmap->hasPartialAlpha = false;
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

}  // namespace

QdImageLoader *QdImageXbmLoaderCreate(QdFileHandle *stream) {
  return new XbmLoader(stream);
}
