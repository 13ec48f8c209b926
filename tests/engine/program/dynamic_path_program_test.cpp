// The dynamic message path in a real installer: once a stack with dynamicPaths has been gone
// to, a handler that the calling stack does not have is looked for along that stack's path
// instead, for a call and a dispatch alike; without dynamicPaths the call fails as before.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

using DynamicPathProgramTest = StackScriptProgramTest;

TEST_F(DynamicPathProgramTest, CallsFollowTheDynamicPathCard) {
  RunResult run = Run(
      "  create stack \"Dyn\"\n"
      "  set the script of stack \"Dyn\" to \"on greet\" & return & "
      "\"put \" & quote & \"greeted\" & quote && \"&& the short name of me into msg\" & return & "
      "\"end greet\"\n"
      "  go stack \"Dyn\"\n"
      "  tryIt \"greet\"\n"
      "  set the dynamicPaths of stack \"Dyn\" to true\n"
      "  go card 1 of stack \"Dyn\"\n"
      "  greet\n"
      "  put \"sent:\" && the result into msg\n"
      "  dispatch \"greet\" to stack \"Main\"\n"
      "  put \"dispatched:\" && it into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "573\n"
              "greeted Dyn\n"
              "sent: \n"
              "greeted Dyn\n"
              "dispatched: handled\n");
}

}  // namespace
