// Scripted clicks in a real installer: the messages each click delivers, once each, to the
// object under the pointer.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

const char kLogHandlers[] =
    "on mouseDown pButton\n"
    "  global gLog\n"
    "  put \"down\" && pButton && the short name of the target & \";\" after gLog\n"
    "end mouseDown\n"
    "on mouseUp pButton\n"
    "  global gLog\n"
    "  put \"up\" && pButton && the short name of the target & \";\" after gLog\n"
    "end mouseUp\n";

// Each button over a grouped button, over the group's empty part and, with the pointer tool,
// over the group as a whole.
TEST_F(StackScriptProgramTest, AClickOverAGroupDeliversEachMessageOnce) {
  RunResult run =
      Run("  global gLog\n"
          "  create group \"G\"\n"
          "  create button \"B\" in group \"G\"\n"
          "  set the rect of button \"B\" of group \"G\" to \"10,10,60,40\"\n"
          "  repeat for each item tTool in \"browse,pointer\"\n"
          "    if tTool is \"pointer\" then choose pointer tool\n"
          "    repeat for each word tPlace in \"20,20 100,100\"\n"
          "      repeat for each item tButton in \"1,3\"\n"
          "        put empty into gLog\n"
          "        click button tButton at tPlace\n"
          "        put tTool && tButton && tPlace & \":\" && gLog into msg\n"
          "      end repeat\n"
          "    end repeat\n"
          "  end repeat\n",
          kLogHandlers);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "browse 1 20,20: down 1 B;up 1 B;\n"
              "browse 3 20,20: down 3 B;up 3 B;\n"
              "browse 1 100,100: down 1 card id 1002;up 1 card id 1002;\n"
              "browse 3 100,100: down 3 card id 1002;up 3 card id 1002;\n"
              "pointer 1 20,20: down 1 G;up 1 G;\n"
              "pointer 3 20,20: down 3 G;up 3 G;\n");
}

}  // namespace
