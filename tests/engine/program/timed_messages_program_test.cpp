// Timed messages through the real program: a stack packed by the packaging tool and run with
// "-u" sends messages in time, lists them and waits while they fall due.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class TimedMessagesProgramTest : public StackScriptProgramTest {};

// A duration of none or less waits one pass of the loop: a message due seconds later is still
// pending afterwards, where a wait without a duration would have delivered it.
TEST_F(TimedMessagesProgramTest, NegativeOrZeroDurationWaitsOnePass) {
  const RunResult run =
      Run("  repeat for each item tWait in \"-1 seconds,-500 milliseconds,-3 ticks,0 seconds\"\n"
          "    send \"arrive\" to me in 2 seconds\n"
          "    put the result into tId\n"
          "    do \"wait\" && tWait && \"with messages\"\n"
          "    put tWait & \":\" && the number of lines of the pendingMessages into msg\n"
          "    cancel tId\n"
          "  end repeat\n",
          "on arrive\n"
          "  put \"arrived\" into msg\n"
          "end arrive\n");
  ExpectLines(run,
              "-1 seconds: 1\n"
              "-500 milliseconds: 1\n"
              "-3 ticks: 1\n"
              "0 seconds: 1\n");
  EXPECT_EQ(run.output.find("arrived"), std::string::npos) << run.output;
}

}  // namespace
