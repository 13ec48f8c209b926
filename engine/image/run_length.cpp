// The packet coders of the run-length form, the padded-row and plane helpers, and the
// compression of bitmaps into stored records and back. A packet's control byte c holds a run
// of c & 0x7F copies of one unit when c >= 0x80, else c literal units; a unit is a pixel
// (alpha, red, green, blue) or a byte.
#include "engine/image/run_length.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/image/codecs/codecs.h"
#include "engine/image/image_limits.h"
#include "engine/image/palette.h"

namespace {

constexpr uint32_t kMaxPacket = 127;

void PutPixel(uint8_t *out, uint32_t pixel) {
  pixel = __builtin_bswap32(pixel);
  memcpy(out, &pixel, 4);
}

uint32_t GetPixel(const uint8_t *in) {
  uint32_t pixel;
  memcpy(&pixel, in, 4);
  return __builtin_bswap32(pixel);
}

// Gives back the unused tail of an encoder's buffer; the buffer stays as it is when that fails.
void Shrink(uint8_t *buffer, size_t used, uint8_t **r_data, uint32_t *r_size) {
  void *shrunk;
  if (used > 0 && QdMemoryReallocate(buffer, used, &shrunk))
    buffer = static_cast<uint8_t *>(shrunk);
  *r_data = buffer;
  *r_size = uint32_t(used);
}

// The pixel decoder, each pixel ORed with the given bits as it is written.
bool DecodePixels(const uint8_t *data, uint32_t size, uint32_t *pixels, uint32_t capacity,
                  uint32_t or_bits, size_t *r_written = nullptr) {
  const uint8_t *in = data, *end = data + size;
  size_t room = capacity / 4;
  if (r_written != nullptr) *r_written = 0;
  while (in < end) {
    uint32_t c = *in++, count = c & 0x7F;
    size_t payload = c & 0x80 ? 4 : size_t(count) * 4;
    if (count > room || size_t(end - in) < payload) return false;
    if (c & 0x80) {
      uint32_t pixel = GetPixel(in) | or_bits;
      for (uint32_t i = 0; i < count; ++i) pixels[i] = pixel;
    } else {
      for (uint32_t i = 0; i < count; ++i) pixels[i] = GetPixel(in + 4 * i) | or_bits;
    }
    in += payload;
    pixels += count;
    room -= count;
    if (r_written != nullptr) *r_written += count;
  }
  return true;
}

void PutUnit(uint8_t *&at, uint32_t pixel) {
  PutPixel(at, pixel);
  at += 4;
}

void PutUnit(uint8_t *&at, uint8_t byte) {
  *at++ = byte;
}

// Runs of equal units, else literals that stop before a unit starting a run. A pixel literal
// never takes the data's last pixel unless it starts with it; a byte literal may end with it.
template <typename Unit>
bool EncodePackets(const Unit *units, size_t n, size_t capacity, bool literal_takes_last,
                   uint8_t **r_data, uint32_t *r_size) {
  void *block;
  if (!QdMemoryAllocate(capacity, &block)) return false;
  auto *out = static_cast<uint8_t *>(block), *at = out;
  size_t s = 0;
  while (s < n) {
    Unit first = units[s];
    if (s + 1 < n && units[s + 1] == first) {
      size_t k = 2;
      while (k < kMaxPacket && s + k < n && units[s + k] == first) ++k;
      *at++ = uint8_t(0x80 | k);
      PutUnit(at, first);
      s += k;
      continue;
    }
    size_t k = 1;
    while (k < kMaxPacket && s + k + 1 < n && units[s + k] != units[s + k + 1]) ++k;
    if (literal_takes_last && k < kMaxPacket && s + k + 1 == n) ++k;
    *at++ = uint8_t(k);
    for (size_t i = 0; i < k; ++i) PutUnit(at, units[s + i]);
    s += k;
  }
  Shrink(out, size_t(at - out), r_data, r_size);
  return true;
}

// The allocator clears every new byte.
bool AllocateZeroed(uint64_t size, uint8_t **r_block) {
  void *block;
  if (size > UINT32_MAX || !QdMemoryAllocate(size_t(size) + 1, &block)) return false;
  *r_block = static_cast<uint8_t *>(block);
  return true;
}

void Invert(uint8_t *bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(~bytes[i]);
}

bool CopyBlock(const void *source, size_t size, uint8_t **r_copy) {
  void *copy;
  if (!QdMemoryAllocateCopy(source, size, &copy)) return false;
  *r_copy = static_cast<uint8_t *>(copy);
  return true;
}

// The record's colours: the whole table with the transparent entry swapped to the last place.
bool CopyColors(const QdImageIndexedBitmap *bitmap, QdColor **r_colors) {
  uint32_t count = bitmap->colorCount;
  void *block;
  if (!QdMemoryAllocateCopy(bitmap->colors, size_t(count) * sizeof(QdColor), &block)) return false;
  auto *colors = static_cast<QdColor *>(block);
  if (QdImageIndexedBitmapHasTransparentIndex(bitmap) && bitmap->transparentIndex != count - 1)
    std::swap(colors[bitmap->transparentIndex], colors[count - 1]);
  *r_colors = colors;
  return true;
}

uint32_t OpaquePixel(const QdColor &color) {
  return 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8 |
         uint32_t(color.blue >> 8);
}

bool CompressIndexedPlanes(const QdImageIndexedBitmap *bitmap, uint32_t n,
                           QdImageCompressedBitmap *record) {
  bool t = QdImageIndexedBitmapHasTransparentIndex(bitmap);
  uint32_t ti = bitmap->transparentIndex, row_bytes, height = bitmap->height;
  uint8_t *planes;
  if (!QdImageIndexedBitmapMakePlanes(bitmap, 0, bitmap->colorCount, &planes, &row_bytes))
    return false;
  size_t plane_size = size_t(row_bytes) * height;
  void *block;
  bool ok = QdMemoryAllocate(sizeof(uint8_t *) * (n + 1), &block);
  if (ok) {
    record->planes = static_cast<uint8_t **>(block);
    memset(block, 0, sizeof(uint8_t *) * (n + 1));
    ok = QdMemoryAllocate(sizeof(uint32_t) * (n + 1), &block);
  }
  if (ok) record->planeSizes = static_cast<uint32_t *>(block);
  // The planes array holds n entries; the record's copy and destroy walk colorCount of them.
  record->colorCount = n;
  for (uint32_t i = 0; ok && i < n; ++i) {
    uint32_t source = t && i == ti ? n : i;
    ok = QdImageRleEncodeRows(planes + plane_size * source, row_bytes, height, &record->planes[i],
                              &record->planeSizes[i]);
  }
  if (ok && t) {
    uint8_t *mask = planes + plane_size * ti;
    Invert(mask, plane_size);
    ok = QdImageRleEncodeRows(mask, row_bytes, height, &record->mask, &record->maskSize);
  }
  QdMemoryDeallocate(planes);
  return ok;
}

bool CompressIndexedRows(const QdImageIndexedBitmap *bitmap, uint32_t n,
                         QdImageCompressedBitmap *record) {
  bool t = QdImageIndexedBitmapHasTransparentIndex(bitmap);
  uint32_t ti = bitmap->transparentIndex, width = bitmap->width, height = bitmap->height;
  // Index n moves into the transparent entry's place; the transparent pixels themselves are
  // masked, so what they hold does not matter.
  uint8_t moved = uint8_t(t ? (ti == n ? 0 : ti) : 0);
  bool nibbles = n <= 16;
  uint64_t row_bytes = nibbles ? (uint64_t(width) + 1) / 2 : width;
  uint8_t *rows;
  if (!AllocateZeroed(row_bytes * height, &rows)) return false;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t *in = bitmap->indices + uint64_t(y) * bitmap->stride;
    uint8_t *out = rows + row_bytes * y;
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t index = t && in[x] == n ? moved : in[x];
      if (nibbles)
        out[x >> 1] |= uint8_t(x & 1 ? index << 4 : index);
      else
        out[x] = index;
    }
  }
  bool ok =
      QdImageRleEncodeBytes(rows, uint32_t(row_bytes * height), &record->data, &record->dataSize);
  QdMemoryDeallocate(rows);
  record->colorCount = n;
  if (ok && t) {
    uint8_t *mask;
    uint32_t mask_row;
    ok = QdImageIndexedBitmapMakePlanes(bitmap, ti, 1, &mask, &mask_row);
    if (ok) {
      Invert(mask, size_t(mask_row) * height);
      ok = QdImageRleEncodeRows(mask, mask_row, height, &record->mask, &record->maskSize);
      QdMemoryDeallocate(mask);
    }
  }
  return ok;
}

// Indices at or above the colour count become the background pixel.
bool DecompressIndices(const QdImageCompressedBitmap *record, QdImageBitmap *bitmap,
                       uint32_t background) {
  uint32_t width = record->width, height = record->height;
  uint64_t count = uint64_t(width) * height;
  uint8_t *indices;
  if (record->colors == nullptr || !AllocateZeroed(count, &indices)) return false;
  bool ok = record->data == nullptr ||
            QdImageRleDecodeBytes(record->data, record->dataSize, indices, uint32_t(count));
  if (ok && record->colorCount <= 16) {
    uint32_t packed = (width + 1) / 2;
    for (uint32_t y = height; y-- > 0;)
      QdImageUnpackBits(indices + uint64_t(y) * width, indices + uint64_t(y) * packed, width, 4,
                        false);
  }
  if (ok) {
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
      table[i] = i < record->colorCount ? OpaquePixel(record->colors[i]) : background;
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t *in = indices + uint64_t(y) * width;
      uint32_t *out = QdImageBitmapRow(bitmap, y);
      for (uint32_t x = 0; x < width; ++x) out[x] = table[in[x]];
    }
  }
  QdMemoryDeallocate(indices);
  return ok;
}

// For each byte of a plane, 0xFF in byte k of the word where bit 0x80 >> k is set: the pixels
// the byte covers, in memory order.
constexpr auto kBitBytes = [] {
  std::array<uint64_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte)
    for (uint32_t k = 0; k < 8; ++k)
      if (byte & (0x80 >> k)) table[byte] |= uint64_t(0xFF) << (8 * k);
  return table;
}();

constexpr uint64_t kEveryByte = 0x0101010101010101u;

// The count pixels (at most 8) of byte i of the planes' rows: each takes the colour of the last
// plane with its bit set, index 8 of the table (the background) where none has it.
void PaintGroup(const uint8_t *const *rows, const uint64_t *lanes, uint32_t plane_count, uint32_t i,
                uint32_t count, const uint32_t table[9], uint32_t *row) {
  uint64_t indices = 8 * kEveryByte;
  for (uint32_t p = 0; p < plane_count; ++p) {
    const uint64_t set = kBitBytes[rows[p][i]];
    indices = (indices & ~set) | (lanes[p] & set);
  }
  uint32_t *out = row + 8 * size_t(i);
  if (count == 8 && indices == (indices & 0xFF) * kEveryByte) {
    std::fill_n(out, 8, table[indices & 0xFF]);
    return;
  }
  for (uint32_t k = 0; k < count; ++k) out[k] = table[indices >> (8 * k) & 0xFF];
}

// Decodes every plane first, then writes each pixel once: a pixel takes the colour of the last
// plane with its bit set, as painting the planes in order over the background would leave it,
// and the background where none has it. Bits past the width are not read.
bool DecompressPlanes(const QdImageCompressedBitmap *record, QdImageBitmap *bitmap,
                      uint32_t background) {
  uint32_t row_bytes = QdImageRleMaskRowBytes(record->width), height = record->height;
  uint32_t size = row_bytes * height, n = record->colorCount;
  if (record->colors == nullptr || record->planes == nullptr || record->planeSizes == nullptr)
    return false;
  uint8_t *planes;
  if (!AllocateZeroed(uint64_t(size) * n, &planes)) return false;
  // The planes that hold data, with the index of each one's colour.
  const uint8_t *used[8];
  uint64_t lanes[8];
  uint32_t used_count = 0;
  bool ok = true;
  for (uint32_t i = 0; ok && i < n; ++i) {
    if (record->planes[i] == nullptr) continue;
    uint8_t *plane = planes + size_t(size) * i;
    ok = QdImageRleDecodeRows(record->planes[i], record->planeSizes[i], plane, size, row_bytes,
                              height);
    used[used_count] = plane, lanes[used_count++] = i * kEveryByte;
  }
  // Index 8 stands for the background.
  uint32_t table[9];
  for (uint32_t i = 0; i < n; ++i) table[i] = OpaquePixel(record->colors[i]);
  table[8] = background;
  const uint32_t width = record->width, full = width / 8, rest = width % 8;
  for (uint32_t y = 0; ok && y < height; ++y) {
    const size_t row_start = size_t(row_bytes) * y;
    const uint8_t *rows[8];
    for (uint32_t p = 0; p < used_count; ++p) rows[p] = used[p] + row_start;
    uint32_t *out = QdImageBitmapRow(bitmap, y);
    uint32_t i = 0;
    // Spans of 64 pixels leave out the planes with no bit set in them, most of them in a
    // painted picture.
    for (; i + 8 <= full; i += 8) {
      const uint8_t *present[8];
      uint64_t present_lanes[8];
      uint32_t m = 0;
      for (uint32_t p = 0; p < used_count; ++p) {
        uint64_t word;
        memcpy(&word, rows[p] + i, 8);
        if (word != 0) present[m] = rows[p], present_lanes[m++] = lanes[p];
      }
      if (m == 0) {
        std::fill_n(out + 8 * i, 64, background);
        continue;
      }
      for (uint32_t k = i; k < i + 8; ++k) PaintGroup(present, present_lanes, m, k, 8, table, out);
    }
    for (; i <= full; ++i) {
      const uint32_t count = i < full ? 8 : rest;
      if (count == 0) break;
      PaintGroup(rows, lanes, used_count, i, count, table, out);
    }
  }
  QdMemoryDeallocate(planes);
  return ok;
}

}  // namespace

uint32_t QdImageRleMaskRowBytes(uint32_t width) {
  return ((width + 7) / 8 + 3) & ~3u;
}

bool QdImageRleEncode(const uint32_t *pixels, uint32_t byte_length, uint8_t **r_data,
                      uint32_t *r_size) {
  size_t n = byte_length / 4;
  return EncodePackets(pixels, n, 4 * n + n / kMaxPacket + 2, false, r_data, r_size);
}

bool QdImageRleDecode(const uint8_t *data, uint32_t size, uint32_t *pixels, uint32_t capacity) {
  return DecodePixels(data, size, pixels, capacity, 0);
}

bool QdImageRleEncodeBytes(const uint8_t *bytes, uint32_t length, uint8_t **r_data,
                           uint32_t *r_size) {
  // A lone byte before each pair of equal bytes costs four bytes for three, the worst case.
  return EncodePackets(bytes, length, size_t(length) + length / 2 + 2, true, r_data, r_size);
}

bool QdImageRleDecodeBytes(const uint8_t *data, uint32_t size, uint8_t *destination,
                           uint32_t capacity) {
  const uint8_t *in = data, *end = data + size;
  size_t room = capacity;
  while (in < end) {
    uint32_t c = *in++, count = c & 0x7F;
    size_t payload = c & 0x80 ? 1 : count;
    if (count > room || size_t(end - in) < payload) return false;
    if (c & 0x80)
      memset(destination, *in, count);
    else
      memcpy(destination, in, count);
    in += payload;
    destination += count;
    room -= count;
  }
  return true;
}

bool QdImageRleEncodeRows(const uint8_t *rows, uint32_t row_length, uint32_t row_count,
                          uint8_t **r_data, uint32_t *r_size) {
  uint64_t padded = (uint64_t(row_length) + 3) & ~uint64_t(3);
  if (padded * row_count > UINT32_MAX) return false;
  if (padded == row_length)
    return QdImageRleEncodeBytes(rows, uint32_t(padded * row_count), r_data, r_size);
  uint8_t *copy;
  if (!AllocateZeroed(padded * row_count, &copy)) return false;
  for (uint32_t y = 0; y < row_count; ++y)
    memcpy(copy + padded * y, rows + uint64_t(row_length) * y, row_length);
  bool ok = QdImageRleEncodeBytes(copy, uint32_t(padded * row_count), r_data, r_size);
  QdMemoryDeallocate(copy);
  return ok;
}

bool QdImageRleDecodeRows(const uint8_t *data, uint32_t size, uint8_t *destination,
                          uint32_t capacity, uint32_t row_length, uint32_t row_count) {
  uint64_t padded = (uint64_t(row_length) + 3) & ~uint64_t(3);
  if (uint64_t(row_length) * row_count > capacity || padded * row_count > UINT32_MAX) return false;
  if (padded == row_length) return QdImageRleDecodeBytes(data, size, destination, capacity);
  uint8_t *rows;
  if (!AllocateZeroed(padded * row_count, &rows)) return false;
  bool ok = QdImageRleDecodeBytes(data, size, rows, uint32_t(padded * row_count));
  for (uint32_t y = 0; ok && y < row_count; ++y)
    memcpy(destination + uint64_t(row_length) * y, rows + padded * y, row_length);
  QdMemoryDeallocate(rows);
  return ok;
}

bool QdImageIndexedBitmapMakePlanes(const QdImageIndexedBitmap *bitmap, uint32_t first_index,
                                    uint32_t plane_count, uint8_t **r_planes,
                                    uint32_t *r_row_bytes) {
  uint32_t row_bytes = QdImageRleMaskRowBytes(bitmap->width);
  uint64_t plane_size = uint64_t(row_bytes) * bitmap->height;
  uint8_t *planes;
  if (!AllocateZeroed(plane_size * plane_count, &planes)) return false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint8_t *in = bitmap->indices + uint64_t(y) * bitmap->stride;
    uint8_t *row = planes + uint64_t(row_bytes) * y;
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t plane = uint32_t(in[x]) - first_index;
      if (plane < plane_count) row[plane * plane_size + (x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
  }
  *r_planes = planes;
  *r_row_bytes = row_bytes;
  return true;
}

bool QdImageBitmapCompressRle(const QdImageBitmap *bitmap, QdImageCompressedBitmap **r_record) {
  QdImageIndexedBitmap *indexed;
  if (QdImageBitmapToIndexedExact(bitmap, &indexed)) {
    bool ok = QdImageIndexedBitmapCompressRle(indexed, r_record);
    QdImageIndexedBitmapDestroy(indexed);
    return ok;
  }
  QdImageCompressedBitmap *record;
  if (!QdImageCompressedBitmapCreate(kQdImageCompressionRle, &record)) return false;
  record->width = bitmap->width, record->height = bitmap->height, record->depth = 32;
  uint64_t row = uint64_t(bitmap->width) * 4, block = row * bitmap->height;
  bool ok = block <= UINT32_MAX;
  if (ok && bitmap->stride == row) {
    ok = QdImageRleEncode(bitmap->pixels, uint32_t(block), &record->data, &record->dataSize);
  } else if (ok) {
    uint8_t *packed = nullptr;
    ok = AllocateZeroed(block, &packed);
    for (uint32_t y = 0; ok && y < bitmap->height; ++y)
      memcpy(packed + row * y, QdImageBitmapRow(bitmap, y), row);
    ok = ok && QdImageRleEncode(reinterpret_cast<uint32_t *>(packed), uint32_t(block),
                                &record->data, &record->dataSize);
    if (packed != nullptr) QdMemoryDeallocate(packed);
  }
  if (ok && bitmap->hasTransparency) {
    uint32_t row_bytes = QdImageRleMaskRowBytes(bitmap->width);
    uint8_t *mask;
    ok = AllocateZeroed(uint64_t(row_bytes) * bitmap->height, &mask);
    if (ok) {
      QdImageBitmapExtractMask(bitmap, mask, row_bytes, 0);
      ok = QdImageRleEncodeRows(mask, row_bytes, bitmap->height, &record->mask, &record->maskSize);
      QdMemoryDeallocate(mask);
    }
  }
  if (!ok) {
    QdImageCompressedBitmapDestroy(record);
    return false;
  }
  *r_record = record;
  return true;
}

bool QdImageIndexedBitmapCompressRle(const QdImageIndexedBitmap *bitmap,
                                     QdImageCompressedBitmap **r_record) {
  bool t = QdImageIndexedBitmapHasTransparentIndex(bitmap);
  uint32_t n = bitmap->colorCount - (t ? 1 : 0);
  QdImageCompressedBitmap *record;
  if (!QdImageCompressedBitmapCreate(kQdImageCompressionRle, &record)) return false;
  record->width = bitmap->width, record->height = bitmap->height, record->depth = 8;
  bool ok = CopyColors(bitmap, &record->colors);
  if (ok && t && n == 0) {
    // Only the transparent colour: an all-clear mask, and one plane holding a copy of it.
    uint32_t row_bytes = QdImageRleMaskRowBytes(bitmap->width);
    uint8_t *mask;
    ok = AllocateZeroed(uint64_t(row_bytes) * bitmap->height, &mask);
    if (ok) {
      ok = QdImageRleEncodeRows(mask, row_bytes, bitmap->height, &record->mask, &record->maskSize);
      QdMemoryDeallocate(mask);
    }
    void *block;
    ok = ok && QdMemoryAllocate(sizeof(uint8_t *), &block);
    if (ok) record->planes = static_cast<uint8_t **>(block), record->planes[0] = nullptr;
    ok = ok && QdMemoryAllocate(sizeof(uint32_t), &block);
    if (ok) record->planeSizes = static_cast<uint32_t *>(block);
    record->colorCount = 1;
    ok = ok && CopyBlock(record->mask, record->maskSize, &record->planes[0]);
    if (ok) record->planeSizes[0] = record->maskSize;
  } else if (ok && n <= 8) {
    ok = CompressIndexedPlanes(bitmap, n, record);
  } else if (ok) {
    ok = CompressIndexedRows(bitmap, n, record);
  }
  if (!ok) {
    QdImageCompressedBitmapDestroy(record);
    return false;
  }
  *r_record = record;
  return true;
}

bool QdImageBitmapDecompressRle(const QdImageCompressedBitmap *record, QdImageBitmap **r_bitmap) {
  if (record->compression != kQdImageCompressionRle || record->colorCount > 256 ||
      !QdImageFrameSizeAllowed(record->width, record->height))
    return false;
  // Every path below writes every pixel, or fails and discards the bitmap.
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreateUncleared(record->width, record->height, &bitmap)) return false;
  // Without a mask every pixel ends opaque: the background and each decoded pixel are made so
  // as they are written, rather than in a pass of their own.
  bool masked = record->mask != nullptr;
  uint32_t background = masked ? 0 : 0xFF000000u;
  bool ok = true;
  if (record->colorCount == 0) {
    // Only what the data leaves out takes the background.
    size_t written = 0, count = size_t(bitmap->stride / 4) * record->height;
    ok = record->data == nullptr ||
         DecodePixels(record->data, record->dataSize, bitmap->pixels,
                      bitmap->stride * record->height, background, &written);
    if (ok) std::fill(bitmap->pixels + written, bitmap->pixels + count, background);
  } else if (record->colorCount <= 8) {
    ok = DecompressPlanes(record, bitmap, background);
  } else {
    ok = DecompressIndices(record, bitmap, background);
  }
  if (ok && masked) {
    uint32_t row_bytes = QdImageRleMaskRowBytes(record->width), size = row_bytes * record->height;
    uint8_t *rows = nullptr;
    ok = AllocateZeroed(size, &rows) && QdImageRleDecodeRows(record->mask, record->maskSize, rows,
                                                             size, row_bytes, record->height);
    if (ok) {
      QdImageMaskToAlpha(bitmap->pixels, bitmap->stride, rows, row_bytes, 0, record->width,
                         record->height);
      QdImageBitmapCheckTransparency(bitmap);
    }
    if (rows != nullptr) QdMemoryDeallocate(rows);
  } else {
    bitmap->hasTransparency = bitmap->hasPartialAlpha = false;
  }
  if (!ok) {
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  *r_bitmap = bitmap;
  return true;
}
