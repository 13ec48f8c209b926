// Pixel services: transparency flags, flattening onto white, alpha from black and white
// drawings, regions from alpha, masks, 16-bit region rectangles and print arcs.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs pixel and region services on rasters of a few pixels, small enough to work out each
// expected value by hand. The raster made here does not own its pixels: it points into the
// caller's vector, so a service that writes to it changes the vector the test then compares, and
// the vector must not be resized meanwhile. Rows are packed at four bytes a pixel, and the height
// is the pixel count divided by the width. Regions are made by the services and destroyed by the
// tests.
QdGRaster Raster(std::vector<uint32_t> &pixels, uint32_t width) {
  return QdGRaster{kQdGRasterFormatPremultipliedARGB, width, uint32_t(pixels.size() / width),
                   width * 4, pixels.data()};
}

TEST(BitmapFunctionsTest, PartialAlphaIsFlattenedOntoWhite) {
  std::vector<uint32_t> pixels = {0xFF102030, 0x00000000, 0x80404040};
  QdGRaster raster = Raster(pixels, 3);
  const QdUiTransparency flags = QdUiRasterGetTransparency(raster);
  EXPECT_TRUE(flags.has_transparency);
  EXPECT_TRUE(flags.has_partial_alpha);
  QdUiRasterFlattenOntoWhite(&raster);
  // The last pixel has alpha 0x80 and channels of 0x40 already multiplied by it. White adds the
  // missing 255 - 128 = 127, and 64 + 127 = 191, or 0xBF. The fully clear pixel becomes plain
  // white.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF102030, 0xFFFFFFFF, 0xFFBFBFBF}));
  EXPECT_FALSE(QdUiRasterGetTransparency(raster).has_transparency);
}

TEST(BitmapFunctionsTest, AlphaComesFromTheDrawingOnBlackAndWhite) {
  std::vector<uint32_t> black = {0xFF000000, 0xFFFF0000, 0xFF800000};
  std::vector<uint32_t> white = {0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000};
  std::vector<uint32_t> out(3);
  QdGRaster output = Raster(out, 3);
  const QdUiTransparency flags =
      QdUiRasterAlphaFromBlackAndWhite(Raster(black, 3), Raster(white, 3), &output);
  // The pixel simply shows whichever background it is drawn on, so nothing was drawn there.
  EXPECT_EQ(out[0] >> 24, 0u);
  EXPECT_EQ(out[1], 0xFFFF0000u);
  // Red rises from 0x80 on black to 0xFF on white, a gain of 0x7F, and 0xFF - 0x7F = 0x80. Green
  // and blue do not change, so the expected alpha follows red.
  EXPECT_EQ(out[2] >> 24, 0x80u);
  EXPECT_TRUE(flags.has_partial_alpha);
}

TEST(BitmapFunctionsTest, RegionFromAlphaHoldsTheOpaqueRuns) {
  std::vector<uint32_t> clear(6, 0);
  QdGRegionRef region = nullptr;
  ASSERT_TRUE(QdUiRegionCreateFromAlpha(Raster(clear, 3), &region));
  EXPECT_TRUE(QdGRegionIsEmpty(region));
  // Destroyed here because the same variable receives the next region.
  QdGRegionDestroy(region);

  // Two rows of three. An alpha of 1 already counts as inside, so the first row gives a run over
  // columns 1 and 2.
  std::vector<uint32_t> pixels = {0, 0xFF000000, 0x01000000, 0xFF000000, 0, 0};
  ASSERT_TRUE(QdUiRegionCreateFromAlpha(Raster(pixels, 3), &region));
  EXPECT_FALSE(QdGRegionContainsPoint(region, 0, 0));
  EXPECT_TRUE(QdGRegionContainsPoint(region, 1, 0));
  EXPECT_TRUE(QdGRegionContainsPoint(region, 2, 0));
  EXPECT_TRUE(QdGRegionContainsPoint(region, 0, 1));
  EXPECT_FALSE(QdGRegionContainsPoint(region, 1, 1));
  QdGRegionDestroy(region);
}

TEST(BitmapFunctionsTest, MaskScalesInsideAndClearsOutside) {
  std::vector<uint32_t> pixels(4, 0xFFFFFFFF);
  QdGRaster raster = Raster(pixels, 2);
  // This format carries no alpha, so applying the mask also has to change it to one that does.
  raster.format = kQdGRasterFormatXRGB;
  uint8_t mask_bytes[] = {128};
  const QdGRaster mask = {kQdGRasterFormatA8, 1, 1, 1, mask_bytes};
  QdUiRasterApplyMask(&raster, mask, 1, 1);
  // The one mask pixel lands on column 1, row 1, and scales all four channels: 255 * 128 / 255 =
  // 128, or 0x80. The other three pixels lie outside the mask and are cleared.
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0, 0, 0x80808080}));
  EXPECT_EQ(raster.format, uint32_t(kQdGRasterFormatPremultipliedARGB));

  std::vector<uint32_t> away(4, 0xFFFFFFFF);
  QdGRaster outside = Raster(away, 2);
  // Placed at 5, 5 the mask misses the 2 by 2 raster entirely, so every pixel counts as outside.
  QdUiRasterApplyMask(&outside, mask, 5, 5);
  EXPECT_EQ(away, std::vector<uint32_t>(4, 0));
}

TEST(BitmapFunctionsTest, RegionRectanglesClampToSixteenBits) {
  QdGRegionRef region = nullptr;
  ASSERT_TRUE(QdGRegionCreate(&region));
  ASSERT_TRUE(QdGRegionAddRect(region, QdGIntegerRectangle{-40000, 5, 100, 70000}));
  std::vector<QdRectangle> rects;
  ASSERT_TRUE(QdUiRegionGetRectangles(region, &rects));
  ASSERT_EQ(rects.size(), 1u);
  // The position is held to the signed 16-bit range, while the height of 70000 is held to the
  // unsigned maximum of 65535.
  EXPECT_EQ(rects[0].x, -32768);
  EXPECT_EQ(rects[0].y, 5);
  EXPECT_EQ(rects[0].height, 65535);
  QdGRegionDestroy(region);
}

TEST(BitmapFunctionsTest, PrintArcs) {
  QdUiPrintArc arc = QdUiComputePrintArc(false, 0, 0, 1, 1, 0, 45);
  EXPECT_EQ(arc.kind, QdUiPrintArc::kArc);
  EXPECT_EQ(arc.end_x, 0);
  EXPECT_EQ(arc.end_y, 1);
  // 450 and 90 lie a full turn of 360 degrees apart, which makes a whole ellipse. In the next line
  // both angles are equal, so there is nothing to draw.
  EXPECT_EQ(QdUiComputePrintArc(false, 0, 0, 10, 10, 450, 90).kind, QdUiPrintArc::kEllipse);
  EXPECT_EQ(QdUiComputePrintArc(true, 0, 0, 10, 10, 90, 90).kind, QdUiPrintArc::kNothing);
  arc = QdUiComputePrintArc(true, 0, 0, 9, 9, 0, 90);
  EXPECT_EQ(arc.kind, QdUiPrintArc::kPie);
  // A width of 9 from 0 gives a right edge of 10, one past the far side.
  EXPECT_EQ(arc.right, 10);
  // The point (15, 5) is level with the middle of the box and beyond its edge at 10, so it gives
  // the direction of angle 0 and not a spot on the outline.
  EXPECT_EQ(arc.start_x, 15);
  EXPECT_EQ(arc.start_y, 5);
}

TEST(BitmapFunctionsTest, CursorTableAndUnsupportedAnswers) {
  EXPECT_EQ(QdUiStandardCursor(0), kQdUiCursorNone);
  EXPECT_EQ(QdUiStandardCursor(6), kQdUiCursorWait);
  EXPECT_EQ(QdUiStandardCursor(9), kQdUiCursorIBeam);
  EXPECT_EQ(QdUiStandardCursor(28), kQdUiCursorSize);
  EXPECT_EQ(QdUiStandardCursor(29), kQdUiCursorArrow);
  EXPECT_STREQ(QdUiSystemCursorName(kQdUiCursorIBeam), "text");
  // An unsupported feature can answer in different forms: a result code, a fixed text such as
  // "0.0", or a flag.
  EXPECT_EQ(QdUiGetUnsupportedAnswer(kQdUiFeatureRecordLoudness).result,
            QdUiUnsupportedAnswer::kNotSupported);
  EXPECT_STREQ(QdUiGetUnsupportedAnswer(kQdUiFeaturePlayerVersion).value, "0.0");
  EXPECT_TRUE(QdUiGetUnsupportedAnswer(kQdUiFeatureAnswerEffect).clears_it);
}

}  // namespace
