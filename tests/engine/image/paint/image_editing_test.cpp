// The editing commands on an image: copy of a picture not being edited gives its stored bytes
// as they are, the crop to a rectangle (at least 1 wide, a drawing only resized) and the crop
// after a cropping resize, which keeps the pixels where they were on the card.
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/image/paint/paint_fixture.h"

namespace {

using namespace qd_paint_test;

class ImageEditingTest : public PaintTest {
 protected:
  // A white picture whose column x is black.
  void SetColumnPicture(uint32_t width, uint32_t x) {
    QdImageBitmap *picture = Filled(width, 50, kWhite);
    for (uint32_t y = 0; y < 50; ++y) QdImageBitmapSetPixel(picture, x, y, kBlack);
    SetPicture(picture);
  }
};

TEST_F(ImageEditingTest, CopyOfAnImageNotBeingEditedGivesItsStoredBytes) {
  QdImageBitmap *picture = Filled(50, 50, kRed);
  QdDataRef png = nullptr;
  ASSERT_TRUE(QdImageBitmapEncodePngData(picture, &png));
  QdImageBitmapDestroy(picture);
  // A byte the decoder ignores (a private chunk) shows that nothing was encoded again.
  std::vector<uint8_t> bytes(QdDataGetBytePtr(png), QdDataGetBytePtr(png) + QdDataGetLength(png));
  QdValueRelease(png);
  const uint8_t chunk[] = {0, 0, 0, 1, 'q', 'd', 'l', 'n', 7, 0x9b, 0x5e, 0x49, 0x5f};
  bytes.insert(bytes.begin() + 33, std::begin(chunk), std::end(chunk));
  ASSERT_TRUE(image_.setEncodedBytes(bytes.data(), uint32_t(bytes.size())));
  image_.copySelection();
  ASSERT_TRUE(gClipboard->lock());
  QdDataRef copied = nullptr;
  ASSERT_TRUE(gClipboard->copyPng(&copied));
  gClipboard->unlock();
  EXPECT_EQ(std::vector<uint8_t>(QdDataGetBytePtr(copied),
                                 QdDataGetBytePtr(copied) + QdDataGetLength(copied)),
            bytes);
  QdValueRelease(copied);

  // While editing, the selection is encoded.
  image_.selectAll();
  image_.copySelection();
  ASSERT_TRUE(gClipboard->lock());
  ASSERT_TRUE(gClipboard->copyPng(&copied));
  gClipboard->unlock();
  EXPECT_NE(QdDataGetLength(copied), bytes.size());
  QdValueRelease(copied);
}

TEST_F(ImageEditingTest, CutClearsTheSelectionAndClearAllLeavesItTransparent) {
  image_.selectAll();
  image_.cutSelection();
  EXPECT_EQ(Count(0), 2500u);
}

TEST_F(ImageEditingTest, CropToARectangleKeepsThePixelsUnderIt) {
  SetColumnPicture(50, 20);
  const QdRectangle area = {15, 5, 10, 10};
  ASSERT_TRUE(image_.crop(&area));
  EXPECT_EQ(image_.rect.x, 15);
  EXPECT_EQ(image_.rect.width, 10);
  EXPECT_EQ(Picture(0, 0, 10, 1), ".....#....");

  // Width 0 gives 1; a rectangle reaching past the picture starts transparent there.
  const QdRectangle thin = {20, 5, 0, 3};
  ASSERT_TRUE(image_.crop(&thin));
  EXPECT_EQ(image_.rect.width, 1);
  EXPECT_EQ(Picture(0, 0, 1, 3), "#|#|#");
  const QdRectangle wider = {18, 5, 4, 1};
  ASSERT_TRUE(image_.crop(&wider));
  EXPECT_EQ(Picture(0, 0, 4, 1), "  # ");
}

TEST_F(ImageEditingTest, CroppingADrawingResizesOnlyTheRectangle) {
  static const char kDrawing[] = "ZTD";
  QdImageRep *drawing = nullptr;
  ASSERT_TRUE(QdImageRepCreateVector(kDrawing, 3, &drawing));
  image_.setRep(drawing);
  QdImageRepRelease(drawing);
  const QdRectangle area = {30, 30, 5, 7};
  ASSERT_TRUE(image_.crop(&area));
  EXPECT_EQ(image_.rep, drawing);
  EXPECT_EQ(image_.rect.x, 0);
  EXPECT_EQ(image_.rect.width, 5);
  EXPECT_EQ(image_.rect.height, 7);
}

TEST_F(ImageEditingTest, ACroppingResizeOfTheLeftEdgeKeepsThePixelsInPlace) {
  struct Case {
    int16_t x;
    uint16_t width;
    const char *row;  // the first 12 columns of row 0 after the crop
  };
  const Case cases[] = {
      {-10, 60, "          #."},  // out by 10: copied to x 10
      {10, 40, "#..........."},   // in by 10: copied from x 10
  };
  for (const Case &c : cases) {
    image_.rect = {0, 0, 50, 50};
    SetColumnPicture(50, c.x < 0 ? 0 : 10);
    image_.resizeStartWidth = 50, image_.resizeStartHeight = 50;
    image_.state |= kQdImageStateCropResize | kQdControlStateResizeLeft;
    image_.rect = {c.x, 0, c.width, 50};
    QdRectangle drawn;
    int32_t sx = 0, sy = 0;
    image_.getCropResizeGeometry(&drawn, &sx, &sy);
    EXPECT_EQ(drawn.x, c.x < 0 ? 0 : 10) << c.x;
    EXPECT_EQ(sx, c.x < 0 ? 0 : 10) << c.x;
    EXPECT_EQ(drawn.width, c.x < 0 ? 50 : 40) << c.x;
    ASSERT_TRUE(image_.crop(nullptr)) << c.x;
    image_.state &= ~(kQdImageStateCropResize | kQdControlStateResizeLeft);
    EXPECT_EQ(Picture(0, 0, 12, 1), c.row) << c.x;
  }
}

// The stack's side of an edit drag: the button stays held.
class HeldButton : public ToolServices {
 public:
  bool isMouseButtonHeld() override { return true; }
};

TEST_F(ImageEditingTest, ControlDraggingAResizeHandleCropsOnRelease) {
  HeldButton held;
  held.tool = kQdToolNumberPointer;
  gStackServices = &held;
  image_.rect = {20, 20, 30, 30};
  SetColumnPicture(30, 0);
  gModifierState = kQdModifierCommand;
  // The left edge's middle handle, dragged 10 to the left.
  image_.mouseMove(20, 35);
  image_.mouseDown(1);
  EXPECT_TRUE(image_.getStateFlag(kQdImageStateCropResize));
  image_.mouseMove(10, 35);
  EXPECT_EQ(image_.rect.x, 10);
  EXPECT_EQ(image_.rect.width, 40);
  image_.mouseUp(1, false);
  gModifierState = 0;
  gStackServices = &tools_;
  EXPECT_FALSE(image_.getStateFlag(kQdImageStateCropResize));
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(image_.getRepGeometry(&width, &height));
  EXPECT_EQ(width, 40u);
  EXPECT_EQ(Picture(8, 0, 4, 1), "  #.");
}

TEST_F(ImageEditingTest, FlipAndRotateOfASelectionStayInsideIt) {
  SetColumnPicture(50, 0);
  image_.selectAll();
  image_.flip(true);
  image_.finishPaintTool();
  EXPECT_EQ(Pixel(49, 10), kBlack);
  EXPECT_EQ(Pixel(0, 10), kWhite);
  image_.selectAll();
  image_.rotate(90);
  image_.finishPaintTool();
  EXPECT_EQ(image_.rect.width, 50);
  EXPECT_EQ(Picture(10, 0, 3, 1), "###");
}

TEST_F(ImageEditingTest, AnImageThatReferencesAFileIsNotPainted) {
  image_.setFlag(true, kQdImageFlagReferencesFile);
  image_.selectAll();
  image_.rotate(90);
  EXPECT_FALSE(image_.isEditing());
  EXPECT_FALSE(image_.beginEditing());
}

}  // namespace
