// A stack's window in a real installer on a display (a private Xvfb): a handler's new stack
// rectangle reaches the window, and the stack gets one "resizeStack" for each, never one with
// the window's old size, whole or in part, while the display catches up.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/xvfb.h"

namespace {

class StackWindowDisplayProgramTest : public StackScriptProgramTest {};

TEST_F(StackWindowDisplayProgramTest, SettingTheRectSendsOneResizeForEachNewSize) {
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  const std::string stack =
      "on openStack\n"
      "  send \"reshape\" to me in 300 milliseconds\n"
      "end openStack\n"
      "on reshape\n"
      "  write \"before:\" && the width of this stack && the height of this stack & return "
      "to stdout\n"
      // Two sizes before the display has answered either.
      "  set the rect of this stack to 40,40,640,440\n"
      "  set the rect of this stack to 40,40,340,240\n"
      "  send \"finish\" to me in 1 second\n"
      "end reshape\n"
      "on resizeStack pWidth, pHeight\n"
      "  write \"resizeStack\" && pWidth && pHeight & return to stdout\n"
      "end resizeStack\n"
      "on finish\n"
      "  write \"after:\" && the rect of this stack & return to stdout\n"
      "  quit 0\n"
      "end finish\n";
  const RunResult run = RunBinaryStackOnDisplay(work_, stack, "");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The stack starts at another size, so both numbers change.
  ASSERT_NE(run.output.find("before:"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("before: 300 200\n"), std::string::npos) << run.output;
  const size_t first = run.output.find("resizeStack ");
  ASSERT_NE(first, std::string::npos) << run.output;
  const std::string resizes = "resizeStack 600 400\nresizeStack 300 200\n";
  EXPECT_EQ(run.output.compare(first, resizes.size(), resizes), 0) << run.output;
  EXPECT_EQ(run.output.find("resizeStack ", first + resizes.size()), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("after: 40,40,340,240\n"), std::string::npos) << run.output;
}

}  // namespace
