// The template objects in a real installer: a script changes the templates of a kind, and
// objects it creates afterwards start from them.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

TEST_F(StackScriptProgramTest, CreatedObjectsStartFromTheirKindsTemplate) {
  RunResult run =
      Run("  create button \"Before\"\n"
          "  set the textSize of the templateButton to 20\n"
          "  set the width of the templateButton to 150\n"
          "  set the lineSize of the templateGraphic to 5\n"
          "  set the dontWrap of the templateField to true\n"
          "  create button \"After\"\n"
          "  create graphic \"G\"\n"
          "  create field \"F\"\n"
          "  put the textSize of button \"Before\" && the textSize of button \"After\" && "
          "the width of button \"After\" && the lineSize of graphic \"G\" && "
          "the dontWrap of field \"F\" && the textSize of the templateButton into msg\n"
          "  put the name of the templateScrollbar into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, " 20 150 5 true 20\nscrollbar id 0\n");
}

}  // namespace
