// Netpbm and XWD: the token reader (comments anywhere, whole-number tokens), plain and raw
// samples with 16-bit scaling, the PPM and PBM-mask writers, bit unpacking, and XWD headers,
// names, colour maps and the refusal of data the stream cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;
using qd_image_test::Decoded;
using qd_image_test::Encoded;
using qd_image_test::Fixture;

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

TEST(ImageNetpbm, TokensAndSamples) {
  Decoded joined(Fixture("joined.pbm"));  // "0110" is one number, above the maximum of 1
  EXPECT_FALSE(joined.decode());
  Decoded spaced(Fixture("spaced.pbm"));
  ASSERT_TRUE(spaced.decode());
  EXPECT_EQ(spaced.pixel(0, 0), kWhite);
  EXPECT_EQ(spaced.pixel(1, 0), kBlack);

  Decoded comment(Fixture("comment.pgm"));  // "1", a comment, then "6" on the next line
  ASSERT_TRUE(comment.decode());
  EXPECT_EQ(comment.bitmap()->width, 16u);
  EXPECT_EQ(comment.pixel(15, 0), kWhite);
  EXPECT_EQ(comment.pixel(1, 0), 0xFF111111u);

  Decoded wide(Fixture("wide.pgm"));
  ASSERT_TRUE(wide.decode());
  EXPECT_EQ(wide.pixel(0, 0), kWhite);
  EXPECT_EQ(wide.pixel(1, 0), 0xFF7F7F7Fu);  // 500 × 255 / 1000

  Decoded raw(Fixture("raw.ppm"));
  ASSERT_TRUE(raw.decode());
  EXPECT_EQ(raw.pixel(1, 0), 0xFF0000FFu);
  Decoded bits(Fixture("raw.pbm"));
  ASSERT_TRUE(bits.decode());
  EXPECT_EQ(bits.pixel(0, 0), kBlack);
  EXPECT_EQ(bits.pixel(9, 0), kBlack);
  EXPECT_EQ(bits.pixel(8, 0), kWhite);
  EXPECT_FALSE(bits.bitmap()->hasTransparency);

  for (const char *bad : {"P2\n0 1\n255\n", "P2\n1 1\n65536\n0\n", "P2\n1 1\n0\n0\n",
                          "P3\n1 1\n255\n1 2\n", "Px\n1 1\n"}) {
    std::string text(bad);
    Decoded refused(std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_FALSE(refused.decode()) << bad;
  }
}

TEST(ImageNetpbm, WritersAndMask) {
  Bitmap b(9, 1, {0x00FF0000, 0x01000000, 0xFF00FF00});
  std::vector<uint8_t> ppm = Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapEncodePpm(b.bitmap, out, count);
  });
  std::string head = "P6\n9 1\n255\n";
  ASSERT_EQ(ppm.size(), head.size() + 27);
  EXPECT_EQ(std::string(ppm.begin(), ppm.begin() + long(head.size())), head);
  EXPECT_EQ(ppm[head.size()], 0xFF);  // colour values unchanged under alpha 0
  std::vector<uint8_t> pbm = Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapEncodePbmMask(b.bitmap, out, count);
  });
  std::string pbm_head = "P4\n9 1\n";
  ASSERT_EQ(pbm.size(), pbm_head.size() + 2);
  EXPECT_EQ(pbm[pbm_head.size()], 0b01101101);  // alpha 1 counts as opaque
  EXPECT_EQ(pbm[pbm_head.size() + 1], 0x80);    // the unused low bits are 0

  QdTestMemoryHandle stream(pbm.data(), pbm.size());
  QdImageBitmap *mask;
  ASSERT_TRUE(QdImageLoadNetpbmMask(stream, &mask));
  EXPECT_EQ(QdImageBitmapGetPixel(mask, 1, 0), kBlack);
  EXPECT_EQ(QdImageBitmapGetPixel(mask, 0, 0), kWhite);
  QdImageBitmapDestroy(mask);
}

TEST(ImageNetpbm, UnpackBitsInPlaceBothWays) {
  uint8_t bytes[8] = {0b10110100};
  QdImageUnpackBits(bytes, bytes, 4, 2, true);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{2, 3, 1, 0}));
  uint8_t low[4] = {0x21};
  QdImageUnpackBits(low, low, 2, 4, false);
  EXPECT_EQ(low[0], 1);
  EXPECT_EQ(low[1], 2);
}

TEST(ImageXwd, HeadersNamesAndColourMaps) {
  Decoded named(Fixture("named.xwd"));
  QdStringRef name;
  ASSERT_TRUE(named.loader()->getName(&name));
  EXPECT_STREQ(QdStringGetCString(name), "win");
  QdValueRelease(name);
  ASSERT_TRUE(named.decode());
  EXPECT_EQ(named.pixel(0, 0), 0xFF0000FFu);  // entry 1
  EXPECT_EQ(named.pixel(1, 0), kBlack);       // an index past the map
  Decoded true32(Fixture("true32.xwd"));
  ASSERT_TRUE(true32.decode());
  EXPECT_EQ(true32.pixel(0, 0), 0xFF112233u);

  uint32_t width, height;
  Decoded ninety_nine(Fixture("header99.xwd"));
  EXPECT_FALSE(ninety_nine.loader()->getGeometry(&width, &height));
  // 500,000 bytes a line for 10,000 lines passes 4 GiB: refused before anything is read.
  Decoded over(Fixture("over4g.xwd"));
  ASSERT_TRUE(over.loader()->getGeometry(&width, &height));
  EXPECT_FALSE(over.decode());
}

}  // namespace
