// The paint tools through the image's mouse: shapes drawn from their snapshot with undo and
// redo, arcs and pies, centring, the pencil erasing with the right button, the brush stamping
// both ends of a diagonal, the select click, and the span bucket fill against a plain flood
// fill, also for regions that need many thousands of pending spans.
#include <deque>
#include <random>

#include "tests/engine/image/paint/paint_fixture.h"

namespace {

using namespace qd_paint_test;

class PaintToolsTest : public PaintTest {};

TEST_F(PaintToolsTest, TheRectangleToolDrawsAnOutlineThatUndoesAndRedoes) {
  tools_.tool = kQdPaintToolRectangle;
  Press(2, 2);
  Move(8, 8);
  Move(5, 4);
  Release();
  EXPECT_EQ(Picture(1, 1, 6, 5), "......|.####.|.#..#.|.####.|......");
  EXPECT_EQ(Count(kBlack), 10u);
  Undo();
  EXPECT_EQ(Count(kWhite), 2500u);
  Undo();
  EXPECT_EQ(Picture(1, 1, 6, 5), "......|.####.|.#..#.|.####.|......");
}

TEST_F(PaintToolsTest, FilledShapesAndCentringCoverTheWholeRectangle) {
  tools_.tool = kQdPaintToolRectangle;
  settings_.filled = true;
  settings_.brushColor = {0xFFFF, 0, 0};
  gCentered = true;
  Drag(25, 25, 35, 35);
  // 21 x 21 around the anchor: a red inside of 19 x 19 in a black outline.
  EXPECT_EQ(Count(kBlack) + Count(kRed), 21u * 21u);
  EXPECT_EQ(Count(kRed), 19u * 19u);
  EXPECT_EQ(Picture(14, 14, 3, 3), "...|.##|.#r");
}

TEST_F(PaintToolsTest, AFullArcIsAnEllipseAndAQuarterPieStartsAtTheTop) {
  tools_.tool = kQdPaintToolOval;
  Drag(10, 10, 30, 30);
  // The outline touches all four sides and leaves the centre alone.
  EXPECT_EQ(Pixel(20, 10), kBlack);
  EXPECT_EQ(Pixel(10, 20), kBlack);
  EXPECT_EQ(Pixel(20, 30), kBlack);
  EXPECT_EQ(Pixel(30, 20), kBlack);
  EXPECT_EQ(Pixel(20, 20), kWhite);
  Undo();
  ASSERT_EQ(Count(kWhite), 2500u);

  settings_.arcAngle = 90;
  settings_.startAngle = 0;
  Drag(10, 10, 30, 30);
  // The quarter from 270 to 360 degrees: the top-right, with its two radii.
  EXPECT_EQ(Pixel(27, 13), kBlack);
  EXPECT_EQ(Pixel(13, 27), kWhite);
  EXPECT_EQ(Pixel(13, 13), kWhite);
  EXPECT_EQ(Pixel(20, 15), kBlack);
  EXPECT_EQ(Pixel(25, 20), kBlack);
  EXPECT_EQ(Pixel(20, 25), kWhite);
}

TEST_F(PaintToolsTest, TheRightButtonStrokesTransparent) {
  tools_.tool = kQdPaintToolPencil;
  Drag(5, 5, 14, 5, 3);
  EXPECT_EQ(Picture(4, 5, 12, 1), ".          .");
  EXPECT_FALSE(gPaintErasing);
  tools_.tool = kQdPaintToolLine;
  Drag(5, 10, 14, 10, 3);
  EXPECT_EQ(Picture(4, 10, 12, 1), ".          .");
}

TEST_F(PaintToolsTest, TheLineSnapsToSlicesWithShift) {
  tools_.tool = kQdPaintToolLine;
  settings_.slices = 4;
  gModifierState = kQdModifierShift;
  Drag(10, 10, 30, 12);
  gModifierState = 0;
  EXPECT_EQ(Picture(10, 10, 21, 1), std::string(21, '#'));
  EXPECT_EQ(Pixel(30, 12), kWhite);
}

TEST_F(PaintToolsTest, ADiagonalBrushStampsBothEnds) {
  QdImageBitmap *dot = Filled(1, 1, kBlack);
  QdGImageRef stamp = nullptr;
  ASSERT_TRUE(QdImageBitmapCreateGImage(dot, true, &stamp));
  QdImageBitmapDestroy(dot);
  QdPaintToolSetShape(kQdPaintShapePropertyBrush, stamp, 1, 1);
  QdGImageRelease(stamp);
  settings_.brushColor = {0, 0, 0};
  tools_.tool = kQdPaintToolBrush;
  Drag(10, 10, 17, 13);
  EXPECT_EQ(Pixel(10, 10), kBlack);
  EXPECT_EQ(Pixel(17, 13), kBlack);
  EXPECT_EQ(Count(kBlack), 8u);
  Drag(20, 30, 27, 26);
  EXPECT_EQ(Pixel(20, 30), kBlack);
  EXPECT_EQ(Pixel(27, 26), kBlack);
  EXPECT_EQ(Count(kBlack), 16u);
  // Without a stamp the brush draws nothing.
  QdPaintToolSetShape(kQdPaintShapePropertyBrush, nullptr, 1, 1);
  Drag(0, 40, 40, 40);
  EXPECT_EQ(Count(kBlack), 16u);
}

TEST_F(PaintToolsTest, ASelectClickWithoutMovingLeavesNoSelection) {
  tools_.tool = kQdPaintToolSelect;
  Press(20, 20);
  Release();
  ASSERT_NE(Editable(), nullptr);
  EXPECT_FALSE(Editable()->hasSelection());
  EXPECT_EQ(gActivePaintImage.get(), nullptr);
  Drag(20, 20, 30, 25);
  EXPECT_TRUE(Editable()->hasSelection());
  EXPECT_EQ(Editable()->selection.width, 11);
  EXPECT_EQ(Editable()->selection.height, 6);
  EXPECT_EQ(gActivePaintImage.get(), &image_);
  // The image's timer moves the marquee while the selection lasts.
  EXPECT_TRUE(image_.getStateFlag(kQdImageStatePaintSelection));
  image_.finishPaintTool();
  EXPECT_FALSE(image_.getStateFlag(kQdImageStatePaintSelection));
}

TEST_F(PaintToolsTest, TheBucketFillsOnlyExactlyEqualPixels) {
  QdImageBitmap *picture = Filled(50, 50, 0xFF112233);
  QdImageBitmapSetPixel(picture, 20, 20, 0x80112233);
  SetPicture(picture);
  settings_.brushColor = {0, 0, 0};
  tools_.tool = kQdPaintToolBucket;
  Press(20, 20);
  Release();
  EXPECT_EQ(Pixel(20, 20), kBlack);
  EXPECT_EQ(Count(kBlack), 1u);
  Press(0, 0);
  Release();
  EXPECT_EQ(Count(kBlack), 2500u);
}

// A plain queue flood fill, the reference.
uint32_t ReferenceFill(const QdImageBitmap *bitmap, int32_t x, int32_t y,
                       std::vector<uint8_t> *r_mask) {
  const int32_t w = int32_t(bitmap->width), h = int32_t(bitmap->height);
  r_mask->assign(size_t(w) * size_t(h), 0);
  const uint32_t value = QdImageBitmapGetPixel(bitmap, uint32_t(x), uint32_t(y));
  std::deque<std::pair<int32_t, int32_t>> queue = {{x, y}};
  (*r_mask)[size_t(y) * size_t(w) + size_t(x)] = 255;
  uint32_t count = 0;
  while (!queue.empty()) {
    auto [px, py] = queue.front();
    queue.pop_front();
    ++count;
    const int32_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto &step : steps) {
      const int32_t nx = px + step[0], ny = py + step[1];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      uint8_t &mark = (*r_mask)[size_t(ny) * size_t(w) + size_t(nx)];
      if (mark == 0 && QdImageBitmapGetPixel(bitmap, uint32_t(nx), uint32_t(ny)) == value) {
        mark = 255;
        queue.push_back({nx, ny});
      }
    }
  }
  return count;
}

void ExpectFillMatchesReference(const QdImageBitmap *bitmap, int32_t x, int32_t y) {
  QdPaintMask mask;
  ASSERT_TRUE(QdPaintMaskPrepare(bitmap->width, bitmap->height, &mask));
  EXPECT_EQ(mask.raster.stride % 4, 0u);
  const uint32_t seed = QdImageBitmapGetPixel(bitmap, uint32_t(x), uint32_t(y));
  ASSERT_TRUE(QdImageBitmapBucketFill(bitmap, seed, &mask.raster, x, y));
  std::vector<uint8_t> expected;
  ReferenceFill(bitmap, x, y, &expected);
  uint32_t differences = 0;
  for (uint32_t row = 0; row < bitmap->height; ++row)
    for (uint32_t column = 0; column < bitmap->width; ++column)
      differences +=
          static_cast<uint8_t *>(mask.raster.pixels)[row * mask.raster.stride + column] !=
          expected[row * bitmap->width + column];
  EXPECT_EQ(differences, 0u);
  QdPaintMaskFree(&mask);
}

TEST_F(PaintToolsTest, ARegionNeedingMoreThan4096SpansFillsCompletely) {
  // A comb whose teeth hang from the top row: every tooth is a span pending at once.
  const uint32_t width = 20001, height = 40;
  QdImageBitmap *comb = Filled(width, height, kWhite);
  for (uint32_t x = 1; x < width; x += 2)
    for (uint32_t y = 1; y < height; ++y) QdImageBitmapSetPixel(comb, x, y, kBlack);
  ExpectFillMatchesReference(comb, 0, 0);
  QdImageBitmapDestroy(comb);
}

TEST_F(PaintToolsTest, TheSpanFillEqualsAFloodFillOnRandomPictures) {
  std::mt19937 random(80);
  for (int round = 0; round < 40; ++round) {
    const uint32_t w = 1 + random() % 60, h = 1 + random() % 60;
    QdImageBitmap *bitmap = Filled(w, h, kWhite);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        if (random() % 3 == 0) QdImageBitmapSetPixel(bitmap, x, y, kBlack);
    ExpectFillMatchesReference(bitmap, int32_t(random() % w), int32_t(random() % h));
    QdImageBitmapDestroy(bitmap);
  }
}

}  // namespace
