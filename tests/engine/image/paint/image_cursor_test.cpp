// Paint-tool shapes and image cursors: a brush larger than the display's largest cursor gives
// a scaled cursor and hot spot while its stamp keeps its size, a drawing gives no stamp and
// leaves the cursor, a display without alpha cursors gets hard dithered edges, and the cursor
// property's cache frees its cursor before making the next.
#include "tests/engine/image/paint/paint_fixture.h"

namespace {

using namespace qd_paint_test;

class ImageCursorTest : public PaintTest {
 protected:
  // The image cursor the standard table shows for the brush tool, 0 for a system cursor.
  uint32_t BrushCursor() {
    const QdUiCursor *cursor = screen_->getCursorOfId(2);
    return cursor->kind == QdUiCursor::kImage ? cursor->value : 0;
  }
};

TEST_F(ImageCursorTest, ABrushLargerThanTheLargestCursorIsScaledForTheCursorOnly) {
  QdImage brush;
  brush.rect = {0, 0, 64, 48};
  SetPictureOf(brush, Filled(64, 48, kBlack));
  brush.hotSpotX = 33, brush.hotSpotY = 17;
  brush.setAsPaintToolShape(kQdPaintShapePropertyBrush);
  const QdPaintToolShape *shape = QdPaintToolGetShape(kQdPaintToolBrush);
  ASSERT_NE(shape->image, nullptr);
  EXPECT_EQ(QdGImageGetWidth(shape->image), 64u);
  EXPECT_EQ(shape->hotX, 33);
  const auto *made = device_->findImageCursor(BrushCursor());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->width, 32u);
  EXPECT_EQ(made->height, 24u);
  // 32 x 33 / 64 = 16 and 32 x 17 / 64 = 8, 1-based; the device counts from 0.
  EXPECT_EQ(made->hot_x, 15);
  EXPECT_EQ(made->hot_y, 7);

  // A smaller largest side scales further.
  device_->setCursorLimits(16, true, true);
  brush.setAsPaintToolShape(kQdPaintShapePropertyBrush);
  EXPECT_EQ(device_->findImageCursor(BrushCursor())->width, 16u);
  EXPECT_EQ(device_->getImageCursorCount(), 1u);
}

TEST_F(ImageCursorTest, AVectorBrushHasNoStampAndKeepsTheOldCursor) {
  QdImage dot;
  dot.rect = {0, 0, 4, 4};
  SetPictureOf(dot, Filled(4, 4, kBlack));
  dot.setAsPaintToolShape(kQdPaintShapePropertyBrush);
  const uint32_t before = BrushCursor();
  ASSERT_NE(before, 0u);

  QdImage drawing;
  drawing.rect = {0, 0, 20, 20};
  QdImageRep *rep = nullptr;
  ASSERT_TRUE(QdImageRepCreateVector("ZTD", 3, &rep));
  drawing.setRep(rep);
  QdImageRepRelease(rep);
  drawing.setAsPaintToolShape(kQdPaintShapePropertyBrush);
  EXPECT_EQ(QdPaintToolGetShape(kQdPaintToolBrush)->image, nullptr);
  EXPECT_EQ(BrushCursor(), before);
}

TEST_F(ImageCursorTest, WithoutAlphaCursorsSoftEdgesAreDitheredHard) {
  QdImageBitmap *soft = Filled(8, 8, 0x80000000);
  for (uint32_t i = 2; i < 6; ++i) QdImageBitmapSetPixel(soft, i, i, kBlack);
  QdImage image;
  image.rect = {0, 0, 8, 8};
  SetPictureOf(image, soft);
  for (bool alpha : {true, false}) {
    device_->setCursorLimits(32, alpha, true);
    QdUiCursor *cursor = image.buildCursor();
    ASSERT_NE(cursor, nullptr);
    const auto *made = device_->findImageCursor(cursor->value);
    ASSERT_NE(made, nullptr);
    uint32_t partial = 0;
    for (uint32_t pixel : made->pixels) partial += (pixel >> 24) != 0 && (pixel >> 24) != 255;
    if (alpha)
      EXPECT_EQ(partial, 60u);
    else
      EXPECT_EQ(partial, 0u);
    screen_->freeCursor(cursor);
  }

  // Without colour the cursor is black and white.
  device_->setCursorLimits(32, true, false);
  image.setFlag(false, kQdObjectFlagVisible);
  SetPictureOf(image, Filled(8, 8, kRed));
  QdUiCursor *cursor = image.buildCursor();
  ASSERT_NE(cursor, nullptr);
  for (uint32_t pixel : device_->findImageCursor(cursor->value)->pixels)
    EXPECT_TRUE(pixel == kBlack || pixel == kWhite || pixel == 0) << std::hex << pixel;
  screen_->freeCursor(cursor);
}

TEST_F(ImageCursorTest, MakingASecondCursorFreesTheFirst) {
  QdImage image;
  image.rect = {0, 0, 8, 8};
  SetPictureOf(image, Filled(8, 8, kBlack));
  QdUiCursor *first = image.makeCursor(false);
  ASSERT_NE(first, nullptr);
  const uint32_t first_id = first->value;
  QdUiCursor *second = image.makeCursor(false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(device_->findImageCursor(first_id), nullptr);
  EXPECT_EQ(device_->getImageCursorCount(), 1u);
  // The default cursor's cache is another.
  ASSERT_NE(image.makeCursor(true), nullptr);
  EXPECT_EQ(device_->getImageCursorCount(), 2u);
}

TEST_F(ImageCursorTest, AnImageLocksAsAPatternOfItsPicture) {
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(image_.lockPattern(&pattern));
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(QdPatternGetSize(pattern, width, height));
  EXPECT_EQ(width, 50u);
  QdPatternRelease(pattern);
}

}  // namespace
