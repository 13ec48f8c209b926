// GIF: composition on the logical screen, the disposal methods against a transparent index,
// blocks outside the screen, delays, interlacing, the frame count, and the failures.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Decoded;
using qd_image_test::Fixture;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

TEST(ImageGif, ABlockSmallerThanTheScreenLeavesTransparencyAround) {
  Decoded gif(Fixture("small_block.gif"));
  uint32_t width, height, count;
  ASSERT_TRUE(gif.loader()->getGeometry(&width, &height));
  EXPECT_EQ(width, 4u);
  ASSERT_TRUE(gif.loader()->getFrameCount(&count));  // decodes the whole file
  EXPECT_EQ(count, 1u);
  ASSERT_TRUE(gif.decode());
  EXPECT_EQ(gif.pixel(0, 0), 0u);
  EXPECT_EQ(gif.pixel(1, 1), kRed);
  EXPECT_EQ(gif.pixel(2, 2), kWhite);
  EXPECT_TRUE(gif.bitmap()->hasTransparency);
  EXPECT_FALSE(gif.bitmap()->hasPartialAlpha);
}

TEST(ImageGif, ABlockOutsideTheScreenStillMakesAFrame) {
  Decoded gif(Fixture("outside.gif"));
  ASSERT_TRUE(gif.decode());
  ASSERT_EQ(gif.count(), 2u);
  EXPECT_EQ(gif.pixel(3, 3, 1), kRed);  // not drawn
}

TEST(ImageGif, DisposalDecidesWhatShowsThroughTransparentPixels) {
  struct Case {
    const char *file;
    uint32_t second_frame_left;
  } cases[] = {{"dispose0.gif", 0}, {"dispose1.gif", kRed}, {"dispose2.gif", 0}};
  for (const Case &c : cases) {
    Decoded gif(Fixture(c.file));
    ASSERT_TRUE(gif.decode()) << c.file;
    ASSERT_EQ(gif.count(), 2u);
    EXPECT_EQ(gif.frame(0).duration, 70u) << c.file;  // a delay of 7 hundredths
    EXPECT_EQ(gif.frame(1).duration, 0u);
    EXPECT_EQ(gif.pixel(0, 0, 0), kRed);
    EXPECT_EQ(gif.pixel(0, 0, 1), kGreen) << c.file;
    EXPECT_EQ(gif.pixel(1, 0, 1), c.second_frame_left) << c.file;
  }
}

TEST(ImageGif, InterlacedAndBrokenFiles) {
  Decoded interlaced(Fixture("interlaced.gif"));
  ASSERT_TRUE(interlaced.decode());
  EXPECT_EQ(interlaced.pixel(0, 0), kBlue);
  Decoded truncated(Fixture("truncated.gif"));
  EXPECT_FALSE(truncated.decode());
  // A 65535 × 65535 screen with 1,000 blocks is refused at the header.
  Decoded huge(Fixture("huge_screen.gif"));
  uint32_t width, height;
  EXPECT_FALSE(huge.loader()->getGeometry(&width, &height));
  EXPECT_FALSE(huge.decode());
}

TEST(ImageGif, FramesPastThePictureLimitFail) {
  QdImageLimits limits = QdImageGetLimits();
  limits.maxPictureBytes = 2 * 4;  // one 2 × 1 frame
  qd_image_test::ScopedLimits lowered(limits);
  Decoded gif(Fixture("dispose1.gif"));
  EXPECT_FALSE(gif.decode());
}

}  // namespace
