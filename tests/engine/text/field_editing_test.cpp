// Editing a headless field through synthetic keys and clicks: key sequences with the text,
// selection and undo they leave, in both key maps; typing merged into one undo step; tab,
// return, arrows and the wheel; locked fields; composition; the click, link and focus
// messages scripts hear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/text/field_editing.h"
#include "engine/text/text.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// The tests' "control" is the engine's command modifier and their "alt" is its option modifier.
constexpr uint32_t kShift = kQdModifierShift, kControl = kQdModifierCommand,
                   kAlt = kQdModifierOption;

// The length is passed along, so the bytes need no terminator and may be any UTF-8 text, accents
// and kana included.
QdAutoRef<QdStringRef> Str(const std::string &text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()),
                                      uint32_t(text.size()), kQdStringEncodingUTF8, false,
                                      &string));
  return QdAutoRef<QdStringRef>(string);
}

// The converted buffer belongs to the caller and is freed once its text is copied. A string that
// cannot be converted reads as empty.
std::string Plain(QdStringRef text) {
  char *bytes = nullptr;
  if (!QdStringConvertToUTF8String(text, &bytes)) return "";
  std::string result = bytes;
  QdMemoryDeallocate(bytes);
  return result;
}

// One key: the keysym, the modifiers held and the text it types.
struct Key {
  uint32_t keysym;
  uint32_t modifiers = 0;
  // Keys such as the arrows type nothing, so a case can give the keysym alone, as in
  // {kQdKeyRight}.
  const char *text = "";
};

// A key keeps only a pointer to its text, so each character has its own static slot and several
// keys can stand in one list. The second byte of a slot stays zero and ends the string. The
// character must be ASCII, since the table has 128 slots: 'x' gives keysym 120 and the text "x".
Key Char(char c) {
  static char texts[128][2];
  texts[uint8_t(c)][0] = c;
  return {uint32_t(uint8_t(c)), 0, texts[uint8_t(c)]};
}

// Each handler appends its message and a semicolon to one global, so the log shows which messages
// came and in what order. None of them passes its message on.
const char *kLogger =
    "global gLog\n"
    "on selectionChanged\n put \"selectionChanged;\" after gLog\nend selectionChanged\n"
    "on mouseDown b\n put \"mouseDown \" & b & \";\" after gLog\nend mouseDown\n"
    "on mouseUp b\n put \"mouseUp \" & b & \";\" after gLog\nend mouseUp\n"
    "on mouseRelease b\n put \"mouseRelease \" & b & \";\" after gLog\nend mouseRelease\n"
    "on openField\n put \"openField;\" after gLog\nend openField\n"
    "on focusIn\n put \"focusIn;\" after gLog\nend focusIn\n"
    "on focusOut\n put \"focusOut;\" after gLog\nend focusOut\n"
    "on closeField\n put \"closeField;\" after gLog\nend closeField\n"
    "on exitField\n put \"exitField;\" after gLog\nend exitField\n"
    "on linkClicked t\n put \"linkClicked \" & t & \";\" after gLog\nend linkClicked\n";

// Tests place fields on an open card, act on them through Press, Click or runFunction, and compare
// text, selection and log as strings. The undo list, modifiers, key map and pointer position are
// globals that these helpers share with the engine, so they are set and reset around the tests.
class FieldEditing : public CardScriptTest {
 protected:
  void SetUp() override {
    CardScriptTest::SetUp();
    ASSERT_TRUE(QdGPlatformInitialize());
    // The undo list and the key settings are global and could carry over from an earlier test.
    QdUndoListClear(&gUndoList);
    gModifierState = 0;
    gEmacsKeyBindings = false;
    // Tab traversal walks only an open card.
    one_->open();
  }
  void TearDown() override {
    gModifierState = 0;
    gEmacsKeyBindings = false;
    gComposing = false;
    QdUndoListClear(&gUndoList);
    // The global focus reference is dropped and the card closed before the base class takes down
    // the stack that holds the fields.
    gActiveField.reset();
    one_->close();
    CardScriptTest::TearDown();
  }
  // The default rectangle has room for many lines. Tests that need a full field or a second
  // position pass their own.
  QdField *Place(const std::string &text, QdRectangle rect = {10, 10, 300, 200}) {
    auto *field = new QdField;
    field->id = stack_->allocateObjectId();
    field->rect = rect;
    field->parent = QdObjectHandle(one_);
    stack_->appendControl(field);
    one_->appendControl(field);
    field->setFlag(true, kQdObjectFlagVisible);
    QdObjectSetOwnFont(field, QdNAME("DejaVu Sans"), 0x55, 12);
    field->open();
    field->setPlainText(Str(text));
    return field;
  }
  // The text is set before the focus arrives, so a later loss of focus reports only what was
  // edited in between.
  QdField *Focused(const std::string &text) {
    QdField *field = Place(text);
    one_->focusControl(field);
    return field;
  }
  // A new script replaces the object's earlier one. A failed parse ends this helper and marks the
  // test as failed.
  void Script(QdObject *object, const std::string &script) {
    object->setScriptRef(Utf8(script));
    ASSERT_TRUE(object->parseScript(false, true));
  }
  // keyDown takes no modifiers and reads them from the global, which is cleared again so that the
  // next key starts without any. The result tells whether the key was consumed.
  static bool Press(QdField *field, const Key &key) {
    gModifierState = key.modifiers;
    const bool consumed = field->keyDown(Str(key.text), key.keysym);
    gModifierState = 0;
    return consumed;
  }
  static void Type(QdField *field, const std::string &text) {
    for (char c : text) Press(field, Char(c));
  }
  static std::string TextOf(QdField *field) {
    std::string text;
    for (QdParagraph *p : QdListRange<QdParagraph>(field->paragraphs)) {
      // The paragraphs form a ring, so the first is known by its address; a line feed goes before
      // each of the others.
      if (p != field->paragraphs) text += "\n";
      text += Plain(p->getText());
    }
    return text;
  }
  // Gives for example "3-3" for a caret and "0-7" for all of "abc\ndef", in which the paragraph
  // break takes one index.
  static std::string SelectionOf(QdField *field) {
    int32_t start = 0, end = 0;
    field->getSelectionIndices(&start, &end);
    return std::to_string(start) + "-" + std::to_string(end);
  }
  static void Select(QdField *field, int32_t start, int32_t end) { field->selectIndices(start, end); }
  static void Undo() { QdUndoListUndo(&gUndoList); }
  // A press and release at the point, with the messages in between.
  static void Click(QdField *field, int32_t x, int32_t y, bool releaseInside = true) {
    // mouseDown and mouseUp take just the button and find the point in these globals, so both the
    // pointer and the click position are set.
    gMouseX = gClickX = x;
    gMouseY = gClickY = y;
    field->mouseDown(1);
    // The second argument says that the release does not count as a click; the field then sends
    // mouseRelease in place of mouseUp.
    field->mouseUp(1, !releaseInside);
  }
  // Reading also empties the log, so each expectation sees just the messages since the last call.
  std::string Log() {
    std::string log = Global("gLog");
    Run("global gLog\nput empty into gLog");
    return log;
  }
};

// The selection is written as SelectionOf returns it, and the name tells in a failure message
// which case it was.
struct SequenceCase {
  const char *name;
  const char *text;
  int32_t selectStart, selectEnd;
  bool emacs;
  std::vector<Key> keys;
  const char *after;
  const char *selection;
};

TEST_F(FieldEditing, KeySequencesLeaveTheirTextAndSelection) {
  // Undo restores the selection along with the text. Backspace at 3 in "ab\ncd" removes the break
  // at index 2, and undoing it leaves that break selected, "2-3". Three letters typed over "hello"
  // are one step: the first control+z brings back "hello" selected, "0-5", and the second one
  // redoes, leaving "abc" selected, "0-3".
  const SequenceCase cases[] = {
      {"control+a selects all", "abc\ndef", 1, 1, false, {{'a', kControl}}, "abc\ndef", "0-7"},
      {"emacs control+a goes to the line start", "abc def", 5, 5, true, {{'a', kControl}},
       "abc def", "0-0"},
      {"control+z undoes typing", "ab", 2, 2, false, {Char('x'), Char('y'), {'z', kControl}},
       "ab", "2-2"},
      {"emacs control+z is no function", "ab", 2, 2, true, {Char('x'), {'z', kControl}}, "abx",
       "3-3"},
      {"alt+backspace undoes", "ab", 2, 2, false, {Char('x'), {kQdKeyBackspace, kAlt}}, "ab",
       "2-2"},
      {"emacs alt+backspace undoes", "ab", 2, 2, true, {Char('x'), {kQdKeyBackspace, kAlt}}, "ab",
       "2-2"},
      {"control+alt+backspace types nothing", "ab", 2, 2, false,
       {{kQdKeyBackspace, kControl | kAlt}}, "ab", "2-2"},
      {"backspace", "abc", 3, 3, false, {{kQdKeyBackspace}}, "ab", "2-2"},
      {"backspace at the text start", "abc", 0, 0, false, {{kQdKeyBackspace}}, "abc", "0-0"},
      {"backspace joins paragraphs", "ab\ncd", 3, 3, false, {{kQdKeyBackspace}}, "abcd", "2-2"},
      {"one undo splits them again", "ab\ncd", 3, 3, false, {{kQdKeyBackspace}, {'z', kControl}},
       "ab\ncd", "2-3"},
      {"delete joins forward", "ab\ncd", 2, 2, false, {{kQdKeyDelete}}, "abcd", "2-2"},
      {"control+backspace deletes a word", "one two", 7, 7, false,
       {{kQdKeyBackspace, kControl}}, "one ", "4-4"},
      {"typing over a selection", "hello world", 0, 5, false,
       {Char('a'), Char('b'), Char('c')}, "abc world", "3-3"},
      {"undoes in one step", "hello world", 0, 5, false,
       {Char('a'), Char('b'), Char('c'), {'z', kControl}}, "hello world", "0-5"},
      {"and redoes", "hello world", 0, 5, false,
       {Char('a'), Char('b'), Char('c'), {'z', kControl}, {'z', kControl}}, "abc world", "0-3"},
      {"shift+right extends", "abcd", 1, 1, false,
       {{kQdKeyRight, kShift}, {kQdKeyRight, kShift}}, "abcd", "1-3"},
      {"right collapses to the end", "abcd", 1, 3, false, {{kQdKeyRight}}, "abcd", "3-3"},
      {"left collapses to the start", "abcd", 1, 3, false, {{kQdKeyLeft}}, "abcd", "1-1"},
      {"right crosses into the next paragraph", "ab\ncd", 2, 2, false, {{kQdKeyRight}}, "ab\ncd",
       "3-3"},
      {"control+right moves by word", "one two", 0, 0, false, {{kQdKeyRight, kControl}},
       "one two", "3-3"},
      {"home and end", "one two", 3, 3, false, {{0xFF57}, {kQdKeyLeft}, {0xFF50}}, "one two",
       "0-0"},
      {"control+end goes to the text end", "ab\ncd", 0, 0, false, {{0xFF57, kControl}}, "ab\ncd",
       "5-5"},
      {"return splits", "abcd", 2, 2, false, {{kQdKeyReturn}}, "ab\ncd", "3-3"},
      {"return at the end", "ab", 2, 2, false, {{kQdKeyReturn}, Char('c')}, "ab\nc", "4-4"},
      {"typed line feed", "ab", 2, 2, false, {Char('\n'), Char('c')}, "ab\nc", "4-4"},
      {"a control key without a function types nothing", "ab", 2, 2, false, {{'q', kControl, "q"}},
       "ab", "2-2"},
      {"emacs control+y pastes nothing from an empty clipboard", "ab", 2, 2, true,
       {{'y', kControl}}, "ab", "2-2"},
  };
  for (const SequenceCase &c : cases) {
    QdField *field = Focused(c.text);
    Select(field, c.selectStart, c.selectEnd);
    // The key map is global, so the case's choice holds just while its keys are pressed.
    gEmacsKeyBindings = c.emacs;
    for (const Key &key : c.keys) Press(field, key);
    gEmacsKeyBindings = false;
    EXPECT_EQ(TextOf(field), c.after) << c.name;
    EXPECT_EQ(SelectionOf(field), c.selection) << c.name;
    // The style blocks of a paragraph must cover its text without gaps after any edit, which a
    // comparison of the text alone would not show.
    for (QdParagraph *p : QdListRange<QdParagraph>(field->paragraphs))
      EXPECT_TRUE(p->blocksCoverText()) << c.name;
    // The field gives up the focus and the undo list is emptied, so a control+z in the next case
    // cannot reach back into this one's edits.
    one_->focusControl(nullptr);
    QdUndoListClear(&gUndoList);
  }
}

TEST_F(FieldEditing, DeletingTheLastCodePointRemovesOnlyTheAccent) {
  // The text is an "e" followed by a combining acute accent: two code points that show as one
  // character. The caret at 2 stands after both.
  QdField *field = Focused("e\xCC\x81");
  Select(field, 2, 2);
  // This function takes one code point away, so the bare "e" is left, where deleting the whole
  // visible character would leave nothing.
  field->runFunction(kQdFieldFunctionDeleteCodepointBackward, nullptr, 0);
  EXPECT_EQ(TextOf(field), "e");
  Select(field, 1, 1);
  Press(field, {kQdKeyBackspace});
  EXPECT_EQ(TextOf(field), "");
}

TEST_F(FieldEditing, TypingMakesOneUndoEntryThatGrows) {
  QdField *field = Focused("");
  Type(field, "abc");
  // The cast gives null both for an empty list and for a record of another kind, so the assertion
  // covers both.
  auto *record = dynamic_cast<QdFieldUndoRecord *>(QdUndoListGetFirstRecord(&gUndoList));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, kQdFieldUndoTyped);
  EXPECT_EQ(record->index, 0);
  // Three keys have grown one record that starts at 0 and is 3 long. With a record for each key,
  // the single undo below would leave "ab".
  EXPECT_EQ(record->length, 3);
  Undo();
  EXPECT_EQ(TextOf(field), "");
}

TEST_F(FieldEditing, TabMovesTheFocusOrTypesATab) {
  QdField *first = Focused("ab");
  QdField *second = Place("cd");
  Select(first, 2, 2);
  // The key carries a tab character each time; whether it is typed or moves the focus is for the
  // field to decide. Without tab stops of its own the field passes the focus on.
  EXPECT_TRUE(Press(first, {kQdKeyTab, 0, "\t"}));
  EXPECT_TRUE(second->hasKeyFocus());
  EXPECT_FALSE(first->hasKeyFocus());
  EXPECT_EQ(TextOf(first), "ab");

  // Tab stops of its own make the field type the tab and keep the focus.
  second->tabStops = {40};
  Select(second, 2, 2);
  Press(second, {kQdKeyTab, 0, "\t"});
  EXPECT_EQ(TextOf(second), "cd\t");
  EXPECT_TRUE(second->hasKeyFocus());

  // The empty handler hears tabKey and does not pass it, so no second tab is typed.
  Script(second, "on tabKey\nend tabKey");
  Press(second, {kQdKeyTab, 0, "\t"});
  EXPECT_EQ(TextOf(second), "cd\t");
}

TEST_F(FieldEditing, ReturnOnTheLastVisibleLineMovesOnUnderAutoTab) {
  // A height of 24 has room for one line, so the caret stands on the last visible line and return
  // moves on to the next field.
  QdField *first = Place("one", {10, 10, 200, 24});
  QdField *second = Place("two");
  first->setFlag(true, kQdFieldFlagAutoTab);
  one_->focusControl(first);
  Select(first, 3, 3);
  Press(first, {kQdKeyReturn});
  EXPECT_EQ(TextOf(first), "one");
  EXPECT_TRUE(second->hasKeyFocus());

  // Room for more lines: the return breaks the paragraph.
  QdField *tall = Place("one");
  tall->setFlag(true, kQdFieldFlagAutoTab);
  one_->focusControl(tall);
  Select(tall, 3, 3);
  Press(tall, {kQdKeyReturn});
  EXPECT_EQ(TextOf(tall), "one\n");
}

TEST_F(FieldEditing, UpAndDownKeepTheColumn) {
  QdField *field = Focused("abcdefgh\nab\nabcdefgh");
  // The second paragraph starts at 9 and ends at 11, the third starts at 12. Column 5 does not fit
  // into "ab", so the caret stops at 11, but the next step lands on 12 + 5 = 17: the column is
  // remembered and not taken from the short line. Two steps up lead back to 5.
  Select(field, 5, 5);
  Press(field, {kQdKeyDown});
  EXPECT_EQ(SelectionOf(field), "11-11");
  Press(field, {kQdKeyDown});
  EXPECT_EQ(SelectionOf(field), "17-17");
  Press(field, {kQdKeyUp});
  Press(field, {kQdKeyUp});
  EXPECT_EQ(SelectionOf(field), "5-5");
}

TEST_F(FieldEditing, TheWheelWithoutAScrollbarDoesNothing) {
  // Forty line feeds make the text taller than the 200 pixel field, so the offset stays 0 for want
  // of a scroll bar and not for want of text. The key still counts as consumed.
  QdField *field = Place(std::string(60, 'x') + "\n" + std::string(40, '\n'));
  EXPECT_TRUE(Press(field, {kQdKeyWheelDown}));
  EXPECT_EQ(field->vScroll, 0);
}

TEST_F(FieldEditing, ALockedFieldEatsPrintableKeysAndControlKeysReachTheCard) {
  QdField *field = Focused("ab");
  field->setFlag(true, kQdFieldFlagLockText);
  Select(field, 2, 2);
  // The locked field reports the key as consumed and leaves the text alone.
  EXPECT_TRUE(Press(field, Char('x')));
  EXPECT_TRUE(Press(field, {kQdKeyBackspace}));
  EXPECT_EQ(TextOf(field), "ab");

  // A control key without a function is not the field's: unheard it goes unhandled, and the
  // card's handler hears it.
  field->setFlag(false, kQdFieldFlagLockText);
  EXPECT_FALSE(Press(field, {'q', kControl, "q"}));
  Script(one_, std::string("global gLog\non commandKeyDown k\n put \"card \" & k after gLog\n"
                           "end commandKeyDown\n"));
  // The same key is now consumed, because the message goes up from the field to the card and finds
  // a handler there. Nothing is typed in either case.
  EXPECT_TRUE(Press(field, {'q', kControl, "q"}));
  EXPECT_EQ(Log(), "card q");
  EXPECT_EQ(TextOf(field), "ab");
}

TEST_F(FieldEditing, CompositionMakesNoUndoEntryButItsResultDoes) {
  QdField *field = Focused("ab");
  Select(field, 2, 2);
  field->startComposition();
  field->insertTypedText(Str("k"));
  // The new composition text replaces the one before, so the result is "abka" and not "abkka".
  field->insertTypedText(Str("ka"));
  EXPECT_EQ(TextOf(field), "abka");
  EXPECT_EQ(QdUndoListGetFirstRecord(&gUndoList), nullptr);
  int32_t start = 0, end = 0;
  ASSERT_TRUE(field->getCompositionRange(&start, &end));
  // The range covers the two composed letters after "ab", from 2 to 4.
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 4);
  // With true as its first argument this takes the composed text out again, so the result is then
  // typed as ordinary text.
  field->stopComposition(true, false);
  EXPECT_EQ(TextOf(field), "ab");
  // These three bytes are one hiragana letter, typed after the composition has ended. It makes an
  // undo entry, and undoing leaves "ab" with no trace of the composed letters.
  field->insertTypedText(Str("\xE3\x81\x8B"));
  EXPECT_EQ(TextOf(field), "ab\xE3\x81\x8B");
  ASSERT_NE(QdUndoListGetFirstRecord(&gUndoList), nullptr);
  Undo();
  EXPECT_EQ(TextOf(field), "ab");
}

TEST_F(FieldEditing, ClicksSendTheMessagesOfTheirKindOfField) {
  QdField *unlocked = Place("some text here");
  Script(unlocked, kLogger);
  // An unlocked field takes the click for editing: it gains the focus and sets the caret, and no
  // mouse message reaches the script.
  Click(unlocked, 40, 22);
  EXPECT_EQ(Log(), "openField;selectionChanged;");
  EXPECT_TRUE(unlocked->hasKeyFocus());

  QdField *locked = Place("some text here");
  locked->setFlag(true, kQdFieldFlagLockText);
  Script(locked, kLogger);
  Click(locked, 40, 22);
  EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;");

  QdField *untraversed = Place("some text here");
  // Without traversal the field hears the press but no mouseUp, even though the release is inside.
  untraversed->setFlag(false, kQdObjectFlagTraversalOn);
  Script(untraversed, kLogger);
  Click(untraversed, 40, 22);
  EXPECT_EQ(Log(), "mouseDown 1;");

  // Released outside, the press ends in mouseRelease where the earlier click on this field gave
  // mouseUp.
  Click(locked, 40, 22, false);
  EXPECT_EQ(Log(), "mouseDown 1;mouseRelease 1;");
}

TEST_F(FieldEditing, AShiftClickGrowsTheSelectionFromWhereItStandsNow) {
  QdField *field = Focused("one two\nthree");
  // Below the text: the caret goes to its end; the edit then shortens the last paragraph.
  Click(field, 290, 190);
  EXPECT_EQ(SelectionOf(field), "13-13");
  // The text is now 12 long, so an anchor remembered from the click, 13, would lie past its end.
  Press(field, {kQdKeyBackspace});
  // Click leaves the modifiers alone, so shift is set by hand around it. The point 11, 11 is just
  // inside the field's corner and leads to index 0.
  gModifierState = kShift;
  Click(field, 11, 11);
  gModifierState = 0;
  EXPECT_EQ(SelectionOf(field), "0-12");
  // A paragraph's own cursor must not be left beyond its shortened text, whatever the field's
  // selection says.
  for (QdParagraph *p : QdListRange<QdParagraph>(field->paragraphs))
    EXPECT_LE(p->getCursor(), p->getTextLength());

  // A selection the keys made grows from its fixed end, not from the last press.
  Select(field, 4, 4);
  // The two keys make the selection 4-6 with 4 as its fixed end. The click below the text then
  // moves the other end to 12.
  Press(field, {kQdKeyRight, kShift});
  Press(field, {kQdKeyRight, kShift});
  gModifierState = kShift;
  Click(field, 290, 190);
  gModifierState = 0;
  EXPECT_EQ(SelectionOf(field), "4-12");
}

// The second press of a double click selects the word under it (the one before, past the end
// of a line); dragging on from it takes whole words.
TEST_F(FieldEditing, ADoublePressSelectsTheWordAndADragOnTakesWholeWords) {
  QdField *field = Focused("alpha beta gamma\nnext line");
  QdParagraph *p = field->paragraphs;
  // The point of a character index in the first line.
  auto at = [&](int32_t index, int32_t *r_x, int32_t *r_y) {
    QdRectangle caret;
    ASSERT_TRUE(field->getCursorRectangle(p, index, &caret));
    *r_x = field->getTextOriginX() + caret.x + 2;
    *r_y = field->getTextOriginY() + field->getParagraphTop(p) + caret.y + 3;
  };
  struct Case {
    int32_t index;
    // "alpha" covers 0 to 5, "beta" 6 to 10 and "gamma" 11 to 16; each index lies inside its word,
    // and the spaces stay out of the selection.
    const char *selection;
  } cases[] = {{1, "0-5"}, {7, "6-10"}, {13, "11-16"}};
  for (const Case &c : cases) {
    int32_t x = 0, y = 0;
    at(c.index, &x, &y);
    // A double click is a full click followed by doubleDown and doubleUp, so the caret is already
    // placed when the word is chosen.
    Click(field, x, y);
    field->doubleDown(1);
    field->doubleUp(1);
    EXPECT_EQ(SelectionOf(field), c.selection) << c.index;
  }
  int32_t x = 0, y = 0, to_x = 0, to_y = 0;
  at(1, &x, &y);
  at(7, &to_x, &to_y);
  Click(field, x, y);
  field->doubleDown(1);
  // The pointer stops at index 7, inside "beta", but the selection runs to that word's end at 10.
  field->mouseMove(to_x, to_y);
  field->doubleUp(1);
  EXPECT_EQ(SelectionOf(field), "0-10");
}

TEST_F(FieldEditing, ClickingALinkSendsItsText) {
  QdField *field = Place("go to the place now");
  field->setFlag(true, kQdFieldFlagLockText);
  QdParagraph *p = field->paragraphs;
  // Both split points count from the start of the paragraph: 10 and 15 cut out "place", and
  // splitAt returns the block that begins at the split.
  QdBlock *link = p->getBlocks()->splitAt(10);
  link->splitAt(15);
  link->setTextStyle(uint16_t(0x55 | kQdTextStyleLinkBit));
  link->setLinkText(Str("target"));
  field->relayoutAll(true);
  Script(field, kLogger);
  QdRectangle caret;
  // Index 12 lies in the middle of "place", so the click surely meets the link.
  ASSERT_TRUE(field->getCursorRectangle(p, 12, &caret));
  const int32_t x = field->getTextOriginX() + caret.x;
  const int32_t y = field->getTextOriginY() + field->getParagraphTop(p) + caret.y + 3;
  Click(field, x, y);
  // The message carries the link text "target" and not the visible "place". Since the script
  // handles linkClicked, no mouseUp follows.
  EXPECT_EQ(Log(), "mouseDown 1;linkClicked target;");
  EXPECT_TRUE(link->hasFlag(kQdBlockFlagVisited));

  Script(field, std::string(kLogger) + "on linkClicked t\n pass linkClicked\nend linkClicked\n");
  // This handler logs the text and passes the message on, so the release continues as an ordinary
  // mouseUp and the log reads "target;up".
  Script(field, "global gLog\non linkClicked t\n put t after gLog\n pass linkClicked\n"
                "end linkClicked\non mouseUp\n put \";up\" after gLog\nend mouseUp\n");
  Click(field, x, y);
  EXPECT_EQ(Log(), "target;up");
}

TEST_F(FieldEditing, LosingTheFocusTellsWhetherTheTextChanged) {
  QdField *field = Place("ab");
  Script(field, kLogger);
  one_->focusControl(field);
  EXPECT_EQ(Log(), "openField;");
  one_->focusControl(nullptr);
  // Nothing was edited between the two focus changes, so the field reports exitField and not
  // closeField.
  EXPECT_EQ(Log(), "exitField;");

  one_->focusControl(field);
  Select(field, 2, 2);
  Type(field, "c");
  // Throws away the messages of the focus and the typing, so that the next check sees just what
  // the loss of focus sends.
  Log();
  one_->focusControl(nullptr);
  EXPECT_EQ(Log(), "closeField;");

  // A locked field cannot be edited, so its focus changes are told as focusIn and focusOut,
  // without the open and close messages.
  field->setFlag(true, kQdFieldFlagLockText);
  one_->focusControl(field);
  EXPECT_EQ(Log(), "focusIn;");
  one_->focusControl(nullptr);
  EXPECT_EQ(Log(), "focusOut;");
}

}  // namespace
