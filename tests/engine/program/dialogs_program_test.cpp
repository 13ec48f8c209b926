// answer and ask as a stack's own script uses them in a real installer (packed by the packaging
// tool, run with "-u", no display): the request text that comes back without a dialog stack,
// the headless standard dialogs' cancel and the custom colours.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class DialogsProgramTest : public StackScriptProgramTest {};

TEST_F(DialogsProgramTest, RequestsComeBackAndStandardDialogsCancelHeadless) {
  RunResult run =
      Run("  answer information \"P\" with \"OK\" or \"No\" titled \"T\"\n"
          "  put it into tRequest\n"
          "  replace numToChar(0) with \"|\" in tRequest\n"
          "  replace return with \"/\" in tRequest\n"
          "  put \"notify:\" && tRequest && \"[\" & the result & \"]\" into msg\n"
          "  answer file \"Pick\"\n"
          "  put \"file:\" && \"[\" & it & \"]\" && the result into msg\n"
          "  ask file \"Save\" with \"/tmp/x\"\n"
          "  put \"save:\" && \"[\" & it & \"]\" && the result into msg\n"
          "  answer color\n"
          "  put \"color:\" && \"[\" & it & \"]\" && the result into msg\n"
          "  set the systemfileselector to false\n"
          "  answer folder \"Where\" with \"/tmp\"\n"
          "  put it into tRequest\n"
          "  replace numToChar(0) with \"|\" in tRequest\n"
          "  put \"folder:\" && tRequest into msg\n"
          "  set the colordialogcolors to \"1,2,3\"\n"
          "  put \"colors:\" && line 1 of the colordialogcolors && the number of lines of "
          "(the colordialogcolors & \"x\") into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "notify: answer information|T|P|OK/No|false []\n"
              "file: [] Cancel\n"
              "save: [] Cancel\n"
              "color: [] Cancel\n"
              "folder: answer folder||Where||/tmp\n"
              "colors: 1,2,3 16\n");
}

// The desktop has no effect or recording dialog: answer effect empties "it", answer record
// leaves it, and both clear the result.
TEST_F(DialogsProgramTest, EffectAndRecordDialogsGiveThePlatformsAnswers) {
  RunResult run = Run(
      "  get \"before\"\n"
      "  go card \"Nope\"\n"
      "  answer effect\n"
      "  put \"effect:[\" & it & \"][\" & the result & \"]\" into msg\n"
      "  get \"kept\"\n"
      "  go card \"Nope\"\n"
      "  answer record\n"
      "  put \"record:[\" & it & \"][\" & the result & \"]\" into msg\n");
  ExpectLines(run, "effect:[][]\nrecord:[kept][]\n");
}

}  // namespace
