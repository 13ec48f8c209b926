// Editing a background in place, ungrouping, and the pointer tool's select and delete, run by
// a stack's own script in a real installer started with "-u".
#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Runs scripts that edit a group in place and compares the lines they put into msg with the
// expected ones. The first test follows one group from its making to its ungrouping, so each step
// builds on the one before. The second runs a list of card commands, each inside an edit of its
// own, and puts the stack back to the same two cards after each.
class BackgroundEditingProgramTest : public StackScriptProgramTest {};

TEST_F(BackgroundEditingProgramTest, AGroupIsEditedInPlaceTakesNewControlsAndUngroups) {
  // The group counts tell where the script stands. During the edit it sees the 2 children of
  // Outer; afterwards card 1 has 4 groups: Outer, A, B and C. The first undo brings D back
  // selected, and the second takes back its creation. Ungrouping fails with 723 while Outer is
  // also on card Two; once it is removed there, A, B and C remain, which makes 3.
  RunResult run = Run(
      "  create group \"A\"\n"
      "  create group \"B\"\n"
      "  group group \"A\" and group \"B\"\n"
      "  put word 3 of it into tId\n"
      "  set the name of group id tId to \"Outer\"\n"
      "  put the id of this card into tCard\n"
      "  set the editBackground of this stack to true\n"
      "  put \"editing:\" && the editBackground of this stack && the number of groups && "
      "(the id of this card = tCard) into msg\n"
      "  create group \"C\"\n"
      "  stop editing\n"
      "  put \"stopped:\" && the editBackground of this stack && the number of groups of card 1 "
      "&& the short name of the owner of group \"C\" of group \"Outer\" into msg\n"
      "  start editing group \"Outer\"\n"
      "  put \"again:\" && the editBackground of this stack into msg\n"
      "  set the editBackground of this stack to false\n"
      "  create group \"D\"\n"
      "  choose pointer tool\n"
      "  select group \"D\"\n"
      "  delete\n"
      "  put \"deleted:\" && (there is a group \"D\") into msg\n"
      "  undo\n"
      "  put \"undone:\" && (there is a group \"D\") && the selected of group \"D\" into msg\n"
      "  undo\n"
      "  put \"undone twice:\" && (there is a group \"D\") into msg\n"
      "  create card \"Two\"\n"
      "  go to card 1\n"
      "  place group \"Outer\" onto card \"Two\"\n"
      "  tryIt \"ungroup group\" && quote & \"Outer\" & quote\n"
      "  remove group \"Outer\" from card \"Two\"\n"
      "  ungroup group \"Outer\"\n"
      "  put \"ungrouped:\" && (there is a group \"Outer\") && the number of groups of card 1 "
      "into msg\n"
      "  choose browse tool");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "editing: true 2 true\n"
              "stopped: false 4 Outer\n"
              "again: true\n"
              "deleted: false\n"
              "undone: true true\n"
              "undone twice: false\n"
              "723\n"
              "ungrouped: false 3\n");
}

// Commands that make, copy, delete, sort or find cards while a background is edited in place
// work on the stack's own cards: the edit ends first, or the card refuses to go, and the
// background keeps its children.
TEST_F(BackgroundEditingProgramTest, CardCommandsDuringAnEditReachTheStacksOwnCards) {
  // A line holds the error number if the command was refused, then the current card, the number of
  // cards and their names in order. So "347 One,2,One,Two" is a refused delete that leaves the
  // script on One with both cards in place.
  struct Case {
    const char *statements;
    const char *lines;
  } cases[] = {
      {"create card \"New\"", "New,3,One,New,Two"},
      {"clone card 1", "One,3,One,One,Two"},
      {"clone this card", "One,3,One,One,Two"},
      {"copy card \"Two\" to this stack", "Two,3,One,Two,Two"},
      {"copy card \"Two\"\n    paste", "Two,3,One,Two,Two"},
      {"go next", "Two,2,One,Two"},
      {"sort cards descending by the short name of this card", "Two,2,Two,One"},
      {"delete card \"Two\"", "347 One,2,One,Two"},
      {"delete this card", "347 One,2,One,Two"},
  };
  std::string body, expected;
  for (const Case &c : cases) {
    // tError is emptied when the command succeeds, so no error carries over to the next case. A
    // "!" after a card's name would mean that it doesn't have exactly one button, the one inside
    // Back. The end restores the order One, Two: an added card is always removed as card 2, and
    // the sort puts false before true, which undoes the descending sort.
    body += std::string(
                "  start editing group \"Back\"\n"
                "  try\n"
                "    ") +
            c.statements +
            "\n"
            "    put empty into tError\n"
            "  catch tError\n"
            "    put item 1 of line 1 of tError & space into tError\n"
            "  end try\n"
            "  stop editing\n"
            "  put tError & the short name of this card into tLine\n"
            "  put comma & the number of cards after tLine\n"
            "  repeat with i = 1 to the number of cards\n"
            "    put comma & the short name of card i after tLine\n"
            "    if the number of buttons of card i is not 1 then put \"!\" after tLine\n"
            "  end repeat\n"
            "  put tLine into msg\n"
            "  repeat while the number of cards > 2\n"
            "    delete card 2\n"
            "  end repeat\n"
            "  sort cards by the short name of this card is \"Two\"\n"
            "  go card \"One\"\n";
    // Grows in step with the script, so a new case needs only its row in the table.
    expected += std::string(c.lines) + "\n";
  }
  // This part runs once, before all the cases. The backgroundBehavior is set before card Two is
  // made, so that the new card gets Back and its button too.
  RunResult run =
      Run("  set the name of this card to \"One\"\n"
          "  create group \"Back\"\n"
          "  create button \"Inside\" in group \"Back\"\n"
          "  set the backgroundBehavior of group \"Back\" to true\n"
          "  create card \"Two\"\n"
          "  go card \"One\"\n" +
          body);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, expected);
}

}  // namespace
