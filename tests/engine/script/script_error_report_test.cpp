// Uncaught script errors reach the user of the real program: a script-only stack packed into an
// installer and run with "-u" reports each error on the standard error stream with the line
// of the stack file, and the run's exit code tells failure from success.
#include "tests/engine/installer/installer_fixture.h"

namespace {

class ScriptErrorReportTest : public testing::Test {
 protected:
  // Packs the stack text as the installer's stack and runs the installer without a display.
  RunResult Run(const std::string &stack) {
    WriteWholeFile(work_ / "stack.txt", Bytes(stack));
    return Package({"--stack", work_ / "stack.txt"});
  }

  // A binary stack with one card, from the scripts of the stack and the card.
  RunResult RunBinary(const std::string &stack_script, const std::string &card_script) {
    WriteWholeFile(work_ / "stack.script", Bytes(stack_script));
    WriteWholeFile(work_ / "card.script", Bytes(card_script));
    WriteWholeFile(work_ / "stack.desc",
                   Bytes("stack \"Main\" stack.script\ncard \"One\" card.script\n"));
    RunResult built = RunProgram({QD_STACK_TOOL, work_ / "stack.desc", work_ / "Main.qd"});
    EXPECT_EQ(built.exit_code, 0) << built.output;
    return Package({"--binary-stack", "--stack", work_ / "Main.qd"});
  }

  RunResult Package(const std::vector<std::string> &stack) {
    mkdir((work_ / "product").c_str(), 0755);
    WriteWholeFile(work_ / "product/a.txt", Bytes("a\n"));
    std::vector<std::string> command = {QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM,
                                        "--payload-folder", work_ / "product", "--output",
                                        work_ / "setup"};
    command.insert(command.end(), stack.begin(), stack.end());
    RunResult packaged = RunProgram(command);
    EXPECT_EQ(packaged.exit_code, 0) << packaged.output;
    return RunProgram({work_ / "setup", "-u"});
  }

  // The report lines of the output: those that tell a script error.
  static std::string Reports(const std::string &output) {
    std::string reports;
    size_t at = 0;
    while (at < output.size()) {
      size_t end = output.find('\n', at);
      if (end == std::string::npos) end = output.size();
      std::string line = output.substr(at, end - at);
      size_t tail = line.find(": Script ");
      if (tail != std::string::npos) reports += line.substr(tail + 2) + "\n";
      at = end + 1;
    }
    return reports;
  }

  TemporaryFolder work_;
};

TEST_F(ScriptErrorReportTest, UnknownWordIsReportedAtItsFileLineAndTheOtherHandlersRun) {
  RunResult run = Run(
      "script \"Main\"\n"
      "on startUp\n"
      "  frobnicate 1\n"
      "end startUp\n"
      "on openStack\n"
      "  put \"opened\" into msg\n"
      "end openStack\n");
  EXPECT_EQ(Reports(run.output),
            "Script execution error at line 3, column 3 in stack \"Main\": error 573 "
            "\"frobnicate\"\n")
      << run.output;
  EXPECT_NE(run.output.find("opened\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 1);
}

TEST_F(ScriptErrorReportTest, ErrorReachedFromTheCardNamesTheStackWhoseScriptFailed) {
  // startUp goes to the card first; the stack's handler fails, and calls a handler that
  // fails in turn: one report, where the error was raised.
  RunResult run = Run(
      "script \"Main\"\n"
      "on startUp\n"
      "  helper\n"
      "end startUp\n"
      "\n"
      "on helper\n"
      "  put 1 into x\n"
      "  put \"a\" + 1 into y\n"
      "end helper\n");
  std::string reports = Reports(run.output);
  EXPECT_EQ(reports.rfind("Script execution error at line 8, column 3 in stack \"Main\": error ", 0),
            0u)
      << run.output;
  EXPECT_EQ(reports.find('\n'), reports.size() - 1) << reports;
  EXPECT_EQ(run.exit_code, 1);
}

TEST_F(ScriptErrorReportTest, DoTextErrorsReportTheDoLineWithTheWholeText) {
  RunResult run = Run(
      "script \"Main\"\n"
      "on openStack\n"
      "  put 1 into x\n"
      "  do \"put 1\" & return & \"put 1 +\"\n"
      "end openStack\n");
  EXPECT_EQ(Reports(run.output),
            "Script execution error at line 4, column 3 in stack \"Main\": error 161 "
            "\"put 1\\nput 1 +\"\n")
      << run.output;
  EXPECT_EQ(run.exit_code, 1);
}

TEST_F(ScriptErrorReportTest, ParseErrorsAndThrownValuesAreReported) {
  RunResult run = Run(
      "script \"Main\"\n"
      "on startUp\n"
      "  put (1 into x\n"
      "end startUp\n");
  std::string reports = Reports(run.output);
  EXPECT_EQ(reports.rfind("Script parse error at line 3, column ", 0), 0u) << run.output;
  EXPECT_NE(reports.find(" in stack \"Main\": error "), std::string::npos) << reports;
  // Nothing ran: the run failed.
  EXPECT_EQ(run.exit_code, 1) << run.output;

  run = Run(
      "script \"Main\"\n"
      "on startUp\n"
      "  throw \"boom\"\n"
      "end startUp\n");
  EXPECT_EQ(Reports(run.output),
            "Script execution error at line 3, column 3 in stack \"Main\": thrown \"boom\"\n")
      << run.output;
}

TEST_F(ScriptErrorReportTest, ACardScriptThatDoesNotParsePassesTheMessageOn) {
  RunResult run = RunBinary(
      "on startUp\n"
      "  put \"stack started\" into msg\n"
      "end startUp\n",
      "on startUp\n"
      "  put (1 into x\n"
      "end startUp\n");
  std::string reports = Reports(run.output);
  EXPECT_EQ(reports.rfind("Script parse error at line 2, column ", 0), 0u) << run.output;
  EXPECT_NE(reports.find(" in card \"One\": error "), std::string::npos) << reports;
  EXPECT_EQ(reports.find('\n'), reports.size() - 1) << reports;
  EXPECT_NE(run.output.find("stack started\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 1) << run.output;
}

TEST_F(ScriptErrorReportTest, QuitKeepsItsExitCodeAndACleanRunEndsWithZero) {
  RunResult run = Run(
      "script \"Main\"\n"
      "on startUp\n"
      "  frobnicate\n"
      "end startUp\n"
      "on openStack\n"
      "  quit 3\n"
      "end openStack\n");
  EXPECT_EQ(run.exit_code, 3) << run.output;
  // A script that did not parse does not override the code quit gives either.
  run = RunBinary(
      "on openStack\n"
      "  quit 4\n"
      "end openStack\n",
      "on startUp\n"
      "  put (1 into x\n"
      "end startUp\n");
  EXPECT_NE(Reports(run.output).find("Script parse error"), std::string::npos) << run.output;
  EXPECT_EQ(run.exit_code, 4) << run.output;

  run = Run(
      "script \"Main\"\n"
      "on openStack\n"
      "  try\n"
      "    frobnicate\n"
      "  catch error\n"
      "  end try\n"
      "end openStack\n");
  EXPECT_EQ(Reports(run.output), "") << run.output;
  EXPECT_EQ(run.exit_code, 0);
}

}  // namespace
