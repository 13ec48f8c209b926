// Button icons: images named or numbered by the icon properties, drawn beside or above the
// label, placed by gravity, covering the hit shape of a bare icon button, and widening the
// formatted size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "tests/engine/controls/golden_image.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Each test makes its objects by running script commands, looks them up in the stack by name, and
// then works on the C++ objects directly or through more script. Drawing tests render the open
// button into a white 32-bit raster and probe single pixels for the icon's red. The shape and size
// tests read the geometry the button reports. Expected positions are worked out from the button's
// own margins and border, so they do not depend on the default values of those.
constexpr uint32_t kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

class ButtonIconTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    QdImageLibraryInitialize();
    QdImageRepCacheInitialize();
  }

  // An image of the stack filled with one pixel value (alpha in the top byte).
  QdImage *MakeImage(const char *name, uint32_t w, uint32_t h, uint32_t pixel) {
    // Run hands back what the script left in gOut, so the empty string here means that the command
    // ran and put nothing there.
    EXPECT_EQ(Run(std::string("create image \"") + name + "\""), "");
    QdImage *image = static_cast<QdImage *>(
        stack_->findObjectByIdName(kQdChunkTypeImage, Utf8(name).get()));
    // The EXPECT above does not stop the test; a null result is passed on for the caller's
    // ASSERT_NE to end it.
    if (image == nullptr) return nullptr;
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(QdImageBitmapCreate(w, h, &bitmap));
    QdImageBitmapFill(bitmap, pixel);
    QdImageBitmapCheckTransparency(bitmap);
    EXPECT_TRUE(image->setBitmap(bitmap, true));
    // The local bitmap is destroyed here once setBitmap has taken its pixels, so callers have only
    // the image to deal with.
    QdImageBitmapDestroy(bitmap);
    return image;
  }

  // The button found belongs to the stack; it is null when the lookup fails, which callers check
  // before use.
  QdButton *MakeButton(const char *name) {
    EXPECT_EQ(Run(std::string("create button \"") + name + "\""), "");
    return static_cast<QdButton *>(
        stack_->findObjectByIdName(kQdChunkTypeButton, Utf8(name).get()));
  }

  // The button drawn open into a white raster.
  static std::vector<uint32_t> Drawn(QdButton *button, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), kWhite);
    button->open();
    {
      // The row stride is in bytes, four per pixel. The inner block ends the context before the
      // button closes and the pixels are returned.
      QdGraphicsContext context(width, height, uint32_t(width) * 4, pixels.data(), true);
      button->draw(&context, {0, 0, uint16_t(width), uint16_t(height)}, false, false);
    }
    button->close();
    return pixels;
  }

  FixedTestFontScope font_;
};

TEST_F(ButtonIconTest, IconsAreSetByNameOrIdAndAMissingNameStoresZero) {
  QdImage *image = MakeImage("pic", 8, 8, kRed);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(MakeButton("b"), nullptr);
  const std::string id = std::to_string(image->getId());
  // Setting the icon by name reads back as the image's id, and showIcon turns true without being
  // set.
  EXPECT_EQ(Run("set the icon of button \"b\" to \"pic\"\n"
                "put the icon of button \"b\" && the showIcon of button \"b\" into gOut"),
            id + " true");
  EXPECT_EQ(Run("set the hoverIcon of button \"b\" to " + id +
                "\nput the hoverIcon of button \"b\" into gOut"),
            id);
  // The unknown name raises no script error: the icon becomes 0 and showIcon goes false with it.
  EXPECT_EQ(Run("set the icon of button \"b\" to \"nosuch\"\n"
                "set the hoverIcon of button \"b\" to 0\n"
                "put the icon of button \"b\" && the showIcon of button \"b\" into gOut"),
            "0 false");
}

TEST_F(ButtonIconTest, TheIconDrawsByPlacementAndGravity) {
  QdImage *image = MakeImage("pic", 8, 8, kRed);
  QdButton *button = MakeButton("b");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(button, nullptr);
  button->rect = {0, 0, 60, 30};
  button->setIconId(kQdButtonIconNormal, image->getId());
  // The 70 is the raster's row length and must match the width passed to Drawn, not the button's
  // width of 60.
  const auto at = [](const std::vector<uint32_t> &p, int32_t x, int32_t y) {
    return p[size_t(y) * 70 + size_t(x)];
  };
  // No label: the icon is centred in the button.
  button->setFlag(false, kQdButtonFlagShowName);
  std::vector<uint32_t> pixels = Drawn(button, 70, 40);
  // With equal margins this comes to x 30 and y 15. The 8-pixel icon reaches 4 pixels left of the
  // centre, so the probe at cx - 6 falls outside it.
  const int32_t cx = button->leftMargin + ((60 - button->leftMargin - button->rightMargin) >> 1);
  const int32_t cy = button->topMargin + ((30 - button->topMargin - button->bottomMargin) >> 1);
  EXPECT_EQ(at(pixels, cx, cy), kRed);
  EXPECT_NE(at(pixels, cx - 6, cy), kRed);
  // A left-aligned label puts the icon at the right.
  button->setFlag(true, kQdButtonFlagShowName);
  button->flags &= ~kQdButtonFlagAlignMask;
  pixels = Drawn(button, 70, 40);
  // Half the icon's width, 4, is taken off the right margin's edge to probe near the middle of the
  // icon.
  const int32_t rightX = 60 - 4 - button->rightMargin;
  EXPECT_EQ(at(pixels, rightX, cy), kRed);
  EXPECT_NE(at(pixels, cx, cy), kRed);
  // Gravity top-left places it inside the margins and the border.
  button->iconGravity = 5;
  pixels = Drawn(button, 70, 40);
  const int32_t left = button->leftMargin + int32_t(button->borderWidth);
  const int32_t top = button->topMargin + int32_t(button->borderWidth);
  EXPECT_EQ(at(pixels, left, top), kRed);
  // Eight pixels from the corner run from offset 0 to 7, so offset 7 is still red and offset 8 is
  // the first one past the icon.
  EXPECT_EQ(at(pixels, left + 7, top + 7), kRed);
  EXPECT_NE(at(pixels, left + 8, top + 8), kRed);
}

TEST_F(ButtonIconTest, ABareIconButtonTakesItsIconsShape) {
  QdImage *opaque = MakeImage("solid", 10, 6, kRed);
  QdImage *clear = MakeImage("clear", 10, 6, 0x00000000u);
  QdButton *button = MakeButton("b");
  ASSERT_NE(opaque, nullptr);
  ASSERT_NE(clear, nullptr);
  ASSERT_NE(button, nullptr);
  button->setStyle(kQdButtonStyleTransparent);
  // With the name, border and opaque fill all off, only the icon is left to give the button its
  // shape.
  button->flags &= ~(kQdButtonFlagShowName | kQdObjectFlagShowBorder | kQdObjectFlagOpaque);
  button->rect = {10, 20, 40, 30};
  button->setIconId(kQdButtonIconNormal, opaque->getId());
  button->open();
  QdObjectShape shape;
  button->getShape(shape);
  // The shape is in the same coordinates as the button's rect, hence the added 10 and 20. With
  // equal margins the centre is 30, 35, and the 10 by 6 icon starts at 25, 32.
  const int32_t cx = 10 + button->leftMargin + ((40 - button->leftMargin - button->rightMargin) >> 1);
  const int32_t cy = 20 + button->topMargin + ((30 - button->topMargin - button->bottomMargin) >> 1);
  EXPECT_EQ(shape.kind, 1u);
  EXPECT_EQ(shape.bounds.x, cx - 5);
  EXPECT_EQ(shape.bounds.y, cy - 3);
  EXPECT_EQ(shape.bounds.width, 10);
  button->releaseShape(shape);
  button->setIconId(kQdButtonIconNormal, clear->getId());
  QdObjectShape masked;
  button->getShape(masked);
  // A fully transparent image gives a mask, kind 2, placed where the solid image gave a plain
  // rectangle, kind 1.
  EXPECT_EQ(masked.kind, 2u);
  EXPECT_EQ(masked.maskX, cx - 5);
  // The mask is given back, so the image can be locked again.
  button->releaseShape(masked);
  QdImageBitmap *bitmap = nullptr;
  EXPECT_TRUE(clear->lockBitmap(&bitmap, true, true));
  if (bitmap != nullptr) clear->unlockBitmap(bitmap);
  button->close();
}

TEST_F(ButtonIconTest, TheFormattedSizeHoldsTheIcon) {
  // The image is far larger than the one-letter label, so the expected size is exactly the image's
  // 64 by 40, with nothing added for label or margins.
  QdImage *image = MakeImage("wide", 64, 40, kRed);
  QdButton *button = MakeButton("b");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Run("set the label of button \"b\" to \"x\"\n"
                "set the icon of button \"b\" to \"wide\""),
            "");
  button->open();
  EXPECT_EQ(Run("put the formattedWidth of button \"b\" && the formattedHeight of button \"b\" "
                "into gOut"),
            "64 40");
  button->close();
}

}  // namespace
