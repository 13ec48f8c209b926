// The magnify control: with no image magnified it draws nothing and takes no mouse; with one it
// draws the enlarged pixels, maps its points back into the image, takes the cursor once per
// entry, ends the magnification when it closes, and its record is tag 16.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

class MagnifyTest : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    QdControlsLibraryInitialize();
    magnify_ = new QdMagnify;
    magnify_->id = stack_->allocateObjectId();
    magnify_->rect = {0, 0, 64, 64};
    stack_->appendControl(magnify_);
    card_->appendEntry(magnify_->id);
    image_ = new QdImage;
    image_->id = stack_->allocateObjectId();
    image_->rect = {10, 20, 16, 16};
    QdImageBitmap *bitmap = nullptr;
    ASSERT_TRUE(QdImageBitmapCreate(16, 16, &bitmap));
    for (uint32_t y = 0; y < 16; y++)
      for (uint32_t x = 0; x < 16; x++)
        bitmap->pixels[y * (bitmap->stride / 4) + x] = (x + y) % 2 == 0 ? 0xFFFF0000 : 0xFF0000FF;
    image_->setBitmap(bitmap, false);
    QdImageBitmapDestroy(bitmap);
    stack_->appendControl(image_);
    card_->appendEntry(image_->id);
    magnify_->open();
  }
  void TearDown() override {
    gMagnifiedImage = QdObjectHandle();
    gMagnifyRect = {0, 0, 0, 0};
    EventFixture::TearDown();
  }
  void Magnify() {
    gMagnifiedImage = QdObjectHandle(image_);
    image_->state |= kQdImageStateMagnifying;
    gMagnifyRect = {4, 6, 8, 8};
    gMagnifyZoom = 8;
  }
  std::vector<uint32_t> Drawn() {
    std::vector<uint32_t> pixels(64 * 64, 0x12345678);
    QdGraphicsContext context(64, 64, 64 * 4, pixels.data(), true);
    EXPECT_TRUE(magnify_->draw(&context, magnify_->rect, false, false));
    return pixels;
  }

  QdMagnify *magnify_ = nullptr;
  QdImage *image_ = nullptr;
};

TEST_F(MagnifyTest, WithNoImageMagnifiedItDrawsNothingAndIgnoresTheMouse) {
  EXPECT_TRUE(gMagnifyWindow.refersTo(magnify_));
  EXPECT_FALSE(magnify_->mouseMove(5, 5));
  EXPECT_FALSE(magnify_->mouseDown(1));
  EXPECT_FALSE(magnify_->mouseUp(1, false));
  EXPECT_FALSE(magnify_->doubleDown(1));
  EXPECT_FALSE(magnify_->doubleUp(1));
  EXPECT_FALSE(magnify_->focusNext(true));
  for (uint32_t pixel : Drawn()) ASSERT_EQ(pixel, 0x12345678u);
}

TEST_F(MagnifyTest, ItDrawsEachPixelOfTheAreaAsASquareOfTheZoom) {
  Magnify();
  const std::vector<uint32_t> pixels = Drawn();
  // Square (column, row) shows image pixel (4 + column, 6 + row): red where the sum is even.
  for (int row = 0; row < 8; row++)
    for (int column = 0; column < 8; column++) {
      const bool red = (4 + column + 6 + row) % 2 == 0;
      for (auto [dx, dy] : {std::pair{0, 0}, {7, 7}, {3, 5}}) {
        const uint32_t pixel = pixels[size_t((row * 8 + dy) * 64 + column * 8 + dx)];
        ASSERT_EQ(pixel & 0xFFFFFF, red ? 0xFF0000u : 0x0000FFu) << column << "," << row;
      }
    }
}

TEST_F(MagnifyTest, PointsMapBackAndTheCursorIsTakenOncePerEntry) {
  Magnify();
  EXPECT_TRUE(magnify_->mouseMove(17, 9));
  // 17 / 8 + image x 10 + area x 4; 9 / 8 + 20 + 6.
  EXPECT_EQ(image_->lastMouseX, 16);
  EXPECT_EQ(image_->lastMouseY, 27);
  EXPECT_EQ(magnify_->cursorSet, 1);
  const uint32_t cursor = stack_->cursor;
  stack_->cursor = kQdStackNoCursor;
  EXPECT_TRUE(magnify_->mouseMove(20, 20));
  EXPECT_EQ(stack_->cursor, kQdStackNoCursor);
  magnify_->releaseMouseFocus();
  EXPECT_EQ(magnify_->cursorSet, 0);
  EXPECT_TRUE(magnify_->mouseMove(20, 20));
  EXPECT_EQ(stack_->cursor, cursor);
  EXPECT_TRUE(magnify_->mouseDown(1));
  EXPECT_FALSE(magnify_->mouseDown(1));  // pressed already
  EXPECT_FALSE(magnify_->mouseUp(1, false));
  EXPECT_FALSE(image_->getStateFlag(kQdObjectStatePressed));
}

TEST_F(MagnifyTest, ClosingEndsTheMagnificationButLeavesThePaletteOpen) {
  Magnify();
  const uint32_t opened = stack_->getOpenCount();
  magnify_->close();
  EXPECT_EQ(gMagnifiedImage.get(), nullptr);
  EXPECT_FALSE(image_->getStateFlag(kQdImageStateMagnifying));
  EXPECT_EQ(gMagnifyWindow.get(), nullptr);
  EXPECT_EQ(stack_->getOpenCount(), opened);
  magnify_->open();
}

TEST_F(MagnifyTest, TheRecordIsTagSixteenAndCopiesKeepTheObject) {
  magnify_->setNameFromCString("Zoom");
  const Bytes bytes = WrittenRecord(magnify_);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], kQdObjectTagMagnify);
  QdMagnify *back = ReadRecord<QdMagnify>(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getChunkType(), kQdChunkTypeMagnifier);
  EXPECT_EQ(back->rect.width, 64);
  EXPECT_EQ(WrittenRecord(back), bytes);
  delete back;
  QdControl *copy = magnify_->clone(false, 0, false);
  EXPECT_EQ(copy->getChunkType(), kQdChunkTypeMagnifier);
  delete copy;
}

}  // namespace
