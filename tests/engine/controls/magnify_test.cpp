// The magnify control: with no image magnified it draws nothing and takes no mouse; with one it
// draws the enlarged pixels, maps its points back into the image, takes the cursor once per
// entry, ends the magnification when it closes, and its record is tag 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

// The tool every object is under; the stack's own otherwise.
class ToolServices : public QdStackServices {
 public:
  uint32_t tool = 0;
  QdStackServices *next = nullptr;
  // A tool of 0 hands the question to the services that were installed before, so next must be set
  // by then; UseTool sees to that.
  uint32_t getObjectTool(QdObject *object) override {
    return tool != 0 ? tool : next->getObjectTool(object);
  }
};

std::vector<std::string> gSentMessages;
// The sender that RecordMessage stands in front of. The hook is a plain function pointer and
// cannot carry a fixture, so this lives outside it; null means that nothing is being recorded.
QdObjectMessageSender gSender = nullptr;

// Notes the name and then passes the message on, so the objects behave as they would without the
// recording.
QdExecStatus RecordMessage(QdObject *object, QdNameRef message, const QdValueRef *values,
                           uint32_t count) {
  gSentMessages.push_back(QdStringGetCString(QdNameGetString(message)));
  return gSender(object, message, values, count);
}

class MagnifyTest : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    QdControlsLibraryInitialize();
    magnify_ = new QdMagnify;
    magnify_->id = stack_->allocateObjectId();
    // At a zoom of 8 this holds 8 by 8 squares, which is just the area that Magnify sets.
    magnify_->rect = {0, 0, 64, 64};
    stack_->appendControl(magnify_);
    card_->appendEntry(magnify_->id);
    image_ = new QdImage;
    image_->id = stack_->allocateObjectId();
    // Away from the card's corner, so that a mapping that forgets the image's place gives wrong
    // numbers.
    image_->rect = {10, 20, 16, 16};
    QdImageBitmap *bitmap = nullptr;
    ASSERT_TRUE(QdImageBitmapCreate(16, 16, &bitmap));
    // A checkerboard: neighbours differ in colour, so a drawing or mapping that is off by one
    // pixel shows up.
    for (uint32_t y = 0; y < 16; y++)
      for (uint32_t x = 0; x < 16; x++)
        bitmap->pixels[y * (bitmap->stride / 4) + x] = (x + y) % 2 == 0 ? 0xFFFF0000 : 0xFF0000FF;
    image_->setBitmap(bitmap, false);
    QdImageBitmapDestroy(bitmap);
    stack_->appendControl(image_);
    card_->appendEntry(image_->id);
    // The magnifier shows what the open card shows.
    image_->open();
    magnify_->open();
  }
  // The hooks may still point at tools_, which dies with the fixture, so they are put back before
  // the base tears down. Each is restored only if a test replaced it.
  void TearDown() override {
    gMagnifiedImage = QdObjectHandle();
    gMagnifyRect = {0, 0, 0, 0};
    gMagnifyZoom = 8;
    if (tools_.next != nullptr) gStackServices = tools_.next;
    if (gSender != nullptr) gObjectMessageSender = std::exchange(gSender, nullptr);
    if (finder_ != nullptr) gImageFindMagnifyStack = finder_;
    EventFixture::TearDown();
  }
  void UseTool(uint32_t tool) {
    // Installed once; later calls only change the number. Exchanging again would make next point
    // at tools_ itself, and a tool of 0 would then call itself without end.
    if (tools_.next == nullptr) tools_.next = std::exchange(gStackServices, &tools_);
    tools_.tool = tool;
  }
  void RecordMessages() {
    gSentMessages.clear();
    // To be called at most once in a test: a second call would save RecordMessage as the sender it
    // forwards to, and it would never return.
    gSender = std::exchange(gObjectMessageSender, RecordMessage);
  }
  // Takes the image's own coordinates, not the card's. With no bitmap it gives 0, which is none of
  // the colours drawn in these tests.
  uint32_t ImagePixel(uint32_t x, uint32_t y) {
    QdImageBitmap *bitmap = nullptr;
    if (!image_->lockBitmap(&bitmap, false, false) || bitmap == nullptr) return 0;
    const uint32_t pixel = bitmap->pixels[y * (bitmap->stride / 4) + x];
    image_->unlockBitmap(bitmap);
    return pixel;
  }
  // Sets by hand the state of a running magnification, so that the control can be tested without
  // opening a palette.
  void Magnify() {
    gMagnifiedImage = QdObjectHandle(image_);
    image_->state |= kQdImageStateMagnifying;
    gMagnifyRect = {4, 6, 8, 8};
    gMagnifyZoom = 8;
  }
  std::vector<uint32_t> Drawn() {
    // A fill that no drawing here uses, so that untouched pixels can be told from drawn ones.
    std::vector<uint32_t> pixels(64 * 64, 0x12345678);
    QdGraphicsContext context(64, 64, 64 * 4, pixels.data(), true);
    EXPECT_TRUE(magnify_->draw(&context, magnify_->rect, false, false));
    return pixels;
  }

  QdMagnify *magnify_ = nullptr;
  QdImage *image_ = nullptr;
  ToolServices tools_;
  // The palette finder that a test has replaced, kept for TearDown; null while the original is in
  // place.
  QdObject *(*finder_)(QdObject *) = nullptr;
};

TEST_F(MagnifyTest, WithNoImageMagnifiedItDrawsNothingAndIgnoresTheMouse) {
  // Opening the control makes it the magnify window even when there is no image to show.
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
      // Two opposite corners and a point inside: all of the square has one colour, with no
      // blending at its edges. Square (0, 0) shows pixel (4, 6), whose sum 10 is even, so it is
      // red.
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
  // Clearing the cursor shows whether the next move sets it again. It must not, as the pointer has
  // not left the control.
  stack_->cursor = kQdStackNoCursor;
  EXPECT_TRUE(magnify_->mouseMove(20, 20));
  EXPECT_EQ(stack_->cursor, kQdStackNoCursor);
  // Losing the focus counts as leaving, so the move after it takes the cursor again.
  magnify_->releaseMouseFocus();
  EXPECT_EQ(magnify_->cursorSet, 0);
  EXPECT_TRUE(magnify_->mouseMove(20, 20));
  EXPECT_EQ(stack_->cursor, cursor);
  EXPECT_TRUE(magnify_->mouseDown(1));
  EXPECT_FALSE(magnify_->mouseDown(1));  // pressed already
  EXPECT_FALSE(magnify_->mouseUp(1, false));
  // The press was passed on to the image, so the release must clear it there even though mouseUp
  // returned false.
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
  // Opened again, so that the teardown finds the control as SetUp left it.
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
  // Writing the object that was read must give the same bytes, which covers the fields not checked
  // one by one.
  EXPECT_EQ(WrittenRecord(back), bytes);
  delete back;
  QdControl *copy = magnify_->clone(false, 0, false);
  EXPECT_EQ(copy->getChunkType(), kQdChunkTypeMagnifier);
  delete copy;
}

TEST_F(MagnifyTest, TheViewEnlargesWhatTheCardShowsUnderTheArea) {
  // A green picture lies over the image's pixels (4, 6) to (7, 9), the area's first squares.
  auto *cover = new QdImage;
  cover->id = stack_->allocateObjectId();
  // The image's corner (10, 20) plus the area's (4, 6), so the cover starts at the first square.
  cover->rect = {14, 26, 4, 4};
  QdImageBitmap *bitmap = nullptr;
  ASSERT_TRUE(QdImageBitmapCreate(4, 4, &bitmap));
  for (uint32_t i = 0; i < 16; i++) bitmap->pixels[i] = 0xFF00FF00;
  cover->setBitmap(bitmap, false);
  QdImageBitmapDestroy(bitmap);
  // Appended after the image, so it lies in front of it.
  stack_->appendControl(cover);
  card_->appendEntry(cover->id);
  cover->open();
  Magnify();
  const std::vector<uint32_t> pixels = Drawn();
  auto square = [&](int column, int row) {
    // Reads near the middle of a square: square (0, 0) is at row 4, column 4 of the drawing.
    return pixels[size_t((row * 8 + 4) * 64 + column * 8 + 4)] & 0xFFFFFF;
  };
  EXPECT_EQ(square(0, 0), 0x00FF00u);
  EXPECT_EQ(square(3, 3), 0x00FF00u);
  // Beyond the cover the image shows: pixel (8, 10) is red, (9, 10) blue.
  EXPECT_EQ(square(4, 4), 0xFF0000u);
  EXPECT_EQ(square(5, 4), 0x0000FFu);
}

TEST_F(MagnifyTest, StartingSizesThePaletteByTheZoomAndOpensIt) {
  auto *palette = new QdStack;
  palette->setNameFromCString("Magnify");
  palette->rect = {0, 0, 100, 100};
  QdCard *card = new QdCard;
  card->id = palette->allocateObjectId();
  palette->appendCard(card);
  palette->currentCard = card;
  // Static, because the finder is a plain function pointer and its lambda may not capture
  // anything.
  static QdStack *gPalette = nullptr;
  gPalette = palette;
  finder_ =
      std::exchange(gImageFindMagnifyStack, [](QdObject *) -> QdObject * { return gPalette; });
  // The smaller zoom comes second, so the palette must also shrink from the size the first round
  // gave it: 64 pixels, then 32.
  for (const uint16_t zoom : {uint16_t(4), uint16_t(2)}) {
    SCOPED_TRACE(zoom);
    gMagnifyZoom = zoom;
    image_->startMagnify(8, 8);
    // The 16-pixel image at the zoom: the palette holds all of it and shows all of it.
    EXPECT_EQ(palette->rect.width, 16 * zoom);
    EXPECT_EQ(palette->rect.height, 16 * zoom);
    EXPECT_EQ(palette->maxWidth, 16 * zoom);
    // All of the image fits, so the area starts at 0 although the magnification was asked for at
    // (8, 8).
    EXPECT_EQ(gMagnifyRect.width, 16);
    EXPECT_EQ(gMagnifyRect.x, 0);
    EXPECT_NE(palette->getOpenCount(), 0u);
    EXPECT_EQ(gMagnifiedImage.get(), image_);
    // Ending it this way closes the palette too, unlike closing the control alone.
    image_->endMagnify(true);
    EXPECT_EQ(palette->getOpenCount(), 0u);
  }
  delete palette;
}

TEST_F(MagnifyTest, PaintToolsPaintAndTheDropperPicksAtMagnification) {
  Magnify();
  // 6 + 7 is odd, so the pixel is blue before the pencil touches it.
  ASSERT_EQ(ImagePixel(6, 7), 0xFF0000FFu);
  // The pencil at the magnifier's (17, 9), the image's pixel (6, 7), paints there.
  UseTool(15);
  EXPECT_TRUE(magnify_->mouseMove(17, 9));
  EXPECT_TRUE(magnify_->mouseDown(1));
  EXPECT_TRUE(image_->isEditing());
  EXPECT_TRUE(magnify_->mouseMove(17, 9));
  // With a paint tool the release is taken, where the test without one gets false.
  EXPECT_TRUE(magnify_->mouseUp(1, false));
  EXPECT_NE(ImagePixel(6, 7), 0xFF0000FFu);
  EXPECT_EQ(ImagePixel(7, 7), 0xFFFF0000u) << "the pixel beside it stays";
  EXPECT_FALSE(image_->getStateFlag(kQdObjectStatePressed));

  // The dropper takes the colour and tells the card, and presses nothing.
  RecordMessages();
  UseTool(6);
  EXPECT_TRUE(magnify_->mouseDown(1));
  EXPECT_FALSE(image_->getStateFlag(kQdObjectStatePressed));
  EXPECT_NE(std::find(gSentMessages.begin(), gSentMessages.end(), "colorChanged"),
            gSentMessages.end());

  // With the control key the magnification ends.
  UseTool(15);
  gModifierState = kQdModifierCommand;
  EXPECT_FALSE(magnify_->mouseDown(1));
  // The modifier state is global and this fixture's TearDown does not reset it, so it is cleared
  // here for the tests that follow.
  gModifierState = 0;
  EXPECT_EQ(gMagnifiedImage.get(), nullptr);
}

}  // namespace
