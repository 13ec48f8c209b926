// XWD (X window dump, version 7), read by the engine's own code; it is also the loader tried on
// data no other format recognises, so every count it reads is checked against the stream before
// anything is allocated or read.
#include <algorithm>
#include <cstring>

#include "engine/image/codecs/codecs.h"
#include "engine/image/image_limits.h"

namespace {

// Decodes a dump made of 25 big-endian header words, a name, a colour map and the pixel rows, read
// strictly in that order from one stream. The header step checks the words and keeps them, and the
// frame step takes the row layout, colour count and channel masks from them. Every pixel comes out
// opaque.
enum Word {
  kHeaderSize = 0,
  kVersion = 1,
  kDepth = 3,
  kWidth = 4,
  kHeight = 5,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColorCount = 19,
  kWordCount = 25,
};

// The bytes one pixel of a row needs, by bits per pixel, as the decoder reads them.
uint64_t RowBytesNeeded(uint64_t width, uint32_t bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1:
      return (width + 7) / 8;
    case 4:
      return (width + 1) / 2;
    case 8:
      return width;
    case 16:
      return width * 2;
    default:
      return width * 4;
  }
}

// Moves the masked bits down and fits them to eight. With mask 0x07E0 the shift is 5 and there are
// 6 bits, so a full channel of 63 becomes 63 << 2 = 252. A zero mask returns early because
// __builtin_ctz is undefined for 0.
uint32_t MaskChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  uint32_t shift = uint32_t(__builtin_ctz(mask));
  uint32_t bits = uint32_t(__builtin_popcount(mask >> shift));
  uint32_t channel = (value & mask) >> shift;
  channel = bits <= 8 ? channel << (8 - bits) : channel >> (bits - 8);
  return channel & 0xFF;
}

class XwdLoader : public QdImageLoader {
 public:
  using QdImageLoader::QdImageLoader;
  uint32_t getFormat() override { return kQdImageFormatXwd; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  uint32_t words_[kWordCount] = {};
};

bool XwdLoader::loadHeader(Header &header) {
  uint8_t bytes[kWordCount * 4];
  if (QdOsReadFixed(bytes, sizeof bytes, stream_) != kQdOsStatusNormal) return false;
  for (int i = 0; i < kWordCount; ++i) words_[i] = QdReadBE32(bytes + 4 * i);
  // The name fills what the stated header size leaves after the 25 words of 4 bytes. The signed
  // type lets a size under 100 come out negative and be refused.
  int64_t name_length = int64_t(words_[kHeaderSize]) - 100;
  // The two limits of 256 match the buffers: name has one byte more for its terminator, and
  // loadFrames has room for 256 map entries.
  if (words_[kVersion] != 7 || words_[kColorCount] > 256 || name_length < 0 || name_length > 256)
    return false;
  uint64_t width = words_[kWidth], height = words_[kHeight];
  if (!QdImageFrameSizeAllowed(width, height)) return false;
  // This keeps the pixel loop inside each line. At 4 bits, a width of 5 needs at least 3 bytes per
  // line.
  if (words_[kBytesPerLine] < RowBytesNeeded(width, words_[kBitsPerPixel])) return false;
  char name[257];
  if (name_length > 0 && QdOsReadFixed(name, uint64_t(name_length), stream_) != kQdOsStatusNormal)
    return false;
  // Also covers a name of length 0. The string is then measured with strlen, so it ends at the
  // first zero byte.
  name[name_length] = 0;
  QdStringRef value;
  if (!QdStringCreateWithNativeChars(name, uint32_t(strlen(name)), &value)) return false;
  header.name = value;
  header.width = uint32_t(width), header.height = uint32_t(height);
  return true;
}

bool XwdLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  uint32_t color_count = words_[kColorCount];
  uint32_t map[256];
  uint8_t entries[256 * 12];
  if (color_count > 0 &&
      QdOsReadFixed(entries, uint64_t(color_count) * 12, stream_) != kQdOsStatusNormal)
    return false;
  for (uint32_t i = 0; i < color_count; ++i) {
    const uint8_t *e = entries + 12 * i;
    // Colours are stored by their position in the file, and from each channel's two bytes only the
    // first, the high one, is used.
    map[i] = 0xFF000000u | uint32_t(e[4]) << 16 | uint32_t(e[6]) << 8 | e[8];
  }
  uint32_t bits = words_[kBitsPerPixel], line = words_[kBytesPerLine];
  uint64_t depth = words_[kDepth] == 24 ? 32 : words_[kDepth];
  // One-bit data holds a plane for each bit of depth, with depth 24 counted as 32 and depth 0 as
  // one plane. All planes are read, but the loop below draws from the first. A line of 8 bytes, 10
  // rows and depth 4 make 320 bytes.
  uint64_t size = uint64_t(line) * height_ * (bits == 1 ? std::max<uint64_t>(depth, 1) : 1);
  if (size > QdOsGetRemaining(stream_) || size > QdImageGetLimits().maxPictureBytes) return false;
  void *block;
  if (!QdMemoryAllocate(size_t(size), &block)) return false;
  auto *data = static_cast<uint8_t *>(block);
  if (QdOsReadFixed(data, size, stream_) != kQdOsStatusNormal) {
    QdMemoryDeallocate(block);
    return false;
  }
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width_, height_, &bitmap)) {
    QdMemoryDeallocate(block);
    return false;
  }
  // An index past the map gives opaque black, so map is never read beyond the entries filled
  // above.
  auto colour = [&](uint32_t index) { return index < color_count ? map[index] : 0xFF000000u; };
  for (uint32_t y = 0; y < height_; ++y) {
    const uint8_t *row = data + uint64_t(y) * line;
    uint32_t *out = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < width_; ++x) {
      switch (bits) {
        case 1:
          // The highest bit is the leftmost pixel, and the colour map isn't consulted.
          out[x] = row[x / 8] & (0x80 >> (x % 8)) ? 0xFFFFFFFFu : 0xFF000000u;
          break;
        case 4:
          // The low half of the byte is the left pixel: 0x21 gives index 1, then index 2.
          out[x] = colour(x % 2 == 0 ? row[x / 2] & 0xF : row[x / 2] >> 4);
          break;
        case 8:
          out[x] = colour(row[x]);
          break;
        case 16: {
          // The low byte comes first here, unlike the header words.
          uint32_t v = uint32_t(row[2 * x] | row[2 * x + 1] << 8);
          out[x] = 0xFF000000u | MaskChannel(v, words_[kRedMask]) << 16 |
                   MaskChannel(v, words_[kGreenMask]) << 8 | MaskChannel(v, words_[kBlueMask]);
          break;
        }
        case 32: {
          const uint8_t *p = row + 4 * size_t(x);
          out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
          break;
        }
        // Other bit counts, 24 among them, also step four bytes per pixel, as RowBytesNeeded
        // assumes.
        default: {
          const uint8_t *p = row + 4 * size_t(x);
          out[x] = 0xFF000000u | uint32_t(p[3]) << 16 | uint32_t(p[2]) << 8 | p[1];
          break;
        }
      }
    }
  }
  QdMemoryDeallocate(block);
  bitmap->hasTransparency = bitmap->hasPartialAlpha = false;
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

}  // namespace

QdImageLoader *QdImageXwdLoaderCreate(QdFileHandle *stream) {
  return new XwdLoader(stream);
}
