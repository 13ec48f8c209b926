// Cursors and window order on the headless device: a stack window shows its tool's cursor,
// the default cursor for browsing, a script's cursor over both and the busy cursor over all;
// resetting the cursors drops the scripts' standard cursors; cursors made from pictures are
// shown and freed; an image's cursor shows the arrow; and with raiseWindows a stack coming
// forward brings the engine's other windows with it in the open-stack order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/globals.h"
#include "engine/app/interface_state.h"
#include "tests/engine/app/headless_screen.h"

namespace {

constexpr uint32_t kImageId = 1001;

// Image 1001 exists, whatever object asks.
class OneImage : public QdPatternImages {
 public:
  QdObject *resolveImageById(QdObject *, uint32_t id) override {
    return id == kImageId ? gDispatch : nullptr;
  }
};

class UiCursorsTest : public HeadlessScreenTest {
 protected:
  UiCursorsTest() : HeadlessScreenTest(&images_) {}
  void SetUp() override {
    HeadlessScreenTest::SetUp();
    for (const char *name : {"One", "Two", "Three"}) {
      QdStack *stack = new QdStack;
      stack->setNameFromCString(name);
      stack->rect = QdRectangle{int16_t(100 + 50 * stacks_.size()), 100, 200, 100};
      NewCard(stack, "Card")->rect = {0, 0, 200, 100};
      gDispatch->addStack(stack);
      stacks_.push_back(stack);
    }
    gDefaultStack = stacks_[0];
  }
  void TearDown() override {
    Run("choose browse tool");
    gRaiseWindows = false;
    gOpenStacks.closeAll();
    for (QdStack *stack : stacks_) stack->destroyWindow();
    HeadlessScreenTest::TearDown();
  }

  void Run(const std::string &statements) {
    stacks_[0]->getCard(0)->doScript(Utf8(statements), nullptr, true);
  }
  uint32_t Open(size_t index, QdStackMode mode) {
    EXPECT_EQ(stacks_[index]->openWindow(QdRectangle{0, 0, 0, 0}, mode, nullptr, 0, 0), 1u);
    return stacks_[index]->window;
  }
  QdUiSystemCursor Shown(size_t index) { return device_->getCursor(stacks_[index]->window); }

  OneImage images_;
  std::vector<QdStack *> stacks_;
};

TEST_F(UiCursorsTest, StackWindowsFollowTheCursorRule) {
  ASSERT_NE(Open(0, kQdStackModeTopLevel), 0u);
  ASSERT_NE(Open(1, kQdStackModeModeless), 0u);
  // Each step leaves both windows, whichever holds the pointer, with the cursor it gives.
  struct Step {
    const char *script;
    QdUiSystemCursor shown;
  } steps[] = {
      {"", kQdUiCursorArrow},
      {"set the defaultCursor to 15", kQdUiCursorHelp},
      {"set the cursor to 9", kQdUiCursorIBeam},
      {"set the cursor to busy", kQdUiCursorWait},
      {"set the cursor to none", kQdUiCursorNone},
      {"set the cursor to 7", kQdUiCursorCross},
  };
  for (const Step &step : steps) {
    Run(step.script);
    EXPECT_EQ(Shown(0), step.shown) << step.script;
    EXPECT_EQ(Shown(1), step.shown) << step.script;
  }
  // The busy cursor wins over the script's, and goes with the busy state.
  QdCursorSetBusy();
  EXPECT_EQ(Shown(0), kQdUiCursorWait);
  EXPECT_EQ(Shown(1), kQdUiCursorWait);
  QdCursorClearBusy();
  EXPECT_EQ(Shown(0), kQdUiCursorCross);
  // So does a locked cursor keep what it shows.
  Run("lock cursor");
  QdCursorSetBusy();
  EXPECT_EQ(Shown(0), kQdUiCursorCross);
  Run("unlock cursor");
  // An image's cursor shows the arrow: there are no image cursors to make.
  Run("set the cursor to " + std::to_string(kImageId));
  EXPECT_EQ(Shown(0), kQdUiCursorArrow);
}

TEST_F(UiCursorsTest, ToolCursorsShowWhereTheToolApplies) {
  ASSERT_NE(Open(0, kQdStackModeTopLevelEditable), 0u);
  ASSERT_NE(Open(1, kQdStackModeTopLevel), 0u);
  ASSERT_EQ(stacks_[0]->getMode(), kQdStackModeTopLevelEditable);
  // The help tool applies in every mode; the others only in an editable stack.
  Run("choose help tool");
  EXPECT_EQ(Shown(0), kQdUiCursorHelp);
  EXPECT_EQ(Shown(1), kQdUiCursorHelp);
  Run("choose button tool");
  EXPECT_EQ(Shown(0), kQdUiCursorCross);
  EXPECT_EQ(Shown(1), kQdUiCursorArrow);
  // A script's cursor stands over the tool's.
  Run("set the cursor to 9");
  EXPECT_EQ(Shown(0), kQdUiCursorIBeam);
  EXPECT_EQ(Shown(1), kQdUiCursorIBeam);
}

TEST_F(UiCursorsTest, ResetCursorsDropsTheStandardCursorsScriptsSet) {
  ASSERT_NE(Open(0, kQdStackModeTopLevel), 0u);
  Run("set the cursor to 9\nset the defaultCursor to 15\nreset cursors");
  EXPECT_EQ(Shown(0), kQdUiCursorArrow);
  Run("global gSeen\nput the cursor into gSeen");
  EXPECT_EQ(Global("gSeen"), "");
  // An image's cursor is no standard one: it stays.
  Run("set the cursor to " + std::to_string(kImageId) + "\nreset cursors");
  Run("global gSeen\nput the cursor into gSeen");
  EXPECT_EQ(Global("gSeen"), std::to_string(kImageId));
  // A window opened after the reset takes its cursor from the new table.
  Run("set the cursor to 7");
  ASSERT_NE(Open(2, kQdStackModeTopLevel), 0u);
  EXPECT_EQ(Shown(2), kQdUiCursorCross);
}

TEST_F(UiCursorsTest, PictureCursorsAreShownAndFreed) {
  const uint32_t window = Open(0, kQdStackModeTopLevel);
  std::vector<uint32_t> pixels(4 * 3, 0xFF00FF00);
  const QdGRaster picture = {kQdGRasterFormatPremultipliedARGB, 4, 3, 16, pixels.data()};
  QdUiCursor *cursor = screen_->createCursor(picture, 1, 2);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->kind, QdUiCursor::kImage);
  const QdUiHeadlessDevice::ImageCursor *made = device_->findImageCursor(cursor->value);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->width, 4u);
  EXPECT_EQ(made->hot_y, 2);
  screen_->setCursor(window, cursor);
  EXPECT_EQ(device_->getImageCursor(window), cursor->value);
  screen_->freeCursor(cursor);
  EXPECT_EQ(device_->getImageCursorCount(), 0u);
  EXPECT_EQ(device_->getImageCursor(window), 0u);
  // No record hides the pointer; an empty picture makes no cursor.
  screen_->setCursor(window, nullptr);
  EXPECT_EQ(device_->getCursor(window), kQdUiCursorNone);
  const QdGRaster empty = {kQdGRasterFormatPremultipliedARGB, 0, 0, 0, nullptr};
  EXPECT_EQ(screen_->createCursor(empty, 0, 0), nullptr);
}

TEST_F(UiCursorsTest, RaiseWindowsBringsTheStackWindowsForwardInOpenStackOrder) {
  const uint32_t one = Open(0, kQdStackModeTopLevel), two = Open(1, kQdStackModeTopLevel),
                 three = Open(2, kQdStackModeTopLevel);
  // Another program's window comes over them all.
  QdUiWindowConfig config;
  config.width = config.height = 10;
  const uint32_t other = device_->createWindow(config);
  device_->showWindow(other, true);
  // Without raiseWindows only the stack that comes forward moves.
  stacks_[0]->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0);
  EXPECT_EQ(device_->getStackingOrder(), (std::vector<uint32_t>{two, three, other, one}));
  Run("set the raiseWindows to true");
  stacks_[1]->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0);
  std::vector<uint32_t> expected = {other};
  for (QdStack *stack : gOpenStacks.getStacksBackToFront()) expected.push_back(stack->window);
  EXPECT_EQ(device_->getStackingOrder(), expected);
  EXPECT_EQ(expected.back(), two);
  // A window that takes the keyboard puts its stack first and the others follow.
  device_->postEvent(QdUiEvent{.kind = kQdUiEventFocusIn, .window = three});
  for (int i = 0; i < 3; ++i) gScreen->wait(0, true, false);
  EXPECT_EQ(device_->getStackingOrder().back(), three);
  EXPECT_EQ(device_->getStackingOrder().front(), other);
}

}  // namespace
