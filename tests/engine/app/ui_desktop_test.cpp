// The display's desktop services over the headless device: snapshots of a rectangle (clipped
// to the screen, stretched to a size), of a window, of the window under a point and of a
// dragged-out rectangle, the mouseColor read from one and the dropper's pick; the backdrop window
// painted behind the stacks and its clicks; the status icon's picture, tooltip and menu with the
// messages its clicks and picks send; the taskbar request; all reached from scripts through the
// global properties.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/interface_state.h"
#include "engine/app/stack_input.h"
#include "tests/engine/app/headless_screen.h"
#include "tests/support/colour_window.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;
constexpr uint32_t kImageId = 1001;

// Image 1001 is a 4 x 4 blue picture, whatever object asks.
class BluePatternImages : public QdPatternImages {
 public:
  QdObject *resolveImageById(QdObject *object, uint32_t id) override {
    return id == kImageId ? gDispatch : nullptr;
  }
  bool lockPattern(QdObject *, QdPattern *&r_pattern) override {
    uint32_t pixels[16];
    for (uint32_t &p : pixels) p = kBlue;
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 4, 4, 16, pixels};
    return QdPatternCreateWithImage(raster, 1, 0, &r_pattern);
  }
};

class UiDesktopTest : public HeadlessScreenTest {
 protected:
  UiDesktopTest() : HeadlessScreenTest(&images_) {}
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    stack_ = new QdStack;
    stack_->setNameFromCString("Desk");
    stack_->rect = QdRectangle{500, 400, 200, 100};
    QdCard *card = NewCard(stack_, "One");
    card->rect = {0, 0, 200, 100};
    std::string script = "global gLog\n";
    for (const char *message :
         {"mouseDownInBackdrop", "mouseUpInBackdrop", "statusIconClick", "statusIconDoubleClick",
          "statusIconMenuOpening", "statusIconMenuPick"})
      script += std::string("on ") + message + " p\n  put \"" + message + " \" & p & \";\" after" +
                " gLog\nend " + message + "\n";
    card->setScriptRef(Utf8(script));
    card->parseScript(true, true);
    gDispatch->addStack(stack_);
    gDefaultStack = stack_;
  }
  void TearDown() override {
    Run("set the backdrop to none\nset the statusIcon to 0");
    gOpenStacks.closeAll();
    if (stack_ != nullptr) stack_->destroyWindow();
    HeadlessScreenTest::TearDown();
  }

  void Run(const std::string &statements) {
    stack_->getCard(0)->doScript(Utf8(statements), nullptr, true);
  }
  std::string Log() {
    const std::string log = Global("gLog");
    Run("global gLog\nput empty into gLog");
    return log;
  }
  void Serve() {
    for (int i = 0; i < 5; ++i) gScreen->wait(0, true, false);
  }

  // A shown device window of one colour.
  uint32_t Window(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t colour) {
    return QdTestColourWindow(device_, x, y, width, height, colour);
  }

  BluePatternImages images_;
  QdStack *stack_ = nullptr;
};

TEST_F(UiDesktopTest, SnapshotsOfRectanglesWindowsAndPoints) {
  const uint32_t red = Window(100, 100, 50, 40, kRed);
  struct Case {
    const char *what;
    QdRectangle rect;
    uint32_t window;
    const QdPoint *size;
    QdRectangle taken;
    uint32_t width, height, first_pixel;
  };
  const QdPoint size = {10, 8};
  const Case cases[] = {
      {"inside the red window", {110, 110, 20, 10}, 0, nullptr, {110, 110, 20, 10}, 20, 10, kRed},
      {"across its corner", {140, 130, 20, 20}, 0, nullptr, {140, 130, 20, 20}, 20, 20, kRed},
      {"off the screen's edge",
       {1900, 1060, 50, 50},
       0,
       nullptr,
       {1900, 1060, 20, 20},
       20,
       20,
       kBlack},
      {"stretched to a size", {100, 100, 50, 40}, 0, &size, {100, 100, 50, 40}, 10, 8, kRed},
      {"the window's content", {-32768, 0, 0, 0}, red, nullptr, {100, 100, 50, 40}, 50, 40, kRed},
      {"a part of the window", {5, 5, 10, 10}, red, nullptr, {105, 105, 10, 10}, 10, 10, kRed},
      {"the window under a point", {120, 120, 0, 0}, 0, nullptr, {100, 100, 50, 40}, 50, 40, kRed},
  };
  for (const Case &c : cases) {
    QdRectangle rect = c.rect;
    QdGImageRef image = gScreen->snapshot(rect, c.window, nullptr, c.size);
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(rect.x, c.taken.x) << c.what;
    EXPECT_EQ(rect.y, c.taken.y) << c.what;
    EXPECT_EQ(rect.width, c.taken.width) << c.what;
    EXPECT_EQ(rect.height, c.taken.height) << c.what;
    EXPECT_EQ(QdGImageGetWidth(image), c.width) << c.what;
    EXPECT_EQ(QdGImageGetHeight(image), c.height) << c.what;
    EXPECT_EQ(QdTestImagePixel(image, 0, 0), c.first_pixel) << c.what;
    QdGImageRelease(image);
  }
  // Across the corner the part beyond the window is the bare screen.
  QdRectangle corner = {140, 130, 20, 20};
  QdGImageRef image = gScreen->snapshot(corner, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(QdTestImagePixel(image, 19, 19), kBlack);
  QdGImageRelease(image);
  // No window under the point, and a rectangle wholly off the screen, give none.
  QdRectangle empty_point = {900, 900, 0, 0}, outside = {-200, -200, 50, 50};
  EXPECT_EQ(gScreen->snapshot(empty_point, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(gScreen->snapshot(outside, 0, nullptr, nullptr), nullptr);
  // The mouseColor is the pixel under the pointer.
  device_->setPointer(120, 120);
  Run("global gSeen\nput the mouseColor into gSeen");
  EXPECT_EQ(Global("gSeen"), "255,0,0");
}

TEST_F(UiDesktopTest, TheDropperPicksThePenOrWithControlTheBrushColour) {
  ASSERT_EQ(
      stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0), 1u);
  QdCard *card = stack_->currentCard;
  card->setScriptRef(
      Utf8("global gLog\non colorChanged\n  put \"colorChanged;\" after gLog\n"
           "end colorChanged"));
  card->parseScript(true, true);
  Run("set the penPattern to 140\nset the brushColor to white");
  QdEngineInstallStackInput();
  gEngineSettings.tool = 6;
  // The pixel under the pointer in the stack's window is the card's own colour.
  Run("set the backColor of this card to red");
  Serve();
  gStackEventServices->setMousePosition(150, 50);
  card->mouseDown(1);
  // Beyond the window's right edge lies a blue window of another program.
  const int32_t right = stack_->rect.width + 20;
  Window(stack_->rect.x + right - 10, stack_->rect.y, 50, 50, kBlue);
  gModifierState = kQdModifierCommand;
  gStackEventServices->setMousePosition(right, 10);
  card->mouseDown(1);
  gModifierState = 0;
  gEngineSettings.tool = 1;
  QdEngineRemoveStackInput();
  Run("global gSeen\nput the penColor && the brushColor && \"[\" & the penPattern & \"]\" "
      "into gSeen");
  EXPECT_EQ(Global("gSeen"), "255,0,0 0,0,255 []");
  EXPECT_EQ(Log(), "colorChanged;colorChanged;");
}

TEST_F(UiDesktopTest, DraggedOutSnapshotTakesTheSelectionAndAClickGivesNone) {
  Window(100, 100, 50, 40, kRed);
  QdRectangle none = {-32768, -32768, 0, 0};
  // Cancelled.
  EXPECT_EQ(gScreen->snapshot(none, 0, nullptr, nullptr), nullptr);
  device_->setNextSelection(QdGIntegerRectangle{100, 100, 3, 3});
  none = {-32768, -32768, 0, 0};
  EXPECT_EQ(gScreen->snapshot(none, 0, nullptr, nullptr), nullptr);
  device_->setNextSelection(QdGIntegerRectangle{120, 110, 4, 1});
  none = {-32768, -32768, 0, 0};
  QdGImageRef image = gScreen->snapshot(none, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(none.x, 120);
  EXPECT_EQ(none.width, 4);
  EXPECT_EQ(QdTestImagePixel(image, 3, 0), kRed);
  QdGImageRelease(image);
}

TEST_F(UiDesktopTest, BackdropPaintsBehindTheStacksAndTellsTheCardOfPresses) {
  ASSERT_EQ(
      stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0), 1u);
  const uint32_t before = device_->getWindowCount();
  Run("set the backdrop to \"red\"");
  Run("set the backdrop to \"red\"");
  EXPECT_EQ(device_->getWindowCount(), before + 1);
  const uint32_t backdrop = screen_->getBackdropWindow();
  ASSERT_NE(backdrop, 0u);
  EXPECT_TRUE(device_->isWindowVisible(backdrop));
  EXPECT_EQ(device_->getStackingOrder().front(), backdrop);
  // The backdrop shows where no stack covers it; the stack stays above it.
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack_->window, &x, &y, &width, &height));
  QdRectangle bare = {int16_t(x + int32_t(width) + 5), int16_t(y), 1, 1};
  QdRectangle covered = {int16_t(x + 5), int16_t(y + 5), 1, 1};
  QdGImageRef image = gScreen->snapshot(bare, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(QdTestImagePixel(image, 0, 0), kRed);
  QdGImageRelease(image);
  image = gScreen->snapshot(covered, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(QdTestImagePixel(image, 0, 0), kRed);
  QdGImageRelease(image);
  device_->raiseWindow(backdrop);
  gStackWindowServices->raiseWindow(stack_);
  EXPECT_EQ(device_->getStackingOrder().front(), backdrop);

  // A pattern paints the picture the id names.
  Run("set the backdrop to " + std::to_string(kImageId));
  image = gScreen->snapshot(bare, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(QdTestImagePixel(image, 0, 0), kBlue);
  QdGImageRelease(image);

  QdUiEvent press;
  press.kind = kQdUiEventButtonPress;
  press.window = backdrop;
  press.button = 3;
  device_->postEvent(press);
  press.kind = kQdUiEventButtonRelease;
  device_->postEvent(press);
  Serve();
  EXPECT_EQ(Log(), "mouseDownInBackdrop 2;mouseUpInBackdrop 2;");

  // Switching off the presentation backdrop, which is not on, changes nothing.
  gScreen->disableBackdrop(true);
  EXPECT_TRUE(device_->isWindowVisible(backdrop));
  Run("set the backdrop to none");
  EXPECT_FALSE(device_->isWindowVisible(backdrop));
  Run("global gSeen\nput the backdrop into gSeen");
  EXPECT_EQ(Global("gSeen"), "none");
}

TEST(UiBackdropRules, CursorGoesBusyThenScriptCursorThenDefaultThenArrow) {
  const uint32_t cursor = 9, fallback = 15;
  struct Case {
    bool busy;
    const uint32_t *cursor, *default_cursor;
    uint32_t shown;
  } cases[] = {
      {true, &cursor, &fallback, 14},  {false, &cursor, &fallback, 9},
      {false, nullptr, &fallback, 15}, {false, nullptr, nullptr, 8},
      {true, nullptr, nullptr, 14},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QdUiBackdropCursor(c.busy, c.cursor, c.default_cursor), c.shown)
        << c.busy << " " << (c.cursor != nullptr) << " " << (c.default_cursor != nullptr);
}

TEST(UiBackdropRules, ActivationHidesAndShowsOnlyWithHideBackdropAndABackdropOn) {
  struct Case {
    bool hide_backdrop, backdrop_on, active, visible;
    QdUiBackdropChange change;
  } cases[] = {
      {true, true, false, true, kQdUiBackdropHide},  {true, true, true, false, kQdUiBackdropShow},
      {true, true, false, false, kQdUiBackdropKeep}, {true, true, true, true, kQdUiBackdropKeep},
      {false, true, false, true, kQdUiBackdropKeep}, {true, false, false, true, kQdUiBackdropKeep},
      {true, false, true, false, kQdUiBackdropKeep},
  };
  for (const Case &c : cases)
    EXPECT_EQ(QdUiBackdropForActivation(c.hide_backdrop, c.backdrop_on, c.active, c.visible),
              c.change)
        << c.hide_backdrop << c.backdrop_on << c.active << c.visible;
}

TEST_F(UiDesktopTest, BackdropFollowsTheCursorSettingsAndHidesWhileInactive) {
  Run("set the backdrop to \"red\"");
  const uint32_t backdrop = screen_->getBackdropWindow();
  ASSERT_NE(backdrop, 0u);
  EXPECT_EQ(device_->getCursor(backdrop), kQdUiCursorArrow);
  Run("set the defaultCursor to 15");
  EXPECT_EQ(device_->getCursor(backdrop), kQdUiCursorHelp);
  Run("set the cursor to 9");
  EXPECT_EQ(device_->getCursor(backdrop), kQdUiCursorIBeam);
  QdCursorSetBusy();
  EXPECT_EQ(device_->getCursor(backdrop), kQdUiCursorWait);
  QdCursorClearBusy();
  EXPECT_EQ(device_->getCursor(backdrop), kQdUiCursorIBeam);

  // Without hideBackdrop the backdrop stays through a deactivation.
  screen_->updateBackdropForActivation(false);
  EXPECT_TRUE(device_->isWindowVisible(backdrop));
  Run("set the hideBackdrop to true");
  screen_->updateBackdropForActivation(false);
  EXPECT_FALSE(device_->isWindowVisible(backdrop));
  screen_->updateBackdropForActivation(true);
  EXPECT_TRUE(device_->isWindowVisible(backdrop));
  EXPECT_EQ(device_->getStackingOrder().front(), backdrop);
  Run("set the hideBackdrop to false");
}

TEST_F(UiDesktopTest, StatusIconShowsItsMenuAndReportsClicksAndPicks) {
  const std::string tip(200, 't');
  Run("set the statusIconTooltip to \"" + tip + "\"");
  Run("set the statusIconMenu to \"Open|o\" & return & tab & \"Recent|r\" & return & "
      "\"(Quit\"");
  EXPECT_EQ(device_->getStatusIcon(), nullptr);
  Run("set the statusIcon to " + std::to_string(kImageId));
  const QdUiStatusIcon *icon = device_->getStatusIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->tooltip, std::string(127, 't'));
  ASSERT_GT(icon->width, 0u);
  EXPECT_EQ(icon->pixels[icon->width * (icon->height / 2) + icon->width / 2], kBlue);
  ASSERT_EQ(icon->menu.size(), 2u);
  EXPECT_EQ(icon->menu[0].children.size(), 1u);
  EXPECT_TRUE(icon->menu[1].disabled);
  EXPECT_EQ(icon->menu[1].label, "Quit");

  using E = QdUiStatusIconEvent;
  // A double click's closing release is no click of its own.
  for (const E &event :
       {E{E::kRelease, 1, 0}, E{E::kDoubleClick, 1, 0}, E{E::kRelease, 1, 0}, E{E::kRelease, 2, 0},
        E{E::kMenuRequest, 2, 0}, E{E::kMenuPick, 0, 2}, E{E::kMenuPick, 0, 9}})
    device_->postStatusIconEvent(event);
  EXPECT_EQ(Log(),
            "statusIconClick 1;statusIconDoubleClick 1;statusIconClick 2;statusIconMenuOpening ;"
            "statusIconMenuPick o|r;");

  // An id that names no image takes the icon away.
  Run("set the statusIcon to 5");
  EXPECT_EQ(device_->getStatusIcon(), nullptr);
}

TEST_F(UiDesktopTest, TaskbarRequestsAreNotSupported) {
  Run("hide taskbar\nglobal gSeen\nput the result into gSeen");
  EXPECT_EQ(Global("gSeen"), "not supported");
  Run("put empty\nshow taskbar\nglobal gSeen\nput the result into gSeen");
  EXPECT_EQ(Global("gSeen"), "not supported");
}

}  // namespace
