// The editable representation: one level of undo that swaps back and forth, rotation of the
// whole picture or within a locked one, dragging and copying the selection, pasting a bitmap
// larger than the picture, and the polygon's vertex limit.
#include "tests/engine/image/paint/paint_fixture.h"

namespace {

using namespace qd_paint_test;

// A stamp of the size, opaque black, as the brush takes it.
void SetBrush(uint32_t side) {
  // The assertion below leaves only this helper, so a test calling it would carry on without a
  // brush.
  QdImageBitmap *bitmap = Filled(side, side, kBlack);
  QdGImageRef stamp = nullptr;
  ASSERT_TRUE(QdImageBitmapCreateGImage(bitmap, true, &stamp));
  QdImageBitmapDestroy(bitmap);
  QdPaintToolSetShape(kQdPaintShapePropertyBrush, stamp, 1, 1);
  // Only the reference made here is given up; the tool goes on using the shape after this.
  QdGImageRelease(stamp);
}

class EditableRepTest : public PaintTest {};

TEST_F(EditableRepTest, UndoAfterSelectAllShowsNoChange) {
  image_.selectAll();
  ASSERT_NE(Editable(), nullptr);
  EXPECT_TRUE(Editable()->hasSelection());
  EXPECT_EQ(Editable()->selection.width, 50);
  Undo();
  // All 50 × 50 pixels are white again, so lifting the selection has left no hole.
  EXPECT_EQ(Count(kWhite), 2500u);
}

TEST_F(EditableRepTest, UndoRestoresThePictureAndUndoAgainTheStroke) {
  SetBrush(3);
  settings_.brushColor = {0, 0, 0};
  tools_.tool = kQdPaintToolBrush;
  Drag(10, 10, 20, 10);
  const uint32_t painted = Count(kBlack);
  // The press and the move cover x 10 to 20, which is 11 positions. A brush 3 wide adds one column
  // at each end, giving 13 columns by 3 rows.
  EXPECT_EQ(painted, 13u * 3u);
  Undo();
  EXPECT_EQ(Count(kWhite), 2500u);
  Undo();
  EXPECT_EQ(Count(kBlack), painted);
}

TEST_F(EditableRepTest, RotatingAWholePictureSwapsItsSidesAroundItsCentre) {
  image_.rect = {100, 100, 40, 20};
  SetPicture(Filled(40, 20, kBlack));
  image_.rotate(90);
  EXPECT_EQ(image_.rect.width, 20);
  EXPECT_EQ(image_.rect.height, 40);
  // The centre stays at (120, 110): 120 - 20 / 2 = 110 and 110 - 40 / 2 = 90.
  EXPECT_EQ(image_.rect.x, 110);
  EXPECT_EQ(image_.rect.y, 90);
  EXPECT_EQ(Count(kBlack), 800u);

  // A locked picture keeps its size and shows the middle of the turned pixels.
  QdImage locked;
  locked.rect = {0, 0, 40, 20};
  locked.setFlag(true, kQdObjectFlagLockLocation);
  QdImageBitmap *bitmap = Filled(40, 20, kBlack);
  ASSERT_TRUE(locked.setBitmap(bitmap, false));
  QdImageBitmapDestroy(bitmap);
  locked.rotate(90);
  EXPECT_EQ(locked.rect.width, 40);
  EXPECT_EQ(locked.rect.height, 20);
  QdImageBitmap *turned = nullptr;
  ASSERT_TRUE(locked.lockBitmap(&turned, false, false));
  EXPECT_EQ(turned->width, 40u);
  // The turned pixels are 20 wide and centred in 40 columns, so they cover columns 10 to 29.
  // Column 20 is black and column 0 is transparent.
  EXPECT_EQ(QdImageBitmapGetPixel(turned, 20, 10), kBlack);
  EXPECT_EQ(QdImageBitmapGetPixel(turned, 0, 10) >> 24, 0u);
  locked.unlockBitmap(turned);
}

TEST_F(EditableRepTest, RotatingATransparentSelectionLeavesItEmpty) {
  SetPicture(Filled(50, 50, 0));
  image_.selectAll();
  image_.rotate(45);
  // A 50 pixel square turned by 45 degrees needs about 71 pixels, but turning a selection must not
  // resize the image.
  EXPECT_EQ(image_.rect.width, 50);
  EXPECT_EQ(Count(0), 2500u);
}

TEST_F(EditableRepTest, ControlDraggingASelectionLeavesACopyBehind) {
  QdImageBitmap *picture = Filled(50, 50, kWhite);
  for (uint32_t y = 5; y < 10; ++y)
    for (uint32_t x = 5; x < 10; ++x) QdImageBitmapSetPixel(picture, x, y, kBlack);
  SetPicture(picture);
  tools_.tool = kQdPaintToolSelect;
  // Both ends of the drag belong to the selection, so 5 to 9 is 5 wide.
  Drag(5, 5, 9, 9);
  ASSERT_TRUE(Editable()->hasSelection());
  EXPECT_EQ(Editable()->selection.width, 5);
  gModifierState = kQdModifierCommand;
  // The press falls inside the selection, so this drags it, by (20, 10), and the square from (5,
  // 5) is copied to (25, 15).
  Drag(7, 7, 27, 17);
  gModifierState = 0;
  // Ends the floating selection, so that the picture read below contains it.
  image_.finishPaintTool();
  EXPECT_EQ(Picture(5, 5, 5, 1), "#####");
  EXPECT_EQ(Picture(25, 15, 5, 5), "#####|#####|#####|#####|#####");
  EXPECT_EQ(Count(kBlack), 50u);

  // Without the control key the selection moves and leaves a hole.
  Drag(24, 14, 30, 30);
  ASSERT_TRUE(Editable()->hasSelection());
  // Moves by 10 columns: the square leaves x 25 transparent and arrives at x 35.
  Drag(26, 16, 36, 16);
  image_.finishPaintTool();
  EXPECT_EQ(Picture(25, 15, 1, 1), " ");
  EXPECT_EQ(Picture(35, 15, 5, 1), "#####");
}

TEST_F(EditableRepTest, APastedBitmapLargerThanThePictureIsCentredAndClipped) {
  QdImage source;
  source.rect = {0, 0, 70, 10};
  QdImageBitmap *red = Filled(70, 10, kRed);
  ASSERT_TRUE(source.setBitmap(red, false));
  QdImageBitmapDestroy(red);
  image_.pasteFromImage(&source);
  ASSERT_NE(Editable(), nullptr);
  // Centring gives (50 - 70) / 2 = -10 and (50 - 10) / 2 = 20. Only 50 of the 70 columns fit,
  // hence 500 red pixels.
  EXPECT_EQ(Editable()->selection.x, -10);
  EXPECT_EQ(Editable()->selection.y, 20);
  EXPECT_EQ(gEngineSettings.tool, kQdPaintToolSelect);
  image_.finishPaintTool();
  EXPECT_EQ(Count(kRed), 500u);
  EXPECT_EQ(Picture(0, 19, 1, 12), ".|r|r|r|r|r|r|r|r|r|r|.");
}

TEST_F(EditableRepTest, APolygonTakesAtMostTheMaximumPointsLessOne) {
  tools_.tool = kQdPaintToolPolygon;
  const uint32_t limit = screen_->getMaxPoints();
  Press(1, 1);
  Release();
  for (uint32_t i = 0; i < limit + 5; ++i) {
    // The points run along rows of 40 starting at (2, 2), so none falls on the first vertex at (1,
    // 1), which would close the polygon early.
    Press(int32_t(2 + i % 40), int32_t(2 + (i / 40) % 40));
    Release();
  }
  EXPECT_EQ(gPaintPoints.count, limit - 1);
  EXPECT_TRUE(Editable()->isTracking());
  // A click on the first vertex closes it.
  Press(1, 1);
  Release();
  EXPECT_FALSE(Editable()->isTracking());
  // Closing the polygon also frees the shared point list.
  EXPECT_EQ(gPaintPoints.points, nullptr);
}

TEST_F(EditableRepTest, EndingEditingStoresThePaintedPicture) {
  tools_.tool = kQdPaintToolPencil;
  Drag(0, 0, 9, 0);
  image_.endEditing();
  EXPECT_FALSE(image_.isEditing());
  // Read after editing has ended, so the stroke must have reached the stored picture. It covers x
  // 0 to 9, and the eleventh pixel stays white.
  EXPECT_EQ(Picture(0, 0, 11, 1), "##########.");
}

}  // namespace
