// Controls inside groups named from their card: by number, ordinal, name and id, counted and
// layered through their outermost group, run by a stack's own script with "-u".
#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Adds nothing to the fixture; the test builds its controls by script on the one card.
class ControlLookupProgramTest : public StackScriptProgramTest {};

// Groups count as controls and come before their own children, so the walk from the card is a,
// Outer, Inner, b, c, d. That makes 4 buttons, 2 groups and 6 controls, with Outer as control 2
// and Inner as group 2.
TEST_F(ControlLookupProgramTest, ControlsInsideGroupsAreNumberedAndFoundFromTheirCard) {
  // The group command leaves a reference to the new group in it, whose third word is the id, so
  // each group is named at once, before another command can change it.
  RunResult run = Run(
      "  create button \"a\"\n"
      "  create button \"b\"\n"
      "  create button \"c\"\n"
      "  select button \"b\" and button \"c\"\n"
      "  group\n"
      "  set the name of group id (word 3 of it) to \"Inner\"\n"
      "  create button \"d\"\n"
      "  select group \"Inner\" and button \"d\"\n"
      "  group\n"
      "  set the name of group id (word 3 of it) to \"Outer\"\n"
      "  choose browse tool\n"
      "  put \"count:\" && the number of buttons && the number of groups && "
      "the number of controls into msg\n"
      "  put \"numbers:\" && the short name of button 1 && the short name of button 2 && "
      "the short name of button 3 && the short name of button 4 into msg\n"
      "  put \"ordinals:\" && the short name of last button && the short name of second group "
      "&& the short name of control 2 into msg\n"
      "  put \"names:\" && the short name of the owner of button \"c\" && "
      "(the id of button \"d\" = the id of button id (the id of button \"d\")) into msg\n"
      "  put \"number of:\" && the number of button \"c\" && the number of group \"Inner\" "
      "into msg\n"
      "  put \"layers:\" && the number of card buttons && the number of bkgnd buttons into msg\n"
      "  set the backgroundBehavior of group \"Outer\" to true\n"
      "  put \"bkgnd:\" && the number of card buttons && the number of bkgnd buttons && "
      "the short name of bkgnd button 2 && the short name of card button 1 into msg\n"
      "  put \"missing:\" && (there is a button 5) && (there is a card button \"c\") into msg\n");
  // Setting backgroundBehavior on Outer alone moves all the buttons below it, even those in Inner:
  // the card and bkgnd counts go from 4 and 0 to 1 and 3. Bkgnd button 2 is then c, counted among
  // b, c and d, and card button "c" is no longer found.
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Layer order: a; then Outer, whose children are Inner (b, c) and d.
  ExpectLines(run,
              "count: 4 2 6\n"
              "numbers: a b c d\n"
              "ordinals: d Inner Outer\n"
              "names: Inner true\n"
              "number of: 3 2\n"
              "layers: 4 0\n"
              "bkgnd: 1 3 c a\n"
              "missing: false false\n");
}

}  // namespace
