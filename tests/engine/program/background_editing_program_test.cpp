// Editing a background in place, ungrouping, and the pointer tool's select and delete, run by
// a stack's own script in a real installer started with "-u".
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class BackgroundEditingProgramTest : public StackScriptProgramTest {};

TEST_F(BackgroundEditingProgramTest, AGroupIsEditedInPlaceTakesNewControlsAndUngroups) {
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

}  // namespace
