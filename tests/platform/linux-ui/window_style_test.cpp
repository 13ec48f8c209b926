// The style decision of stack windows, as a table of modes and decorations, and the traits
// a window system is told.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

namespace {

QdUiWindowStyleInput Input(uint32_t mode, bool set, uint16_t decorations, bool resizable) {
  return QdUiWindowStyleInput{mode, set, decorations, resizable, true, false, 100, false};
}

TEST(WindowStyleTest, DecisionTable) {
  struct Case {
    QdUiWindowStyleInput input;
    uint32_t style, ex_style;
  } cases[] = {
      // "system" alone: a popup, topmost tool window without a caption.
      {Input(1, true, kQdUiDecorationSystem, false), 0x80000000, 0x88},
      // Default top-level windows.
      {Input(1, false, 0, true), 0x00CF0000, 0},
      {Input(2, false, 0, false), 0x00CA0000, 0},
      // Modal with default decorations, and resizable.
      {Input(5, false, 0, false), 0x80C00880, 0x81},
      {Input(5, false, 0, true), 0x80C40880, 0x81},
      // A palette is a tool window; modeless replaces the extended style.
      {Input(4, false, 0, false), 0x00CA0000, 0x80},
      {Input(3, false, 0, false), 0x80CA0800, 0x80},
      // Menus and tooltips.
      {Input(7, false, 0, false), 0x80000000, 0x88},
      {Input(14, true, 0x1F, false), 0x80000000, 0x88},
      // Title and close only, top level, not resizable.
      {Input(1, true, 0x11, false), 0x00C00000, 0},
  };
  for (const Case &c : cases) {
    const QdUiWindowStyle style = QdUiComputeWindowStyle(c.input);
    EXPECT_EQ(style.style, c.style) << "mode " << c.input.mode;
    EXPECT_EQ(style.ex_style, c.ex_style) << "mode " << c.input.mode;
  }
}

TEST(WindowStyleTest, TranslucencyMaskAndClickThrough) {
  QdUiWindowStyleInput input = Input(1, false, 0, true);
  input.blend_level = 50;
  EXPECT_EQ(QdUiComputeWindowStyle(input).ex_style & kQdUiExStyleLayered, kQdUiExStyleLayered);
  input.blend_level = 100;
  input.alpha_mask_shape = true;
  QdUiWindowStyle style = QdUiComputeWindowStyle(input);
  EXPECT_EQ(style.style, kQdUiStylePopup);
  input.alpha_mask_shape = false;
  input.ignore_mouse_events = true;
  style = QdUiComputeWindowStyle(input);
  EXPECT_TRUE(QdUiWindowTraitsFromStyle(style, 1).click_through);
}

TEST(WindowStyleTest, TraitsFollowTheStyle) {
  QdUiWindowTraits t = QdUiWindowTraitsFromStyle(
      QdUiComputeWindowStyle(Input(1, true, kQdUiDecorationSystem, false)), 1);
  EXPECT_FALSE(t.decorated);
  EXPECT_TRUE(t.keep_above);
  EXPECT_TRUE(t.skip_taskbar);
  t = QdUiWindowTraitsFromStyle(QdUiComputeWindowStyle(Input(5, false, 0, false)), 5);
  EXPECT_TRUE(t.modal);
  EXPECT_TRUE(t.decorated);
  EXPECT_EQ(t.hint, kQdUiHintDialog);
  t = QdUiWindowTraitsFromStyle(QdUiComputeWindowStyle(Input(1, false, 0, true)), 1);
  EXPECT_TRUE(t.decorated);
  EXPECT_TRUE(t.resizable);
  EXPECT_TRUE(t.minimize_box);
  EXPECT_TRUE(t.maximize_box);
  EXPECT_FALSE(t.skip_taskbar);
  EXPECT_EQ(QdUiWindowTraitsFromStyle(QdUiComputeWindowStyle(Input(8, false, 0, false)), 8).hint,
            kQdUiHintPopupMenu);
}

}  // namespace
