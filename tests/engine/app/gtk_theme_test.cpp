// The native theme over the desktop's GTK style under a private Xvfb: the style sizes, colours
// and fonts come from GTK, its parts render into a context, a popup menu's background fills
// its box, and a group's themed scroll bar reaches the window's pixels. Skipped when no X
// server can start.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <utility>

#include "engine/app/ui_screen.h"
#include "engine/app/ui_theme.h"
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/app/gtk_loop_fixture.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/xvfb.h"

namespace {

// Renders the theme's parts into one context.
struct RenderInto : QdThemePartSink {
  explicit RenderInto(QdGContextRef context) : ctx(context) {}
  void drawThemePart(uint32_t, const QdThemePart &part) override { gTheme->renderPart(ctx, part); }
  QdGContextRef ctx;
};

class GtkThemeTest : public GtkEngineLoopTest {
 protected:
  void SetUp() override {
    GtkEngineLoopTest::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) QdUiThemeInstall(true);
  }
  void TearDown() override {
    QdUiThemeRemove();
    GtkEngineLoopTest::TearDown();
  }
};

TEST_F(GtkThemeTest, TheStyleAnswersFromGtk) {
  ASSERT_NE(gTheme, nullptr);
  EXPECT_NE(gThemeStyle, QdHeadlessThemeStyleGet());
  QdColor text, face;
  EXPECT_TRUE(gThemeStyle->getSystemColor(kQdSystemColorWindowText, &text));
  EXPECT_TRUE(gThemeStyle->getSystemColor(kQdSystemColorButtonFace, &face));
  // Dark text on a light face in the default theme, in menus too.
  EXPECT_LT(text.red, face.red);
  QdColor menuText, menuFace;
  EXPECT_TRUE(gThemeStyle->getSystemColor(kQdSystemColorMenuText, &menuText));
  EXPECT_TRUE(gThemeStyle->getSystemColor(kQdSystemColorMenu, &menuFace));
  EXPECT_LT(menuText.red, menuFace.red);
  std::string family;
  int32_t size = 0;
  ASSERT_TRUE(gThemeStyle->getSystemFont(kQdSystemFontMenu, &family, &size));
  EXPECT_FALSE(family.empty());
  EXPECT_GT(size, 0);
  // The desktop's colours become the objects' defaults.
  QdColor color;
  EXPECT_TRUE(gThemeServices->getControlColor(kQdControlTypeButton, 0, 0, 239, &color));

  QdWidgetInfo thumb;
  thumb.type = kQdWidgetScrollbarThumbVertical;
  QdRectangle size_rect;
  ASSERT_TRUE(gTheme->getWidgetRect(thumb, kQdWidgetRectTrueSize, {0, 0, 0, 0}, &size_rect));
  EXPECT_GE(size_rect.height, 8);

  // A check box renders something into a context.
  QdGContextRef ctx = nullptr;
  ASSERT_TRUE(QdGContextCreate(32, 32, true, &ctx));
  QdWidgetInfo check;
  check.type = kQdWidgetCheckBox;
  check.state = kQdWidgetStateHilited;
  QdWidgetInfo button;
  button.type = kQdWidgetPushButton;
  RenderInto sink(ctx);
  ASSERT_TRUE(gTheme->drawWidget(&sink, button, {0, 0, 32, 32}));
  ASSERT_TRUE(gTheme->drawWidget(&sink, check, {8, 8, 16, 16}));
  const uint32_t *pixels = static_cast<const uint32_t *>(QdGContextGetPixelPtr(ctx));
  const uint32_t stride = QdGContextGetStride(ctx) / 4;
  uint32_t painted = 0;
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) painted += (pixels[y * stride + x] >> 24) != 0;
  EXPECT_GT(painted, 100u);
  QdGContextRelease(ctx);
}

// A menu's background and border fill the menu's whole box, where its items reach: the margin
// GTK keeps round a popup menu is outside it.
TEST_F(GtkThemeTest, APopupMenusBackgroundFillsItsWholeBox) {
  ASSERT_NE(gTheme, nullptr);
  constexpr int32_t kWidth = 80, kHeight = 60;
  QdGContextRef ctx = nullptr;
  ASSERT_TRUE(QdGContextCreate(kWidth, kHeight, true, &ctx));
  RenderInto sink(ctx);
  const QdRectangle box = {0, 0, kWidth, kHeight};
  ASSERT_TRUE(gTheme->drawPopupMenuBackground(&sink, box, box, false));
  const uint32_t *pixels = static_cast<const uint32_t *>(QdGContextGetPixelPtr(ctx));
  const uint32_t stride = QdGContextGetStride(ctx) / 4;
  auto at = [&](int32_t x, int32_t y) { return pixels[uint32_t(y) * stride + uint32_t(x)]; };
  const uint32_t inside = at(kWidth / 2, kHeight / 2);
  EXPECT_EQ(inside >> 24, 0xFFu);
  for (const auto &[x, y] : {std::pair{2, kHeight / 2}, std::pair{kWidth - 3, kHeight / 2},
                             std::pair{kWidth / 2, 2}, std::pair{kWidth / 2, kHeight - 3}})
    EXPECT_EQ(at(x, y), inside) << x << "," << y;
  // The border at the box's own edges.
  EXPECT_NE(at(0, kHeight / 2) >> 24, 0u);
  EXPECT_NE(at(kWidth - 1, kHeight / 2) >> 24, 0u);
  QdGContextRelease(ctx);
}

TEST_F(GtkThemeTest, AGroupsScrollBarReachesTheWindowAsACardsScrollBarDoes) {
  // The group's bar is a scroll bar control, which the controls library gives it.
  QdScrollbarInstallEmbeddingServices();
  QdStack stack;
  stack.setNameFromCString("Bars");
  stack.rect = QdRectangle{50, 60, 300, 200};
  QdCard *card = stack.appendNewCard();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->setColorSlot(1, QdColor{0xFFFF, 0, 0}, nullptr));
  QdGroup *group = new QdGroup;
  group->id = stack.allocateObjectId();
  group->setNameFromCString("Scrolling");
  group->setFlag(true, kQdObjectFlagLockLocation);
  group->setFlag(true, kQdGroupFlagVScrollbar);
  group->rect = {20, 20, 100, 150};
  // Contents four times the group's height.
  group->setFlag(true, kQdGroupFlagBoundingRect);
  group->contentBounds = {20, 20, 80, 600};
  stack.appendControl(group);
  card->appendEntry(group->id);
  // The bar is made before the window opens, so that it has an id as the card's controls do.
  group->makeMissingScrollbars();
  ASSERT_NE(group->getScrollbar(true), nullptr);
  group->getScrollbar(true)->id = stack.allocateObjectId();
  // A bar of the card's own, of the same size and values, 100 pixels to the right.
  auto *lone = new QdScrollbar;
  lone->id = stack.allocateObjectId();
  lone->rect = {200, 20, 20, 150};
  lone->flags &= ~kQdScrollbarFlagOrientation;
  lone->configure(0, 150, 8, 600);
  stack.appendControl(lone);
  card->appendEntry(lone->id);
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0),
            1u);
  gScreen->wait(0.5, true, false);
  gdk_display_sync(gdk_display_get_default());
  const QdRectangle &bar = group->getScrollbar(true)->rect;
  EXPECT_EQ(bar.x, 100);
  EXPECT_EQ(bar.width, 20);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &height));
  // The card's red beside the group; down the group's right side the pixels of the card's bar,
  // whose thumb (a quarter of the track, at the top) the theme draws over the red.
  EXPECT_EQ(QdTestScreenPixel(x + 10, y + 100), 0xFF0000u);
  uint32_t thumb = 0;
  for (int32_t row = 25; row < 170; row += 5) {
    for (int32_t column = 101; column < 120; column += 6)
      EXPECT_EQ(QdTestScreenPixel(x + column, y + row),
                QdTestScreenPixel(x + column + 100, y + row))
          << column << "," << row;
    thumb += QdTestScreenPixel(x + 112, y + row) != 0xFF0000u;
  }
  EXPECT_GE(thumb, 4u);
  EXPECT_LT(thumb, 15u);
  stack.close();
  stack.destroyWindow();
}

}  // namespace
