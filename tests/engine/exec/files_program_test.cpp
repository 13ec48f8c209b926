// Files, folders and processes through the real program: installers made by the packaging
// tool from stacks whose scripts work in the folder the program runs in, run with -u.
#include <gtest/gtest.h>

#include "tests/engine/installer/installer_fixture.h"

namespace {

class FilesProgramTest : public testing::Test {
 protected:
  // Packages the stack and runs the installer in the work folder; its output.
  std::string Run(const char *stack) {
    const std::string path = std::string(QD_TEST_DATA_DIR) + "/engine/exec/data/" + stack;
    RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack",
                                     path, "--payload-folder", payload_.path(), "--output",
                                     installer_});
    EXPECT_EQ(packaged.exit_code, 0) << packaged.output;
    RunResult run = RunProgram({"timeout", "60", installer_, "-ui"}, work_.path());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }

  TemporaryFolder payload_, work_, home_;
  std::string installer_ = home_ / "setup";
};

TEST_F(FilesProgramTest, AScriptWritesReadsSeeksAndRenamesFiles) {
  const std::string output = Run("open_files_stack.txt");
  EXPECT_NE(output.find("line [one\n]"), std::string::npos) << output;
  EXPECT_NE(output.find("rest [two\n] eof"), std::string::npos) << output;
  EXPECT_NE(output.find("again file is not open"), std::string::npos) << output;
  EXPECT_NE(output.find("ints 7,-7"), std::string::npos) << output;
  EXPECT_NE(output.find("second -7"), std::string::npos) << output;
  EXPECT_NE(output.find("renamed []"), std::string::npos) << output;
  EXPECT_NE(output.find("to stdout\n"), std::string::npos) << output;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(work_ / "renamed.txt", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "one\ntwo\n");
}

TEST_F(FilesProgramTest, AScriptTalksToProgramsAndRunsTheShell) {
  const std::string output = Run("processes_stack.txt");
  EXPECT_NE(output.find("cat [echo me\n]"), std::string::npos) << output;
  EXPECT_NE(output.find("open [cat]"), std::string::npos) << output;
  EXPECT_NE(output.find("closed [0]"), std::string::npos) << output;
  EXPECT_NE(output.find("rest [last] eof"), std::string::npos) << output;
  // A process's name is a command line: a program and its words.
  EXPECT_NE(output.find("words [one two\n]"), std::string::npos) << output;
  EXPECT_NE(output.find("shell [a b]"), std::string::npos) << output;
  EXPECT_NE(output.find("exit [3]"), std::string::npos) << output;
  EXPECT_NE(output.find("kill [process is not open]"), std::string::npos) << output;
  EXPECT_NE(output.find("folders [..]"), std::string::npos) << output;
}

TEST_F(FilesProgramTest, OtherProgramsSeeWrittenBytesOnceAHandlerEndsOrWaits) {
  const std::string output = Run("written_files_stack.txt");
  EXPECT_NE(output.find("seen after the handler"), std::string::npos) << output;
  EXPECT_NE(output.find("seen during a wait"), std::string::npos) << output;
}

}  // namespace
