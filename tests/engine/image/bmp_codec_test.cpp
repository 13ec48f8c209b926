// BMP: headers and hot spots, bit fields (5-5-5 by default, an alpha mask), run-length data with
// its end, the pixel offset past a gap, the writer's bit counts, the raw exports, and headers
// the loader refuses.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;
using qd_image_test::Decoded;
using qd_image_test::Encoded;
using qd_image_test::Fixture;

// Decodes small stored files and damaged copies of one, then encodes bitmaps and inspects the
// bytes. Decoding is checked pixel by pixel, with rows counted from the top whatever the order in
// the file. The writer is checked twice, by its header fields and by decoding its output again.
// The raw exports have no header, so their bytes are compared directly.
constexpr uint32_t kDark = 0xFF555555, kLight = 0xFFAAAAAA, kWhite = 0xFFFFFFFF;

TEST(ImageBmp, DecodesEachKindOfPixelData) {
  // Pixels that run-length data skips read as 0. In rle8.bmp these are the last pixel of the
  // bottom row, after the run of three, and the first of the top row, passed over by the delta.
  struct Case {
    const char *file;
    uint32_t width, height;
    std::vector<uint32_t> pixels;  // row by row
  } cases[] = {
      {"gap.bmp", 2, 1, {kDark, kWhite}},  // read from the pixel offset, past the gap
      {"rgb555.bmp", 2, 1, {kWhite, 0xFF0000FF}},
      {"topdown24.bmp", 1, 2, {0xFFFF0000, 0xFF0000FF}},
      // Stored bottom-up: a run of three, the end of a line, a delta, then absolute mode.
      {"rle8.bmp", 4, 2, {0, kLight, kWhite, kDark, kDark, kDark, kDark, 0}},
      {"rle4.bmp", 4, 1, {kDark, kLight, kDark, 0}},
      {"alpha32.bmp", 1, 1, {0x80FF0000}},
  };
  for (const Case &c : cases) {
    Decoded bmp(Fixture(c.file));
    ASSERT_TRUE(bmp.decode()) << c.file;
    ASSERT_EQ(bmp.bitmap()->width, c.width) << c.file;
    ASSERT_EQ(bmp.bitmap()->height, c.height) << c.file;
    // Pixel i is column i % width of row i / width; in a picture four wide, i = 5 is column 1 of
    // row 1.
    for (uint32_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(bmp.pixel(i % c.width, i / c.width), c.pixels[i]) << c.file << " " << i;
  }
  Decoded alpha(Fixture("alpha32.bmp"));
  ASSERT_TRUE(alpha.decode());
  EXPECT_TRUE(alpha.bitmap()->hasPartialAlpha);
}

TEST(ImageBmp, HeaderFieldsAndRefusals) {
  Decoded hot(Fixture("hotspot.bmp"));
  int32_t x, y;
  // The hot spot comes from the loader without decoding the picture.
  ASSERT_TRUE(hot.loader()->getHotSpot(&x, &y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 7);
  uint32_t width, height;
  Decoded int_min(Fixture("intmin.bmp"));
  // The refusal has to come when the size is asked for, before pixels are decoded.
  EXPECT_FALSE(int_min.loader()->getGeometry(&width, &height));
  Decoded eol(Fixture("rle8_eol.bmp"));  // no end-of-bitmap code
  EXPECT_FALSE(eol.decode());
  std::vector<uint8_t> bytes = Fixture("hotspot.bmp");
  struct Patch {
    size_t at;
    uint8_t value;
  } patches[] = {{28, 3}, {26, 2}, {30, 4}, {14, 41}, {18, 0}};  // bits, planes, RLE, size, width
  for (const Patch &p : patches) {
    // Patching a fresh copy keeps the faults apart, so a refusal belongs to one patch.
    std::vector<uint8_t> bad = bytes;
    bad[p.at] = p.value;
    // The width takes the four bytes from 18 to 21, so they are cleared together to make it zero.
    if (p.at == 18) bad[19] = bad[20] = bad[21] = 0;
    Decoded refused(bad);
    EXPECT_FALSE(refused.decode()) << p.at;
  }
}

TEST(ImageBmp, WriterPicksTheBitCountByColours) {
  // The writer takes the smallest of 1, 4, 8 and 24 bits that holds the colours: three colours go
  // to 4 bits, and 257 no longer fit a palette of 256.
  struct Case {
    uint32_t colors, bits;
  } cases[] = {{2, 1}, {3, 4}, {200, 8}, {257, 24}};
  for (const Case &c : cases) {
    std::vector<uint32_t> pixels;
    // The largest value, 256 × 97 = 24832, stays below the alpha byte, and the colours are all
    // different.
    for (uint32_t i = 0; i < c.colors; ++i) pixels.push_back(0xFF000000u | i * 97);
    Bitmap b(c.colors, 3, pixels);
    std::vector<uint8_t> bytes = Encoded([&](QdFileHandle *out, uint32_t *count) {
      return QdImageBitmapEncodeBmp(b.bitmap, out, count);
    });
    // Offset 28 holds the bit count, 46 the number of palette colours, which is 0 without a
    // palette, and 2 the file size.
    EXPECT_EQ(QdReadLE16(bytes.data() + 28), c.bits) << c.colors;
    EXPECT_EQ(QdReadLE32(bytes.data() + 46), c.bits == 24 ? 0 : c.colors) << c.colors;
    EXPECT_EQ(QdReadLE32(bytes.data() + 2), bytes.size());
    Decoded back(bytes);
    ASSERT_TRUE(back.decode()) << c.colors;
    // The one row given is repeated down the bitmap. Reading the last row also tests the padding
    // of rows to four bytes: 257 pixels take 771 bytes and are stored in 772.
    for (uint32_t i = 0; i < c.colors; ++i) EXPECT_EQ(back.pixel(i, 2), pixels[i]) << i;
  }
}

TEST(ImageBmp, RawExportsInEachOrder) {
  Bitmap b(2, 1, {0x80112233, 0xFF445566});
  struct Case {
    uint32_t order;
    std::vector<uint8_t> first;
  } cases[] = {{kQdImageRawOrderArgb, {0x80, 0x11, 0x22, 0x33}},
               {kQdImageRawOrderAbgr, {0x80, 0x33, 0x22, 0x11}},
               {kQdImageRawOrderRgba, {0x11, 0x22, 0x33, 0x80}},
               {kQdImageRawOrderBgra, {0x33, 0x22, 0x11, 0x80}}};
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = Encoded([&](QdFileHandle *out, uint32_t *count) {
      return QdImageBitmapWriteRawPixels(b.bitmap, c.order, out, count);
    });
    ASSERT_EQ(bytes.size(), 8u);
    // The colour bytes come out unchanged beside alpha 0x80, so the export is not premultiplied.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), c.first) << c.order;
  }
  Bitmap three(5, 1, {0xFF000000, 0xFF0000FF, 0xFF00FF00});
  std::vector<uint8_t> indices = Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapWriteRawIndices(three.bitmap, out, count);
  });
  // The three colours repeat over five pixels as 0, 1, 2, 0, 1. That packs as 00 01 10 00 and then
  // 01, with the rest of the byte zero.
  EXPECT_EQ(indices, (std::vector<uint8_t>{0b00011000, 0b01000000}));  // 2 bits an index
}

}  // namespace
