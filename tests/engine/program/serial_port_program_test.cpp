// A serial port in a real installer, over a pseudo-terminal whose other end never reads: a write
// that fits goes out, and one that the other end never takes fails once its time-out has passed
// instead of holding the script for ever.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class SerialPortProgramTest : public StackScriptProgramTest {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    setenv("QD_PORT", ptsname(master_), 1);
  }
  void TearDown() override {
    unsetenv("QD_PORT");
    if (master_ >= 0) close(master_);
  }

  int master_ = -1;
};

TEST_F(SerialPortProgramTest, AWriteTheOtherEndNeverTakesTimesOut) {
  RunResult run = Run(
      "  global $QD_PORT\n"
      "  open driver $QD_PORT for write\n"
      "  put \"opened:[\" & the result & \"]\" into msg\n"
      "  write \"hello\" to driver $QD_PORT\n"
      "  put \"small:[\" & the result & \"]\" into msg\n"
      "  put \"0123456789abcdef\" into tBlock\n"
      "  repeat 16\n"
      "    put tBlock after tBlock\n"
      "  end repeat\n"
      "  write tBlock to driver $QD_PORT\n"
      "  put \"large:[\" & the result & \"]\" into msg\n"
      "  close driver $QD_PORT\n");
  ExpectLines(run, "opened:[]\nsmall:[]\nlarge:[error writing file]\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

}  // namespace
