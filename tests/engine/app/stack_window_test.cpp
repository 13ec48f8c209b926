// Stacks opening in windows of the headless device: styles from the mode and decorations,
// reopening in the same mode, menus placed on their display, the modal loop, closing inside
// the closing messages, iconifying, window shapes from an image, the window properties of an
// open stack, the stack's rectangle and the window's (with a menu bar above the area, held
// back for the update, kept on the display at a new scale, reported back through the view),
// full screen, and the stacks whose windows a moved window owns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/ui_screen.h"
#include "engine/program/program.h"
#include "engine/render/render.h"
#include "tests/engine/app/app_fixture.h"
#include "tests/engine/app/menu_bar_support.h"
#include "tests/engine/app/window_shape_support.h"

namespace {

// A card that records its messages, and closes its stack again on "closeStack".
class WindowCard : public QdCard {
 public:
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    const std::string name = NameText(message);
    log.push_back(name);
    if (name == "moveStack" || name == "resizeStack") {
      std::string entry = name;
      for (QdParameter *p = parameters; p != nullptr; p = p->next)
        entry += " " + std::to_string(int64_t(
                           QdNumberFetchAsReal(static_cast<QdNumberRef>(p->ensureValueRef()))));
      geometry.push_back(entry);
    }
    if (name == "closeStack" && closeAgain) inner_results.push_back(stack->close());
    return kQdExecStatusPass;
  }
  QdStack *stack = nullptr;
  bool closeAgain = false;
  std::vector<std::string> log;
  // "moveStack" and "resizeStack" with their parameters.
  std::vector<std::string> geometry;
  std::vector<uint32_t> inner_results;
};

class StackWindowTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    // Real stacks need the stack library's services.
    saved_services_ = gStackServices;
    QdEngineInstallLibraries();
    delete gScreen;
    auto device = std::make_unique<QdUiHeadlessDevice>();
    device_ = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
    stack_ = new QdStack;
    stack_->setNameFromCString("Window");
    stack_->rect = QdRectangle{100, 100, 400, 300};
    card_ = new WindowCard;
    card_->stack = stack_;
    stack_->appendCard(card_);
    stack_->currentCard = card_;
  }
  void TearDown() override {
    if (stack_->getOpenCount() != 0) stack_->close();
    stack_->destroyWindow();
    delete stack_;
    gStackServices = saved_services_;
    EngineLoopTest::TearDown();
  }

  const QdUiWindowConfig &Config() { return *device_->getWindowConfig(stack_->window); }

  QdStackServices *saved_services_ = nullptr;
  QdUiHeadlessDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  QdStack *stack_ = nullptr;
  WindowCard *card_ = nullptr;
};

TEST_F(StackWindowTest, TopLevelStackOpensInAVisibleWindow) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  ASSERT_NE(stack_->window, 0u);
  EXPECT_TRUE(device_->isWindowVisible(stack_->window));
  EXPECT_EQ(Config().width, 400u);
  EXPECT_EQ(Config().height, 300u);
  EXPECT_TRUE(Config().traits.decorated);
  EXPECT_EQ(Config().title, "Window");
  EXPECT_GE(device_->getPresentCount(stack_->window), 1u);
}

TEST_F(StackWindowTest, TheTitleNamesABackgroundEditedInPlace) {
  QdGroup *group = new QdGroup;
  group->setNameFromCString("Back");
  group->id = stack_->allocateObjectId();
  stack_->appendControl(group);
  card_->appendControl(group);
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  stack_->startEditingGroup(group);
  QdRedrawUpdateScreen();
  EXPECT_EQ(Config().title, "Window (background \"Back\")");
  stack_->stopEditingGroup();
  QdRedrawUpdateScreen();
  EXPECT_EQ(Config().title, "Window");
}

TEST_F(StackWindowTest, WindowTakesAShapeAndLosesItAgain) {
  // A picture with a hole takes a region shape; null takes the shape away.
  std::vector<uint32_t> pixels = {0xFF000000, 0, 0xFF000000, 0xFF000000};
  const QdGRaster picture = {kQdGRasterFormatPremultipliedARGB, 2, 2, 8, pixels.data()};
  QdUiWindowShape *shape = QdUiWindowShapeCreateFromBitmap(picture);
  ASSERT_NE(shape, nullptr);
  EXPECT_FALSE(screen_->setStackWindowShape(stack_, shape));  // no window yet
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  EXPECT_TRUE(screen_->setStackWindowShape(stack_, shape));
  EXPECT_TRUE(device_->hasShape(stack_->window));
  EXPECT_TRUE(screen_->setStackWindowShape(stack_, nullptr));
  EXPECT_FALSE(device_->hasShape(stack_->window));
  QdUiWindowShapeDestroy(shape);
}

TEST_F(StackWindowTest, SystemDecorationAloneGivesATopmostPopup) {
  stack_->setFlag(true, kQdStackFlagDecorations);
  stack_->decorations = 0x100;
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  EXPECT_FALSE(Config().traits.decorated);
  EXPECT_TRUE(Config().traits.keep_above);
}

TEST_F(StackWindowTest, OpeningInTheSameModeOnlyRaises) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  const uint32_t window = stack_->window;
  QdUiWindowConfig other;
  const uint32_t above = device_->createWindow(other);
  card_->log.clear();
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  EXPECT_TRUE(card_->log.empty());
  EXPECT_EQ(stack_->window, window);
  EXPECT_EQ(device_->getStackingOrder().back(), window);
  device_->destroyWindow(above);
}

TEST_F(StackWindowTest, PulldownNearTheBottomOpensAboveItsButton) {
  stack_->rect = QdRectangle{0, 0, 120, 200};
  const QdRectangle button = {300, 950, 80, 20};
  ASSERT_EQ(stack_->openWindow(button, QdStackMode(7), nullptr, 0, 0), 1u);
  EXPECT_EQ(stack_->rect.y, 950 - 200);
  EXPECT_EQ(stack_->rect.x, 300);
  stack_->close();
  stack_->rect = QdRectangle{0, 0, 120, 200};
  ASSERT_EQ(stack_->openWindow(QdRectangle{300, 100, 80, 20}, QdStackMode(7), nullptr, 0, 0), 1u);
  EXPECT_EQ(stack_->rect.y, 120);
}

TEST_F(StackWindowTest, TallMenuIsCutToTheWorkArea) {
  const QdRectangle area = {0, 0, 1920, 1040};
  const QdRectangle menu = QdStackFitMenu(QdRectangle{10, 10, 100, 3000}, QdRectangle{}, area, 8);
  EXPECT_EQ(menu.y, 8);
  EXPECT_EQ(menu.height, 1040 - 16);
  const QdRectangle wide = QdStackFitMenu(QdRectangle{1900, 10, 100, 50}, QdRectangle{}, area, 8);
  EXPECT_EQ(wide.x, 1920 - 100 - 8);
}

TEST_F(StackWindowTest, CloseInsideTheClosingMessagesReturnsAtOnce) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  card_->closeAgain = true;
  card_->log.clear();
  stack_->close();
  EXPECT_EQ(card_->inner_results, std::vector<uint32_t>{1});
  EXPECT_EQ(std::count(card_->log.begin(), card_->log.end(), "closeCard"), 1);
  EXPECT_EQ(stack_->getOpenCount(), 0u);
  EXPECT_FALSE(device_->isWindowVisible(stack_->window));
}

TEST_F(StackWindowTest, ModalStackRunsItsLoopUntilItCloses) {
  QdRunloopAction *action = nullptr;
  ASSERT_TRUE(gScreen->addRunloopAction(
      [](void *data) {
        auto *stack = static_cast<QdStack *>(data);
        if (stack->getOpenCount() != 0 && stack->mode == kQdStackModeModal) stack->close();
      },
      stack_, &action));
  stack_->openWindow(QdRectangle{0, 0, 1920, 1040}, kQdStackModeModal, nullptr, 0, 0);
  gScreen->removeRunloopAction(action);
  EXPECT_EQ(stack_->getOpenCount(), 0u);
  EXPECT_EQ(stack_->mode, kQdStackModeClosed);
  ASSERT_NE(stack_->window, 0u);
  EXPECT_TRUE(Config().traits.modal);
  EXPECT_EQ(Config().traits.hint, kQdUiHintDialog);
  // Centred on the reference rectangle.
  EXPECT_EQ(Config().x, (1920 - 400) / 2);
}

TEST_F(StackWindowTest, FailedPreOpenMessageRestoresLockMessages) {
  class FailingCard : public WindowCard {
   public:
    // Records what it is offered, so it hears every message.
    bool hearsNoMessage(QdNameRef) override { return false; }
    QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                               QdObject *passing) override {
      const std::string name = NameText(message);
      return name == "preOpenStack" ? kQdExecStatusError : kQdExecStatusPass;
    }
  };
  auto *failing = new FailingCard;
  stack_->appendCard(failing);
  stack_->currentCard = failing;
  gEngineSettings.lockMessages = false;
  EXPECT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeModeless, nullptr, 0, 0), 0u);
  EXPECT_FALSE(gEngineSettings.lockMessages);
  gEngineSettings.lockMessages = true;
  stack_->close();
  EXPECT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeModeless, nullptr, 0, 0), 0u);
  EXPECT_TRUE(gEngineSettings.lockMessages);
  gEngineSettings.lockMessages = false;
}

// Moving and sizing: the window follows a new rectangle, the card follows with "resizeStack";
// what the window reports back sends "moveStack" and "resizeStack"; the same geometry again
// sends nothing.
TEST_F(StackWindowTest, NewRectanglesAndWindowReportsResizeAndMoveTheStack) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  card_->geometry.clear();
  stack_->setRectangle(QdRectangle{120, 130, 500, 350});
  EXPECT_EQ(card_->geometry, (std::vector<std::string>{"resizeStack 500 350 400 300"}));
  EXPECT_EQ(Config().x, 120);
  EXPECT_EQ(Config().height, 350u);
  EXPECT_EQ(card_->rect.width, 500u);

  card_->geometry.clear();
  device_->setWindowGeometry(stack_->window, 150, 160, 420, 310);
  device_->postEvent(QdUiEvent{.kind = kQdUiEventConfigure, .window = stack_->window});
  device_->postEvent(QdUiEvent{.kind = kQdUiEventConfigure, .window = stack_->window});
  for (int i = 0; i < 4; ++i) gScreen->wait(0, true, false);
  EXPECT_EQ(card_->geometry,
            (std::vector<std::string>{"resizeStack 420 310 500 350", "moveStack 150 160"}));
  EXPECT_EQ(stack_->rect.x, 150);
  EXPECT_EQ(stack_->rect.height, 310u);
  EXPECT_EQ(card_->rect.height, 310u);

  // The same size again moves only; a stack that keeps its size sends no "resizeStack".
  card_->geometry.clear();
  stack_->setRectangle(QdRectangle{10, 20, 420, 310});
  EXPECT_TRUE(card_->geometry.empty());
  EXPECT_EQ(Config().x, 10);
}

// While the screen is locked the card takes the new size at once and the window waits for the
// update.
TEST_F(StackWindowTest, ALockedScreenHoldsTheReshapeUntilTheUpdate) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  card_->geometry.clear();
  QdRedrawLockScreen();
  stack_->setRectangle(QdRectangle{100, 100, 200, 150});
  EXPECT_EQ(card_->geometry, (std::vector<std::string>{"resizeStack 200 150 400 300"}));
  EXPECT_EQ(Config().width, 400u);
  QdRedrawUnlockScreen();
  QdRedrawUpdateScreen();
  EXPECT_EQ(Config().width, 200u);
  EXPECT_EQ(Config().height, 150u);
}

// A window rectangle the view gives while the screen is locked or updates are disabled waits,
// and reaches the window once, at the update; with neither it goes at once.
TEST_F(StackWindowTest, AWindowRectangleHeldBackReachesTheWindowOnceAtTheUpdate) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  enum Hold { kNone, kLock, kDisable };
  for (Hold hold : {kNone, kLock, kDisable}) {
    SCOPED_TRACE(hold);
    stack_->setScaleFactor(1);
    QdRedrawUpdateScreen();
    const uint32_t before = device_->getGeometryRequestCount(stack_->window);
    if (hold == kLock) QdRedrawLockScreen();
    if (hold == kDisable) QdRedrawDisableUpdates();
    stack_->setScaleFactor(2);
    EXPECT_EQ(stack_->viewWindowRectPending, hold != kNone);
    EXPECT_EQ(device_->getGeometryRequestCount(stack_->window), before + (hold == kNone));
    EXPECT_EQ(Config().width, hold == kNone ? 800u : 400u);
    if (hold == kLock) QdRedrawUnlockScreen();
    if (hold == kDisable) QdRedrawEnableUpdates();
    QdRedrawUpdateScreen();
    QdRedrawRequestUpdate();
    QdRedrawUpdateScreen();
    EXPECT_FALSE(stack_->viewWindowRectPending);
    EXPECT_EQ(device_->getGeometryRequestCount(stack_->window), before + 1);
    EXPECT_EQ((std::vector<int>{Config().x, Config().y, int(Config().width), int(Config().height)}),
              (std::vector<int>{200, 200, 800, 600}));
  }
}

// A scale that would take the window past the display's right edge keeps it on the display.
TEST_F(StackWindowTest, ANewScaleKeepsTheWindowOnTheDisplay) {
  stack_->rect = QdRectangle{1500, 100, 400, 300};
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  stack_->setScaleFactor(2);
  EXPECT_EQ((std::vector<int>{Config().x, Config().y, int(Config().width), int(Config().height)}),
            (std::vector<int>{1120, 200, 800, 600}));
}

// What the window reports comes back through the view: out of full screen the stack follows
// the window through its scale, a pure move keeping its size exactly; in full screen the view
// is fitted again, the window put back over the display and the stack given what the mode
// makes of it.
TEST_F(StackWindowTest, WindowReportsComeBackThroughTheView) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  auto report = [&](int32_t x, int32_t y, uint32_t width, uint32_t height) {
    card_->geometry.clear();
    device_->setWindowGeometry(stack_->window, x, y, width, height);
    device_->postEvent(QdUiEvent{.kind = kQdUiEventConfigure, .window = stack_->window});
    for (int i = 0; i < 2; ++i) gScreen->wait(0, true, false);
  };
  struct {
    double scale;
    int32_t x, y;
    uint32_t width, height;
    std::vector<std::string> messages;
    QdRectangle stack;
  } cases[] = {
      {2, 300, 240, 800, 600, {"moveStack 150 120"}, {150, 120, 400, 300}},
      // Edges go to the nearest stack unit; a pure move keeps the size whatever they give.
      {1.5, 301, 151, 600, 450, {"moveStack 201 101"}, {201, 101, 400, 300}},
      {1.5, 301, 151, 900, 600, {"resizeStack 600 400 400 300"}, {201, 101, 600, 400}},
      {1.5, 303, 153, 601, 451, {"resizeStack 401 301 600 400", "moveStack 202 102"},
       {202, 102, 401, 301}},
      // 304 / 1.5 to 905 / 1.5 rounds to 400 wide; the move keeps 401.
      {1.5, 304, 153, 601, 451, {"moveStack 203 102"}, {203, 102, 401, 301}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
    stack_->setScaleFactor(c.scale);
    report(c.x, c.y, c.width, c.height);
    EXPECT_EQ(card_->geometry, c.messages);
    EXPECT_EQ((std::vector<int>{stack_->rect.x, stack_->rect.y, stack_->rect.width,
                                stack_->rect.height}),
              (std::vector<int>{c.stack.x, c.stack.y, c.stack.width, c.stack.height}));
  }

  stack_->setScaleFactor(1);
  stack_->setRectangle(QdRectangle{100, 100, 400, 300});
  stack_->stackFlags |= kQdStackStateFullscreen;
  stack_->setFullscreenMode(3);  // "letterbox"
  stack_->setViewFullscreen(false);
  report(0, 0, 1920, 1040);
  EXPECT_TRUE(card_->geometry.empty());
  EXPECT_EQ((std::vector<int>{Config().x, Config().y, int(Config().width), int(Config().height)}),
            (std::vector<int>{0, 0, 1920, 1080}));
  EXPECT_EQ(stack_->rect.width, 400u);
  // Mode "" gives the stack the whole display.
  stack_->setFullscreenMode(1);
  report(0, 0, 1920, 1040);
  EXPECT_EQ(card_->geometry, (std::vector<std::string>{"resizeStack 1920 1080 400 300",
                                                       "moveStack 0 0"}));
  EXPECT_EQ(Config().height, 1080u);
}

// Full screen fits the rectangle asked for to the display (the headless one is 1920 x 1080):
// mode "" takes the whole display, "noScale" centres the stack unscaled, the scaling modes keep
// the stack's own rectangle; out of full screen the rectangle stays as asked.
TEST_F(StackWindowTest, FullScreenFitsTheRectangleToTheDisplay) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  const QdRectangle asked{10, 20, 400, 300};
  struct {
    uint32_t mode;
    bool fullscreen;
    QdRectangle placed;
  } cases[] = {
      {1, true, {0, 0, 1920, 1080}},      // ""
      {5, true, {760, 390, 400, 300}},    // "noScale"
      {3, true, asked},                   // "letterbox"
      {1, false, asked},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.fullscreen ? " full screen" : ""));
    stack_->stackFlags = c.fullscreen ? stack_->stackFlags | kQdStackStateFullscreen
                                      : stack_->stackFlags & ~kQdStackStateFullscreen;
    stack_->viewFullscreenMode = c.mode;
    stack_->setRectangle(QdRectangle{300, 300, 100, 100});
    stack_->setRectangle(asked);
    EXPECT_EQ(stack_->rect.x, c.placed.x);
    EXPECT_EQ(stack_->rect.y, c.placed.y);
    EXPECT_EQ(stack_->rect.width, c.placed.width);
    EXPECT_EQ(stack_->rect.height, c.placed.height);
    EXPECT_EQ(card_->rect.width, c.placed.width);
  }
}

// A drawer's window belongs to its parent's: when the parent's window moves, the drawer takes
// what its own window shows then ("moveStack" to its card); when the parent's window reports
// the place it already had, the drawer is left as it is.
TEST_F(StackWindowTest, AMovedWindowSyncsTheStacksItsWindowOwns) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  QdStack drawer;
  drawer.setNameFromCString("Drawer");
  drawer.rect = QdRectangle{0, 0, 200, 100};
  auto *drawer_card = new WindowCard;
  drawer_card->stack = &drawer;
  drawer.appendCard(drawer_card);
  drawer.currentCard = drawer_card;
  ASSERT_EQ(drawer.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeDrawer, stack_, 0, 0), 1u);
  auto configure = [&](uint32_t window, int32_t x, int32_t y, uint32_t width, uint32_t height) {
    device_->setWindowGeometry(window, x, y, width, height);
    device_->postEvent(QdUiEvent{.kind = kQdUiEventConfigure, .window = window});
    for (int i = 0; i < 2; ++i) gScreen->wait(0, true, false);
  };
  // The drawer's window has moved with its parent's by the time the parent's reports.
  card_->geometry.clear();
  drawer_card->geometry.clear();
  device_->setWindowGeometry(drawer.window, 640, 210, 200, 100);
  configure(stack_->window, 140, 110, 400, 300);
  EXPECT_EQ(card_->geometry, (std::vector<std::string>{"moveStack 140 110"}));
  EXPECT_EQ(drawer_card->geometry, (std::vector<std::string>{"moveStack 640 210"}));
  EXPECT_EQ(drawer.rect.x, 640);

  card_->geometry.clear();
  drawer_card->geometry.clear();
  device_->setWindowGeometry(drawer.window, 700, 250, 200, 100);
  configure(stack_->window, 140, 110, 400, 300);
  EXPECT_TRUE(card_->geometry.empty());
  EXPECT_TRUE(drawer_card->geometry.empty());
  EXPECT_EQ(drawer.rect.x, 640);
  drawer.close();
  drawer.destroyWindow();
}

class StackMenuBarTest : public StackWindowTest {
 protected:
  void SetUp() override {
    StackWindowTest::SetUp();
    gMenuItemServices = &items_;
    bar_ = TestMenuItems::AddBar(*stack_, card_);
  }
  void TearDown() override {
    gMenuItemServices = QdMenuItemServicesGetDefault();
    gStackMenuBar.reset();
    StackWindowTest::TearDown();
  }
  TestMenuItems items_;
  QdGroup *bar_ = nullptr;
};

// The headless device keeps the bar it is given above the window's area: the stack's
// rectangle, the window's area and the card keep their sizes, nothing is sent, and a pick of
// an item reaches its button.
TEST_F(StackMenuBarTest, TheBarStandsAboveTheStacksRectangle) {
  items_.addMenu(*stack_, bar_, "File", "Open\nSave|store");
  MenuButton *edit = items_.addMenu(*stack_, bar_, "Edit", "Copy\n(Paste");
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  card_->geometry.clear();
  stack_->takeKeyFocus();
  const std::vector<QdUiMenuBarMenu> *menus = device_->getMenuBar(stack_->window);
  ASSERT_NE(menus, nullptr);
  ASSERT_EQ(menus->size(), 2u);
  EXPECT_EQ((*menus)[0].title, "File");
  ASSERT_EQ((*menus)[1].items.size(), 2u);
  EXPECT_EQ((*menus)[1].items[0].label, "Copy");
  EXPECT_EQ(device_->getWindowMenuBarHeight(stack_->window), 24u);
  EXPECT_EQ(stack_->rect.y, 100);
  EXPECT_EQ(stack_->rect.height, 300u);
  EXPECT_EQ(Config().y, 100);
  EXPECT_EQ(Config().height, 300u);
  const QdGIntegerRectangle frame = device_->getFrameGeometry(stack_->window);
  EXPECT_EQ(frame.y, 76);
  EXPECT_EQ(frame.height, 324u);
  EXPECT_TRUE(card_->geometry.empty());

  device_->pickMenuBarItem(stack_->window, 1, (*menus)[1].items[0].command_id);
  for (int i = 0; i < 3; ++i) gScreen->wait(0, true, true);
  EXPECT_EQ(edit->picks, (std::vector<std::string>{"Copy"}));

  // A new rectangle is the area's; the bar stays above it.
  stack_->setRectangle(QdRectangle{100, 200, 300, 250});
  EXPECT_EQ(card_->geometry, (std::vector<std::string>{"resizeStack 300 250 400 300"}));
  EXPECT_EQ(Config().y, 200);
  EXPECT_EQ(device_->getFrameGeometry(stack_->window).y, 176);

  // No menu bar: the bar goes, the area stays.
  ASSERT_TRUE(QdNameCreate(kQdEmptyString, &stack_->menuBar));
  stack_->updateMenuBar();
  EXPECT_EQ(device_->getMenuBar(stack_->window), nullptr);
  EXPECT_EQ(device_->getWindowMenuBarHeight(stack_->window), 0u);
  EXPECT_EQ(Config().y, 200);
  EXPECT_EQ(Config().height, 250u);
}

class StackWindowShapeTest : public StackWindowTest {
 protected:
  void SetUp() override {
    StackWindowTest::SetUp();
    images_.image.rect = {0, 0, 4, 2};
    saved_images_ = gPatternImages;
    gPatternImages = &images_;
  }
  void TearDown() override {
    StackWindowTest::TearDown();
    gPatternImages = saved_images_;
  }
  void SetWindowShape(uint32_t id) {
    QdExecContext ctx(stack_, nullptr, nullptr);
    QdExecValue value = {};
    value.type = kQdExecValueTypeValueRef;
    QdNumberRef number = nullptr;
    ASSERT_TRUE(QdNumberCreateWithInteger(int32_t(id), &number));
    value.payload.valueRef = number;
    EXPECT_TRUE(stack_->setProperty(&ctx, 0, 372, nullptr, false, value));
    QdExecValueRelease(value);
  }
  // The shape the window was given, as its rectangles ("x,y,width,height").
  std::vector<std::string> ShapeRects() {
    std::vector<std::string> rects;
    QdGRegionRef shape = device_->getShape(stack_->window);
    if (shape == nullptr) return rects;
    QdGRegionIterate(
        shape,
        [](void *context, const QdGIntegerRectangle &r) {
          static_cast<std::vector<std::string> *>(context)->push_back(
              std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
              "," + std::to_string(r.height));
          return true;
        },
        &rects);
    return rects;
  }

  ShapeImages images_;
  QdPatternImages *saved_images_ = nullptr;
};

// Setting windowShape on an open stack gives its window the shape of the image's opaque
// pixels; the scale factor draws it again at the new size; 0 takes it away.
TEST_F(StackWindowShapeTest, WindowShapeComesFromTheImage) {
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  SetWindowShape(7);
  ASSERT_NE(stack_->windowShape, nullptr);
  EXPECT_TRUE(stack_->windowShape->isRegion());
  EXPECT_EQ(ShapeRects(), (std::vector<std::string>{"0,0,2,2"}));
  EXPECT_FALSE(Config().traits.decorated);

  QdExecContext ctx(stack_, nullptr, nullptr);
  QdExecValue scale = {};
  scale.type = kQdExecValueTypeDouble;
  scale.payload.doubleValue = 2;
  EXPECT_TRUE(stack_->setProperty(&ctx, 0, 308, nullptr, false, scale));
  EXPECT_EQ(images_.sizes.back(), (std::pair<uint32_t, uint32_t>{8, 4}));
  EXPECT_EQ(ShapeRects(), (std::vector<std::string>{"0,0,4,4"}));

  SetWindowShape(0);
  EXPECT_EQ(stack_->windowShape, nullptr);
  EXPECT_FALSE(device_->hasShape(stack_->window));
}

// Partial alpha gives a mask shape: a window with per-pixel alpha, shaped by the mask's nonzero
// pixels, whose redraw takes the mask's alpha. A name of no image gives no shape.
TEST_F(StackWindowShapeTest, PartialAlphaShowsThroughTheMask) {
  images_.partial = true;
  stack_->windowShapeId = 7;
  ASSERT_EQ(stack_->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  ASSERT_NE(stack_->windowShape, nullptr);
  EXPECT_FALSE(stack_->windowShape->isRegion());
  EXPECT_EQ(stack_->windowShape->stride, 4u);
  EXPECT_TRUE(Config().traits.per_pixel_alpha);
  EXPECT_EQ(ShapeRects(), (std::vector<std::string>{"0,0,2,2"}));
  screen_->redrawStack(stack_, nullptr);
  QdGRaster raster;
  ASSERT_TRUE(device_->getWindowRaster(stack_->window, &raster));
  const uint32_t *pixels = static_cast<const uint32_t *>(raster.pixels);
  EXPECT_EQ(pixels[0] >> 24, 0x80u);
  EXPECT_EQ(pixels[1] >> 24, 0xFFu);
  EXPECT_EQ(pixels[2] >> 24, 0u);

  SetWindowShape(9);
  EXPECT_EQ(stack_->windowShape, nullptr);
  EXPECT_FALSE(device_->hasShape(stack_->window));
}

}  // namespace
