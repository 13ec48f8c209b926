// XBM and XPM: "#define" lines and the picture name, the centred hot spot, where XBM data
// starts, least significant bits first, XPM colour-type preference, transparency, keys missing
// from the table, and the #define form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Decoded;
using qd_image_test::Fixture;

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

std::vector<uint8_t> Bytes(const std::string &text) {
  return {text.begin(), text.end()};
}

TEST(ImageXbm, HotSpotNameAndRows) {
  Decoded centred(Fixture("centred.xbm"));
  int32_t x, y;
  ASSERT_TRUE(centred.loader()->getHotSpot(&x, &y));
  EXPECT_EQ(x, 5);  // "other_x_hot" has another base name and is ignored
  EXPECT_EQ(y, 1);
  QdStringRef name;
  ASSERT_TRUE(centred.loader()->getName(&name));
  EXPECT_STREQ(QdStringGetCString(name), "dot");
  QdValueRelease(name);
  ASSERT_TRUE(centred.decode());
  // The 0xff on the "_bits[] = {" line is lost: row 0 is 0x01, 0x02.
  EXPECT_EQ(centred.pixel(0, 0), kBlack);
  EXPECT_EQ(centred.pixel(1, 0), kWhite);
  EXPECT_EQ(centred.pixel(9, 0), kBlack);
  EXPECT_EQ(centred.pixel(7, 1), kBlack);
  EXPECT_EQ(centred.pixel(8, 1), kWhite);

  Decoded hot(Fixture("hot.xbm"));
  ASSERT_TRUE(hot.loader()->getHotSpot(&x, &y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);

  for (const char *bad :
       {"#define a_width 0\n#define a_height 1\nstatic char a_bits[] = {\n0x0\n",
        "#define a_width 8\n#define a_height 1\nstatic char b_bits[] = {\n0x0\n",
        "#define a_width x\n#define a_height 1\nstatic char a_bits[] = {\n0\n",
        "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = {\n0x0,\n"}) {
    Decoded refused(Bytes(bad));
    EXPECT_FALSE(refused.decode()) << bad;
  }
}

TEST(ImageXpm, ColourTypesKeysAndForms) {
  Decoded cm(Fixture("cm.xpm"));
  ASSERT_TRUE(cm.decode());
  EXPECT_EQ(cm.pixel(0, 0), kRed);    // m white, then c red
  EXPECT_EQ(cm.pixel(1, 0), kRed);    // c red, then m white
  EXPECT_EQ(cm.pixel(2, 0), kBlack);  // "?" is not in the table
  EXPECT_FALSE(cm.bitmap()->hasTransparency);

  // The #define form sniffs as XBM (and fails there); the XPM loader reads it.
  Decoded sniffed(Fixture("define.xpm"));
  EXPECT_EQ(sniffed.format(), kQdImageFormatXbm);
  EXPECT_FALSE(sniffed.decode());
  Decoded define(Fixture("define.xpm"), kQdImageFormatXpm);
  ASSERT_TRUE(define.decode());
  EXPECT_EQ(define.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(define.pixel(1, 0), kBlack);

  std::string clear =
      "/* XPM */\nstatic char *c[] = {\n\"2 1 2 2\",\n\"aac None\",\n"
      "\"bbc #0000ff\",\n\"aabb\"\n};\n";
  Decoded transparent(Bytes(clear));
  ASSERT_TRUE(transparent.decode());
  EXPECT_EQ(transparent.pixel(0, 0), 0u);
  EXPECT_EQ(transparent.pixel(1, 0), 0xFF0000FFu);
  EXPECT_TRUE(transparent.bitmap()->hasTransparency);

  for (const char *bad :
       {"/* XPM */\nstatic char *c[] = {\n\"1 1 1 5\",\n\"aaaaac red\",\n\"aaaaa\"\n",
        "/* XPM */\nstatic char *c[] = {\n\"1 1 1 1\",\n\"a c nosuchcolour\",\n\"a\"\n",
        "/* XPM */\nstatic char *c[] = {\n\"2 1 1 1\",\n\"a c red\",\n\"a\"\n",
        "/* XPM */\nstatic char *c[] = {\n\"1 1 1\",\n\"a c red\",\n\"a\"\n"}) {
    Decoded refused(Bytes(bad));
    EXPECT_FALSE(refused.decode()) << bad;
  }
}

}  // namespace
