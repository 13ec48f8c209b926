// The error dialog in a real installer: run with "-u" an uncaught error is the one report line
// on the standard error stream; on a display (a private Xvfb) it becomes "errorDialog" to the
// failing object, or to the object that locked the error dialogs, with the error texts.
#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/xvfb.h"

namespace {

// The stack fails in openStack; its own and the card's "errorDialog" handlers tell who heard
// it, the first error line's code and the hearer, and quit.
const char kHandlers[] =
    "on errorDialog pExecution, pParse\n"
    "  write \"stack heard:\" && item 1 of line 1 of pExecution && the short name of me & "
    "return to stdout\n"
    "  quit 0\n"
    "end errorDialog\n";

const char kCardScript[] =
    "on lockIt\n"
    "  lock error dialogs\n"
    "end lockIt\n"
    "on errorDialog pExecution\n"
    "  write \"card heard:\" && item 1 of line 1 of pExecution & return to stdout\n"
    "  quit 0\n"
    "end errorDialog\n";

class ErrorDialogProgramTest : public StackScriptProgramTest {
 protected:
  // Packs a binary stack (stack and card scripts) and runs it on the display, with a time limit.
  RunResult RunOnDisplay(const std::string &openStack, const std::string &handlers = kHandlers) {
    return RunBinaryStackOnDisplay(
        work_, "on openStack\n" + openStack + "\nend openStack\n" + handlers, kCardScript);
  }
};

TEST_F(ErrorDialogProgramTest, HeadlessTheErrorIsOneLineOnStandardError) {
  RunResult run = Run("  get noSuchFunction()\n", kHandlers);
  EXPECT_EQ(run.output.find("heard"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Script execution error at line"), std::string::npos) << run.output;
}

TEST_F(ErrorDialogProgramTest, OnADisplayTheFailingObjectHearsErrorDialog) {
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  RunResult run = RunOnDisplay("  get noSuchFunction()\n");
  EXPECT_NE(run.output.find("stack heard: 219 Main\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Script execution error at line"), std::string::npos) << run.output;
}

TEST_F(ErrorDialogProgramTest, TheObjectThatLockedTheDialogsHearsThem) {
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  RunResult run = RunOnDisplay("  send \"lockIt\" to card 1\n  get noSuchFunction()\n");
  EXPECT_NE(run.output.find("card heard: 219\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("stack heard"), std::string::npos) << run.output;
}

// A handler of "errorDialog" that fails itself is not handed its own error again.
TEST_F(ErrorDialogProgramTest, AFailingErrorDialogHandlerIsNotCalledAgain) {
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  RunResult run = RunOnDisplay(
      "  send \"quitNow\" to me in 500 milliseconds\n"
      "  get noSuchFunction()\n",
      "on errorDialog\n"
      "  write \"dialog ran\" & return to stdout\n"
      "  get noSuchFunction()\n"
      "end errorDialog\n"
      "on quitNow\n"
      "  quit 0\n"
      "end quitNow\n");
  const size_t first = run.output.find("dialog ran\n");
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("dialog ran\n", first + 1), std::string::npos) << run.output;
}

}  // namespace
