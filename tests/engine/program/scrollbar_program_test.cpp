// Scroll bars made and driven by a stack's own script in a real installer: the properties'
// rules, the drag message a move sends to the stack, error 354 for a range end that is no
// number, and a save of the stack with the bar's record.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ScrollbarProgramTest : public StackScriptProgramTest {};

TEST_F(ScrollbarProgramTest, AScriptSetsTheValuesAndHearsTheDrags) {
  const std::string file = work_ / "bars.quv";
  RunResult run = Run(
      "  create scrollbar \"S\"\n"
      "  set the startValue of scrollbar \"S\" to 100\n"
      "  set the endValue of scrollbar \"S\" to 0\n"
      "  set the thumbSize of scrollbar \"S\" to 10\n"
      "  set the thumbPos of scrollbar \"S\" to 0\n"
      "  put \"reversed:\" && the thumbPos of scrollbar \"S\" && the pageInc of scrollbar \"S\" "
      "&& the lineInc of scrollbar \"S\" into msg\n"
      "  set the lineInc of scrollbar \"S\" to 5\n"
      "  put \"line:\" && the lineInc of scrollbar \"S\" into msg\n"
      "  set the style of scrollbar \"S\" to progress\n"
      "  set the showValue of scrollbar \"S\" to true\n"
      "  put \"progress:\" && the style of scrollbar \"S\" && the showValue of scrollbar \"S\" "
      "into msg\n"
      "  tryIt \"set the startValue of scrollbar 1 to abc\"\n"
      "  set the style of scrollbar \"S\" to \"scrollbar\"\n"
      "  set the thumbPos of scrollbar \"S\" to 50\n"
      // The installer's own stack is never saved: a copy of it is.
      "  clone this stack\n"
      "  save stack \"Copy of Main\" as \"" +
          file +
          "\"\n"
          "  put \"saved:\" && the result into msg\n",
      "on scrollbarDrag pValue\n"
      "  put \"drag:\" && pValue into msg\n"
      "end scrollbarDrag\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "reversed: 10 10 0.625\n"
              "line: -5\n"
              "progress: progress false\n"
              "354\n"
              "drag: 50\n"
              "saved: \n");
}

}  // namespace
