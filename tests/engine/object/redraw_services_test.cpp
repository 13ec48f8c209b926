// The screen lock: nesting, the update signalled for the event loop once the last lock goes,
// unbalanced unlocks, the count that saturates, disabling updates, the update pass, and the
// unlock that plays queued visual effects first.
#include "engine/object/redraw_services.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object/object.h"
#include "tests/engine/object/test_objects.h"

namespace {

// Replaces the real drawing with a log, which lets a test check the order of effects and updates
// as well as the number of passes.
class CountingRedraw : public QdRedrawServices {
 public:
  bool updateStacks() override {
    ++passes;
    log += "update;";
    return true;
  }
  // Empties the effect queue as it plays, so a later unlock finds nothing left to run.
  bool runVisualEffects(QdObject *stack, const QdRectangle *area) override {
    log += stack == gDefaultStack.get() ? "effects;" : "effects elsewhere;";
    if (area != nullptr) log += "over " + std::to_string(area->width) + ";";
    QdVisualEffectQueueDiscard();
    return false;
  }
  int passes = 0;
  std::string log;
};

class ScreenLock : public ::testing::Test {
 protected:
  // The lock count, the request and the installed services are shared state, so the reset comes
  // first and the recording services are installed after it.
  void SetUp() override {
    QdRedrawServicesReset();
    gRedrawServices = &redraw_;
  }
  void TearDown() override { QdRedrawServicesReset(); }
  // What the event loop does: runs the update pass when it was signalled.
  bool Signalled() {
    if ((gEngineDeferredActions & kQdEngineDeferredScreenUpdate) == 0) return false;
    // The signal is taken down before the pass runs, so one raised during the pass would not be
    // lost.
    gEngineDeferredActions &= ~kQdEngineDeferredScreenUpdate;
    QdRedrawUpdateScreen();
    return true;
  }
  CountingRedraw redraw_;
};

// Two requests under one lock collapse into a single pass. The request outlives the refused pass
// at lock count 1 and is signalled by the unlock.
TEST_F(ScreenLock, LockChangeUnlockRunsExactlyOnePass) {
  QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  QdRedrawRequestUpdate();
  EXPECT_FALSE(Signalled()) << "held by the lock";
  QdRedrawUpdateScreen();
  EXPECT_EQ(redraw_.passes, 0) << "a pass run while locked does nothing";
  EXPECT_EQ(QdRedrawUnlockScreen(), 0u);
  EXPECT_TRUE(Signalled());
  EXPECT_EQ(redraw_.passes, 1);
  EXPECT_FALSE(QdRedrawIsUpdateRequested()) << "the pass served the request";
  EXPECT_FALSE(Signalled());
}

// The count goes 2, 1, 0, and the signal comes on reaching 0. The extra unlock finds the count at
// 0 already and must neither wrap nor signal again.
TEST_F(ScreenLock, NestedLocksWaitForTheLastUnlockAndAnUnbalancedOneSignalsNothing) {
  QdRedrawLockScreen();
  QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  EXPECT_EQ(QdRedrawUnlockScreen(), 1u);
  EXPECT_FALSE(Signalled());
  EXPECT_EQ(QdRedrawUnlockScreen(), 0u);
  EXPECT_TRUE(Signalled());
  EXPECT_EQ(QdRedrawUnlockScreen(), 0u) << "unlocking at 0 leaves the count at 0";
  EXPECT_FALSE(Signalled()) << "and signals nothing";
  EXPECT_EQ(redraw_.passes, 1);
}

TEST_F(ScreenLock, TheCountSaturatesInsteadOfWrappingToUnlocked) {
  // 65536 locks are one more than the count can hold. A wrapping 16-bit count would be back at 0,
  // which means unlocked; this one stays at 65535.
  for (int i = 0; i < 65536; ++i) QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  EXPECT_TRUE(QdRedrawIsScreenLocked());
  EXPECT_EQ(QdRedrawGetScreenLockCount(), 65535u);
  EXPECT_FALSE(Signalled());
  // Restoring sets the count outright, here from 65535 down to 2, and saving reads it back.
  QdRedrawRestoreScreenLock(2);
  EXPECT_EQ(QdRedrawSaveScreenLock(), 2u);
  QdRedrawResetScreenLock();
  EXPECT_TRUE(Signalled()) << "a reset signals the waiting request";
}

// Disabling updates holds a request back just as a lock does, without touching the lock count.
// Enabling them signals the request that waited.
TEST_F(ScreenLock, DisabledUpdatesHoldTheRequestUntilEnabled) {
  QdRedrawDisableUpdates();
  QdRedrawRequestUpdate();
  EXPECT_TRUE(QdRedrawIsUpdateRequested());
  EXPECT_FALSE(QdRedrawAreUpdatesEnabled());
  EXPECT_FALSE(Signalled());
  QdRedrawEnableUpdates();
  EXPECT_TRUE(Signalled());
  EXPECT_EQ(redraw_.passes, 1);
}

TEST_F(ScreenLock, TheUnlockWithEffectsPlaysQueuedEffectsBeforeTheUpdate) {
  TestObject<kQdChunkTypeStack> stack;
  gDefaultStack = &stack;
  QdRedrawLockScreen();
  // The second lock makes the first unlock below an inner one, which must leave the queued effect
  // unplayed.
  QdRedrawLockScreen();
  QdRedrawRequestUpdate();
  QdVisualEffectQueueAppend(new QdVisualEffect);
  // The width of 120 shows up in the log and proves that this area reached the effects.
  gVisualEffectRect = {0, 0, 120, 80};
  QdRedrawUnlockScreenWithEffects();
  EXPECT_EQ(redraw_.log, "") << "an outer lock still holds the effects";
  QdRedrawUnlockScreenWithEffects();
  EXPECT_TRUE(Signalled());
  EXPECT_EQ(redraw_.log, "effects;over 120;update;") << "played over the lock's area";
  // The effects run emptied the queue, so this lock and unlock adds nothing to the log.
  QdRedrawLockScreen();
  QdRedrawUnlockScreenWithEffects();
  EXPECT_EQ(redraw_.log, "effects;over 120;update;") << "nothing queued: a plain unlock";
  // The stack is local to this test, so the global default is emptied before the stack is
  // destroyed.
  gDefaultStack.reset();
}

// The speeds divide the rate by 1 to 5 from very slow to very fast, rounding down: 2000 / 3 gives
// 666. Dissolve takes twice as long, doubled after the rounding: 2 * 666 = 1332, where 4000 / 3
// would give 1333. A rate of 0 still yields at least 1, which dissolve doubles to 2. The speed
// kQdVisualSpeedVery gives the same duration as normal.
TEST(VisualEffectDuration, FollowsTheRateBySpeed) {
  const struct {
    uint32_t kind;
    int32_t speed;
    uint32_t rate;
    uint32_t duration;
  } cases[] = {
      {0, kQdVisualSpeedVerySlow, 2000, 2000}, {0, kQdVisualSpeedSlow, 2000, 1000},
      {0, kQdVisualSpeedNormal, 2000, 666},    {0, kQdVisualSpeedFast, 2000, 500},
      {0, kQdVisualSpeedVeryFast, 2000, 400},  {kQdVisualKindDissolve, 32, 2000, 1332},
      {0, kQdVisualSpeedNormal, 0, 1},         {kQdVisualKindDissolve, 32, 0, 2},
      {0, kQdVisualSpeedVery, 2000, 666},
  };
  for (const auto &c : cases) {
    QdVisualEffect effect;
    effect.kind = c.kind;
    effect.speed = c.speed;
    EXPECT_EQ(QdVisualEffectGetDuration(effect, c.rate), c.duration)
        << c.kind << " " << c.speed << " " << c.rate;
  }
}

}  // namespace
