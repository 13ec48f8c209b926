// Stack windows in their modes run by a stack's own script in a real installer: a palette, a
// drawer at the right of its parent and a pulldown below the card that opens it, each read back
// by its mode and rectangle; a palette hidden and shown again with a visual effect; and a new
// rectangle that resizes the card with "resizeStack".
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class StackModesProgramTest : public StackScriptProgramTest {};

TEST_F(StackModesProgramTest, StacksOpenInTheirModesAndHideWithEffects) {
  RunResult run = Run(
      "  set the rect of this stack to \"300,200,700,500\"\n"
      "  repeat for each item tName in \"Pal,Drawer,Menu\"\n"
      "    create stack tName\n"
      "    set the rect of stack tName to \"60,80,260,230\"\n"
      "  end repeat\n"
      "  set the rect of stack \"Menu\" to \"0,0,100,40\"\n"
      "  palette stack \"Pal\"\n"
      "  drawer stack \"Drawer\" at \"right\" in stack \"Main\"\n"
      "  send \"openMenus\" to this card of stack \"Main\"\n"
      "  repeat for each item tName in \"Pal,Drawer\"\n"
      "    put tName & \":\" && the mode of stack tName && the rect of stack tName into msg\n"
      "  end repeat\n"
      // The pulldown's top left is the bottom left of the card on the screen.
      "  put \"Menu:\" && the mode of stack \"Menu\" && (the topLeft of stack \"Menu\" is "
      "(the left of this stack & \",\" & the top of this stack + the height of this card)) "
      "into msg\n"
      "  hide stack \"Pal\" with visual effect wipe left very fast to black\n"
      "  put \"hidden:\" && the visible of stack \"Pal\" into msg\n"
      "  show stack \"Pal\" with visual effect dissolve very fast\n"
      "  put \"shown:\" && the visible of stack \"Pal\" && the mode of stack \"Pal\" into msg\n",
      "on openMenus\n"
      "  pulldown stack \"Menu\"\n"
      "end openMenus\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "Pal: 4 60,80,260,230\n"
              // Beside the parent, no taller than it.
              "Drawer: 13 718,275,918,425\n"
              "Menu: 7 true\n"
              "hidden: false\n"
              "shown: true 4\n");
}

TEST_F(StackModesProgramTest, ANewSizeSendsResizeStackWithTheOldOne) {
  RunResult run =
      Run("  set the rect of this stack to \"100,100,500,400\"\n"
          "  set the rect of this stack to \"120,130,420,330\"\n"
          "  set the rect of this stack to \"140,150,440,350\"\n"
          "  put \"card:\" && the width of this card & \",\" & the height of this card into msg\n",
          "on resizeStack pWidth, pHeight, pOldWidth, pOldHeight\n"
          "  put \"resizeStack:\" && pWidth & \",\" & pHeight & \",\" & pOldWidth & \",\" & "
          "pOldHeight into msg\n"
          "end resizeStack\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The last rectangle only moves the stack: no "resizeStack" for it.
  ExpectLines(run,
              "resizeStack: 300,200,400,300\n"
              "card: 300,200\n");
}

}  // namespace
