// Stacks opening in windows of the headless device: styles from the mode and decorations,
// reopening in the same mode, menus placed on their display, the modal loop, closing inside
// the closing messages, iconifying, window shapes and the window properties of an open stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/ui_screen.h"
#include "engine/program/program.h"
#include "tests/engine/app/app_fixture.h"

namespace {

// A card that records its messages, and closes its stack again on "closeStack".
class WindowCard : public QdCard {
 public:
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    const std::string name = NameText(message);
    log.push_back(name);
    if (name == "closeStack" && closeAgain) inner_results.push_back(stack->close());
    return kQdExecStatusPass;
  }
  QdStack *stack = nullptr;
  bool closeAgain = false;
  std::vector<std::string> log;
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

}  // namespace
