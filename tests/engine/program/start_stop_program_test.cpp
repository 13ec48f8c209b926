// start and stop run by a stack's own script in a real installer started with "-u": a move
// stopped half way, a group edited through another start target, and the forms that refuse or
// do nothing.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class StartStopProgramTest : public StackScriptProgramTest {};

TEST_F(StartStopProgramTest, StopMovingLeavesTheObjectShortOfItsEnd) {
  RunResult run =
      Run("  create group \"M\"\n"
          "  set the rect of group \"M\" to 0,0,20,20\n"
          "  move group \"M\" from 10,10 to 410,10 in 2 seconds without waiting\n"
          "  wait 30 ticks\n"
          "  put \"moving:\" && (the movingControls is not empty) into msg\n"
          "  stop moving group \"M\"\n"
          "  put item 1 of the loc of group \"M\" into tStopped\n"
          "  put \"after stop:\" && (the movingControls is empty) && (tStopped > 10) && "
          "(tStopped < 410) into msg\n"
          "  wait 2 seconds\n"
          "  put \"later:\" && (item 1 of the loc of group \"M\" = tStopped) into msg\n"
          "  tryIt \"stop drag group\" && quote & \"M\" & quote\n"
          "  tryIt \"stop recording\"\n"
          "  tryIt \"start session\"\n"
          "  tryIt \"start moving this card\"\n"
          "  start drag group \"M\"\n"
          "  put \"editing:\" && the editBackground of this stack into msg\n"
          "  stop editing\n"
          "  put \"stopped:\" && the editBackground of this stack into msg",
          "on moveStopped\n  put \"moveStopped\" into msg\nend moveStopped\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "moving: true\n"
              "after stop: true true true\n"
              "later: true\n"
              "no error: stop drag group \"M\"\n"
              "no error: stop recording\n"
              "749\n"
              "570\n"
              "editing: true\n"
              "stopped: false\n");
  EXPECT_EQ(run.output.find("moveStopped"), std::string::npos) << run.output;
}

}  // namespace
