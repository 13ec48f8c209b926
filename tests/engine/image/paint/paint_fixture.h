// The painting tests' fixture: a 50 x 50 white image under a tool the test picks, a headless
// display for cursors and the polygon limit, paint settings of the test's own, and the mouse
// driven through the image control as the event loop drives it. Pictures are compared as text:
// '#' black, '.' white, ' ' transparent, 'r' red, '?' anything else.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/ui_screen.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"

namespace qd_paint_test {

class ToolServices : public QdStackServices {
 public:
  uint32_t tool = 1;
  uint32_t getObjectTool(QdObject *) override { return tool; }
};

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;

// A bitmap of the size filled with one pixel value.
inline QdImageBitmap *Filled(uint32_t width, uint32_t height, uint32_t pixel) {
  QdImageBitmap *bitmap = nullptr;
  EXPECT_TRUE(QdImageBitmapCreate(width, height, &bitmap));
  QdImageBitmapFill(bitmap, pixel);
  QdImageBitmapCheckTransparency(bitmap);
  return bitmap;
}

class PaintTest : public testing::Test {
 protected:
  void SetUp() override {
    static bool names = (QdPredefinedNamesCreate(), true);
    (void)names;
    QdStackLibraryInitialize();
    QdImageLibraryInitialize();
    saved_services_ = gStackServices;
    gStackServices = &tools_;
    saved_screen_ = gScreen;
    auto device = std::make_unique<QdUiHeadlessDevice>();
    device_ = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    saved_settings_ = gPaintSettings;
    gPaintSettings = &settings_;
    gEngineSettings.tool = 1;
    gCentered = gGrid = false;
    image_.rect = {0, 0, 50, 50};
    SetPicture(Filled(50, 50, kWhite));
  }
  void TearDown() override {
    QdUndoListClear(&gUndoList);
    for (uint32_t property : {277u, 282u, 295u}) QdPaintToolSetShape(property, nullptr, 1, 1);
    gActivePaintImage = gPaintLastImage = QdObjectHandle();
    gPaintErasing = false;
    gPaintPreviousTool = 0;
    QdPaintPointListFree(&gPaintPoints);
    gModifierState = 0;
    gCentered = false;
    gPaintSettings = saved_settings_;
    gStackServices = saved_services_;
    QdPaintToolsFinalize();
    gScreen = saved_screen_;
    delete screen_;
  }

  // The picture the image starts with; the bitmap is taken.
  void SetPicture(QdImageBitmap *bitmap) {
    ASSERT_TRUE(image_.setBitmap(bitmap, false));
    QdImageBitmapDestroy(bitmap);
  }

  void Press(int32_t x, int32_t y, uint16_t button = 1) {
    image_.mouseMove(x, y);
    image_.mouseDown(button);
  }
  void Move(int32_t x, int32_t y) { image_.mouseMove(x, y); }
  void Release(uint16_t button = 1) { image_.mouseUp(button, false); }
  void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t button = 1) {
    Press(x0, y0, button);
    Move(x1, y1);
    Release(button);
  }
  void Undo() { QdUndoListUndo(&gUndoList); }

  uint32_t Pixel(uint32_t x, uint32_t y) {
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(image_.lockBitmap(&bitmap, false, false));
    if (bitmap == nullptr) return 0x12345678;
    const uint32_t pixel = QdImageBitmapGetPixel(bitmap, x, y);
    image_.unlockBitmap(bitmap);
    return pixel;
  }
  // The area as text rows separated by '|'.
  std::string Picture(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(image_.lockBitmap(&bitmap, false, false));
    if (bitmap == nullptr) return "";
    std::string text;
    for (uint32_t row = y; row < y + height; ++row) {
      if (row != y) text += '|';
      for (uint32_t column = x; column < x + width; ++column) {
        const uint32_t p = QdImageBitmapGetPixel(bitmap, column, row);
        text += p == kBlack ? '#' : p == kWhite ? '.' : (p >> 24) == 0 ? ' ' : p == kRed ? 'r' : '?';
      }
    }
    image_.unlockBitmap(bitmap);
    return text;
  }
  // How many pixels of the whole picture are exactly the value.
  uint32_t Count(uint32_t pixel) {
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(image_.lockBitmap(&bitmap, false, false));
    if (bitmap == nullptr) return 0;
    uint32_t count = 0;
    for (uint32_t row = 0; row < bitmap->height; ++row)
      for (uint32_t column = 0; column < bitmap->width; ++column)
        count += QdImageBitmapGetPixel(bitmap, column, row) == pixel;
    image_.unlockBitmap(bitmap);
    return count;
  }
  QdEditableImageRep *Editable() { return image_.getEditableRep(); }

  ToolServices tools_;
  QdPaintSettings settings_;
  QdUiHeadlessDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  QdImage image_;

 private:
  QdStackServices *saved_services_ = nullptr;
  QdScreen *saved_screen_ = nullptr;
  QdPaintSettings *saved_settings_ = nullptr;
};

}  // namespace qd_paint_test
