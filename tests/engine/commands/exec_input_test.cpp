// Synthetic input from a card's script goes to the default stack through the dispatcher's input
// entry points: typing paces keys by the typing rate and gives each character its key code,
// drag at speed 0 gives exactly four events, and click records where it clicked.
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/stack_input.h"
#include "engine/commands/commands.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// The default stack: takes every event the dispatcher hands it and writes it down with the
// time it came.
class RecordingStack : public QdStack {
 public:
  struct Event {
    std::string what;
    double time;
  };
  bool mouseMove(int32_t x, int32_t y) override {
    return note("move " + std::to_string(x) + "," + std::to_string(y));
  }
  bool mouseDown(uint16_t button) override { return note("down " + std::to_string(button)); }
  bool mouseUp(uint16_t button, bool) override { return note("up " + std::to_string(button)); }
  bool keyDown(QdStringRef key, uint32_t code) override {
    return note("keyDown " + Key(key, code));
  }
  bool keyUp(QdStringRef key, uint32_t code) override { return note("keyUp " + Key(key, code)); }

  std::vector<Event> events;

 private:
  static std::string Key(QdStringRef key, uint32_t code) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X", code);
    char *chars = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(QdStringConvertToUTF8(key, &chars, &count));
    std::string text(chars, count);
    QdMemoryDeallocate(chars);
    return "[" + text + "] " + hex;
  }
  bool note(std::string what) {
    events.push_back({std::move(what), QdOsGetCurrentTime()});
    return true;
  }
};

class SimulatedInputTest : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    input_ = new RecordingStack;
    input_->setNameFromCString("Recorder");
    input_->rect = QdRectangle{0, 0, 200, 100};
    input_->currentCard = NewCard(input_, "Only");
    input_->openWindow(input_->rect, kQdStackModeTopLevel, nullptr, 0, 0);
    // The scripts run in the recording stack's card, so it is the default stack.
    sample_ = stack_;
    stack_ = input_;
    QdEngineInstallStackInput();
    saved_screen_ = gScreen;
    gScreen = &screen_;
  }
  void TearDown() override {
    gScreen = saved_screen_;
    QdEngineRemoveStackInput();
    input_->close();
    stack_ = sample_;
    gDefaultStack = stack_;
    delete input_;
    CardScriptTest::TearDown();
  }

  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto &event : input_->events) out.push_back(event.what);
    return out;
  }

  RecordingStack *input_ = nullptr;
  QdStack *sample_ = nullptr;
  // The display services' own wait paces the input.
  QdScreen screen_;
  QdScreen *saved_screen_ = nullptr;
};

TEST_F(SimulatedInputTest, TypingDeliversEachKeyAtTheTypingRate) {
  ASSERT_EQ(Run("set the typingRate to 100\ntype \"ab\" & lf"), "");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"keyDown [a] 61", "keyUp [a] 61", "keyDown [b] 62",
                                      "keyUp [b] 62", "keyDown [] FF0D", "keyUp [] FF0D"}));
  ASSERT_EQ(input_->events.size(), 6u);
  // Each character waits for the one before it to have had its share of the rate.
  EXPECT_GE(input_->events[2].time - input_->events[0].time, 0.095);
  EXPECT_GE(input_->events[4].time - input_->events[2].time, 0.095);
}

TEST_F(SimulatedInputTest, CharactersOutsideWindows1252CarryTheirCodePoint) {
  ASSERT_EQ(Run("set the typingRate to 1\ntype numToCodepoint(0x416) & numToCodepoint(0x20AC)"),
            "");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"keyDown [\xD0\x96] 1000416", "keyUp [\xD0\x96] 1000416",
                                      "keyDown [\xE2\x82\xAC] 80", "keyUp [\xE2\x82\xAC] 80"}));
}

TEST_F(SimulatedInputTest, DragAtSpeedZeroJumpsToTheEnd) {
  ASSERT_EQ(Run("set the dragSpeed to 0\ndrag from 10,10 to 50,60"), "");
  EXPECT_EQ(Events(), (std::vector<std::string>{"move 10,10", "down 1", "move 50,60", "up 1"}));
  EXPECT_EQ(gMouseButtons, 0u);
}

TEST_F(SimulatedInputTest, ClickRecordsItsLocationAndRestoresTheButtons) {
  ASSERT_EQ(Run("click button 2 at 30,12\nput the clickLoc && the clickH && the clickV into gOut"),
            "30,12 30 12");
  EXPECT_TRUE(gClickStack.refersTo(input_));
  EXPECT_EQ(Events(), (std::vector<std::string>{"move 30,12", "down 2", "up 2"}));
  EXPECT_EQ(gMouseButtons, 0u);
  EXPECT_EQ(gEventModifiers, 0u);
}

}  // namespace
