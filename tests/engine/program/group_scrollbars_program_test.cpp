// A group's own scroll bar through the real program: a script turns a fixed group's vScrollbar
// on, scrolls it by setting vScroll and by clicks on the bar's arrows and track, and reads the
// offset back, with the group's "scrollbarDrag" telling each new offset on the way.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class GroupScrollbarsProgramTest : public StackScriptProgramTest {};

TEST_F(GroupScrollbarsProgramTest, AScriptScrollsAGroupByItsBarAndByVScroll) {
  const RunResult run =
      Run("  create button \"Tall\"\n"
          "  set the rect of button \"Tall\" to \"0,0,50,300\"\n"
          "  group button \"Tall\"\n"
          "  set the name of group id (word 3 of it) to \"G\"\n"
          "  set the lockLoc of group \"G\" to true\n"
          "  set the rect of group \"G\" to \"0,0,100,100\"\n"
          "  set the vScrollbar of group \"G\" to true\n"
          "  put \"bar:\" && the vScrollbar of group \"G\" && the scrollbarWidth of group \"G\" "
          "into msg\n"
          "  set the vScroll of group \"G\" to 50\n"
          "  put \"set:\" && the vScroll of group \"G\" into msg\n"
          // The bar's lower arrow, then its upper one: a line (the group's text height) down and
          // back.
          "  click at 90,95\n"
          "  put \"down:\" && the vScroll of group \"G\" - 50 && the effective textHeight of "
          "group \"G\" into msg\n"
          "  click at 90,5\n"
          "  put \"up:\" && the vScroll of group \"G\" into msg\n"
          // The track above the thumb pages back to the top; far past the end is the end.
          "  click at 90,22\n"
          "  put \"page:\" && the vScroll of group \"G\" into msg\n"
          "  set the vScroll of group \"G\" to 1000\n"
          "  put \"end:\" && the vScroll of group \"G\" into msg\n"
          "  set the vScrollbar of group \"G\" to false\n"
          "  put \"off:\" && the vScrollbar of group \"G\" into msg\n"
          "  quit\n",
          "on scrollbarDrag pOffset\n"
          "  put \"drag\" && pOffset into msg\n"
          "end scrollbarDrag\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "bar: true 20\n"
              "drag 50\n"
              "set: 50\n");
  ExpectLines(run, "down: 18 18\n");
  ExpectLines(run, "drag 50\nup: 50\n");
  ExpectLines(run, "drag 0\npage: 0\n");
  ExpectLines(run, "drag 208\nend: 208\noff: false\n");
}

}  // namespace
