// The base key handling of objects: which messages a key sends, in which order, what stops
// the chain, and the keys the engine answers itself when no handler does.
#include "engine/object/object_input.h"

#include "tests/engine/object/input_recorder.h"

namespace {

// A stack that records which way the focus moved, and from where.
class FocusStack : public TestStack {
 public:
  // Returning true reports that the focus moved. The key press itself still counts as unhandled,
  // as the Tab test shows.
  bool focusNext(bool fromStart) override {
    moves.push_back(fromStart ? "next from start" : "next");
    return true;
  }
  bool focusPrevious(bool fromStart) override {
    moves.push_back(fromStart ? "previous from start" : "previous");
    return true;
  }
  std::vector<std::string> moves;
};

class CardServices : public TestStackServices {
 public:
  QdObject *findCard(QdObject *, uint32_t) override { return &card; }
  // Notes the key and declines it, so a test can see that a key was offered as an accelerator
  // without the offer consuming it.
  bool handleAccelerator(uint32_t key, uint32_t modifiers) override {
    accelerators.push_back(key);
    return false;
  }
  TestCard card;
  std::vector<uint32_t> accelerators;
};

// A plain object (no control behaviour) recording its messages.
class RecordingObject : public TestButton {
 public:
  QdObject *findStack() override { return stack.get(); }
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  // Hands the message to the recorder, which logs it and reports it as handled when the test has
  // put its name in the recorder's handled set.
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    return recorder.handleMessage(kind, message, parameters, passing);
  }
  RecordingControl recorder;
  QdObjectHandle stack;
};

class ObjectInputTest : public testing::Test {
 protected:
  // The modifier state and the Emacs setting are globals, so they are cleared here and again in
  // TearDown to keep one test's keys from changing the next.
  void SetUp() override {
    ASSERT_TRUE(InputTestStart(&services));
    object.stack = &stack;
    object.parent = &stack;
    gModifierState = 0;
    gEmacsKeyBindings = false;
  }
  // InputTestStop runs before the fixture's members are destroyed, so the services are still alive
  // while the input code shuts down.
  void TearDown() override {
    gModifierState = 0;
    gEmacsKeyBindings = false;
    InputTestStop();
  }
  // Returns what keyDown returns: true when a handler took one of the messages, false when the key
  // was left to the engine.
  bool press(const char *text, uint32_t key) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    return object.keyDown(string.get(), key);
  }
  bool release(const char *text, uint32_t key) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    return object.keyUp(string.get(), key);
  }
  std::vector<std::string> &log() { return object.recorder.ownLog; }

  // Members are destroyed in reverse order, so the object goes first, then the stack it names as
  // parent, then the services.
  CardServices services;
  FocusStack stack;
  RecordingObject object;
};

using Log = std::vector<std::string>;

// An unhandled Tab first sends rawKeyDown with the key code 65289, then tabKey, and then moves the
// focus; Shift turns the move around. The result is false even though the focus moved.
TEST_F(ObjectInputTest, TabWithoutHandlerMovesTheFocus) {
  EXPECT_FALSE(press("\t", kQdKeyTab));
  gModifierState = kQdModifierShift;
  EXPECT_FALSE(press("\t", kQdKeyTab));
  // Tab goes on from the focused control, through the stack, which may refuse it.
  EXPECT_EQ(stack.moves, (Log{"next", "previous"}));
  EXPECT_EQ(log(), (Log{"rawKeyDown 65289", "tabKey", "rawKeyDown 65289", "tabKey"}));
  // With tabKey handled the press returns true and the focus stays put, so the two earlier moves
  // remain the only ones.
  object.recorder.handled.insert("tabKey");
  EXPECT_TRUE(press("\t", kQdKeyTab));
  EXPECT_EQ(stack.moves.size(), 2u);
}

// rawKeyDown opens the chain. Handling it must suppress the later messages as well as the engine's
// own focus moves and accelerators, whatever kind of key it is.
TEST_F(ObjectInputTest, HandledRawKeyDownSendsNothingMore) {
  object.recorder.handled.insert("rawKeyDown");
  for (uint32_t key :
       {uint32_t('a'), uint32_t(kQdKeyTab), uint32_t(kQdKeyF1), uint32_t(kQdKeyLeft)}) {
    // The log runs on between presses, so it is emptied to count the messages of this key alone.
    log().clear();
    EXPECT_TRUE(press("a", key));
    EXPECT_EQ(log().size(), 1u);
  }
  EXPECT_TRUE(stack.moves.empty());
  EXPECT_TRUE(services.accelerators.empty());
}

// Each row gives modifiers, key and text with the full list of messages in order. No message is
// handled, so each press runs its chain to the end and returns false. The function key number
// counts from F1: 65474 - 65470 + 1 = 5. The same key with text "x" goes on to keyDown, which
// carries the key code and not the text.
TEST_F(ObjectInputTest, KeysSendTheirMessages) {
  struct Case {
    uint32_t modifiers;
    uint32_t key;
    const char *text;
    Log messages;
  } cases[] = {
      {0, 'a', "a", {"rawKeyDown 97", "keyDown a"}},
      {kQdModifierOption, 'a', "a", {"rawKeyDown 97", "optionKeyDown a"}},
      {kQdModifierCommand, 'c', "c", {"rawKeyDown 99", "commandKeyDown c", "copyKey"}},
      {0, kQdKeyF1, "", {"rawKeyDown 65470", "functionKey 1", "help "}},
      {0, kQdKeyF1 + 4, "", {"rawKeyDown 65474", "functionKey 5"}},
      {0, kQdKeyF1 + 4, "x", {"rawKeyDown 65474", "functionKey 5", "keyDown 65474"}},
      {0, kQdKeyReturn, "\r", {"rawKeyDown 65293", "returnKey"}},
      {kQdModifierShift, kQdKeyDelete, "", {"rawKeyDown 65535", "cutKey"}},
      {kQdModifierOption, kQdKeyBackspace, "", {"rawKeyDown 65288", "undoKey"}},
      {kQdModifierShift, kQdKeyInsert, "", {"rawKeyDown 65379", "pasteKey"}},
      {0, kQdKeyDown, "", {"rawKeyDown 65364", "arrowKey down"}},
      {0, kQdKeyVirtualPaste, "", {"rawKeyDown 268762884", "pasteKey"}},
  };
  for (const Case &c : cases) {
    log().clear();
    gModifierState = c.modifiers;
    EXPECT_FALSE(press(c.text, c.key));
    EXPECT_EQ(log(), c.messages) << c.key;
  }
}

// The same Command and c that ends in copyKey in the table above stops after commandKeyDown here,
// and the key is offered as an accelerator instead.
TEST_F(ObjectInputTest, EmacsBindingsKeepControlLetters) {
  gEmacsKeyBindings = true;
  gModifierState = kQdModifierCommand;
  EXPECT_FALSE(press("c", 'c'));
  EXPECT_EQ(log(), (Log{"rawKeyDown 99", "commandKeyDown c"}));
  EXPECT_EQ(services.accelerators, (std::vector<uint32_t>{'c'}));
}

// An arrow has no text and Tab's text is a control character, so neither goes on to keyUp. A
// printable key such as x sends both messages.
TEST_F(ObjectInputTest, KeyUpOfArrowsAndControlCharactersSendsRawKeyUpOnly) {
  EXPECT_FALSE(release("", kQdKeyLeft));
  EXPECT_FALSE(release("\t", kQdKeyTab));
  EXPECT_EQ(log(), (Log{"rawKeyUp 65361", "rawKeyUp 65289"}));
  log().clear();
  // A handled keyUp makes the release return true, although rawKeyUp before it was not handled.
  object.recorder.handled.insert("keyUp");
  EXPECT_TRUE(release("x", 'x'));
  EXPECT_EQ(log(), (Log{"rawKeyUp 120", "keyUp x"}));
}

TEST_F(ObjectInputTest, StartDragSendsDragStartAndRecordsTheObject) {
  object.startDrag();
  EXPECT_EQ(log(), (Log{"dragStart"}));
  EXPECT_TRUE(gDragStartObject.refersTo(&object));
  // The drag start object is a global, so it is emptied before the fixture's object goes away.
  gDragStartObject.reset();
}

// The search follows the owners upwards: deep lies in inner, which lies in outer, so both groups
// contain it. An object counts as containing itself, a sibling is not contained, and null is
// contained by nothing.
TEST_F(ObjectInputTest, GroupsContainTheirControlsAtAnyDepth) {
  TestGroup outer(&stack), inner(&outer);
  TestButton deep(&inner), beside(&stack);
  EXPECT_TRUE(outer.containsControl(&deep));
  EXPECT_TRUE(inner.containsControl(&deep));
  EXPECT_TRUE(deep.containsControl(&deep));
  EXPECT_FALSE(outer.containsControl(&beside));
  EXPECT_FALSE(beside.containsControl(&deep));
  EXPECT_FALSE(outer.containsControl(nullptr));
}

// ASCII letters fold both as plain codes and with 0x1000000 added, which is kept: 0x1000000 + 'Q'
// becomes 0x1000000 + 'q'. The code 0xC4 stays as it is in either form, and so does a key such as
// Tab.
TEST(KeyCodeToLower, FoldsLettersOfPlainAndNativeKeys) {
  EXPECT_EQ(QdKeyCodeToLower('A'), uint32_t('a'));
  EXPECT_EQ(QdKeyCodeToLower('z'), uint32_t('z'));
  EXPECT_EQ(QdKeyCodeToLower(0x1000000 + 'Q'), 0x1000000u + 'q');
  EXPECT_EQ(QdKeyCodeToLower(0x10000C4), 0x10000C4u);
  EXPECT_EQ(QdKeyCodeToLower(0xC4), 0xC4u);
  EXPECT_EQ(QdKeyCodeToLower(kQdKeyTab), uint32_t(kQdKeyTab));
}

}  // namespace
