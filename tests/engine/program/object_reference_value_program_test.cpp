// Object references held in variables, as a stack's own script uses them in a real installer
// (packed by the packaging tool, run with "-u"): the long id that create, clone and paste leave
// in "it", or any description of an object in a variable or expression, names that object for
// its properties (built-in and custom, read and written), for "the owner of" and for the
// commands that take an object; a value that names no object is error 69, never the default
// stack.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ObjectReferenceValueProgramTest : public StackScriptProgramTest {};

TEST_F(ObjectReferenceValueProgramTest, AVariableHoldingAReferenceNamesThatObject) {
  RunResult run = Run(
      "  create button \"A\"\n"
      "  put it into tButton\n"
      "  put \"a\" && the short name of tButton && the short name of it\n"
      "  clone button \"A\"\n"
      "  set the name of it to \"Copy\"\n"
      "  put \"b\" && the short name of last button && the short name of this stack\n"
      "  set the cTag of tButton to \"t1\"\n"
      "  put \"c\" && the cTag of button \"A\" && the cTag of tButton\n"
      "  put \"d\" && the owner of tButton && \"/\" & the owner of this stack & \"/\"\n"
      "  put \"e\" && the short name of the owner of tButton\n"
      "  put \"button\" && quote & \"Copy\" & quote into tName\n"
      "  put \"f\" && the short name of tName && the short name of (tName)\n"
      "  put \"g\" && (the id of tButton is the id of button \"A\")\n"
      "  put \"nothing here\" into tNone\n"
      "  tryIt \"get the short name of tNone\"\n"
      "  tryIt \"set the name of tNone to 1\"\n"
      "  put \"h\" && the short name of this stack\n"
      "  set the script of tButton to \"on hello\" & return & \"put 42\" & return & \"end hello\"\n"
      "  send \"hello\" to tButton\n"
      "  hide tButton\n"
      "  put \"i\" && the visible of button \"A\"\n"
      "  delete tButton\n"
      "  put \"j\" && the number of buttons && the short name of button 1 && the mainStacks\n");
  ExpectLines(run,
              "a A A\n"
              "b Copy Main\n"
              "c t1 t1\n"
              "d card id 1002 //\n"
              "e card id 1002\n"
              "f Copy Copy\n"
              "g true\n"
              "69\n"
              "69\n"
              "h Main\n"
              "42\n"
              "i false\n"
              "j 1 Copy Main\n");
}

}  // namespace
