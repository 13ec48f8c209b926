// The picture a drag out of a stack window shows: the image dragImage names, found as the
// drag's source sees it and drawn at the image's size, or none when no image has that id.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/ui_screen.h"
#include "engine/image/image.h"
#include "engine/program/program.h"
#include "tests/engine/app/app_fixture.h"

namespace {

// A headless device that remembers the picture of the last drag out of a window.
class DragRecordingDevice : public QdUiHeadlessDevice {
 public:
  uint32_t doDragDrop(uint32_t, uint32_t, const QdGRaster *image, int32_t offset_x,
                      int32_t offset_y) override {
    ++drags;
    shown = image != nullptr;
    if (shown) {
      width = image->width, height = image->height;
      first_pixel = static_cast<const uint32_t *>(image->pixels)[0];
    }
    offset = {int16_t(offset_x), int16_t(offset_y)};
    return kQdUiDragActionNone;
  }
  int drags = 0;
  bool shown = false;
  uint32_t width = 0, height = 0, first_pixel = 0;
  QdPoint offset = {0, 0};
};

class UiDragTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    saved_services_ = gStackServices;
    QdEngineInstallLibraries();
    delete gScreen;
    auto device = std::make_unique<DragRecordingDevice>();
    device_ = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
    stack_ = new QdStack;
    stack_->rect = QdRectangle{0, 0, 100, 100};
    card_ = new QdCard;
    card_->id = stack_->allocateObjectId();
    stack_->appendCard(card_);
    stack_->currentCard = card_;
    // A 3 x 2 image of opaque red.
    image_ = new QdImage;
    image_->id = stack_->allocateObjectId();
    image_->rect = {10, 10, 3, 2};
    QdImageBitmap *bitmap = nullptr;
    ASSERT_TRUE(QdImageBitmapCreate(3, 2, &bitmap));
    QdImageBitmapFill(bitmap, 0xFFFF0000);
    QdImageBitmapCheckTransparency(bitmap);
    ASSERT_TRUE(image_->setBitmap(bitmap, true));
    QdImageBitmapDestroy(bitmap);
    stack_->appendControl(image_);
    card_->appendControl(image_);
  }
  void TearDown() override {
    gDragSource.reset();
    delete stack_;
    gStackServices = saved_services_;
    EngineLoopTest::TearDown();
  }

  DragRecordingDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  QdStack *stack_ = nullptr;
  QdCard *card_ = nullptr;
  QdImage *image_ = nullptr;
  QdStackServices *saved_services_ = nullptr;
};

TEST_F(UiDragTest, TheDragShowsTheImageItsIdNames) {
  ASSERT_NE(gDoDragDrop, nullptr);
  gDragSource = QdObjectHandle(card_);
  gDoDragDrop(1, 1, image_->id, QdPoint{1, 1});
  ASSERT_EQ(device_->drags, 1);
  EXPECT_TRUE(device_->shown);
  EXPECT_EQ(device_->width, 3u);
  EXPECT_EQ(device_->height, 2u);
  EXPECT_EQ(device_->first_pixel, 0xFFFF0000u);
  EXPECT_EQ(device_->offset.x, 1);

  // No image has the id, or there is none: the desktop shows its own picture.
  for (const uint32_t id : {image_->id + 100, 0u}) {
    gDoDragDrop(1, 1, id, QdPoint{0, 0});
    EXPECT_FALSE(device_->shown) << id;
  }
}

}  // namespace
