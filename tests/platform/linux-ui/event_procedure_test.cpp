// The event procedure driven with synthetic events: clicks and double clicks, pointer moves
// and drags, keys and characters, the wheel, and the held-back queue with its polling.
#include "platform/linux-ui/key_codes.h"
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call as one line.
class RecordingSink : public QdUiInputSink {
 public:
  std::vector<std::string> calls;
  bool interrupts_allowed = true;
  int interrupts = 0;

  // Keeps the log plain ASCII: each UTF-16 unit from 0x80 up becomes a question mark.
  static std::string Text(const std::u16string &text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
  }
  bool keyDown(uint32_t, const std::u16string &text, uint32_t code) override {
    calls.push_back("keyDown " + Text(text) + " " + std::to_string(code));
    return true;
  }
  void keyUp(uint32_t, const std::u16string &text, uint32_t code) override {
    calls.push_back("keyUp " + Text(text) + " " + std::to_string(code));
  }
  void mouseMove(uint32_t, int32_t x, int32_t y) override {
    calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void mouseDown(uint32_t, uint32_t b) override { calls.push_back("down " + std::to_string(b)); }
  void mouseUp(uint32_t, uint32_t b) override { calls.push_back("up " + std::to_string(b)); }
  void doubleDown(uint32_t, uint32_t b) override {
    calls.push_back("doubleDown " + std::to_string(b));
  }
  void doubleUp(uint32_t, uint32_t b) override { calls.push_back("doubleUp " + std::to_string(b)); }
  void dragStart(uint32_t) override { calls.push_back("drag"); }
  void wheel(uint32_t, uint32_t code) override { calls.push_back("wheel " + std::to_string(code)); }
  // Decides what Ctrl+full stop does: an abort when true, only a call to requestInterrupt when
  // false.
  bool allowsInterrupts() override { return interrupts_allowed; }
  void requestInterrupt() override { ++interrupts; }
};

// The default point lets successive presses count as the same place; tests pass x and y only when
// distance matters.
QdUiEvent Button(QdUiEventKind kind, uint32_t button, uint32_t time, int32_t x = 10,
                 int32_t y = 10) {
  QdUiEvent event;
  event.kind = kind;
  event.window = 1;
  event.button = button;
  event.time = time;
  event.x = x;
  event.y = y;
  return event;
}

// A character of 0 stands for an event without text, as the key releases in these tests are sent.
QdUiEvent Key(QdUiEventKind kind, uint32_t keyval, uint32_t character = 0, uint16_t modifiers = 0) {
  QdUiEvent event;
  event.kind = kind;
  event.window = 1;
  event.keyval = keyval;
  event.character = character;
  event.modifiers = modifiers;
  return event;
}

class EventProcedureTest : public ::testing::Test {
 protected:
  RecordingSink sink;
  // The procedure is given the sink's address, so the sink is declared first and destroyed last.
  QdUiEventProcedure procedure{&sink};
};

TEST_F(EventProcedureTest, SecondClickIsDoubleAndThirdClickRaisesTheFlag) {
  procedure.handle(Button(kQdUiEventButtonPress, 1, 1000), true);
  EXPECT_FALSE(procedure.isDoubleClick());
  procedure.handle(Button(kQdUiEventButtonRelease, 1, 1050), true);
  // Comes 100 after the first press at the same point, so it is sent as doubleDown, without the
  // move that precedes a single press.
  procedure.handle(Button(kQdUiEventButtonPress, 1, 1100), true);
  procedure.handle(Button(kQdUiEventButtonRelease, 1, 1150), true);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"move 10,10", "down 1", "up 1", "doubleDown 1",
                                                  "doubleUp 1"}));
  sink.calls.clear();
  procedure.handle(Button(kQdUiEventButtonPress, 1, 1200), true);
  // The third press raises the flag, yet is itself sent as a plain move and down.
  EXPECT_TRUE(procedure.isDoubleClick());
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"move 10,10", "down 1"}));
}

TEST_F(EventProcedureTest, SlowOrDistantSecondPressIsASingleClick) {
  procedure.handle(Button(kQdUiEventButtonPress, 1, 1000), true);
  procedure.handle(Button(kQdUiEventButtonRelease, 1, 1010), true);
  // This press is near but 1000 after the first, so it is too late. The next is only 20 later but
  // 40 away on both axes, so each limit is tested by itself.
  procedure.handle(Button(kQdUiEventButtonPress, 1, 2000), true);
  procedure.handle(Button(kQdUiEventButtonRelease, 1, 2010), true);
  procedure.handle(Button(kQdUiEventButtonPress, 1, 2020, 50, 50), true);
  for (const std::string &call : sink.calls) EXPECT_EQ(call.find("double"), std::string::npos);
}

TEST_F(EventProcedureTest, KnownPointSendsNothingAndFarMoveStartsOneDrag) {
  QdUiEvent move = Button(kQdUiEventMotion, 0, 0, 20, 20);
  procedure.handle(move, true);
  // The same point again adds no call.
  procedure.handle(move, true);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"move 20,20"});
  sink.calls.clear();
  // A press repeats the move even when the point is already known, so "move 20,20" appears again
  // before "down 1".
  procedure.handle(Button(kQdUiEventButtonPress, 1, 10, 20, 20), true);
  // Two pixels from the press is still only a move. At x = 30, ten pixels away, the drag starts,
  // and the motion to 40 does not start another.
  procedure.handle(Button(kQdUiEventMotion, 0, 20, 22, 20), true);
  procedure.handle(Button(kQdUiEventMotion, 0, 30, 30, 20), true);
  procedure.handle(Button(kQdUiEventMotion, 0, 40, 40, 20), true);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"move 20,20", "down 1", "move 22,20",
                                                  "move 30,20", "drag", "move 40,20"}));
}

TEST_F(EventProcedureTest, AutoRepeatGivesPairsAndAFreshPressWaitsForItsRelease) {
  QdUiEvent left = Key(kQdUiEventKeyPress, 0xFF51);
  // One event standing for three repeats must give three down and up pairs, six calls in all.
  left.repeat = 3;
  left.repeated = true;
  procedure.handle(left, true);
  EXPECT_EQ(sink.calls.size(), 6u);
  for (size_t i = 0; i < 6; i += 2) {
    // The key has no text, hence the two spaces; 65361 is 0xFF51 in decimal.
    EXPECT_EQ(sink.calls[i], "keyDown  65361");
    EXPECT_EQ(sink.calls[i + 1], "keyUp  65361");
  }
  sink.calls.clear();
  // Without the repeat mark the key counts as held, so keyUp waits for the real release.
  procedure.handle(Key(kQdUiEventKeyPress, 0xFF51), true);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"keyDown  65361"});
  procedure.handle(Key(kQdUiEventKeyRelease, 0xFF51), true);
  EXPECT_EQ(sink.calls.back(), "keyUp  65361");
}

TEST_F(EventProcedureTest, CharactersCarryTheirCodes) {
  struct Case {
    uint32_t keyval, character;
    const char *down;
  } cases[] = {
      {0x61, 'a', "keyDown a 97"},
      {0x1000101, 0x101, "keyDown ? 16777473"},  // above U+00FF: 0x01000000 + code point
      {0xFF0D, 0x0D, "keyDown \r 65293"},        // a control character keeps the key's code
  };
  for (const Case &c : cases) {
    sink.calls.clear();
    procedure.handle(Key(kQdUiEventKeyPress, c.keyval, c.character), true);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0], c.down);
  }
  sink.calls.clear();
  procedure.handle(Key(kQdUiEventKeyPress, 0x61, 'a'), true);
  // The release carries no character, yet keyUp reports "a", which therefore has to be remembered
  // from the press.
  procedure.handle(Key(kQdUiEventKeyRelease, 0x61), true);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"keyDown a 97", "keyUp a 97"}));
}

TEST_F(EventProcedureTest, AltGrCharactersArriveWithoutModifiers) {
  // Control and Alt together with a printable character count as the means of typing it, so both
  // are dropped; otherwise "@" would look like a shortcut.
  procedure.handle(Key(kQdUiEventKeyPress, 0x40, '@', kQdUiModifierControl | kQdUiModifierAlt), true);
  EXPECT_EQ(procedure.getModifiers(), 0);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"keyDown @ 64"});
}

TEST_F(EventProcedureTest, WheelIsNeverHeldBack) {
  QdUiEvent wheel = Button(kQdUiEventWheel, 0, 0);
  const QdUiWheelDirection directions[] = {kQdUiWheelUp, kQdUiWheelDown, kQdUiWheelLeft,
                                           kQdUiWheelRight};
  for (QdUiWheelDirection direction : directions) {
    wheel.wheel = direction;
    // False as the second argument holds other events in the queue, but a wheel event reaches the
    // sink at once and never enters it.
    procedure.handle(wheel, false);
  }
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"wheel 65309", "wheel 65308", "wheel 65310", "wheel 65311"}));
  EXPECT_EQ(procedure.getHeldBackCount(), 0u);
}

TEST_F(EventProcedureTest, AbortKeyTakesOnlyCtrlFullStop) {
  procedure.handle(Key(kQdUiEventKeyPress, 0x61, 'a'), false);
  procedure.handle(Key(kQdUiEventKeyPress, 0x62, 'b'), false);
  QdUiEventProcedure::Result result =
      procedure.handle(Key(kQdUiEventKeyPress, 0x2E, 0, kQdUiModifierControl), false);
  // The abort is reported at once, although the key itself joins the queue behind "a" and "b".
  EXPECT_TRUE(result.abort_requested);
  ASSERT_EQ(procedure.getHeldBackCount(), 3u);
  EXPECT_TRUE(procedure.takeAbortKeys());
  // The first call removed the only abort key, so nothing is left to take. The two letters stay
  // and replay in order.
  EXPECT_FALSE(procedure.takeAbortKeys());
  QdUiEventProcedure::Result replay;
  // replayOne answers false once the queue is empty, which ends the loop.
  while (procedure.replayOne(&replay)) {
  }
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"keyDown a 97", "keyDown b 98"}));
}

TEST_F(EventProcedureTest, DisallowedInterruptOnlyRequestsOne) {
  sink.interrupts_allowed = false;
  // Delivered directly this time: no abort is reported, and the sink receives one interrupt
  // request instead.
  EXPECT_FALSE(
      procedure.handle(Key(kQdUiEventKeyPress, 0x2E, 0, kQdUiModifierControl), true).abort_requested);
  EXPECT_EQ(sink.interrupts, 1);
}

TEST_F(EventProcedureTest, FlushKindsRemoveTheirEvents) {
  // Four events are queued, one of each kind, so flushing a single kind leaves three. The unknown
  // kind 5 removes nothing and leaves four.
  struct Case {
    uint32_t kind;
    size_t left;
  } cases[] = {{kQdUiFlushAll, 0},     {kQdUiFlushMouseDown, 3}, {kQdUiFlushMouseUp, 3},
               {kQdUiFlushKeyDown, 3}, {kQdUiFlushKeyUp, 3},     {5, 4}};
  for (const Case &c : cases) {
    RecordingSink local_sink;
    // Flushing changes the queue, so each case starts with its own procedure and sink.
    QdUiEventProcedure local(&local_sink);
    local.handle(Button(kQdUiEventButtonPress, 1, 0), false);
    local.handle(Button(kQdUiEventButtonRelease, 1, 10), false);
    local.handle(Key(kQdUiEventKeyPress, 0x61, 'a'), false);
    local.handle(Key(kQdUiEventKeyRelease, 0x61), false);
    local.flush(c.kind);
    EXPECT_EQ(local.getHeldBackCount(), c.left) << c.kind;
  }
}

TEST_F(EventProcedureTest, ClickIsTakenOnlyWithItsRelease) {
  procedure.handle(Button(kQdUiEventButtonPress, 1, 0, 5, 6), false);
  int32_t x = 0, y = 0;
  // A press without its release is no click yet: it stays in the queue, and button 1 still reads
  // as down.
  EXPECT_FALSE(procedure.takeClick(1, &x, &y));
  EXPECT_EQ(procedure.getButtonState(), 1u);
  EXPECT_EQ(procedure.getHeldBackCount(), 1u);
  procedure.handle(Button(kQdUiEventButtonRelease, 1, 10, 7, 8), false);
  // Asking for another button fails and leaves the pair in place for the next call.
  EXPECT_FALSE(procedure.takeClick(3, &x, &y));
  EXPECT_TRUE(procedure.takeClick(1, &x, &y));
  // The click's point is that of the release (7, 8), not of the press (5, 6).
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(procedure.getHeldBackCount(), 0u);
  EXPECT_EQ(procedure.getButtonState(), 0u);
}

TEST_F(EventProcedureTest, HeldBackQueueIsBoundedAndReplaysInOrder) {
  // Ten events more than the queue may hold; the count stops at the limit and the surplus is
  // dropped.
  for (size_t i = 0; i < kQdUiHeldBackLimit + 10; ++i)
    procedure.handle(Key(kQdUiEventKeyPress, 0x61, 'a'), false);
  EXPECT_EQ(procedure.getHeldBackCount(), kQdUiHeldBackLimit);
  EXPECT_TRUE(sink.calls.empty());
  QdUiEventProcedure::Result result;
  // Each call delivers one event, so a full queue still adds just one line to the log.
  ASSERT_TRUE(procedure.replayOne(&result));
  EXPECT_TRUE(result.delivered);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"keyDown a 97"});
}

TEST_F(EventProcedureTest, ReleaseWithoutDeliveredPressSendsNothing) {
  procedure.handle(Button(kQdUiEventButtonRelease, 1, 0), true);
  // Not even the pointer move is sent when the sink never saw the press.
  EXPECT_TRUE(sink.calls.empty());
}

}  // namespace
