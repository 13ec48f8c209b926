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

// The click functions name what lay under the last click in a field; a click away from its
// text leaves them empty.
TEST_F(StackScriptProgramTest, PointerFunctionsNameWhatLiesUnderTheClickInAField) {
  RunResult run =
      Run("  create field \"F\"\n"
          "  set the rect of field \"F\" to \"20,20,300,120\"\n"
          "  set the fixedLineHeight of field \"F\" to true\n"
          "  set the textHeight of field \"F\" to 20\n"
          "  set the lockText of field \"F\" to true\n"
          "  put \"alpha beta\" & return & \"second line\" into field \"F\"\n"
          "  click at \"32,32\"\n"
          "  put the clickChar && the clickText && the clickCharChunk && \"/\" && "
          "the clickChunk && \"/\" && the clickLine && \"/\" && the clickField into msg\n"
          "  click at \"32,52\"\n"
          "  put the clickText && \"/\" && the clickLine into msg\n"
          "  click at \"400,400\"\n"
          "  put \"[\" & the clickChunk & \"]\" into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "a alpha char 1 to 1 of field 1 / char 1 to 5 of field 1 / line 1 of field 1 / "
              "field 1\n"
              "second / line 2 of field 1\n[]\n");
}

}  // namespace
