// Input from the headless display device into a stack's window: the device's pointer events
// pass the event procedure and the dispatcher's entry points to the card, its group and the
// button under the pointer, and the window's focus changes reach the stack.
#include <gtest/gtest.h>

#include "tests/engine/app/headless_event_fixture.h"

namespace {

class StackInput : public HeadlessEventFixture {
 protected:
  void SetUp() override {
    HeadlessEventFixture::SetUp();
    Logs(group_, "G", {"mouseDown", "mouseUp"});
  }
};

TEST_F(StackInput, ADevicesClickOverAGroupSendsMouseUpToTheGroupsScript) {
  Post(kQdUiEventMotion, 25, 25);
  Post(kQdUiEventButtonPress, 25, 25, 1);
  Post(kQdUiEventButtonRelease, 25, 25, 1);
  Serve();
  EXPECT_EQ(Log(), "mouseDown G;mouseUp G;");
}

// At scale 2 a window point is the card point of half its size, and back.
TEST_F(StackInput, WindowPointsGoThroughTheStacksScale) {
  stack_->setScaleFactor(2);
  Post(kQdUiEventMotion, 50, 50);
  Post(kQdUiEventButtonPress, 50, 50, 1);
  Post(kQdUiEventButtonRelease, 50, 50, 1);
  Serve();
  EXPECT_EQ(Log(), "mouseDown G;mouseUp G;");
  EXPECT_EQ(gMouseX, 25);
  EXPECT_EQ(gMouseY, 25);
  int32_t x = 3, y = 4;
  QdInputStackToWindow(stack_, &x, &y);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 8);
  QdInputWindowToStack(stack_, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  stack_->setScaleFactor(1);
}

TEST_F(StackInput, TheDispatchersWindowEntryPointsFindTheStackOfTheWindow) {
  EXPECT_EQ(gDispatch->findStackByWindow(window_), stack_);
  gDispatch->windowMouseMove(window_, 75, 25);
  gDispatch->windowMouseDown(window_, 1);
  gDispatch->windowMouseUp(window_, 1, false);
  EXPECT_EQ(Log(), "mouseDown G;mouseUp G;");
  EXPECT_EQ(group_->getMouseChild(), b_);
  // A window that shows no stack is ignored.
  gDispatch->windowMouseDown(window_ + 100, 1);
  EXPECT_EQ(Log(), "");
}

TEST_F(StackInput, FocusChangesOfTheWindowReachTheStack) {
  Logs(card_, "card", {"suspendStack", "resumeStack"});
  QdUiEvent event;
  event.window = window_;
  event.kind = kQdUiEventFocusIn;
  device_->postEvent(event);
  event.kind = kQdUiEventFocusOut;
  device_->postEvent(event);
  event.kind = kQdUiEventFocusIn;
  device_->postEvent(event);
  Serve();
  EXPECT_EQ(Log(), "suspendStack card;resumeStack card;");
  EXPECT_TRUE(gFocusedStack.refersTo(stack_));
}

}  // namespace
