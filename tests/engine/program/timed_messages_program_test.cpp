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

// The due time of each listed message is written in the number format of the script that asks.
TEST_F(TimedMessagesProgramTest, PendingMessagesShowTheDueTimeInTheScriptsNumberFormat) {
  const RunResult run =
      Run("  send \"arrive\" to me in 100 seconds\n"
          "  put the result into tId\n"
          "  repeat for each word tFormat in \"0 0.00 0.000\"\n"
          "    set the numberFormat to tFormat\n"
          "    get item 2 of the pendingMessages\n"
          "    set the itemDelimiter to \".\"\n"
          "    put tFormat & \":\" && the number of chars of item 2 of it into msg\n"
          "    set the itemDelimiter to comma\n"
          "  end repeat\n"
          "  cancel tId\n");
  ExpectLines(run,
              "0: 0\n"
              "0.00: 2\n"
              "0.000: 3\n");
}

}  // namespace
