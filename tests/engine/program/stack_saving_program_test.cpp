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

// A stack file cut short or overwritten in its middle does not open: "go" leaves the reason in
// the result, and the stack of the same name that is open keeps all it holds.
TEST_F(StackSavingProgramTest, ADamagedStackFileTellsWhyAndTheOpenStackKeepsItsContent) {
  const std::string path = work_ / "kept.qd";
  RunResult run =
      Run("  create stack \"Kept\"\n"
          "  create field \"Notes\" in card 1 of stack \"Kept\"\n"
          "  put \"all here\" into field \"Notes\" of card 1 of stack \"Kept\"\n"
          "  save stack \"Kept\" as \"" +
          path +
          "\"\n"
          "  put URL (\"binfile:" +
          path +
          "\") into tBytes\n"
          "  put byte 1 to 40 of tBytes into URL (\"binfile:" +
          path +
          ".cut\")\n"
          "  put tBytes into tBad\n"
          "  put \"QUAV9999\" into byte 1 to 8 of tBad\n"
          "  put tBad into URL (\"binfile:" +
          path +
          ".new\")\n"
          "  repeat for each item tEnd in \"cut,new\"\n"
          "    go stack (\"" +
          path +
          ".\" & tEnd)\n"
          "    put tEnd & \":\" && the result && \"|\" && "
          "field \"Notes\" of card 1 of stack \"Kept\" into msg\n"
          "  end repeat");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "cut: stack is corrupted, check for ~ backup file | all here\n"
              "new: stack was produced by a newer version | all here\n");
}

}  // namespace
