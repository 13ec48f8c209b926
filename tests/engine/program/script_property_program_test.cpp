// Setting an object's script in a real installer: the handlers of the new text answer the next
// message, and the script locals carry over to the new text only under preserveVariables.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ScriptPropertyProgramTest : public StackScriptProgramTest {};

TEST_F(ScriptPropertyProgramTest, ANewScriptRunsAtOnceAndKeepsItsLocalsWhenAsked) {
  const RunResult run = Run(
      "  create button \"B\"\n"
      "  put \"local sCount\" & return & \"on bump\" & return & \"  add 1 to sCount\" & return "
      "& \"  put pWord && sCount into msg\" & return & \"end bump\" into tScript\n"
      "  repeat for each item tWord in \"old,new,kept,reset\"\n"
      "    set the preserveVariables to (tWord is \"kept\")\n"
      "    set the script of button \"B\" to replaceText(tScript, \"pWord\", quote & tWord & "
      "quote)\n"
      "    send \"bump\" to button \"B\"\n"
      "    send \"bump\" to button \"B\"\n"
      "  end repeat\n"
      "  set the preserveVariables to false\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "old 1\nold 2\nnew 1\nnew 2\nkept 3\nkept 4\nreset 1\nreset 2\n");
}

}  // namespace
