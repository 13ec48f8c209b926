// Saving stacks from a stack's own script in a real installer: the installer's main stack is
// never written, so the installer program stays whole, while the stacks the script makes are.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class StackSavingProgramTest : public StackScriptProgramTest {};

TEST_F(StackSavingProgramTest, TheInstallersOwnStackIsRefusedAndOtherStacksAreSaved) {
  const std::string other = work_ / "other.qd";
  RunResult run =
      Run("  save this stack\n"
          "  put \"over:\" && the result into msg\n"
          "  save stack \"Main\" as \"" +
          other +
          "\"\n"
          "  put \"as:\" && the result && there is a file \"" +
          other +
          "\" into msg\n"
          "  create stack \"Made\"\n"
          "  save stack \"Made\" as \"" +
          other +
          "\"\n"
          "  put \"made:\" && the result && the short name of stack \"" +
          other + "\" into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "over: can't save into installer\n"
              "as: can't save into installer false\n"
              "made:  Made\n");
  // The installer program is still whole: it runs its stack again.
  RunResult again = RunProgram({work_ / "setup", "-u"});
  ExpectLines(again, "over: can't save into installer\n");
}

}  // namespace
