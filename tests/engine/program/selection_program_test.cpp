// The selection functions in a real installer: the hilited button of a family on a card or in a
// background, the image being painted on as painting starts and ends and as a run ends, and the
// text the selection, the found text and the last click name in a field, written through.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class SelectionProgramTest : public StackScriptProgramTest {};

// Puts the label with the focused object's type (from its long id) and its short name (through
// the object form) into the message box.
constexpr const char *kShowFocus =
    "on showFocus pLabel\n"
    "  put pLabel & \": \" & word 1 of the focusedObject & \" \" & "
    "the short name of the focusedObject into msg\n"
    "end showFocus\n";

// Two radio buttons of family 1 on the card, and a background group whose second button is of
// family 2; a second card shares the background.
TEST_F(SelectionProgramTest, TheSelectedButtonOfAFamilyNamesItsHilitedButton) {
  const RunResult run =
      Run("  repeat for each item tName in \"a,b\"\n"
          "    create button tName\n"
          "    set the style of button tName to radioButton\n"
          "    set the family of button tName to 1\n"
          "  end repeat\n"
          "  put \"none: [\" & the selectedButton of family 1 & \"]\" into msg\n"
          "  set the hilite of button \"b\" to true\n"
          "  put \"card: \" & the selectedButton of family 1 & \",\" & "
          "the selectedButton of cd family 1 & \",\" & "
          "the selectedButton of bkgnd family 1 & \".\" into msg\n"
          "  set the hilite of button \"a\" to true\n"
          "  put \"other: \" & the selectedButton of family 1 into msg\n"
          "  create group \"G\"\n"
          "  create button \"c\" in group \"G\"\n"
          "  create button \"d\" in group \"G\"\n"
          "  set the family of button \"d\" of group \"G\" to 2\n"
          "  set the backgroundBehavior of group \"G\" to true\n"
          "  put \"bg none: [\" & the selectedButton of bg family 2 & \"]\" into msg\n"
          "  set the hilite of button \"d\" of group \"G\" to true\n"
          "  put \"bg: \" & the selectedButton of background family 2 & \",\" & "
          "the selectedButton of family 2 & \".\" into msg\n"
          "  put \"of: \" & the selectedButton of family 1 of this card & \",\" & "
          "the selectedButton of bg family 2 of this stack into msg\n"
          "  put \"no family: [\" & the selectedButton of family 9 & \"]\" into msg\n"
          "  new card\n"
          "  put \"card 2: \" & the selectedButton of family 1 & \",\" & "
          "the selectedButton of bg family 2 & \",\" & "
          "the selectedButton of family 1 of card 1 into msg\n"
          "  tryIt \"get the selectedButton of family 1 of button 1 of card 1\"\n");
  ExpectLines(run,
              "none: []\n"
              "card: card button 2,card button 2,.\n"
              "other: card button 1\n"
              "bg none: []\n"
              "bg: bkgnd button 2,.\n"
              "of: card button 1,bkgnd button 2\n"
              "no family: []\n"
              "card 2: ,bkgnd button 2,card button 1\n"
              "527\n");
}

// The selected image is the one painted on under the select tool; changing the tool, deleting
// the image or leaving its card ends that, and the object form then names no object (92).
TEST_F(SelectionProgramTest, TheSelectedImageEndsWithThePaintSelection) {
  const RunResult run =
      Run("  create image \"pic\"\n"
          "  set the rect of image \"pic\" to 0,0,40,40\n"
          "  choose select tool\n"
          "  drag from 2,2 to 20,20\n"
          "  put \"selecting: \" & the selectedImage & \",\" & the short name of the selectedImage "
          "into msg\n"
          "  choose browse tool\n"
          "  put \"browse: [\" & the selectedImage & \"]\" into msg\n"
          "  tryIt \"get the name of the selectedImage\"\n"
          "  choose select tool\n"
          "  drag from 2,2 to 20,20\n"
          "  delete image \"pic\"\n"
          "  put \"deleted: [\" & the selectedImage & \"]\" into msg\n"
          "  create image \"two\"\n"
          "  set the rect of image \"two\" to 0,0,40,40\n"
          "  drag from 2,2 to 20,20\n"
          "  put \"again: \" & the selectedImage into msg\n"
          "  new card\n"
          "  put \"new card: [\" & the selectedImage & \"]\" into msg\n"
          "  choose browse tool\n");
  ExpectLines(run,
              "selecting: image 1,pic\n"
              "browse: []\n"
              "92\n"
              "deleted: []\n"
              "again: image 1\n"
              "new card: []\n");
}

// The text functions name a range of their field's text: put, delete and the chunks of them
// change only that range; with no field holding the selection there is nothing to name (92).
TEST_F(SelectionProgramTest, TextFunctionsWriteTheRangeTheyNameInTheirField) {
  const RunResult run =
      Run("  create field \"F\"\n"
          "  put \"hello world\" & return & \"second line here\" into field \"F\"\n"
          "  tryIt \"put 1 into the selection\"\n"
          "  select word 2 of field \"F\"\n"
          "  put \"there\" into the selection\n"
          "  put \"into: \" & line 1 of field \"F\" into msg\n"
          "  select word 1 of line 2 of field \"F\"\n"
          "  put \"one \" before the selection\n"
          "  select word 3 of line 2 of field \"F\"\n"
          "  delete the selection\n"
          "  put \"edits: \" & line 2 of field \"F\" into msg\n"
          "  select char 3 of line 2 of field \"F\"\n"
          "  put \"X\" into the selectedLine\n"
          "  select word 1 of field \"F\"\n"
          "  put \"ZZ\" into char 2 of the selectedText\n"
          "  put \"lines: \" & replaceText(field \"F\", return, \"|\") into msg\n"
          "  put \"field: \" & the short name of the selectedField & \",\" & "
          "the number of lines of the selectedField into msg\n"
          "  find \"there\"\n"
          "  put \"found\" into the foundText\n"
          "  put \"found: \" & line 1 of field \"F\" into msg\n"
          "  set the rect of field \"F\" to 0,0,200,60\n"
          "  set the lockText of field \"F\" to true\n"
          "  click at 10,12\n"
          "  put \"click: \" & the short name of the clickField & \",\" & the clickText into msg\n"
          "  put \"Q\" into the clickChunk\n"
          "  put \"clicked: \" & line 1 of field \"F\" into msg\n");
  ExpectLines(run,
              "92\n"
              "into: hello there\n"
              "edits: one second  here\n"
              "lines: hZZllo there|X\n"
              "field: F,2\n"
              "found: hZZllo found\n"
              "click: F,hZZllo\n"
              "clicked: Q found\n");
}

// The focused object is the control the keyboard focus went to, however it got there: focus,
// a text selection or a click into an editable field; a click on the card takes it back.
TEST_F(SelectionProgramTest, TheFocusedObjectIsTheControlWithTheKeyboardFocus) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"F\"\n"
          "  set the rect of field \"F\" to 10,10,200,40\n"
          "  create field \"G\"\n"
          "  set the rect of field \"G\" to 10,50,200,80\n"
          "  showFocus \"start\"\n"
          "  focus on field \"F\"\n"
          "  showFocus \"focus\"\n"
          "  select text of field \"G\"\n"
          "  showFocus \"select\"\n"
          "  click at 20,20\n"
          "  showFocus \"click field\"\n"
          "  click at 300,300\n"
          "  showFocus \"click card\"\n",
          kShowFocus);
  ExpectLines(run,
              "start: card C\n"
              "focus: field F\n"
              "select: field G\n"
              "click field: field F\n"
              "click card: card C\n");
}

// A control inside a group takes the focus through the group, by focus, by a text selection
// or by a click, and keys typed then go to it; focus on the group itself goes to its child.
TEST_F(SelectionProgramTest, AControlInAGroupTakesTheFocusThroughItsGroup) {
  const RunResult run =
      Run("  create group \"Grp\"\n"
          "  create field \"Inner\" in group \"Grp\"\n"
          "  set the rect of field \"Inner\" to 10,10,200,40\n"
          "  create field \"Outer\"\n"
          "  set the rect of field \"Outer\" to 10,50,200,80\n"
          "  focus on field \"Inner\"\n"
          "  showFocus \"focus\"\n"
          "  type \"ab\"\n"
          "  put \"typed: \" & field \"Inner\" & \"|\" & field \"Outer\" into msg\n"
          "  select text of field \"Outer\"\n"
          "  select text of field \"Inner\"\n"
          "  showFocus \"select\"\n"
          "  focus on field \"Outer\"\n"
          "  click at 20,20\n"
          "  showFocus \"click\"\n"
          "  select text of field \"Outer\"\n"
          "  focus on group \"Grp\"\n"
          "  showFocus \"group\"\n",
          std::string(kShowFocus) +
              "on openField\n"
              "  put \"open \" & the short name of the target into msg\n"
              "end openField\n");
  ExpectLines(run,
              "open Inner\n"
              "focus: field Inner\n"
              "typed: ab|\n"
              "open Outer\n"
              "open Inner\n"
              "select: field Inner\n"
              "open Outer\n"
              "open Inner\n"
              "click: field Inner\n"
              "open Outer\n"
              "open Inner\n"
              "group: field Inner\n");
}

// Handlers that report the field focus messages with their target.
constexpr const char *kFieldMessages =
    "on openField\n  put \"openField \" & the short name of the target into msg\nend openField\n"
    "on exitField\n  put \"exitField \" & the short name of the target into msg\nend exitField\n"
    "on closeField\n  put \"closeField \" & the short name of the target into msg\n"
    "end closeField\n";

// Focus goes back to a field that had it after another took it; focus on the field that holds
// it sends nothing.
TEST_F(SelectionProgramTest, FocusReturnsToAFieldThatHadIt) {
  const RunResult run =
      Run("  create field \"F\"\n"
          "  create field \"G\"\n"
          "  set the rect of field \"G\" to 10,50,200,80\n"
          "  focus on field \"F\"\n"
          "  select text of field \"G\"\n"
          "  focus on field \"F\"\n"
          "  showFocus \"back\"\n"
          "  focus on field \"F\"\n"
          "  showFocus \"again\"\n",
          std::string(kShowFocus) + kFieldMessages);
  ExpectLines(run,
              "openField F\n"
              "exitField F\n"
              "openField G\n"
              "exitField G\n"
              "openField F\n"
              "back: field F\n"
              "again: field F\n");
}

// Focus on nothing takes the focus from the field, which hears exitField, or closeField once
// typing changed it; the card then has the focus, and the field can take it again.
TEST_F(SelectionProgramTest, FocusOnNothingTakesTheFocusFromTheField) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"F\"\n"
          "  focus on field \"F\"\n"
          "  focus on nothing\n"
          "  showFocus \"unchanged\"\n"
          "  focus on field \"F\"\n"
          "  type \"y\"\n"
          "  focus on nothing\n"
          "  showFocus \"typed\"\n"
          "  focus on field \"F\"\n"
          "  showFocus \"again\"\n",
          std::string(kShowFocus) + kFieldMessages);
  ExpectLines(run,
              "openField F\n"
              "exitField F\n"
              "unchanged: card C\n"
              "openField F\n"
              "closeField F\n"
              "typed: card C\n"
              "openField F\n"
              "again: field F\n");
}

// Select empty ends the text selection and the field's focus as well as the object selection:
// the selection functions then name nothing and the field hears exitField.
TEST_F(SelectionProgramTest, SelectEmptyEndsTheTextSelectionAndTheFocus) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"F\"\n"
          "  put \"hello world\" into field \"F\"\n"
          "  create button \"B\"\n"
          "  select word 2 of field \"F\"\n"
          "  put \"selected: \" & the selectedText & \",\" & the selectedChunk into msg\n"
          "  select empty\n"
          "  put \"empty: [\" & the selectedText & \"][\" & the selectedChunk & \"][\" & "
          "the selectedLine & \"][\" & the selectedField & \"]\" into msg\n"
          "  showFocus \"focus\"\n"
          "  tryIt \"put 1 into the selection\"\n"
          "  select button \"B\"\n"
          "  select empty\n"
          "  put \"objects: [\" & the selectedObject & \"]\" into msg\n"
          "  put \"text: \" & field \"F\" into msg\n",
          std::string(kShowFocus) + kFieldMessages);
  ExpectLines(run,
              "openField F\n"
              "selected: world,char 7 to 11 of field 1\n"
              "exitField F\n"
              "empty: [][][][]\n"
              "focus: card C\n"
              "92\n"
              "objects: []\n"
              "text: hello world\n");
}

// A focused field whose traversalOn is turned off loses its selection and the focus, so typed
// keys no longer reach it; turned on again it takes the focus as before.
TEST_F(SelectionProgramTest, TraversalOffTakesTheFocusFromTheField) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"F\"\n"
          "  put \"abc\" into field \"F\"\n"
          "  select char 2 of field \"F\"\n"
          "  set the traversalOn of field \"F\" to false\n"
          "  showFocus \"off\"\n"
          "  put \"selection: [\" & the selectedText & \"][\" & the selectedField & \"]\" "
          "into msg\n"
          "  type \"k\"\n"
          "  put \"typed: \" & field \"F\" into msg\n"
          "  set the traversalOn of field \"F\" to true\n"
          "  focus on field \"F\"\n"
          "  showFocus \"on\"\n"
          "  select after text of field \"F\"\n"
          "  type \"m\"\n"
          "  put \"typed: \" & field \"F\" into msg\n",
          kShowFocus);
  ExpectLines(run,
              "off: card C\n"
              "selection: [][]\n"
              "typed: abc\n"
              "on: field F\n"
              "typed: abcm\n");
}

// Selecting a field, or all its text, needs the field shown: one on another card raises 93.
TEST_F(SelectionProgramTest, SelectingAFieldOfACardNotShownRaises93) {
  const RunResult run =
      Run("  create field \"F\"\n"
          "  put \"abc\" into field \"F\"\n"
          "  new card\n"
          "  tryIt \"select text of field 1 of card 1\"\n"
          "  tryIt \"select field 1 of card 1\"\n"
          "  put \"selection: [\" & the selectedField & \"][\" & the selectedObject & \"]\" "
          "into msg\n");
  ExpectLines(run,
              "93\n"
              "93\n"
              "selection: [][]\n");
}

// Leaving the card closes its focused field, which hears exitField; back on the card the card
// has the focus, and the field takes it again and is typed into.
TEST_F(SelectionProgramTest, LeavingTheCardClosesItsFocusedField) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"G\"\n"
          "  focus on field \"G\"\n"
          "  new card\n"
          "  set the name of this card to \"D\"\n"
          "  showFocus \"new card\"\n"
          "  go card \"C\"\n"
          "  showFocus \"back\"\n"
          "  focus on field \"G\"\n"
          "  type \"w\"\n"
          "  put \"typed: \" & field \"G\" into msg\n",
          std::string(kShowFocus) + kFieldMessages);
  ExpectLines(run,
              "openField G\n"
              "exitField G\n"
              "new card: card D\n"
              "back: card C\n"
              "openField G\n"
              "typed: w\n");
}

// Hiding the focused field, or the group holding it, takes the focus back to the card; the
// field hears exitField, and shown again it takes the focus and typed keys.
TEST_F(SelectionProgramTest, HidingTheFocusedFieldGivesTheFocusToTheCard) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"F\"\n"
          "  focus on field \"F\"\n"
          "  hide field \"F\"\n"
          "  showFocus \"field\"\n"
          "  show field \"F\"\n"
          "  focus on field \"F\"\n"
          "  type \"k\"\n"
          "  put \"typed: \" & field \"F\" into msg\n"
          "  create group \"Grp\"\n"
          "  create field \"Inner\" in group \"Grp\"\n"
          "  focus on field \"Inner\"\n"
          "  hide group \"Grp\"\n"
          "  showFocus \"group\"\n",
          std::string(kShowFocus) + kFieldMessages);
  ExpectLines(run,
              "openField F\n"
              "exitField F\n"
              "field: card C\n"
              "openField F\n"
              "typed: k\n"
              "closeField F\n"
              "openField Inner\n"
              "exitField Inner\n"
              "group: card C\n");
}

// Selecting the focused field as an object takes its focus; once deselected it takes the focus
// again and typed keys.
TEST_F(SelectionProgramTest, SelectingTheFocusedFieldAsAnObjectTakesItsFocus) {
  const RunResult run =
      Run("  set the name of this card to \"C\"\n"
          "  create field \"F\"\n"
          "  focus on field \"F\"\n"
          "  select field \"F\"\n"
          "  showFocus \"selected\"\n"
          "  select empty\n"
          "  focus on field \"F\"\n"
          "  showFocus \"again\"\n"
          "  type \"k\"\n"
          "  put \"typed: \" & field \"F\" into msg\n",
          std::string(kShowFocus) + kFieldMessages);
  ExpectLines(run,
              "openField F\n"
              "exitField F\n"
              "selected: card C\n"
              "openField F\n"
              "again: field F\n"
              "typed: k\n");
}

// The marquee of a paint selection runs on the engine's own timers, which keep no run going: a
// run whose scripts end with the selection still up ends too.
TEST_F(SelectionProgramTest, ARunEndsWithItsScriptsWhileAPaintMarqueeRuns) {
  PackScriptOnlyStack(work_,
                      "script \"Main\"\n"
                      "on openStack\n"
                      "  create image \"pic\"\n"
                      "  set the rect of image \"pic\" to 0,0,40,40\n"
                      "  choose select tool\n"
                      "  drag from 2,2 to 20,20\n"
                      "  put \"marquee:\" && the selectedImage\n"
                      "end openStack\n");
  const RunResult run = RunProgram({"timeout", "60", work_ / "setup", "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "marquee: image 1\n");
}

}  // namespace
