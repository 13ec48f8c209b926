// The screen lock: nesting, the update that waits for the last unlock, unbalanced unlocks, and
// the reset that releases every lock.
#include "engine/object/redraw_services.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/object/test_objects.h"

namespace {

class CountingRedraw : public QdRedrawServices {
 public:
  void requestUpdate() override {
    ++updates;
    log += "update;";
  }
  bool runVisualEffects(QdObject *stack) override {
    log += stack == gDefaultStack.get() ? "effects;" : "effects elsewhere;";
    return false;
  }
  int updates = 0;
  std::string log;
};

class ScreenLock : public ::testing::Test {
 protected:
  void SetUp() override {
    QdRedrawServicesReset();
    gRedrawServices = &redraw_;
  }
  void TearDown() override { QdRedrawServicesReset(); }
  CountingRedraw redraw_;
};

TEST_F(ScreenLock, AnUpdateWaitsForTheLastUnlockAndComesOnce) {
  QdRedrawRequestUpdate();
  EXPECT_EQ(redraw_.updates, 1) << "an unlocked screen updates at once";
  QdRedrawLockScreen();
  QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  QdRedrawRequestUpdate();
  QdRedrawUnlockScreen();
  EXPECT_TRUE(QdRedrawIsScreenLocked());
  EXPECT_EQ(redraw_.updates, 1) << "still held by the outer lock";
  QdRedrawUnlockScreen();
  EXPECT_FALSE(QdRedrawIsScreenLocked());
  EXPECT_EQ(redraw_.updates, 2) << "the two requests made while locked give one update";
  QdRedrawLockScreen();
  QdRedrawUnlockScreen();
  EXPECT_EQ(redraw_.updates, 2) << "no request, no update";
}

TEST_F(ScreenLock, AnUnbalancedUnlockLeavesTheScreenUnlocked) {
  QdRedrawUnlockScreen();
  EXPECT_EQ(QdRedrawGetScreenLockCount(), 0u);
  QdRedrawLockScreen();
  EXPECT_TRUE(QdRedrawIsScreenLocked()) << "the count did not wrap below zero";
  QdRedrawUnlockScreen();
  EXPECT_FALSE(QdRedrawIsScreenLocked());
}

TEST_F(ScreenLock, ResetReleasesEveryLockAndDeliversTheWaitingUpdate) {
  for (int i = 0; i < 3; ++i) QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  QdRedrawResetScreenLock();
  EXPECT_FALSE(QdRedrawIsScreenLocked());
  EXPECT_EQ(redraw_.updates, 1);
}

TEST_F(ScreenLock, TheUnlockWithEffectsPlaysThemOnTheDefaultStackBeforeTheUpdate) {
  TestObject<kQdChunkTypeStack> stack;
  gDefaultStack = &stack;
  QdRedrawLockScreen();
  QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  QdRedrawUnlockScreenWithEffects();
  EXPECT_EQ(redraw_.log, "") << "an outer lock still holds the effects";
  QdRedrawUnlockScreenWithEffects();
  EXPECT_EQ(redraw_.log, "effects;update;");
  QdRedrawUnlockScreenWithEffects();
  EXPECT_EQ(redraw_.log, "effects;update;") << "an unlocked screen plays nothing";
  gDefaultStack.reset();
}

}  // namespace
