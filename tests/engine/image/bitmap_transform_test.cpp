// Scaling at each quality, quarter turns and small-angle rotation, flips and opaque bounds.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;

// Scales, rotates and flips tiny bitmaps whose expected pixels can be worked out by hand, and
// finds the bounds of what is not transparent. The helper wraps the new bitmap in the fixture's
// type, so the scaling tests need no destroy calls. Rotations and flipped copies come back as raw
// pointers, which the tests either wrap in the same way or destroy themselves.
Bitmap Scaled(const Bitmap &source, uint32_t w, uint32_t h, uint32_t quality) {
  QdImageBitmap *result = nullptr;
  EXPECT_TRUE(QdImageBitmapScale(source.bitmap, w, h, quality, &result));
  return Bitmap(result);
}

TEST(ImageBitmapTransform, SplineEnlargesAndShrinks) {
  Bitmap ramp(2, 1, {0xFF000000, 0xFF0000FF});
  Bitmap five = Scaled(ramp, 5, 1, kQdImageScaleSpline);
  // The first and last columns land on the two samples, so the steps are a quarter of 255: 0,
  // 63.75, 127.5, 191.25 and 255, rounded.
  const uint32_t blues[] = {0, 64, 128, 191, 255};
  for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(five.at(x, 0) & 0xFF, blues[x]) << x;
  EXPECT_EQ(five.at(2, 0) >> 24, 0xFFu);

  std::vector<uint32_t> row;
  for (uint32_t i = 0; i < 10; ++i) row.push_back(0xFF000000u | (i * 20) << 16);
  Bitmap ten(10, 1, row);
  Bitmap one = Scaled(ten, 1, 1, kQdImageScaleSpline);
  EXPECT_EQ(one.at(0, 0), 0xFF5A0000u);  // mean of 0, 20 .. 180 is 90

  // A single sample has no neighbour to interpolate with, so it has to fill the whole result.
  Bitmap dot(1, 1, {0xFF123456});
  Bitmap big = Scaled(dot, 10, 10, kQdImageScaleSpline);
  EXPECT_EQ(big.at(9, 9), 0xFF123456u);

  // A smooth shrink of a long ramp stays a ramp; the spline passes through every sample.
  std::vector<uint32_t> steps;
  for (uint32_t i = 0; i < 9; ++i) steps.push_back(0xFF000000u | i * 30);
  Bitmap nine(9, 1, steps);
  Bitmap three = Scaled(nine, 3, 1, kQdImageScaleSpline);
  // The middle column keeps 120, the centre sample, while smoothing draws the ends in from 0 and
  // 240 to 40 and 200.
  EXPECT_EQ(three.at(0, 0) & 0xFF, 40u);
  EXPECT_EQ(three.at(1, 0) & 0xFF, 120u);
  EXPECT_EQ(three.at(2, 0) & 0xFF, 200u);
  Bitmap seventeen = Scaled(nine, 17, 1, kQdImageScaleSpline);
  EXPECT_EQ(seventeen.at(0, 0) & 0xFF, 0u);
  EXPECT_EQ(seventeen.at(2, 0) & 0xFF, 28u);
}

TEST(ImageBitmapTransform, NearestAndBilinearStayInside) {
  Bitmap two(2, 2, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
  // Doubling turns a source pixel into a 2 × 2 block, so (1, 1) still shows the top-left pixel and
  // (2, 0) the top-right one.
  Bitmap nearest = Scaled(two, 4, 4, kQdImageScaleNearest);
  EXPECT_EQ(nearest.at(1, 1), 0xFF000000u);
  EXPECT_EQ(nearest.at(2, 0), 0xFF0000FFu);
  EXPECT_EQ(nearest.at(3, 3), 0xFFFF0000u);
  // Column x reads from x × 2 / 4: column 1 falls at 0.5, giving 127.5, rounded to 0x80, and
  // column 3 at 1.5, past the last sample. Unlike the spline above, the result is not stretched
  // from end to end.
  Bitmap bilinear = Scaled(two, 4, 1, kQdImageScaleBilinear);
  EXPECT_EQ(bilinear.at(0, 0), 0xFF000000u);
  EXPECT_EQ(bilinear.at(1, 0), 0xFF000080u);  // halfway along the top row
  EXPECT_EQ(bilinear.at(3, 0), 0xFF0000FFu);  // the last column repeats itself
  // The pixels are still opaque; the flag alone makes the bilinear result count as having partial
  // alpha.
  two->hasTransparency = true;
  Bitmap flagged = Scaled(two, 3, 3, kQdImageScaleBilinear);
  EXPECT_TRUE(flagged->hasPartialAlpha);
  // A width of zero succeeds with an empty bitmap instead of failing.
  Bitmap empty = Scaled(two, 0, 3, kQdImageScaleBilinear);
  EXPECT_EQ(empty->width, 0u);
}

TEST(ImageBitmapTransform, RotationTurnsThenRotatesTheRest) {
  Bitmap b(3, 2, {1, 2, 3, 4, 5, 6});
  QdImageBitmap *turned;
  // The turn is counterclockwise: the rows 1 2 3 and 4 5 6 become 3 6, 2 5 and 1 4.
  ASSERT_TRUE(QdImageBitmapRotate(b.bitmap, 90, false, 0, &turned));
  Bitmap quarter(turned);
  EXPECT_EQ(quarter->width, 2u);
  EXPECT_EQ(quarter->height, 3u);
  EXPECT_EQ(quarter.at(0, 0), 3u);  // the source's top-right pixel

  // 60° is a quarter turn then -30°: the same result as rotating the turned bitmap by -30.
  Bitmap square(8, 4);
  QdImageBitmapFill(square.bitmap, 0xFF808080);
  QdImageBitmap *sixty, *minus, *turned_square;
  ASSERT_TRUE(QdImageBitmapRotate(square.bitmap, 60, false, 0, &sixty));
  ASSERT_TRUE(QdImageBitmapRotate(square.bitmap, 90, false, 0, &turned_square));
  ASSERT_TRUE(QdImageBitmapRotateFast(turned_square, -30, 0, &minus));
  // The sizes have to agree first, because the comparison below takes its length from sixty alone.
  ASSERT_EQ(sixty->width, minus->width);
  ASSERT_EQ(sixty->height, minus->height);
  EXPECT_EQ(memcmp(sixty->pixels, minus->pixels, size_t(sixty->width) * sixty->height * 4), 0);
  QdImageBitmapDestroy(sixty);
  QdImageBitmapDestroy(minus);
  QdImageBitmapDestroy(turned_square);

  Bitmap solid(20, 20);
  QdImageBitmapFill(solid.bitmap, 0xFFFFFFFF);
  QdImageBitmap *smooth, *fast;
  ASSERT_TRUE(QdImageBitmapRotate(solid.bitmap, 30, true, 0, &smooth));
  ASSERT_TRUE(QdImageBitmapRotate(solid.bitmap, 30, false, 0, &fast));
  // Scanning again makes the flags describe the pixels, whatever the rotation recorded.
  QdImageBitmapCheckTransparency(smooth);
  QdImageBitmapCheckTransparency(fast);
  EXPECT_TRUE(smooth->hasPartialAlpha);  // edges fade into the background
  EXPECT_FALSE(fast->hasPartialAlpha);
  // The centre is far from the edges, so smoothing must leave it solid.
  EXPECT_EQ(QdImageBitmapGetPixel(smooth, smooth->width / 2, smooth->height / 2), 0xFFFFFFFFu);
  QdImageBitmapDestroy(smooth);
  QdImageBitmapDestroy(fast);
}

TEST(ImageBitmapTransform, FlipsAndOpaqueBounds) {
  Bitmap b(3, 2, {1, 2, 3, 4, 5, 6});
  // Flipping both ways is a half turn, which reverses the pixel order.
  QdImageBitmapFlip(b.bitmap, true, true);
  const uint32_t half_turn[] = {6, 5, 4, 3, 2, 1};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(b.at(i % 3, i / 3), half_turn[i]) << i;
  QdImageBitmap *copy;
  ASSERT_TRUE(QdImageBitmapCopyFlippedVertical(b.bitmap, &copy));
  // The bitmap now reads 6 5 4 over 3 2 1, so the flipped copy starts with 3.
  EXPECT_EQ(QdImageBitmapGetPixel(copy, 0, 0), 3u);
  QdImageBitmapDestroy(copy);

  Bitmap clear(5, 4, std::vector<uint32_t>(20, 0));
  clear->hasTransparency = true;
  QdRectangle none = QdImageBitmapGetOpaqueBounds(clear.bitmap, 0);
  EXPECT_EQ(none.width, 0);
  EXPECT_EQ(none.height, 0);
  // The indices are row × 5 + column, giving the pixels (1, 2) and (3, 1). The box spans columns 1
  // to 3 and rows 1 to 2, so it has to combine both, and the half-transparent one counts.
  clear->pixels[2 * 5 + 1] = 0xFF000000;
  clear->pixels[1 * 5 + 3] = 0x80000000;
  QdRectangle some = QdImageBitmapGetOpaqueBounds(clear.bitmap, 0);
  EXPECT_EQ(some.x, 1);
  EXPECT_EQ(some.y, 1);
  EXPECT_EQ(some.width, 3);
  EXPECT_EQ(some.height, 2);
}

}  // namespace
