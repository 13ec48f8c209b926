// The clock visual effects run on in the engine: the engine's rates, the engine clock, and
// waits through the wait loop, which serve runloop actions but dispatch nothing and end at a
// quit.
#include "engine/app/effect_clock.h"

#include "engine/app/app.h"
#include "platform/linux-system/system_layer.h"
#include "tests/engine/app/app_fixture.h"

namespace {

// The engine clock's tick source: every reading moves it on a millisecond.
uint32_t gTicks = 1000;
uint32_t SteppingTick() {
  return ++gTicks;
}

class EffectClock : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    QdOsClockSetTickSource(SteppingTick);
  }
  void TearDown() override {
    QdOsClockSetTickSource(nullptr);
    gQuitRequested = 0;
    EngineLoopTest::TearDown();
  }
  QdEngineEffectClock clock_;
};

void Count(void *user_data) {
  ++*static_cast<int *>(user_data);
}

TEST_F(EffectClock, ReadsTheEnginesRates) {
  gEffectRate = 0;
  gSyncRate = 7;
  EXPECT_EQ(clock_.getEffectRate(), 0u);
  EXPECT_EQ(clock_.getSyncRate(), 7u);
  QdVisualEffect dissolve;
  dissolve.kind = kQdVisualKindDissolve;
  EXPECT_EQ(QdVisualEffectGetDuration(dissolve, clock_.getEffectRate()), 2u)
      << "effectrate 0: a millisecond, twice for a dissolve";
}

TEST_F(EffectClock, WaitsThroughTheWaitLoopUntilTheTime) {
  int runs = 0;
  QdRunloopAction *action = nullptr;
  ASSERT_TRUE(gScreen->addRunloopAction(Count, &runs, &action));
  const double start = clock_.now();
  EXPECT_TRUE(clock_.waitUntil(start + 0.05, false));
  EXPECT_GE(clock_.now(), start + 0.05);
  EXPECT_GT(runs, 0) << "the wait served the loop's runloop actions";
  runs = 0;
  EXPECT_TRUE(clock_.waitUntil(start, false)) << "a time gone by waits one pass";
  EXPECT_EQ(runs, 1);
  gScreen->removeRunloopAction(action);
}

TEST_F(EffectClock, AQuitEndsTheWaitAsAnAbort) {
  gQuitRequested = 1;
  const double start = clock_.now();
  EXPECT_FALSE(clock_.waitUntil(start + 10, false));
  EXPECT_LT(clock_.now(), start + 10);
}

}  // namespace
