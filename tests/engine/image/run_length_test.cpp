// The run-length form: packets byte for byte, padded rows, the stored records of each colour
// count with the transparent entry moved last, and decoders that refuse packets overrunning
// their input or destination.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kA = 0xFF102030, kB = 0xFF405060, kC = 0x80A0B0C0;

Bytes Taken(uint8_t *data, uint32_t size) {
  Bytes bytes(data, data + size);
  QdMemoryDeallocate(data);
  return bytes;
}

Bytes EncodePixels(const std::vector<uint32_t> &pixels) {
  uint8_t *data;
  uint32_t size;
  EXPECT_TRUE(QdImageRleEncode(pixels.data(), uint32_t(pixels.size() * 4), &data, &size));
  return Taken(data, size);
}

Bytes EncodeBytes(const Bytes &bytes) {
  uint8_t *data;
  uint32_t size;
  EXPECT_TRUE(QdImageRleEncodeBytes(bytes.data(), uint32_t(bytes.size()), &data, &size));
  return Taken(data, size);
}

struct Record {
  QdImageCompressedBitmap *record = nullptr;
  explicit Record(const QdImageBitmap *bitmap) {
    EXPECT_TRUE(QdImageBitmapCompressRle(bitmap, &record));
  }
  ~Record() { QdImageCompressedBitmapDestroy(record); }
  QdImageCompressedBitmap *operator->() const { return record; }
  Bitmap decompressed() const {
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(QdImageBitmapDecompressRle(record, &bitmap));
    return Bitmap(bitmap);
  }
};

TEST(ImageRunLength, PixelPacketsByteForByte) {
  // Pixels go out alpha first; a literal never takes the last pixel or one that starts a run.
  EXPECT_EQ(EncodePixels({kA, kB, kC, kC, kC}), (Bytes{0x02, 0xFF, 0x10, 0x20, 0x30, 0xFF, 0x40,
                                                       0x50, 0x60, 0x83, 0x80, 0xA0, 0xB0, 0xC0}));
  EXPECT_EQ(EncodePixels({kA, kB}),
            (Bytes{0x01, 0xFF, 0x10, 0x20, 0x30, 0x01, 0xFF, 0x40, 0x50, 0x60}));
  EXPECT_EQ(EncodePixels(std::vector<uint32_t>(128, kA)),
            (Bytes{0xFF, 0xFF, 0x10, 0x20, 0x30, 0x01, 0xFF, 0x10, 0x20, 0x30}));
  // A literal stops at 127 pixels.
  std::vector<uint32_t> ramp(130);
  for (uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = 0xFF000000u | i;
  Bytes ramped = EncodePixels(ramp);
  EXPECT_EQ(ramped[0], 127);
  EXPECT_EQ(ramped[1 + 127 * 4], 2);
  EXPECT_EQ(ramped[1 + 127 * 4 + 1 + 8], 1);
  std::vector<uint32_t> back(130);
  EXPECT_TRUE(QdImageRleDecode(ramped.data(), uint32_t(ramped.size()), back.data(), 130 * 4));
  EXPECT_EQ(back, ramp);
}

TEST(ImageRunLength, BytePacketsByteForByte) {
  EXPECT_EQ(EncodeBytes({7, 9}), (Bytes{0x02, 7, 9}));
  EXPECT_EQ(EncodeBytes({1, 2, 3, 3, 3, 3, 4}), (Bytes{0x02, 1, 2, 0x84, 3, 0x01, 4}));
  EXPECT_EQ(EncodeBytes(Bytes(300, 5)), (Bytes{0xFF, 5, 0xFF, 5, 0xAE, 5}));
  EXPECT_TRUE(EncodeBytes({}).empty());
  // Lone bytes between pairs take four bytes for every three.
  Bytes alternating;
  for (uint8_t i = 0; i < 90; ++i) alternating.insert(alternating.end(), {i, 200, 200});
  Bytes packed = EncodeBytes(alternating);
  EXPECT_EQ(packed.size(), 360u);
  Bytes back(alternating.size());
  EXPECT_TRUE(QdImageRleDecodeBytes(packed.data(), uint32_t(packed.size()), back.data(),
                                    uint32_t(back.size())));
  EXPECT_EQ(back, alternating);
}

TEST(ImageRunLength, DecodersCheckEveryPacket) {
  struct Case {
    Bytes data;
    uint32_t capacity;
    bool pixels, ok;
  } cases[] = {
      {{0x83, 0xFF, 0x10}, 16, true, false},      // a run's pixel cut off
      {{0x02, 1, 2, 3, 4, 5}, 16, true, false},   // a literal's second pixel cut off
      {{0x85, 1, 2, 3, 4}, 16, true, false},      // more pixels than the destination holds
      {{0x00, 0x80, 1, 2, 3, 4}, 0, true, true},  // count 0 packets write nothing
      {{0x81, 1, 2, 3, 4}, 16, true, true},       // short input leaves the rest
      {{0x83}, 8, false, false},                  // a byte run without its byte
      {{0x03, 1, 2}, 8, false, false},            // a byte literal cut off
      {{0x89, 1}, 8, false, false},               // past the destination
      {{0x88, 1}, 8, false, true},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> out(17, 0xEE);
    bool ok = c.pixels ? QdImageRleDecode(c.data.data(), uint32_t(c.data.size()),
                                          reinterpret_cast<uint32_t *>(out.data()), c.capacity)
                       : QdImageRleDecodeBytes(c.data.data(), uint32_t(c.data.size()), out.data(),
                                               c.capacity);
    EXPECT_EQ(ok, c.ok) << testing::PrintToString(c.data);
    EXPECT_EQ(out[c.capacity], 0xEE) << "wrote past the capacity";
  }
}

TEST(ImageRunLength, RowsArePaddedToFourBytes) {
  Bytes rows = {1, 2, 3, 4, 5, 6};  // two rows of 3
  uint8_t *data;
  uint32_t size;
  ASSERT_TRUE(QdImageRleEncodeRows(rows.data(), 3, 2, &data, &size));
  Bytes encoded = Taken(data, size);
  EXPECT_EQ(encoded, (Bytes{0x08, 1, 2, 3, 0, 4, 5, 6, 0}));
  Bytes back(6);
  EXPECT_TRUE(QdImageRleDecodeRows(encoded.data(), size, back.data(), 6, 3, 2));
  EXPECT_EQ(back, rows);
  EXPECT_FALSE(QdImageRleDecodeRows(encoded.data(), size, back.data(), 5, 3, 2));
}

TEST(ImageRunLength, HalfAlphaTakesThePixelPathAndComesBackOpaque) {
  Bitmap bitmap(1, 1, {0x80112233});
  Record record(bitmap.bitmap);
  EXPECT_EQ(record->depth, 32u);
  EXPECT_EQ(record->colorCount, 0u);
  EXPECT_EQ(Bytes(record->data, record->data + record->dataSize),
            (Bytes{0x01, 0x80, 0x11, 0x22, 0x33}));
  ASSERT_NE(record->mask, nullptr);
  uint8_t mask[4];
  ASSERT_TRUE(QdImageRleDecodeRows(record->mask, record->maskSize, mask, 4, 4, 1));
  EXPECT_EQ(mask[0], 0x80);
  Bitmap back = record.decompressed();
  EXPECT_EQ(back.at(0, 0), 0xFF112233u);
}

TEST(ImageRunLength, TheStoredFormFollowsTheColourCount) {
  Bitmap two(9, 3, {kA, kB, kB});
  Record planes(two.bitmap);
  EXPECT_EQ(planes->colorCount, 2u);
  EXPECT_EQ(planes->data, nullptr);
  ASSERT_NE(planes->planes, nullptr);
  EXPECT_EQ(planes->mask, nullptr);

  std::vector<uint32_t> ten;
  for (uint32_t i = 0; i < 10; ++i) ten.push_back(0xFF000000u | i * 0x111111);
  Bitmap tens(5, 2, ten);
  Record nibbles(tens.bitmap);
  EXPECT_EQ(nibbles->colorCount, 10u);
  EXPECT_EQ(nibbles->planes, nullptr);
  // Three bytes a row, the first pixel in the low nibble.
  Bytes indices(10);
  ASSERT_TRUE(QdImageRleDecodeBytes(nibbles->data, nibbles->dataSize, indices.data(), 10));
  EXPECT_EQ(Bytes(indices.begin(), indices.begin() + 6),
            (Bytes{0x10, 0x32, 0x04, 0x65, 0x87, 0x09}));

  Bitmap clear(6, 2, {0});
  Record transparent(clear.bitmap);
  EXPECT_EQ(transparent->colorCount, 1u);
  ASSERT_NE(transparent->planes, nullptr);
  ASSERT_NE(transparent->mask, nullptr);
  EXPECT_EQ(Bytes(transparent->planes[0], transparent->planes[0] + transparent->planeSizes[0]),
            Bytes(transparent->mask, transparent->mask + transparent->maskSize));
  Bytes mask(8, 0xEE);
  ASSERT_TRUE(QdImageRleDecodeRows(transparent->mask, transparent->maskSize, mask.data(), 8, 4, 2));
  EXPECT_EQ(mask, Bytes(8, 0));
  Bitmap back = transparent.decompressed();
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(back.at(x, y), 0u);
}

TEST(ImageRunLength, TheTransparentEntryMovesLast) {
  // The transparent colour comes first, so its entry is swapped with the last one.
  Bitmap bitmap(4, 1, {0, kA, kB, kA});
  Record record(bitmap.bitmap);
  ASSERT_EQ(record->colorCount, 2u);
  EXPECT_EQ(record->colors[0].red, 0x4040);  // kB took the transparent entry's place
  EXPECT_EQ(record->colors[1].red, 0x1010);
  EXPECT_EQ(record->colors[2].red, 0xFFFF);  // the transparent entry, white
  Bitmap back = record.decompressed();
  EXPECT_EQ(back.at(0, 0), 0u);
  EXPECT_EQ(back.at(1, 0), kA);
  EXPECT_EQ(back.at(2, 0), kB);
  EXPECT_TRUE(back->hasTransparency);
}

TEST(ImageRunLength, EveryFormRoundTrips) {
  // Colour counts around each form's edges, opaque and with a transparent colour at the start,
  // in the middle and at the end of the table.
  for (uint32_t colours : {1u, 2u, 8u, 9u, 16u, 17u, 255u, 256u, 300u}) {
    for (int transparent_at : {-1, 0, 4, 1000}) {
      uint32_t width = 37, height = 23;
      Bitmap bitmap(width, height);
      uint32_t made = 0;
      for (uint32_t i = 0; i < width * height; ++i) {
        uint32_t colour = i % colours;
        uint32_t pixel = 0xFF000000u | (colour * 2654435761u & 0xFFFFFF);
        if (transparent_at >= 0 &&
            i == std::min<uint32_t>(uint32_t(transparent_at), width * height - 1))
          pixel = 0;
        bitmap->pixels[i] = pixel;
        made = std::max(made, colour);
      }
      QdImageBitmapCheckTransparency(bitmap.bitmap);
      Record record(bitmap.bitmap);
      Bitmap back = record.decompressed();
      for (uint32_t i = 0; i < width * height; ++i)
        ASSERT_EQ(back->pixels[i], bitmap->pixels[i])
            << colours << " colours, transparent at " << transparent_at << ", pixel " << i;
      EXPECT_EQ(back->hasTransparency, transparent_at >= 0);
    }
  }
}

TEST(ImageRunLength, ShortPixelDataLeavesTheRestClearThenOpaque) {
  QdImageCompressedBitmap *record;
  ASSERT_TRUE(QdImageCompressedBitmapCreate(kQdImageCompressionRle, &record));
  record->width = 3, record->height = 1, record->depth = 32;
  uint8_t data[] = {0x81, 0x00, 0x11, 0x22, 0x33};
  ASSERT_TRUE(QdMemoryAllocateCopy(data, sizeof data, reinterpret_cast<void **>(&record->data)));
  record->dataSize = sizeof data;
  QdImageBitmap *bitmap;
  ASSERT_TRUE(QdImageBitmapDecompressRle(record, &bitmap));
  Bitmap back(bitmap);
  EXPECT_EQ(back.at(0, 0), 0xFF112233u);
  EXPECT_EQ(back.at(2, 0), 0xFF000000u);
  QdImageCompressedBitmapDestroy(record);
}

// A planes record of the given size and colour count; each non-empty plane's raw rows are
// encoded as they stand, so a short one leaves the rows after it clear.
QdImageCompressedBitmap *PlanesRecord(uint32_t width, uint32_t height,
                                      const std::vector<Bytes> &raw) {
  QdImageCompressedBitmap *record;
  EXPECT_TRUE(QdImageCompressedBitmapCreate(kQdImageCompressionRle, &record));
  const uint32_t n = uint32_t(raw.size()), row_bytes = QdImageRleMaskRowBytes(width);
  record->width = width, record->height = height, record->depth = 8, record->colorCount = n;
  void *block;
  EXPECT_TRUE(QdMemoryAllocate(n * sizeof(QdColor), &block));
  record->colors = static_cast<QdColor *>(block);
  for (uint32_t i = 0; i < n; ++i) record->colors[i] = {uint16_t(0x1100 * (i + 1)), 0, 0};
  EXPECT_TRUE(QdMemoryAllocate(n * sizeof(uint8_t *), &block));
  record->planes = static_cast<uint8_t **>(block);
  EXPECT_TRUE(QdMemoryAllocate(n * sizeof(uint32_t), &block));
  record->planeSizes = static_cast<uint32_t *>(block);
  for (uint32_t i = 0; i < n; ++i) {
    if (raw[i].empty()) continue;
    EXPECT_TRUE(QdImageRleEncodeRows(raw[i].data(), row_bytes, uint32_t(raw[i].size() / row_bytes),
                                     &record->planes[i], &record->planeSizes[i]));
  }
  return record;
}

TEST(ImageRunLength, LaterPlanesPaintOverEarlierOnesWithinTheWidth) {
  // 10 × 2, rows of 4 bytes: plane 0 sets bits past the width too, plane 1 is missing and
  // plane 2's data stops after its first row.
  const Bytes raw[] = {
      {0xF0, 0xFF, 0xFF, 0xFF, 0x0F, 0x00, 0x00, 0x00}, {}, {0x3C, 0x40, 0x00, 0x00}};
  QdImageCompressedBitmap *record = PlanesRecord(10, 2, {raw[0], raw[1], raw[2]});
  QdImageBitmap *bitmap;
  ASSERT_TRUE(QdImageBitmapDecompressRle(record, &bitmap));
  Bitmap back(bitmap);
  const uint32_t c0 = 0xFF110000, c2 = 0xFF330000, bg = 0xFF000000;
  const uint32_t expected[2][10] = {{c0, c0, c2, c2, c2, c2, bg, bg, c0, c2},
                                    {bg, bg, bg, bg, c0, c0, c0, c0, bg, bg}};
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(back.at(x, y), expected[y][x]) << x << "," << y;
  EXPECT_FALSE(back->hasTransparency);
  QdImageCompressedBitmapDestroy(record);

  // Wider rows, with stretches where some planes have no bit set and others where several do,
  // against painting the planes in order.
  const uint32_t width = 203, height = 5, row_bytes = QdImageRleMaskRowBytes(width);
  std::vector<Bytes> planes(6, Bytes(row_bytes * height));
  uint32_t seed = 3;
  for (uint32_t p = 0; p < planes.size(); ++p)
    for (uint32_t i = 0; i < planes[p].size(); ++i) {
      seed = seed * 1103515245 + 12345;
      const uint32_t stretch = (i % row_bytes) / 8;
      planes[p][i] = (stretch + p) % 3 == 0   ? 0
                     : (stretch + p) % 3 == 1 ? 0xFF
                                              : uint8_t(seed >> 24);
    }
  planes[4].clear();
  planes[5].resize(row_bytes * 2);
  record = PlanesRecord(width, height, planes);
  ASSERT_TRUE(QdImageBitmapDecompressRle(record, &bitmap));
  Bitmap wide(bitmap);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t pixel = bg;
      for (uint32_t p = 0; p < planes.size(); ++p) {
        const size_t at = size_t(row_bytes) * y + x / 8;
        if (at < planes[p].size() && planes[p][at] & (0x80 >> (x % 8)))
          pixel = 0xFF000000u | uint32_t(0x11 * (p + 1)) << 16;
      }
      ASSERT_EQ(wide.at(x, y), pixel) << x << "," << y;
    }
  QdImageCompressedBitmapDestroy(record);
}

TEST(ImageRunLength, RecordsThatCannotBeShownAreRefused) {
  struct Case {
    uint32_t width, height, colorCount;
    bool colors;
  } cases[] = {
      {0, 4, 0, false},      // no pixels
      {40000, 1, 0, false},  // past the side limit
      {4, 4, 300, true},     // more colours than indices
      {4, 4, 3, false},      // planes without a table
      {4, 4, 12, false},     // indices without a table
  };
  QdColor table[300] = {};
  for (const Case &c : cases) {
    QdImageCompressedBitmap record = {};
    record.width = c.width, record.height = c.height, record.colorCount = c.colorCount;
    record.colors = c.colors ? table : nullptr;
    QdImageBitmap *bitmap = nullptr;
    EXPECT_FALSE(QdImageBitmapDecompressRle(&record, &bitmap)) << c.width << " " << c.colorCount;
  }
}

}  // namespace
