// BMP, read and written by the engine's own code: the loader takes the 14-byte file header, DIB
// headers of 12 to 124 bytes, colour tables, and uncompressed, bit-field, RLE8 and RLE4 pixels;
// the writer makes uncompressed files, indexed when the exact conversion works, else 24-bit.
// Raw pixel rows in four byte orders and packed index rows are written here too.
#include <climits>
#include <cstring>

#include "engine/image/codecs/codecs.h"
#include "engine/image/codecs/row_writer.h"
#include "engine/image/image_limits.h"
#include "engine/stream/stream.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;

// Buffered bytes of a stream for the run-length decoders.
class ByteReader {
 public:
  explicit ByteReader(QdFileHandle *stream) : stream_(stream) {}
  bool next(uint8_t *r_byte) {
    // The buffer is refilled only once it is used up. As a refill may take more than the decoder
    // needs, the stream's position afterwards says nothing about where the pixel data ended.
    if (position_ == length_) {
      uint64_t read = 0;
      // A short read is fine and just gives a shorter buffer; only an error or no bytes at all
      // ends the data.
      if (QdOsRead(buffer_, sizeof buffer_, &read, stream_) == kQdOsStatusError || read == 0)
        return false;
      length_ = size_t(read), position_ = 0;
    }
    *r_byte = buffer_[position_++];
    return true;
  }

 private:
  QdFileHandle *stream_;
  uint8_t buffer_[4096];
  size_t length_ = 0, position_ = 0;
};

uint32_t LowestBit(uint32_t mask) {
  // The builtin's result is undefined for zero, so an empty mask is handled apart.
  return mask == 0 ? 0 : uint32_t(__builtin_ctz(mask));
}

// Cuts a field out of a pixel value and stretches it to 0..255. With the mask 0x7C00 the shift is
// 10 and the field's top value 31, so 31 becomes 255 and 16 becomes 4080 / 31 = 131.
uint32_t MaskChannel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  uint32_t shift = LowestBit(mask);
  return (((value & mask) >> shift) & 0xFF) * 255 / (mask >> shift);
}

// loadHeader fills the fields below and leaves the stream at the colour table, and loadFrames
// reads on from there, so the two must run in that order on the same stream.
class BmpLoader : public QdImageLoader {
 public:
  using QdImageLoader::QdImageLoader;
  uint32_t getFormat() override { return kQdImageFormatBmp; }

 protected:
  bool loadHeader(Header &header) override;
  bool loadFrames(QdImageFrame **r_frames, uint32_t *r_count) override;

 private:
  bool readTable();
  bool readRows(QdImageBitmap *bitmap);
  bool readRunLength(QdImageBitmap *bitmap);
  // Rows are stored from the bottom up unless the height was negative: with 10 rows, stored row 0
  // is picture row 9.
  uint32_t rowOf(uint32_t stored) const { return top_down_ ? stored : height_ - 1 - stored; }

  // Where the file begins in the stream; the header's pixel offset counts from here, so a BMP
  // needn't start at byte 0.
  uint64_t start_ = 0, pixel_offset_ = 0;
  uint32_t bit_count_ = 0, compression_ = 0, colors_used_ = 0;
  // The masks of red, green, blue and alpha, in that order. An alpha mask of zero means the pixels
  // are opaque.
  uint32_t masks_[4] = {};
  bool top_down_ = false, core_ = false;
  uint32_t table_[256] = {};
  // How many entries of table_ came from the file; the others stay zero.
  uint32_t table_count_ = 0;
};

bool BmpLoader::loadHeader(Header &header) {
  start_ = QdOsTell(stream_);
  uint8_t file[kFileHeaderSize], dib[124];
  if (QdOsReadFixed(file, sizeof file, stream_) != kQdOsStatusNormal) return false;
  if (QdOsReadFixed(dib, 4, stream_) != kQdOsStatusNormal) return false;
  // The header's first field is its own size and decides the layout. The rest is read right behind
  // it in dib, so the offsets below count from the header's start.
  uint32_t size = QdReadLE32(dib);
  if (size != 12 && size != 40 && size != 52 && size != 56 && size != 108 && size != 124)
    return false;
  if (QdOsReadFixed(dib + 4, size - 4, stream_) != kQdOsStatusNormal) return false;
  int64_t width, height;
  uint32_t planes;
  core_ = size == 12;
  if (core_) {
    // The 12-byte header has 16-bit unsigned sizes and no compression field, so compression_ and
    // colors_used_ keep their zeros.
    width = QdReadLE16(dib + 4), height = QdReadLE16(dib + 6);
    planes = QdReadLE16(dib + 8), bit_count_ = QdReadLE16(dib + 10);
  } else {
    // Sizes are signed here. They are kept in 64 bits so that negating the lowest 32-bit height
    // further down doesn't overflow.
    width = int32_t(QdReadLE32(dib + 4)), height = int32_t(QdReadLE32(dib + 8));
    planes = QdReadLE16(dib + 12), bit_count_ = QdReadLE16(dib + 14);
    compression_ = QdReadLE32(dib + 16);
    colors_used_ = QdReadLE32(dib + 32);
    if (size >= 52)
      for (int i = 0; i < 3; ++i) masks_[i] = QdReadLE32(dib + 40 + 4 * i);
    if (size >= 56) masks_[3] = QdReadLE32(dib + 52);
  }
  if (planes != 1 || compression_ > 3) return false;
  if (bit_count_ != 1 && bit_count_ != 4 && bit_count_ != 8 && bit_count_ != 16 &&
      bit_count_ != 24 && bit_count_ != 32)
    return false;
  // A 40-byte header has no room for masks, so with compression 3 they follow it as three more
  // words. They have to be read here for the stream to stand at the table afterwards.
  if (compression_ == 3 && size == 40) {
    uint8_t masks[12];
    if (QdOsReadFixed(masks, sizeof masks, stream_) != kQdOsStatusNormal) return false;
    for (int i = 0; i < 3; ++i) masks_[i] = QdReadLE32(masks + 4 * i);
  }
  // Uncompressed 16-bit pixels hold five bits per colour. Treating them as bit fields with these
  // masks lets readRows handle all 16-bit data in one branch.
  if (compression_ == 0 && bit_count_ == 16) {
    compression_ = 3;
    masks_[0] = 0x7C00, masks_[1] = 0x03E0, masks_[2] = 0x001F, masks_[3] = 0;
  }
  // A negative height means that the rows are stored from the top down.
  if (height < 0 && !core_) top_down_ = true, height = -height;
  if (width <= 0 || height <= 0 || !QdImageFrameSizeAllowed(uint64_t(width), uint64_t(height)))
    return false;
  pixel_offset_ = QdReadLE32(file + 10);
  header.width = uint32_t(width), header.height = uint32_t(height);
  header.hotSpotX = QdReadLE16(file + 6), header.hotSpotY = QdReadLE16(file + 8);
  return true;
}

bool BmpLoader::readTable() {
  if (bit_count_ > 8) return true;
  uint32_t room = 1u << bit_count_;
  // Zero stands for a full table, and a larger count is cut to what the bit depth can address: 20
  // colours at 4 bits become 16. This also keeps the read within `bytes`.
  uint32_t count = colors_used_ == 0 || colors_used_ > room ? room : colors_used_;
  uint32_t entry = core_ ? 3 : 4;
  uint8_t bytes[256 * 4];
  if (QdOsReadFixed(bytes, uint64_t(count) * entry, stream_) != kQdOsStatusNormal) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *p = bytes + i * entry;
    // Entries are stored blue, green, red. The fourth byte of the longer form is skipped and every
    // colour made opaque.
    table_[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  table_count_ = count;
  return true;
}

bool BmpLoader::readRows(QdImageBitmap *bitmap) {
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are stored
  // in 16.
  uint64_t row_size = (uint64_t(width_) * bit_count_ + 31) / 32 * 4;
  // Checking the stream's length first turns away a short file before memory is taken or pixels
  // written.
  if (row_size * height_ > QdOsGetRemaining(stream_)) return false;
  void *block;
  if (!QdMemoryAllocate(size_t(row_size), &block)) return false;
  auto *row = static_cast<uint8_t *>(block);
  bool ok = true;
  for (uint32_t stored = 0; ok && stored < height_; ++stored) {
    ok = QdOsReadFixed(row, row_size, stream_) == kQdOsStatusNormal;
    if (!ok) break;
    uint32_t *out = QdImageBitmapRow(bitmap, rowOf(stored));
    if (compression_ == 3) {
      for (uint32_t x = 0; x < width_; ++x) {
        uint32_t value = 0;
        if (bit_count_ >= 8) {
          uint32_t bytes = bit_count_ / 8;
          // Pixel values are stored lowest byte first and put together byte by byte, whatever the
          // machine's own order.
          for (uint32_t b = 0; b < bytes; ++b) value |= uint32_t(row[x * bytes + b]) << (8 * b);
        } else {
          uint64_t bit = uint64_t(x) * bit_count_;
          // Pixels smaller than a byte start at its high bits: at 4 bits, pixel 0 is shifted down
          // by 4 and pixel 1 by 0.
          value = row[bit / 8] >> (8 - bit_count_ - bit % 8) & ((1u << bit_count_) - 1);
        }
        uint32_t alpha = masks_[3] == 0 ? 255 : MaskChannel(value, masks_[3]);
        out[x] = alpha << 24 | MaskChannel(value, masks_[0]) << 16 |
                 MaskChannel(value, masks_[1]) << 8 | MaskChannel(value, masks_[2]);
      }
    } else if (bit_count_ > 8) {
      // 24 bits: blue, green, red; 32 bits: the same and a fourth byte that is ignored.
      uint32_t step = bit_count_ == 24 ? 3 : 4;
      const uint8_t *p = row;
      for (uint32_t x = 0; x < width_; ++x, p += step)
        out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    } else {
      for (uint32_t x = 0; x < width_; ++x) {
        uint64_t bit = uint64_t(x) * bit_count_;
        // An index past the file's table reads one of the zero entries and gives a fully
        // transparent pixel.
        out[x] = table_[row[bit / 8] >> (8 - bit_count_ - bit % 8) & ((1u << bit_count_) - 1)];
      }
    }
  }
  // The loop breaks off on a failed read and doesn't return, so the row buffer is released on both
  // ways out.
  QdMemoryDeallocate(row);
  if (ok && compression_ == 3 && masks_[3] != 0) QdImageBitmapCheckTransparency(bitmap);
  return ok;
}

bool BmpLoader::readRunLength(QdImageBitmap *bitmap) {
  ByteReader reader(stream_);
  bool four = compression_ == 2;
  // Runs and skips may carry the position past the picture's edge, so it is kept in 64 bits and
  // checked at each pixel.
  uint64_t x = 0, stored = 0;
  auto put = [&](uint32_t index) {
    // A pixel outside the picture or the table is dropped, but x still moves on, so the pixels
    // after it keep their places.
    if (index < table_count_ && x < width_ && stored < height_)
      QdImageBitmapRow(bitmap, rowOf(uint32_t(stored)))[x] = table_[index];
    ++x;
  };
  for (;;) {
    uint8_t n, v;
    if (!reader.next(&n) || !reader.next(&v)) return false;
    if (n > 0) {
      // In RLE4 a run alternates between the two halves of the byte: a count of 5 with 0x12 gives
      // 1, 2, 1, 2, 1.
      for (uint32_t i = 0; i < n; ++i) put(four ? (i % 2 == 0 ? v >> 4 : v & 0xF) : v);
    } else if (v == 0) {
      x = 0, ++stored;
    } else if (v == 1) {
      // Success needs this end marker; data that runs out before it makes the whole load fail.
      return true;
    } else if (v == 2) {
      uint8_t dx, dy;
      if (!reader.next(&dx) || !reader.next(&dy)) return false;
      // A skip moves right and on by stored rows, and the pixels passed over keep the zero they
      // were filled with.
      x += dx, stored += dy;
    } else {
      // Literal pixels are padded to an even number of bytes. Five pixels take 6 bytes in RLE8,
      // and in RLE4 3 bytes padded to 4.
      uint32_t bytes = four ? ((v + 1u) / 2 + 1) / 2 * 2 : (v + 1u) / 2 * 2;
      uint32_t placed = 0;
      // The padding is read as well, so that the next pair starts in the right place; `placed`
      // keeps it from being drawn.
      for (uint32_t i = 0; i < bytes; ++i) {
        uint8_t b;
        if (!reader.next(&b)) return false;
        if (four) {
          if (placed < v) put(b >> 4), ++placed;
          if (placed < v) put(b & 0xF), ++placed;
        } else if (placed < v) {
          put(b), ++placed;
        }
      }
    }
  }
}

bool BmpLoader::loadFrames(QdImageFrame **r_frames, uint32_t *r_count) {
  if (!readTable()) return false;
  // Pixel data that starts past the table (a gap) is found through the header's offset.
  uint64_t offset = start_ + pixel_offset_;
  // The stream is only moved forwards and within the file. An offset that is zero, points back
  // into the headers or lies past the end is ignored, and the pixels are read from where the table
  // ended.
  if (pixel_offset_ != 0 && offset > QdOsTell(stream_) && offset < QdOsGetFileSize(stream_) &&
      !QdOsSeekSet(stream_, offset))
    return false;
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(width_, height_, &bitmap)) return false;
  // Run-length data may leave pixels out, so the bitmap has to start with known contents.
  QdImageBitmapFill(bitmap, 0);
  bool read = compression_ == 1 || compression_ == 2 ? readRunLength(bitmap) : readRows(bitmap);
  if (!read) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  return QdImageFramesCreateSingle(bitmap, r_frames, r_count);
}

// Takes the first choice with room for the colours, so the choices must be in ascending order; the
// last one also serves when none is large enough. Three colours give 4 bits from 1, 4, 8 but 2
// bits from 1, 2, 4, 8.
uint32_t BitsFor(uint32_t colors, const uint32_t *choices, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if ((1u << choices[i]) >= colors) return choices[i];
  return choices[count - 1];
}

// Indices of one row packed most significant bits first.
void PackRow(const uint8_t *indices, uint32_t width, uint32_t bits, uint8_t *out) {
  for (uint32_t x = 0; x < width; ++x) {
    uint64_t bit = uint64_t(x) * bits;
    // Bits are ORed in, so the row must be zero beforehand. At 2 bits, pixel 5 starts at bit 10:
    // byte 1, shifted up by 4.
    out[bit / 8] |= uint8_t(indices[x] << (8 - bits - bit % 8));
  }
}

}  // namespace

// The loader is made with new and handed over to the caller.
QdImageLoader *QdImageBmpLoaderCreate(QdFileHandle *stream) {
  return new BmpLoader(stream);
}

bool QdImageBitmapEncodeBmp(const QdImageBitmap *bitmap, QdFileHandle *stream,
                            uint32_t *r_byte_count) {
  // Staying null is what marks the 24-bit form further down, where the rows are written from the
  // pixels and the alpha is dropped.
  QdImageIndexedBitmap *indexed = nullptr;
  uint32_t colors = 0, bits = 24;
  if (QdImageBitmapToIndexedExact(bitmap, &indexed)) {
    static constexpr uint32_t kChoices[] = {1, 4, 8};
    colors = indexed->colorCount;
    bits = BitsFor(colors, kChoices, 3);
  }
  // The same padding to four bytes as in the loader: 5 pixels take 16 bytes at 24 bits, and 4
  // bytes at 4 bits.
  uint64_t row_size = (uint64_t(bitmap->width) * bits + 31) / 8 / 4 * 4;
  uint64_t file_size = uint64_t(colors) * 4 + row_size * bitmap->height + 54;
  // The header and the colour table go out as one block before the rows.
  uint8_t header[54 + 256 * 4] = {'B', 'M'};
  QdWriteLE32(header + 2, uint32_t(file_size));
  // The pixels start after the 54 bytes of headers and four bytes per colour; with 24 bits there
  // is no table and this is 54.
  QdWriteLE32(header + 10, colors * 4 + 54);
  QdWriteLE32(header + 14, 40);
  QdWriteLE32(header + 18, bitmap->width);
  // The height is written as a positive number, which means rows from the bottom up; the row
  // writer below has to match it.
  QdWriteLE32(header + 22, bitmap->height);
  QdWriteLE16(header + 26, 1);
  QdWriteLE16(header + 28, uint16_t(bits));
  QdWriteLE32(header + 34, uint32_t(row_size * bitmap->height));
  QdWriteLE32(header + 46, colors);
  for (uint32_t i = 0; i < colors; ++i) {
    const QdColor &c = indexed->colors[i];
    uint8_t *entry = header + 54 + 4 * i;
    // Colour components have 16 bits and only the upper byte is kept. The entry's fourth byte
    // stays zero from the array's initialiser.
    entry[0] = uint8_t(c.blue >> 8), entry[1] = uint8_t(c.green >> 8);
    entry[2] = uint8_t(c.red >> 8);
  }
  bool ok =
      bitmap->width <= INT32_MAX && bitmap->height <= INT32_MAX &&
      QdImageWriteRows(
          stream, header, 54 + uint64_t(colors) * 4, row_size, bitmap->height,
          [&](uint32_t stored, uint8_t *row) {
            // Stored row 0 is the picture's last row.
            uint32_t y = bitmap->height - 1 - stored;
            if (indexed != nullptr) {
              PackRow(indexed->indices + uint64_t(y) * indexed->stride, bitmap->width, bits, row);
              return;
            }
            const uint32_t *in = QdImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < bitmap->width; ++x) {
              row[3 * x] = uint8_t(in[x]);
              row[3 * x + 1] = uint8_t(in[x] >> 8);
              row[3 * x + 2] = uint8_t(in[x] >> 16);
            }
          },
          r_byte_count);
  QdImageIndexedBitmapDestroy(indexed);
  return ok;
}

bool QdImageBitmapWriteRawPixels(const QdImageBitmap *bitmap, uint32_t order, QdFileHandle *stream,
                                 uint32_t *r_byte_count) {
  // Rows go out without a header and need no padding, as each pixel is four whole bytes.
  return QdImageWriteRows(
      stream, nullptr, 0, uint64_t(bitmap->width) * 4, bitmap->height,
      [&](uint32_t y, uint8_t *row) {
        const uint32_t *in = QdImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; ++x) {
          uint8_t a = uint8_t(in[x] >> 24), r = uint8_t(in[x] >> 16), g = uint8_t(in[x] >> 8),
                  b = uint8_t(in[x]);
          uint8_t *p = row + 4 * size_t(x);
          switch (order) {
            case kQdImageRawOrderArgb:
              p[0] = a, p[1] = r, p[2] = g, p[3] = b;
              break;
            case kQdImageRawOrderAbgr:
              p[0] = a, p[1] = b, p[2] = g, p[3] = r;
              break;
            case kQdImageRawOrderRgba:
              p[0] = r, p[1] = g, p[2] = b, p[3] = a;
              break;
            // Any other order value is written as blue, green, red, alpha.
            default:
              p[0] = b, p[1] = g, p[2] = r, p[3] = a;
              break;
          }
        }
      },
      r_byte_count);
}

bool QdImageIndexedBitmapWriteRawIndices(const QdImageIndexedBitmap *bitmap, QdFileHandle *stream,
                                         uint32_t *r_byte_count) {
  // Unlike the BMP writer, this one may also use 2 bits per index, and its rows are padded only to
  // a whole byte: 5 indices of 2 bits take 2 bytes.
  static constexpr uint32_t kChoices[] = {1, 2, 4, 8};
  uint32_t bits = BitsFor(bitmap->colorCount, kChoices, 4);
  return QdImageWriteRows(
      stream, nullptr, 0, (uint64_t(bits) * bitmap->width + 7) / 8, bitmap->height,
      [&](uint32_t y, uint8_t *row) {
        PackRow(bitmap->indices + uint64_t(y) * bitmap->stride, bitmap->width, bits, row);
      },
      r_byte_count);
}

bool QdImageBitmapWriteRawIndices(const QdImageBitmap *bitmap, QdFileHandle *stream,
                                  uint32_t *r_byte_count) {
  QdImageIndexedBitmap *indexed;
  // There is no fallback to full colour here: if the exact conversion fails, nothing is written.
  if (!QdImageBitmapToIndexedExact(bitmap, &indexed)) return false;
  bool written = QdImageIndexedBitmapWriteRawIndices(indexed, stream, r_byte_count);
  // The converted copy serves this one call and is released whether or not the writing succeeded.
  QdImageIndexedBitmapDestroy(indexed);
  return written;
}
