// The event queue's coalescing, flushing and input delivery: positions and reshapes collapse,
// presses count double and triple clicks, keys become text, and clicks can be taken out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/app/app_fixture.h"

namespace {

// A stack that records what delivery asks of it. Its window sits 10 pixels left of its card.
class Stack : public QdStack {
 public:
  // Stack x is window x less 10, so a position posted at x 3 is delivered as -7.
  Stack() { viewTransform = QdGAffineTransformMakeTranslation(10, 0); }
  bool mouseDown(uint16_t button) override { return note("mouseDown " + std::to_string(button)); }
  bool mouseUp(uint16_t button, bool) override {
    return note("mouseUp " + std::to_string(button));
  }
  bool mouseMove(int32_t x, int32_t y) override {
    return note("mouseMove " + std::to_string(x) + "," + std::to_string(y));
  }
  bool keyDown(QdStringRef key, uint32_t key_code) override {
    // Takes a reference of its own, so the text can still be read after its event has been
    // dispatched.
    if (keys != nullptr) keys->push_back(QdAutoRef<QdStringRef>::Retained(key));
    return note("keyDown " + std::to_string(key_code));
  }
  bool doubleDown(uint16_t button) override {
    return note("doubleDown " + std::to_string(button));
  }
  bool doubleUp(uint16_t button) override { return note("doubleUp " + std::to_string(button)); }
  std::vector<std::string> *calls = nullptr;
  std::vector<QdAutoRef<QdStringRef>> *keys = nullptr;

 private:
  // A stack made inside a test has no log until one is assigned, hence the null check. The result
  // is true either way, so delivery sees each message as handled.
  bool note(std::string call) {
    if (calls != nullptr) calls->push_back(std::move(call));
    return true;
  }
};

// Both stacks write to the same two logs, so a test sees the calls in the order they were
// delivered, whichever stack got them.
class EventQueueTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    // Input state is global and outlives a test, so it is reset here and again in TearDown, while
    // the two stacks still exist.
    QdInputStateReset();
    for (Stack *s : {&stack, &other}) {
      s->calls = &calls;
      s->keys = &keys;
    }
  }
  void TearDown() override {
    QdInputStateReset();
    EngineLoopTest::TearDown();
  }
  void DispatchAll() {
    while (QdEventQueueDispatch()) {
    }
  }

  // The logs are declared before the stacks that point to them, so they are destroyed after them.
  std::vector<std::string> calls;
  std::vector<QdAutoRef<QdStringRef>> keys;
  Stack stack, other;
};

TEST_F(EventQueueTest, ConsecutivePositionsCollapseIntoTheNewest) {
  gMouseStack = &stack;
  QdEventQueuePostMousePosition(&stack, 1, 0, 1, 1);
  QdEventQueuePostMousePosition(&stack, 2, 0, 2, 2);
  QdEventQueuePostMousePosition(&other, 3, 0, 9, 9);
  // Replaces the position queued at time 2 although the other stack's event lies between them,
  // leaving one position for each stack.
  QdEventQueuePostMousePosition(&stack, 4, 0, 3, 3);
  EXPECT_EQ(QdEventQueueGetCount(), 2u);
  DispatchAll();
  // The other stack is not the mouse stack, so its move is not delivered.
  EXPECT_EQ(calls, std::vector<std::string>{"mouseMove -7,3"});
  // A press between positions keeps the earlier one.
  QdEventQueuePostMousePosition(&stack, 5, 0, 4, 4);
  QdEventQueuePostMousePress(&stack, 6, 0, kQdMousePressed, 0);
  QdEventQueuePostMousePosition(&stack, 7, 0, 5, 5);
  EXPECT_EQ(QdEventQueueGetCount(), 3u);
}

TEST_F(EventQueueTest, ReshapeMovesToTheTailWithTheNewScale) {
  QdEventQueuePostWindowReshape(&stack, 1.0f);
  QdEventQueuePostKeyFocus(&other, true);
  QdEventQueuePostWindowReshape(&stack, 2.0f);
  EXPECT_EQ(QdEventQueueGetCount(), 2u);
  DispatchAll();
  // Neither a reshape nor a focus change reaches the recording overrides; the reshape shows only
  // in scaleFactor.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(stack.scaleFactor, 2.0);
  EXPECT_EQ(other.scaleFactor, 1.0);
}

// The pointer is 3 pixels from the last click. The second press comes 250 ms after the first and
// is delivered as doubleDown. The third, 150 ms later, arrives as a plain mouseDown with
// gTripleClick set. It has no release, so gMouseButtons stays 1. Buttons are posted from 0 but
// delivered from 1.
TEST_F(EventQueueTest, PressesCountDoubleAndTripleClicks) {
  gMouseStack = &stack;
  gClickX = gClickY = 0;
  gMouseX = 3;
  gMouseY = 0;
  const uint32_t t = 100000;
  QdEventQueuePostMousePress(&stack, t, 0, kQdMousePressed, 0);
  QdEventQueuePostMousePress(&stack, t + 50, 0, kQdMouseReleased, 0);
  QdEventQueuePostMousePress(&stack, t + 250, 0, kQdMousePressed, 0);
  QdEventQueuePostMousePress(&stack, t + 300, 0, kQdMouseReleased, 0);
  QdEventQueuePostMousePress(&stack, t + 400, 0, kQdMousePressed, 0);
  DispatchAll();
  EXPECT_EQ(calls, (std::vector<std::string>{"mouseDown 1", "mouseUp 1", "doubleDown 1",
                                                   "doubleUp 1", "mouseDown 1"}));
  EXPECT_TRUE(gTripleClick);
  EXPECT_EQ(gMouseButtons, 1u);
}

TEST_F(EventQueueTest, PressOutsideTheMouseStackWithoutAGrabIsIgnored) {
  gMouseStack = &other;
  // The press is for a stack the mouse isn't in, so it must neither send a message nor mark the
  // button as held.
  QdEventQueuePostMousePress(&stack, 1, 0, kQdMousePressed, 0);
  DispatchAll();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(gMouseButtons, 0u);
}

TEST_F(EventQueueTest, KeyAboveTheBasicPlaneBecomesASurrogatePair) {
  // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D; its
  // lower ten, 0x200, added to 0xDC00 give 0xDE00.
  QdEventQueuePostKeyPress(&stack, 0, 0x1F600, 0x1F600);
  // A key without a character is still delivered, with an empty text and its key code.
  QdEventQueuePostKeyPress(&stack, 0, 0, 0xFF0D);
  DispatchAll();
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_EQ(QdStringGetLength(keys[0]), 2u);
  EXPECT_EQ(QdStringGetCharAtIndex(keys[0], 0), 0xD83D);
  EXPECT_EQ(QdStringGetCharAtIndex(keys[0], 1), 0xDE00);
  EXPECT_TRUE(QdStringIsEmpty(keys[1]));
}

TEST_F(EventQueueTest, ClickIsTakenOutOnlyWhenItsReleaseIsQueued) {
  gMouseStack = &stack;
  QdEventQueuePostMousePosition(&stack, 1, 0, 7, 8);
  QdEventQueuePostMousePress(&stack, 2, 0, kQdMousePressed, 0);
  QdEventQueuePostCustom([](void *, bool) {}, nullptr);
  // With no release queued, the flush fails and must leave all three events in place.
  EXPECT_FALSE(QdEventQueueFlushMouseClicks(0));
  EXPECT_EQ(QdEventQueueGetCount(), 3u);
  QdEventQueuePostMousePress(&stack, 3, 5, kQdMouseReleased, 0);
  QdEventQueuePostMousePosition(&stack, 4, 0, 1, 1);
  // The flush counts buttons from 1, so the click posted with button 0 is found as 1, not 2.
  EXPECT_FALSE(QdEventQueueFlushMouseClicks(2));
  EXPECT_TRUE(QdEventQueueFlushMouseClicks(1));
  // The click location comes from the position queued before the press: 7 less the 10 pixel offset
  // is -3. The modifiers, 5, are those of the release.
  EXPECT_EQ(gClickX, -3);
  EXPECT_EQ(gClickY, 8);
  EXPECT_EQ(gEventModifiers, 5u);
  // The custom event and the position after the release stay.
  EXPECT_EQ(QdEventQueueGetCount(), 2u);
}

TEST_F(EventQueueTest, PointerLocationsAreKeptInStackCoordinates) {
  gScreen->setMouseLoc(&stack, 50, 5);
  // Window x 50 is stored as 40, and getMouseLoc adds the 10 back. With no stack, as for the click
  // below, 50 comes back unchanged.
  EXPECT_EQ(gMouseX, 40);
  int32_t x = 0, y = 0;
  EXPECT_EQ(gScreen->getMouseLoc(&x, &y), &stack);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 5);
  gScreen->setClickLoc(nullptr, 50, 5);
  EXPECT_EQ(gScreen->getClickLoc(&x, &y), nullptr);
  EXPECT_EQ(x, 50);
}

TEST_F(EventQueueTest, FlushForStackDropsItsEventsAndThoseOfDeadObjects) {
  auto *doomed = new Stack;
  QdEventQueuePostKeyFocus(&stack, true);
  QdEventQueuePostKeyFocus(doomed, true);
  QdEventQueuePostKeyFocus(&other, true);
  QdEventQueuePostResume();
  // Deleted while its focus event is still queued; that event must be gone by the count below,
  // which leaves the other stack's focus event and the resume.
  delete doomed;
  QdEventQueueFlushForStack(&stack);
  EXPECT_EQ(QdEventQueueGetCount(), 2u);
  // The callback is true for just one of the two remaining events, so one is left afterwards.
  QdEventQueueDrain(
      [](const QdEvent *event, void *) { return QdEventGetType(event) == kQdEventResume; },
      nullptr);
  EXPECT_EQ(QdEventQueueGetCount(), 1u);
}

}  // namespace
