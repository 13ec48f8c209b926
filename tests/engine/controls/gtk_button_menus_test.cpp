// Buttons in the GTK look under a private Xvfb: tab rows and menu items drawn by the desktop's
// theme (not the emulated looks, and the current or armed one unlike the others), menu
// buttons' labels in the desktop's menu text, check and radio marks filling their box, and a
// pulldown menu driven by the pointer through XTest: opened by a click just below its button
// at the right place on the X screen, and an item picked with the pointer. Skipped when no X
// server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/stack_input.h"
#include "engine/app/ui_theme.h"
#include "engine/controls/controls.h"
#include "tests/engine/app/gtk_dispatch_fixture.h"
#include "tests/engine/controls/golden_image.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

using Pixels = std::vector<uint32_t>;

constexpr int32_t kWidth = 200, kHeight = 80;

Pixels Draw(QdButton &button) {
  Pixels pixels(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
  QdGraphicsContext context(kWidth, kHeight, kWidth * 4, pixels.data(), true);
  button.draw(&context, {0, 0, kWidth, kHeight}, false, false);
  return pixels;
}

// The pixels of the area that differ between two drawings.
uint32_t Differing(const Pixels &a, const Pixels &b, const QdRectangle &area) {
  uint32_t count = 0;
  for (int32_t y = area.y; y < area.y + area.height; ++y)
    for (int32_t x = area.x; x < area.x + area.width; ++x)
      count += a[size_t(y) * kWidth + size_t(x)] != b[size_t(y) * kWidth + size_t(x)];
  return count;
}

class GtkButtonMenusTest : public GtkDispatchFixture {
 protected:
  void SetUp() override {
    GtkDispatchFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QdEngineInstallStackInput();
    QdUiThemeInstall(true);
    font_ = std::make_unique<FixedTestFontScope>();
  }
  void TearDown() override {
    font_.reset();
    if (screen_ != nullptr) {
      QdUiThemeRemove();
      QdEngineRemoveStackInput();
    }
    GtkDispatchFixture::TearDown();
  }
  static void Setup(QdButton &button, const char *text, uint8_t mode) {
    button.setNameFromCString("B");
    button.rect = {0, 0, kWidth, kHeight};
    button.setStyle(kQdButtonStyleMenu);
    button.menuMode = mode;
    button.text = Utf8(text);
    button.flags |= kQdObjectFlagShowBorder | kQdObjectFlagOpaque | kQdObjectFlagThreeD;
  }
  // The drawing without the theme: the emulated Windows 95 look.
  static Pixels DrawEmulated(QdButton &button) {
    QdTheme *theme = gTheme;
    gTheme = nullptr;
    Pixels pixels = Draw(button);
    gTheme = theme;
    return pixels;
  }
  std::unique_ptr<FixedTestFontScope> font_;
};

TEST_F(GtkButtonMenusTest, TheThemeDrawsTheTabRowWithTheCurrentTabInFront) {
  ASSERT_NE(gTheme, nullptr);
  QdButton tabs;
  Setup(tabs, "One\nTwo\nThree", kQdButtonMenuTabbed);
  tabs.open();
  tabs.menuHistory = 1;
  const Pixels first = Draw(tabs);
  const Pixels emulated = DrawEmulated(tabs);
  EXPECT_GT(Differing(first, emulated, {0, 0, kWidth, kHeight}), 200u);
  tabs.menuHistory = 2;
  const Pixels second = Draw(tabs);
  // The first tab's part of the row: drawn current, then not.
  EXPECT_GT(Differing(first, second, {0, 0, 40, 24}), 20u);
  // The pane below the row is the theme's too.
  EXPECT_GT(Differing(first, emulated, {0, 30, kWidth, 50}), 50u);
  tabs.close();
}

TEST_F(GtkButtonMenusTest, TheThemeDrawsMenuItemsWithTheArmedOneHighlighted) {
  ASSERT_NE(gTheme, nullptr);
  QdButton item;
  item.setNameFromCString("Copy");
  item.rect = {0, 0, kWidth, 22};
  item.flags |= kQdButtonFlagShowName | kQdObjectFlagOpaque;
  item.menuItemKind = 1;
  item.open();
  const Pixels idle = Draw(item);
  const Pixels emulated = DrawEmulated(item);
  EXPECT_GT(Differing(idle, emulated, {0, 0, kWidth, 22}), 100u);
  item.state |= kQdButtonStateArmed;
  const Pixels armed = Draw(item);
  EXPECT_GT(Differing(idle, armed, {0, 0, kWidth, 22}), 1000u) << "the highlight fills the row";
  item.close();
}

// The colour GTK gives the label of an item of a real menu, as a pixel.
uint32_t DesktopMenuTextPixel() {
  GtkWidget *menu = gtk_menu_new();
  GtkWidget *item = gtk_menu_item_new_with_label("Item");
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show_all(menu);
  GtkStyleContext *label = gtk_widget_get_style_context(gtk_bin_get_child(GTK_BIN(item)));
  GdkRGBA rgba;
  gtk_style_context_get_color(label, gtk_style_context_get_state(label), &rgba);
  gtk_widget_destroy(menu);
  auto channel = [](double value) { return uint32_t(value * 255 + 0.5); };
  return 0xFF000000u | channel(rgba.red) << 16 | channel(rgba.green) << 8 | channel(rgba.blue);
}

TEST_F(GtkButtonMenusTest, MenuButtonLabelsAreDrawnInTheDesktopsMenuText) {
  ASSERT_NE(gTheme, nullptr);
  const uint32_t text = DesktopMenuTextPixel();
  const uint8_t modes[] = {kQdButtonMenuPulldown, kQdButtonMenuOption, kQdButtonMenuPopup};
  for (uint8_t mode : modes) {
    QdButton button;
    Setup(button, "Alpha\nBeta", mode);
    button.flags |= kQdButtonFlagShowName;
    button.open();
    const Pixels pixels = Draw(button);
    button.close();
    // The fixed font's glyphs are solid boxes in the text colour.
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), text), 20) << "menu mode " << int(mode);
  }
}

TEST_F(GtkButtonMenusTest, TheThemesCheckAndRadioMarksFillTheirBox) {
  ASSERT_NE(gTheme, nullptr);
  for (QdButtonStyle style : {kQdButtonStyleCheckBox, kQdButtonStyleRadioButton}) {
    QdButton button;
    button.setNameFromCString("Mark");
    button.rect = {0, 0, 100, 24};
    button.setStyle(style);
    button.setCardHilite(0, true);
    button.leftMargin = 10;  // clear of the border the hilite draws
    button.open();
    const Pixels pixels = Draw(button);
    button.close();
    // The mark's box: 13 pixels square, 2 left of the left margin, centred down the button.
    const int32_t x0 = button.leftMargin - 2, y0 = 1 + ((24 - 13) >> 1);
    int32_t left = kWidth, right = -1;
    for (int32_t y = y0; y < y0 + 13; ++y)
      for (int32_t x = 3; x < x0 + 17; ++x)
        if (pixels[size_t(y) * kWidth + size_t(x)] != 0xFFFFFFFFu) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_GE(left, x0) << int(style);
    EXPECT_LE(right, x0 + 12) << int(style);
    EXPECT_GE(right - left + 1, 11) << int(style);
  }
}

// The pointer of the X server, moved and clicked through XTest on a connection of its own.
class FakePointer {
 public:
  FakePointer() : display_(XOpenDisplay(nullptr)) {}
  ~FakePointer() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }
  void move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XFlush(display_);
  }
  void button(bool down) {
    XTestFakeButtonEvent(display_, 1, down ? True : False, 0);
    XFlush(display_);
  }

 private:
  Display *display_;
};

class GtkPulldownTest : public GtkButtonMenusTest {
 protected:
  void SetUp() override {
    GtkButtonMenusTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    main_ = AddStack("Main", {300, 200, 400, 300});
    file_ = new QdButton;
    file_->id = main_->allocateObjectId();
    file_->setNameFromCString("File");
    file_->rect = {10, 0, 60, 22};
    file_->setStyle(kQdButtonStyleMenu);
    file_->menuMode = kQdButtonMenuPulldown;
    file_->flags |= kQdButtonFlagShowName | kQdObjectFlagVisible;
    file_->text = Utf8("Open\nClose\nQuit");
    file_->setScriptRef(
        Utf8("global gLog\non menuPick p\n  put \"pick \" & p & \";\" after gLog\nend menuPick"));
    file_->parseScript(true, true);
    main_->appendControl(file_);
    static_cast<QdCard *>(main_->getCard(0))->appendEntry(file_->id);
    gDefaultStack = main_;
    ASSERT_EQ(main_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
    Serve(0.5);
  }
  void TearDown() override {
    if (file_ != nullptr) file_->closeMenu(false, true);
    GtkButtonMenusTest::TearDown();
  }
  // Where the window of the stack lies on the X screen.
  bool Origin(QdStack *stack, int *r_x, int *r_y) {
    GdkWindow *native = Native(stack->window);
    if (native == nullptr) return false;
    Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XSync(display, False);
    ::Window child;
    return XTranslateCoordinates(display, GDK_WINDOW_XID(native), DefaultRootWindow(display), 0, 0,
                                 r_x, r_y, &child) != 0;
  }
  // The engine's own wait, which hands the device's events to the stacks.
  void Serve(double seconds) {
    const gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
    while (g_get_monotonic_time() < end) screen_->wait(0.02, true, false);
  }
  void Click(FakePointer &pointer, int x, int y) {
    pointer.move(x, y);
    Serve(0.2);
    pointer.button(true);
    Serve(0.2);
    pointer.button(false);
    Serve(0.3);
  }

  QdStack *main_ = nullptr;
  QdButton *file_ = nullptr;
};

TEST_F(GtkPulldownTest, AClickOpensThePulldownJustBelowItsButtonAndThePointerPicksAnItem) {
  FakePointer pointer;
  ASSERT_TRUE(pointer.ok());
  int mainX = 0, mainY = 0;
  ASSERT_TRUE(Origin(main_, &mainX, &mainY));
  Click(pointer, mainX + 30, mainY + 10);
  ASSERT_TRUE(file_->getStateFlag(kQdButtonStateMenuOpen)) << "a click leaves it open";
  QdObject *shown = file_->menuStack.get();
  ASSERT_NE(shown, nullptr);
  QdStack *menu = shown->asStack();
  ASSERT_NE(menu->window, 0u);
  int menuX = 0, menuY = 0;
  ASSERT_TRUE(Origin(menu, &menuX, &menuY));
  EXPECT_EQ(menuX, mainX + file_->rect.x);
  EXPECT_EQ(menuY, mainY + file_->rect.y + file_->rect.height);
  // The engine's idea of the menu's place is the X server's.
  EXPECT_EQ(menu->rect.x, menuX);
  EXPECT_EQ(menu->rect.y, menuY);
  // The second item, under the pointer, is picked by a click.
  QdObject *close = static_cast<QdObject *>(menu->controls->getNext());
  ASSERT_NE(close, nullptr);
  const QdRectangle &item = static_cast<QdControl *>(close)->rect;
  Run("global gLog\nput empty into gLog");
  Click(pointer, menuX + item.x + item.width / 2, menuY + item.y + item.height / 2);
  EXPECT_FALSE(file_->getStateFlag(kQdButtonStateMenuOpen));
  EXPECT_EQ(Global("gLog"), "pick Close;");
}

}  // namespace
