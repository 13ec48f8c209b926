// Moving objects: speed and duration, stepping along segments, "moveStopped" once at the end,
// stopping, locking and objects that die while they move.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/engine/app/app_fixture.h"

namespace {

class MovingObjectTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    object.setRectangle({0, 0, 10, 20});
  }
  // Steps the moves as the wait would at `now`.
  void Step(double now) {
    double next_due = now + 60;
    gScreen->stepMovingObjects(now, &next_due);
  }
  QdPoint Centre() const {
    QdRectangle rect = *const_cast<RecordingObject &>(object).getRectangleRef();
    return {static_cast<int16_t>(rect.x + rect.width / 2),
            static_cast<int16_t>(rect.y + rect.height / 2)};
  }
  std::string Moving() { return Listed(&QdScreen::listMovingObjects); }

  RecordingObject object{&ownerCard};
};

TEST_F(MovingObjectTest, DurationFollowsTheMoveSpeedAndTheObjectStartsOnThePath) {
  double duration = 0;
  gMoveSpeed = 200;
  gScreen->addMove(&object, {{100, 100}, {500, 100}}, &duration, false);
  EXPECT_DOUBLE_EQ(duration, 2.0);
  EXPECT_EQ(Centre().x, 100);
  EXPECT_EQ(Centre().y, 100);
}

TEST_F(MovingObjectTest, StepsAlongSegmentsAndSendsMoveStoppedOnceAtTheEnd) {
  double duration = 2;  // two segments of 100 pixels, one second each
  gScreen->addMove(&object, {{0, 0}, {100, 0}, {100, 100}}, &duration, false);
  const double start = QdOsGetCurrentTime();
  Step(start + 0.5);
  EXPECT_NEAR(Centre().x, 50, 1);
  // Overshooting a corner puts the object on it; the next segment gets the time left.
  Step(start + 1.5);
  EXPECT_EQ(Centre().x, 100);
  EXPECT_EQ(Centre().y, 0);
  Step(start + 1.75);
  EXPECT_NEAR(Centre().y, 50, 1);
  EXPECT_TRUE(object.received.empty());
  Step(start + 2.5);
  Step(start + 3.0);
  EXPECT_EQ(Centre().y, 100);
  EXPECT_EQ(Received(object), std::vector<std::string>{"moveStopped"});
  EXPECT_EQ(Moving(), "");
}

TEST_F(MovingObjectTest, ObjectAlreadyAtItsTargetStartsTheNextSegmentAtOnce) {
  double duration = 2;
  gScreen->addMove(&object, {{0, 0}, {100, 0}, {100, 100}}, &duration, true);
  const double start = QdOsGetCurrentTime();
  // Something else put the object on the corner early.
  object.setRectangle({95, -10, 10, 20});
  Step(start + 0.1);
  Step(start + 0.1 + 1.0);
  EXPECT_EQ(Centre().x, 100);
  EXPECT_GT(Centre().y, 0);
  EXPECT_LT(Centre().y, 100);
}

// A path that goes nowhere takes no time instead of dividing nothing by nothing.
TEST_F(MovingObjectTest, PathOfNoLengthEndsAtOnce) {
  double duration = 0;
  gScreen->addMove(&object, {{30, 30}, {30, 30}}, &duration, false);
  EXPECT_EQ(duration, 0);
  Step(QdOsGetCurrentTime());
  EXPECT_EQ(Centre().x, 30);
  EXPECT_EQ(Received(object), std::vector<std::string>{"moveStopped"});
  duration = 1;
  gScreen->addMove(&object, {{30, 30}, {30, 30}, {60, 30}}, &duration, false);
  // The first step passes the empty segment; the next one finishes the move.
  Step(QdOsGetCurrentTime() + 2);
  Step(QdOsGetCurrentTime() + 2.1);
  EXPECT_EQ(Centre().x, 60);
}

TEST_F(MovingObjectTest, StoppingSendsNothingAndFinishingJumpsToTheEnd) {
  double duration = 1;
  gScreen->addMove(&object, {{0, 0}, {80, 40}}, &duration, false);
  gScreen->stopMove(&object, true);
  EXPECT_EQ(Centre().x, 80);
  EXPECT_EQ(Centre().y, 40);
  Step(QdOsGetCurrentTime() + 5);
  EXPECT_TRUE(object.received.empty());
}

TEST_F(MovingObjectTest, MovingAgainRestartsOnTheNewPath) {
  double duration = 1;
  gScreen->addMove(&object, {{0, 0}, {100, 0}}, &duration, true);
  gScreen->addMove(&object, {{0, 50}, {0, 150}}, &duration, true);
  EXPECT_EQ(Centre().y, 50);
  Step(QdOsGetCurrentTime() + 5);
  EXPECT_EQ(Centre().x, 0);
  EXPECT_EQ(Centre().y, 150);
  EXPECT_TRUE(object.received.empty());
}

TEST_F(MovingObjectTest, LockingMovesDelaysThemWithoutAJump) {
  double duration = 1;
  gScreen->addMove(&object, {{0, 0}, {100, 0}}, &duration, false);
  gScreen->setLockMoves(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Step(QdOsGetCurrentTime() + 5);
  EXPECT_EQ(Centre().x, 0);
  gScreen->setLockMoves(false);
  const double now = QdOsGetCurrentTime();
  Step(now + 0.75);
  // Without the lock the move would have ended by now.
  EXPECT_LT(Centre().x, 100);
  EXPECT_GT(Centre().x, 40);
}

TEST_F(MovingObjectTest, ObjectThatDiesLeavesTheListAndSendsNothing) {
  auto *doomed = new RecordingObject(&ownerCard);
  double duration = 1;
  gScreen->addMove(doomed, {{0, 0}, {10, 0}}, &duration, false);
  EXPECT_NE(Moving(), "");
  delete doomed;
  Step(QdOsGetCurrentTime() + 5);
  EXPECT_EQ(Moving(), "");
}

}  // namespace
