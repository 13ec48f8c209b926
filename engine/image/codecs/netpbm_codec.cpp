// Netpbm (PBM, PGM and PPM, plain and raw), read by the engine's own code through a buffered
// token reader in which a comment may sit anywhere, even inside a token; the PPM and PBM-mask
// writers; and the bit unpacking shared with XBM and the run-length form.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/image/codecs/codecs.h"
#include "engine/image/codecs/row_writer.h"
#include "engine/image/codecs/text_number.h"
#include "engine/image/image_limits.h"
#include "engine/stream/stream.h"

namespace {

// Sizes the read buffer and also caps a token: nextToken accepts 256 characters and fails on the
// 257th.
constexpr size_t kCapacity = 256;

bool IsSpace(uint8_t c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The unread bytes are those from position_ up to length_, and position_ must not pass length_,
// since both ensure and readBytes subtract the two as unsigned values. A call to ensure may move
// the bytes, so an index into buffer_ taken before it is stale afterwards.
class TokenReader {
 public:
  explicit TokenReader(QdFileHandle *stream) : stream_(stream) {}

  // True when n unread bytes are buffered; a token may not pass the capacity.
  bool ensure(size_t n) {
    if (length_ - position_ >= n) return true;
    if (n > kCapacity) return false;
    if (position_ > 0) {
      memmove(buffer_, buffer_ + position_, length_ - position_);
      // length_ has to shrink first, while position_ still holds the old offset.
      length_ -= position_, position_ = 0;
    }
    while (length_ < n) {
      uint64_t read = 0;
      // This asks for all the free space rather than n bytes, so parsing the header can already
      // buffer part of the pixel data. That is why readBytes empties the buffer before it turns to
      // the stream.
      if (QdOsRead(buffer_ + length_, kCapacity - length_, &read, stream_) == kQdOsStatusError ||
          read == 0)
        return false;
      length_ += size_t(read);
    }
    return true;
  }

  // Buffered bytes first, then the rest straight from the stream.
  bool readBytes(uint8_t *out, size_t count) {
    size_t take = std::min(count, length_ - position_);
    memcpy(out, buffer_ + position_, take);
    position_ += take;
    return take == count || QdOsReadFixed(out + take, count - take, stream_) == kQdOsStatusNormal;
  }

  void skipSpace() {
    while (ensure(1) && IsSpace(buffer_[position_])) ++position_;
  }

  // Deletes the comment at the read position through its line end.
  void cutComment() {
    // The line end is cut too, so a token split by a comment joins up: "12#x", a newline and "34"
    // read as 1234. With CR LF the cut stops after the CR, and the LF left behind ends the token.
    for (;;) {
      for (size_t i = position_; i < length_; ++i) {
        if (buffer_[i] == '\n' || buffer_[i] == '\r') {
          memmove(buffer_ + position_, buffer_ + i + 1, length_ - i - 1);
          length_ -= i + 1 - position_;
          return;
        }
      }
      // No line end is buffered yet, so all unread bytes belong to the comment and are dropped
      // before refilling. This lets a comment be longer than the buffer; at the end of the stream
      // it simply ends.
      length_ = position_;
      if (!ensure(1)) return;
    }
  }

  bool nextToken(std::string *r_token) {
    r_token->clear();
    for (;;) {
      skipSpace();
      if (!ensure(1)) return false;
      if (buffer_[position_] != '#') break;
      cutComment();
    }
    while (ensure(1)) {
      uint8_t c = buffer_[position_];
      if (c == '#') {
        cutComment();
        continue;
      }
      // The space that ends a token stays unread. loadFrames depends on this when it consumes the
      // single separator byte before raw pixels.
      if (IsSpace(c)) break;
      if (r_token->size() >= kCapacity) return false;
      r_token->push_back(char(c));
      ++position_;
    }
    return !r_token->empty();
  }

  bool nextNumber(int64_t *r_value) {
    std::string token;
    return nextToken(&token) && QdImageParseWholeInteger(token.data(), token.size(), r_value);
  }

 private:
  QdFileHandle *stream_;
  uint8_t buffer_[kCapacity];
  size_t length_ = 0, position_ = 0;
};

class NetpbmLoader : public QdImageLoader {
 public:
  explicit NetpbmLoader(QdFileHandle *stream) : QdImageLoader(stream), reader_(stream) {}
  uint32_t getFormat() override { return kQdImageFormatNetpbm; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readRow(uint8_t *row, uint32_t samples, uint32_t bits);
  TokenReader reader_;
  uint32_t type_ = 0, max_value_ = 1;
};

// Fills type_ and max_value_, which readRow and loadFrames depend on, so it has to succeed before
// frames are loaded.
bool NetpbmLoader::loadHeader(Header &header) {
  std::string magic;
  if (!reader_.nextToken(&magic) || magic.size() != 2 || magic[0] != 'P' || magic[1] < '1' ||
      magic[1] > '6')
    return false;
  type_ = uint32_t(magic[1] - '0');
  int64_t width, height, max_value = 1;
  if (!reader_.nextNumber(&width) || !reader_.nextNumber(&height)) return false;
  // Types 1 and 4 have no maximum in their header, so max_value stays 1 for them.
  if (type_ != 1 && type_ != 4 && !reader_.nextNumber(&max_value)) return false;
  // Checked while the values are still signed and 64 bits wide, before the casts below could wrap
  // them. A maximum of at most 65535 lets a sample fit in two bytes.
  if (width <= 0 || height <= 0 || max_value <= 0 || max_value >= 65536) return false;
  if (!QdImageFrameSizeAllowed(uint64_t(width), uint64_t(height))) return false;
  max_value_ = uint32_t(max_value);
  header.width = uint32_t(width), header.height = uint32_t(height);
  return true;
}

bool NetpbmLoader::readRow(uint8_t *row, uint32_t samples, uint32_t bits) {
  uint64_t count = uint64_t(width_) * samples;
  if (type_ >= 4) {
    // Raw rows end on a whole byte: 10 one-bit samples take (10 + 7) / 8 = 2 bytes.
    if (!reader_.readBytes(row, size_t((count * bits + 7) / 8))) return false;
    if (type_ == 4) QdImageUnpackBits(row, row, width_, 1, true);
    return true;
  }
  for (uint64_t i = 0; i < count; ++i) {
    int64_t value;
    // Plain samples above the maximum fail the load, whereas raw ones are clamped later in
    // loadFrames.
    if (!reader_.nextNumber(&value) || value < 0 || value > max_value_) return false;
    // Stored high byte first, as in raw rows, so loadFrames decodes both alike: 300 becomes 1 and
    // 44.
    if (bits == 16)
      row[2 * i] = uint8_t(value >> 8), row[2 * i + 1] = uint8_t(value);
    else
      row[i] = uint8_t(value);
  }
  return true;
}

bool NetpbmLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  uint32_t samples = type_ == 3 || type_ == 6 ? 3 : 1;
  uint32_t bits = type_ == 4 ? 1 : type_ == 1 || max_value_ < 256 ? 8 : 16;
  // Raw rows are unpacked in place, so the buffer holds a byte per sample whatever the bits.
  uint64_t row_size = uint64_t(width_) * samples * (bits == 16 ? 2 : 1);
  uint8_t space;
  // Exactly one byte is skipped, because a following byte that looks like a space may already be a
  // sample.
  if (type_ >= 4 && !reader_.readBytes(&space, 1)) return false;
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width_, height_, &bitmap)) return false;
  void *block;
  if (!QdMemoryAllocate(size_t(row_size), &block)) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  auto *row = static_cast<uint8_t *>(block);
  // 8-bit samples scale through a table: raw samples above the maximum count as the maximum,
  // and a maximum of 1 (PBM) means 1 is black.
  uint32_t scale[256];
  for (uint32_t v = 0; v < 256; ++v) {
    // With a maximum of 15, a sample of 7 gives 7 * 255 / 15 = 119, and 20 counts as 15 and gives
    // 255. Clamping before the inversion keeps 1 - clamped from wrapping.
    uint32_t clamped = std::min(v, max_value_);
    if (max_value_ == 1) clamped = 1 - clamped;
    scale[v] = clamped * 255 / max_value_;
  }
  bool ok = true;
  for (uint32_t y = 0; ok && y < height_; ++y) {
    ok = readRow(row, samples, bits);
    uint32_t *out = QdImageBitmapRow(bitmap, y);
    auto sample = [&](uint64_t i) {
      if (bits != 16) return scale[row[i]];
      uint32_t v = std::min(uint32_t(row[2 * i] << 8 | row[2 * i + 1]), max_value_);
      return v * 255 / max_value_;
    };
    // A failed row may be only partly filled, so it is not converted; the bitmap is destroyed
    // below.
    if (!ok) break;
    if (samples == 1) {
      // The multiplication copies the grey level into all three colour bytes: 0x77 becomes
      // 0x777777.
      for (uint32_t x = 0; x < width_; ++x) out[x] = 0xFF000000u | sample(x) * 0x010101u;
    } else {
      for (uint32_t x = 0; x < width_; ++x)
        out[x] = 0xFF000000u | sample(3 * uint64_t(x)) << 16 | sample(3 * uint64_t(x) + 1) << 8 |
                 sample(3 * uint64_t(x) + 2);
    }
  }
  QdMemoryDeallocate(row);
  if (!ok) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

}  // namespace

QdImageLoader *QdImageNetpbmLoaderCreate(QdFileHandle *stream) {
  return new NetpbmLoader(stream);
}

bool QdImageLoadNetpbmMask(QdFileHandle *stream, QdImageBitmap **r_bitmap) {
  NetpbmLoader loader(stream);
  QdImageFrame *frames;
  uint32_t count;
  if (!loader.takeFrames(&frames, &count) || count != 1) return false;
  *r_bitmap = frames[0].bitmap;
  // Only the frame array is freed; the bitmap it pointed to now belongs to the caller.
  QdMemoryDeallocate(frames);
  return true;
}

bool QdImageBitmapEncodePpm(const QdImageBitmap *bitmap, QdFileHandle *stream,
                            uint32_t *r_byte_count) {
  char header[48];
  // Two ten-digit numbers make at most 29 characters plus the terminator, so the header fits.
  // length leaves the terminator out, which keeps it from the output.
  int length = snprintf(header, sizeof header, "P6\n%u %u\n255\n", bitmap->width, bitmap->height);
  return QdImageWriteRows(
      stream, header, uint64_t(length), uint64_t(bitmap->width) * 3, bitmap->height,
      [&](uint32_t y, uint8_t *out) {
        const uint32_t *in = QdImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x) {
          out[3 * x] = uint8_t(in[x] >> 16);
          out[3 * x + 1] = uint8_t(in[x] >> 8);
          out[3 * x + 2] = uint8_t(in[x]);
        }
      },
      r_byte_count);
}

bool QdImageBitmapEncodePbmMask(const QdImageBitmap *bitmap, QdFileHandle *stream,
                                uint32_t *r_byte_count) {
  char header[40];
  int length = snprintf(header, sizeof header, "P4\n%u %u\n", bitmap->width, bitmap->height);
  return QdImageWriteRows(
      stream, header, uint64_t(length), (uint64_t(bitmap->width) + 7) / 8, bitmap->height,
      [&](uint32_t y, uint8_t *out) {
        // Pixels with nonzero alpha set their bit, leftmost pixel in the high bit: x = 10 sets
        // 0x20 in byte 1. Bits are only ORed in, so the row buffer must arrive zeroed.
        const uint32_t *in = QdImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x)
          if ((in[x] >> 24) > 0) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
      },
      r_byte_count);
}

void QdImageUnpackBits(uint8_t *destination, const uint8_t *source, uint32_t count, uint32_t bits,
                       bool most_significant_first) {
  uint32_t per_byte = 8 / bits, mask = (1u << bits) - 1;
  // Going from the last sample down allows destination and source to be the same buffer, as in
  // readRow: sample i is written only after the packed bytes at i and beyond have been used. bits
  // must be 1, 2, 4 or 8.
  for (uint32_t i = count; i-- > 0;) {
    uint32_t slot = i % per_byte;
    // For sample 10 at one bit, slot is 2 in source byte 1, and the shift is 5 with the high bit
    // first or 2 with the low bit first.
    uint32_t shift = most_significant_first ? 8 - bits * (slot + 1) : bits * slot;
    destination[i] = uint8_t(source[i / per_byte] >> shift & mask);
  }
}
