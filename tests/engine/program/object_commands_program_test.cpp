// The object and editing commands run by a stack's own script in a real installer. The engine
// runs without a display, so it knows no screens: no pixel scale but 1 and an all-zero screen
// rectangle.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ObjectCommandsProgramTest : public StackScriptProgramTest {};

TEST_F(ObjectCommandsProgramTest, CardsAndStacksAreCreatedAndClonedIntoTheDefaultStack) {
  // Making a card also goes to it, which is why "Second" is the current card before any go.
  // Cloning the stack puts the copy's name into it, shifts the copy by 32 in both directions and
  // leaves "Main" the default stack. The card cloned out of the copy therefore lands in "Main":
  // the copy keeps 2 cards, "Main" has 3, and "Third" becomes the current card.
  RunResult run = Run(
      "  create card \"Second\"\n"
      "  put \"created:\" && the short name of this card && the number of cards into msg\n"
      "  go to card 1\n"
      "  go to card \"Second\"\n"
      "  put \"went:\" && the short name of this card into msg\n"
      "  clone stack \"Main\"\n"
      "  put \"clone:\" && it into msg\n"
      "  put \"offset:\" && (the left of stack \"Copy of Main\" - the left of stack \"Main\") "
      "&& (the top of stack \"Copy of Main\" - the top of stack \"Main\") into msg\n"
      "  put \"default:\" && the short name of the defaultStack into msg\n"
      "  clone card \"Second\" of stack \"Copy of Main\" as \"Third\"\n"
      "  put \"cards:\" && the number of cards of stack \"Copy of Main\" && "
      "the number of cards of stack \"Main\" && the short name of this card into msg\n"
      "  tryIt \"create button\"\n"
      "  tryIt \"create field\"\n"
      "  tryIt \"create magnifier\"");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // ExpectLines accepts further output after these lines, so what the tryIt statements print is
  // checked separately below.
  ExpectLines(run,
              "created: Second 2\n"
              "went: Second\n"
              "clone: stack \"Copy of Main\"\n"
              "offset: 32 32\n"
              "default: Main\n"
              "cards: 2 3 Third\n");
  // Buttons and fields are made. A magnifier is made by no create form at all.
  EXPECT_NE(run.output.find("no error: create button\nno error: create field\n"),
            std::string::npos)
      << run.output;
}

// A control made without a place is centred on its card, whether it is made on the card, in a
// group or in a group nested in another; the group grows around it.
TEST_F(ObjectCommandsProgramTest, NewControlsAreCentredOnTheCardAlsoInsideGroups) {
  // The card's own loc is the reference for all three controls. "InInner" is checked outside the
  // loop because the loop addresses buttons and this is a field. The last line compares left
  // edges: the group's must not lie to the right of the button's, so the group has to have grown
  // to take the button in.
  RunResult run =
      Run("  create button \"OnCard\"\n"
          "  create group \"Outer\"\n"
          "  create group \"Inner\" in group \"Outer\"\n"
          "  create button \"InOuter\" in group \"Outer\"\n"
          "  create field \"InInner\" in group \"Inner\"\n"
          "  put the loc of this card into tCentre\n"
          "  repeat for each item tName in \"OnCard,InOuter\"\n"
          "    put tName && (the loc of button tName = tCentre) into msg\n"
          "  end repeat\n"
          "  put \"InInner\" && (the loc of field \"InInner\" = tCentre) into msg\n"
          "  put \"Outer holds it:\" && (the left of group \"Outer\" <= the left of button "
          "\"InOuter\") into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "OnCard true\n"
              "InOuter true\n"
              "InInner true\n"
              "Outer holds it: true\n");
}

// A new stack has no card until something needs one: naming its card by number or name, or
// making a control in it as the default stack, gives it its first card instead of failing.
TEST_F(ObjectCommandsProgramTest, AStackWithoutACardGetsItsFirstCardWhenOneIsNeeded) {
  struct Case {
    // The statement is what should bring the first card into being; the check is an expression
    // whose value must be 1 afterwards.
    const char *statement, *check;
  };
  // The last two cases are three statements in one string, indented to fit the try block they are
  // placed in. They set the default stack back to "Main" because "New" is deleted after each case.
  const Case cases[] = {
      {"put the short id of card 1 of stack \"New\" into msg",
       "the number of cards of stack \"New\""},
      {"create button \"B\" in card 1 of stack \"New\"",
       "the number of buttons of card 1 of stack \"New\""},
      {"create field \"F\" in card \"1\" of stack \"New\"",
       "the number of fields of card 1 of stack \"New\""},
      {"set the defaultStack to \"New\"\n    create button \"B\"\n"
       "    set the defaultStack to \"Main\"",
       "the number of buttons of card 1 of stack \"New\""},
      {"set the defaultStack to \"New\"\n    create group \"G\"\n"
       "    set the defaultStack to \"Main\"",
       "the number of groups of card 1 of stack \"New\""},
  };
  std::string body, expected;
  for (const Case &c : cases) {
    // Every case makes "New" afresh and deletes it at the end, so each one begins with a stack
    // that has no card. A statement that fails prints "error" and its number in place of the
    // "made" line, which then breaks the comparison.
    body += std::string("  create stack \"New\"\n  try\n    ") + c.statement +
            "\n    put \"made\" && the number of cards of stack \"New\" && " + c.check +
            " into msg\n  catch tError\n    put \"error\" && item 1 of line 1 of tError into "
            "msg\n  end try\n  delete stack \"New\"\n";
    // The first 1 is the number of cards, so a second card made by mistake would show; the other
    // is the case's own check.
    expected += "made 1 1\n";
  }
  RunResult run = Run(body);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The 1002 at the front is printed by the first case's statement, which puts the new card's
  // short id into the message box before its "made" line.
  ExpectLines(run, "1002\n" + expected);
}

// A rectangle whose coordinates do not fit 16 bits is refused with the out-of-range error and
// leaves the object where it was, for a stack and for a control alike; the edges themselves
// are taken.
TEST_F(ObjectCommandsProgramTest, RectanglesBeyondSixteenBitCoordinatesAreRefused) {
  struct Case {
    // The result is "ok" or the error's number, followed by the rectangle the object has
    // afterwards.
    const char *rectangle, *result;
  };
  // The limits are -32768 and 32767, and the values one step beyond, 32768 and -32769, give 453.
  // They hold for the coordinates and not for the size: -32768,-32768,100,100 is accepted although
  // it is 100 + 32768 = 32868 wide. Refused cases read back 10,20,110,220, the rectangle set just
  // before.
  const Case cases[] = {
      {"0,0,40000,40000", "453 10,20,110,220"},
      {"10,20,32767,32767", "ok 10,20,32767,32767"},
      {"0,0,32768,10", "453 10,20,110,220"},
      {"-32768,-32768,100,100", "ok -32768,-32768,100,100"},
      {"-40000,0,100,100", "453 10,20,110,220"},
      {"0,-32769,10,10", "453 10,20,110,220"},
  };
  std::string body = "  create button \"B\"\n", expected;
  for (const char *object : {"this stack", "button \"B\""})
    for (const Case &c : cases) {
      // The rectangle is set to a known value before each attempt, because an accepted case leaves
      // the object changed, and the next refused case must show that nothing moved. With two
      // objects and six rectangles the script prints twelve lines.
      body += std::string("  set the rect of ") + object + " to 10,20,110,220\n" +
              "  try\n    set the rect of " + object + " to \"" + c.rectangle + "\"\n" +
              "    put \"ok\" into tResult\n  catch tError\n" +
              "    put item 1 of line 1 of tError into tResult\n  end try\n" +
              "  put tResult && the rect of " + object + " into msg\n";
      expected += std::string(c.result) + "\n";
    }
  RunResult run = Run(body);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, expected);
}

TEST_F(ObjectCommandsProgramTest, GroupsAreMadeUngroupedRegroupedPlacedAndRemoved) {
  // After the group command, word 3 of it is the new group's id, and tId carries that id through
  // the rest of the script. Ungrouping removes the group but leaves "A" and "B"; grouping the two
  // again gives back the same id. Creating "Other" goes to that card, so the script returns to
  // card 1 before it places the group. Placing it a second time on the same card fails with 386.
  RunResult run = Run(
      "  create group \"A\"\n"
      "  create group \"B\"\n"
      "  group group \"A\" and group \"B\"\n"
      "  put word 3 of it into tId\n"
      "  put \"inside:\" && (the short id of the owner of group \"A\" of group id tId = tId) into "
      "msg\n"
      "  ungroup group id tId\n"
      "  put \"after ungroup:\" && (there is a group id tId) && the number of groups into msg\n"
      "  group group \"A\" and group \"B\"\n"
      "  put \"same id:\" && (word 3 of it = tId) into msg\n"
      "  create card \"Other\"\n"
      "  go to card 1\n"
      "  place group id tId onto card \"Other\"\n"
      "  put \"placed:\" && the number of groups of card \"Other\" into msg\n"
      "  tryIt \"place group id\" && tId && \"onto card\" && quote & \"Other\" & quote\n"
      "  remove group id tId from card 1\n"
      "  put \"removed:\" && the number of groups of card 1 && (there is a background id tId) "
      "into msg\n"
      "  place background id tId onto card 1\n"
      "  put \"back:\" && the number of groups of card 1 into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Nested groups are counted, so placing one group gives 3: itself, "A" and "B". After its
  // removal card 1 has none, yet the group still exists as a background because "Other" holds it,
  // and it can be placed back from there.
  ExpectLines(run,
              "inside: true\n"
              "after ungroup: false 2\n"
              "same id: true\n"
              "placed: 3\n"
              "386\n"
              "removed: 0 true\n"
              "back: 3\n");
}

// The group being edited in place cannot be cloned by any reference to it: the copy would land
// inside the group itself. Once editing stops it clones as any group.
TEST_F(ObjectCommandsProgramTest, TheGroupBeingEditedIsNotCloned) {
  // Both refused clones name the group through a background reference, once as "this background"
  // and once by name. The counts taken after editing stops, one group and two controls (the group
  // and its button), show that no partial copy was left behind.
  RunResult run =
      Run("  create group \"G\"\n"
          "  create button \"In\" in group \"G\"\n"
          "  start editing group \"G\"\n"
          "  tryIt \"clone this background\"\n"
          "  tryIt \"clone background G\"\n"
          "  stop editing\n"
          "  put \"edited:\" && the number of groups && the number of controls into msg\n"
          "  clone group \"G\"\n"
          "  put \"after:\" && the number of groups && the short name of the owner of it into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The clone's owner is the card, whose short name is "card id 1002" because it has no name of
  // its own; the copy did not land inside "G".
  ExpectLines(run,
              "104\n"
              "104\n"
              "edited: 1 2\n"
              "after: 2 card id 1002\n");
}

TEST_F(ObjectCommandsProgramTest, APastedGroupJoinsTheCardWithNewIdsForItAndItsChildren) {
  // The paste leaves the new group's reference in it, from which word 3 gives its id. Four groups
  // are counted: "G" with "Inner", and the copy with its own "Inner". Both ids are compared with
  // the originals, so a copy that renewed the outer id alone would fail. cantModify is switched
  // off again before the clipboard is emptied, which leaves the empty clipboard as the one reason
  // for the last paste to do nothing.
  RunResult run = Run(
      "  create group \"G\"\n"
      "  create group \"Inner\" in group \"G\"\n"
      "  copy group \"G\"\n"
      "  paste\n"
      "  put word 3 of it into tId\n"
      "  put \"pasted:\" && word 1 of it && the number of groups of this card "
      "&& (tId is not the short id of group \"G\") into msg\n"
      "  put \"inner:\" && the number of groups of group id tId && (the short id of group "
      "\"Inner\" of group id tId is not the short id of group \"Inner\" of group 1) into msg\n"
      "  set the cantModify of this stack to true\n"
      "  tryIt \"paste\"\n"
      "  set the cantModify of this stack to false\n"
      "  set the clipboarddata to empty\n"
      "  paste\n"
      "  put \"empty:\" && the result && the number of groups of this card into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The two failures are reported differently: a locked stack raises error 134, while an empty
  // clipboard raises none and puts its message in the result.
  ExpectLines(run,
              "pasted: group 4 true\n"
              "inner: 1 true\n"
              "134\n"
              "empty: can't paste (empty clipboard or locked destination) 4\n");
}

TEST_F(ObjectCommandsProgramTest, UndoBringsADeletedGroupBackAtItsLayerAndRedoDeletesItAgain) {
  // "U2" is the middle of three groups, so bringing it back at the front or back would give a
  // layer other than tLayer. The second redo has nothing left to redo and must change nothing.
  // "both: 0" relies on the redo as well: had "U2" remained, deleting "U1" and "U3" would leave
  // one group.
  RunResult run = Run(
      "  create group \"U1\"\n"
      "  create group \"U2\"\n"
      "  create group \"U3\"\n"
      "  put the layer of group \"U2\" into tLayer\n"
      "  delete group \"U2\"\n"
      "  put \"deleted:\" && (there is a group \"U2\") && the number of groups into msg\n"
      "  undo\n"
      "  put \"undone:\" && (there is a group \"U2\") && (the layer of group \"U2\" = tLayer) "
      "into msg\n"
      "  redo\n"
      "  put \"redone:\" && (there is a group \"U2\") into msg\n"
      "  redo\n"
      "  put \"redo twice:\" && (there is a group \"U2\") into msg\n"
      "  delete group \"U1\" and group \"U3\"\n"
      "  put \"both:\" && the number of groups into msg\n"
      "  tryIt \"delete session\"\n"
      "  tryIt \"delete me\"");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "deleted: false 2\n"
              "undone: true true\n"
              "redone: false\n"
              "redo twice: false\n"
              "both: 0\n"
              "749\n");
  // The stack runs the handler that asks to delete it: it refuses, and nothing is freed.
  EXPECT_NE(run.output.find("347\n"), std::string::npos) << run.output;
}

TEST_F(ObjectCommandsProgramTest, TemplatesResetEvenWhileANewObjectIsMadeFromThem) {
  // The handler of each new group and card resets the template the object was copied from; a
  // control kind's template goes back to its class's defaults.
  RunResult run =
      Run("  create group \"G\"\n"
          "  create group \"H\"\n"
          "  create card \"C\"\n"
          "  create card \"D\"\n"
          "  put \"made:\" && the number of groups of card 1 && the number of cards into msg\n"
          "  reset the templateStack\n"
          "  create stack \"S\"\n"
          "  put \"stack:\" && the short name of stack \"S\" into msg\n"
          "  set the width of the templateButton to 77\n"
          "  set the width of the templateField to 66\n"
          "  tryIt \"reset the templateButton\"\n"
          "  tryIt \"reset the templateField\"\n"
          "  create button \"B\"\n"
          "  create field \"F\"\n"
          "  put \"controls:\" && (the width of button \"B\" is not 77) && "
          "(the width of field \"F\" is not 66) into msg\n"
          "  tryIt \"reset paint\"",
          "on newGroup\n  reset the templateGroup\nend newGroup\n"
          "on newCard\n  reset the templateCard\nend newCard\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // "made: 2 3" counts both groups on card 1, and the original card with "C" and "D". The widths
  // 77 and 66 are put into the templates so that a reset that did nothing would show up in the
  // button and field made afterwards.
  ExpectLines(run,
              "made: 2 3\n"
              "stack: S\n"
              "no error: reset the templateButton\n"
              "no error: reset the templateField\n"
              "controls: true true\n"
              "no error: reset paint\n");
}

// On a card holding A, G {In1, In2} and Z (layers 1 to 5), setting a layer with
// relayerGroupedControls on moves a control into the group whose layer lies below, next to the
// grouped control below, or out of its group; with the setting off a grouped control stays.
TEST_F(ObjectCommandsProgramTest, SettingTheLayerMovesControlsAcrossGroupsWhenAllowed) {
  struct Case {
    // The result holds "ok" or the error's number, then the control's layer, the first word of its
    // owner's short name, and the number of buttons left in "G".
    const char *setting, *control, *layer, *result;
  };
  // The layers start as A 1, G 2, In1 3, In2 4, Z 5. Moving Z to 3 puts it directly above G, so it
  // joins as the first child; at 4 it follows In1, and G has 3 buttons either way. In2 sent to 1
  // and In1 sent to 5 end up on the card and leave G with 1. With the setting off, Z sent to 3
  // raises no error but stays outside the group at 5, and In1 is refused with 345 and stays at 3.
  const Case cases[] = {
      {"true", "Z", "3", "ok 3 G 3"},      {"true", "Z", "4", "ok 4 G 3"},
      {"true", "In2", "1", "ok 1 card 1"}, {"true", "In1", "5", "ok 5 card 1"},
      {"false", "Z", "3", "ok 5 card 2"},  {"false", "In1", "1", "345 3 G 2"},
  };
  std::string body, expected;
  for (const Case &c : cases) {
    // Each case builds its objects on a new card, so the layers count from 1 again and the moves
    // of earlier cases have no influence. The card is left without a name because the owner is
    // read as word 1 of its short name: an unnamed card gives "card" from "card id" and its
    // number. The setting is written in every case since the previous one may have left the other
    // value.
    body += std::string("  create card\n  create button \"A\"\n  create group \"G\"\n") +
            "  create button \"In1\" in group \"G\"\n  create button \"In2\" in group \"G\"\n" +
            "  create button \"Z\"\n  set the relayerGroupedControls to " + c.setting +
            "\n  try\n    set the layer of button \"" + c.control + "\" to " + c.layer +
            "\n    put \"ok\" into tResult\n  catch tError\n" +
            "    put item 1 of line 1 of tError into tResult\n  end try\n" +
            "  put tResult && the layer of button \"" + c.control + "\" && word 1 of the short " +
            "owner of button \"" + c.control + "\" && the number of buttons of group \"G\" into " +
            "msg\n";
    expected += std::string(c.result) + "\n";
  }
  RunResult run = Run(body);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, expected);
}

TEST_F(ObjectCommandsProgramTest, RelayeringMarkingCopyingAndCutting) {
  // The groups start in the order R1, R2, R3. R3 sent to the back takes layer 1 and pushes R1 to
  // 2; placed after R2 it is third again. Moving R1 to the front of group R2 makes it a child of
  // R2, which matters for the last paste. Relayering onto a card other than the group's own fails
  // with 771. The mark condition is tested with each card in turn as "this card", yet the current
  // card is still 1 afterwards.
  RunResult run = Run(
      "  create group \"R1\"\n"
      "  create group \"R2\"\n"
      "  create group \"R3\"\n"
      "  relayer group \"R3\" to back of this card\n"
      "  put \"back:\" && the layer of group \"R3\" && the layer of group \"R1\" into msg\n"
      "  relayer group \"R3\" after group \"R2\"\n"
      "  put \"after:\" && the layer of group \"R3\" into msg\n"
      "  relayer group \"R1\" to front of group \"R2\"\n"
      "  put \"into:\" && the short name of the owner of group \"R1\" of group \"R2\" into msg\n"
      "  create card \"Mark1\"\n"
      "  create card \"Plain\"\n"
      "  create card \"Mark2\"\n"
      "  go to card 1\n"
      "  tryIt \"relayer group \" & quote & \"R3\" & quote & \" to front of card \" & quote & "
      "\"Plain\" & quote\n"
      "  mark cards where the short name of this card begins with \"Mark\"\n"
      "  put \"current:\" && the number of this card into msg\n"
      "  go to next marked card\n"
      "  put \"marked:\" && the short name of this card into msg\n"
      "  go to next marked card\n"
      "  put \"marked:\" && the short name of this card into msg\n"
      "  go to card 1\n"
      "  copy group \"R3\" to card \"Plain\"\n"
      "  put \"copied:\" && the number of groups of card \"Plain\" && (there is a group \"R3\" "
      "of card 1) into msg\n"
      "  cut group \"R3\" to card \"Mark1\"\n"
      "  put \"cut:\" && the number of groups of card \"Mark1\" && (there is a group \"R3\" of "
      "card 1) into msg\n"
      "  tryIt \"copy group R2 and char 2 of group R2\"\n"
      "  tryIt \"copy char 2 of group R2 and group R2\"\n"
      "  copy group \"R2\"\n"
      "  go to card \"Mark2\"\n"
      "  paste\n"
      "  put \"pasted:\" && the number of groups of card \"Mark2\" && the short name of group 1 "
      "into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Going to the next marked card twice passes over "Plain". The copy leaves R3 on card 1 and the
  // cut takes it away. A list that mixes an object with a piece of text fails with 640 whichever
  // comes first. "pasted: 2 R2" counts R2 together with R1, which travelled inside it.
  ExpectLines(run,
              "back: 1 2\n"
              "after: 3\n"
              "into: R2\n"
              "771\n"
              "current: 1\n"
              "marked: Mark1\n"
              "marked: Mark2\n"
              "copied: 1 true\n"
              "cut: 1 false\n"
              "640\n"
              "640\n"
              "pasted: 2 R2\n");
}

TEST_F(ObjectCommandsProgramTest, ReplaceInVariablesPixelScaleAndScreenRectangles) {
  // The first replacement changes every "at". With caseSensitive on, "the" leaves the capitalised
  // "The" alone; with it off, "O" matches the small o, but within word 2 alone, so "cog" becomes
  // "c0g" and "sog" and "on" keep theirs. An array element can be replaced in like any variable.
  // An empty search text is refused with 498.
  RunResult run = Run(
      "  put \"The cat sat on the mat\" into tText\n"
      "  replace \"at\" with \"og\" in tText\n"
      "  put tText into msg\n"
      "  set the caseSensitive to true\n"
      "  replace \"the\" with \"a\" in tText\n"
      "  put tText into msg\n"
      "  set the caseSensitive to false\n"
      "  replace \"O\" with \"0\" in word 2 of tText\n"
      "  put tText into msg\n"
      "  put \"x,y\" into tList[\"k\"]\n"
      "  replace \",\" with \";\" in tList[\"k\"]\n"
      "  put tList[\"k\"] into msg\n"
      "  tryIt \"replace empty with 1 in tText\"\n"
      "  put \"scale:\" && the pixelScale && the systemPixelScale && the usePixelScaling into msg\n"
      "  tryIt \"set the pixelScale to 0\"\n"
      "  tryIt \"set the pixelScale to 2\"\n"
      "  tryIt \"set the usePixelScaling to true\"\n"
      "  put screenRects(true) into tRects\n"
      "  put \"rect:\" && the screenRect && the number of lines of tRects into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // 801 and 803 are for pixel scales 0 and 2, which are refused for different reasons, and 804 is
  // for switching the scaling on.
  ExpectLines(run,
              "The cog sog on the mog\n"
              "The cog sog on a mog\n"
              "The c0g sog on a mog\n"
              "x;y\n"
              "498\n"
              "scale: 1 1 false\n"
              "801\n"
              "803\n"
              "804\n"
              "rect: 0,0,1920,1080 1\n");
}

TEST_F(ObjectCommandsProgramTest, ImportAndExportFailWithTheirCodesAndKeepTheTarget) {
  // A picture file that is missing cannot be opened (262); a group gives a snapshot, the screen
  // none without a display (191), and a missing group is "no such object" (87); a failed
  // export leaves the variable it would have filled alone.
  RunResult run = Run(
      "  put \"kept\" into tOut\n"
      "  create group \"G\"\n"
      "  tryRoutine \"import paint from file\" && quote & \"a.png\" & quote\n"
      "  tryRoutine \"import snapshot from group\" && quote & \"G\" & quote\n"
      "  tryRoutine \"export snapshot to tOut as png\"\n"
      "  tryRoutine \"export snapshot from group 7 to tOut\"\n"
      "  put \"out:\" && tOut into msg",
      "on tryRoutine pStatement\n"
      "  try\n"
      "    do pStatement\n"
      "    put \"no error:\" && pStatement into msg\n"
      "  catch tError\n"
      "    put item 1 of line 1 of tError && item 4 of line 1 of tError into msg\n"
      "  end try\n"
      "end tryRoutine\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "262 \n"
              "no error: import snapshot from group \"G\"\n"
              "191 \n"
              "87 \n"
              "out: kept\n");
}

// A button without a handler passes its message to the stack, whose handler deletes it and
// waits; the button made inside an earlier wait goes with its pool, and the run ends cleanly.
TEST_F(ObjectCommandsProgramTest, AnObjectDeletedWhileItsMessageRunsIsDestroyedCleanly) {
  // makeOne is queued and runs during the 20 millisecond wait, so "Made" is created inside a wait
  // and "Top" by the handler itself. In zap the target is the button, although the handler belongs
  // to the stack. The wait after the delete hands control back to the engine while the deleted
  // button's message is still running, and "zapped" must be printed after it.
  RunResult run = Run(
      "  send \"makeOne\" to me in 0 millisecs\n"
      "  wait 20 millisecs with messages\n"
      "  create button \"Top\"\n"
      "  repeat for each item tName in \"Made,Top\"\n"
      "    send \"zap\" to button tName\n"
      "  end repeat\n"
      "  put \"left:\" && the number of buttons into msg",
      "on makeOne\n"
      "  create button \"Made\"\n"
      "end makeOne\n"
      "on zap\n"
      "  delete the target\n"
      "  wait 0 with messages\n"
      "  put \"zapped\" into msg\n"
      "end zap\n");
  // A crash on the way out would not show in the printed lines, so the exit code is what proves
  // the clean end.
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "zapped\nzapped\nleft: 0\n");
}

}  // namespace
