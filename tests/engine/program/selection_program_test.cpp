// The selection functions in a real installer: the hilited button of a family on a card or in a
// background.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class SelectionProgramTest : public StackScriptProgramTest {};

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

}  // namespace
