// The desktop services as a stack's own script reaches them in a real installer (packed by
// the packaging tool, run with "-u", no display): the backdrop set and taken away, the
// taskbar requests, the status icon's settings, which an id naming no image leaves
// without an icon, raiseWindows, and a script's cursor that resetting the cursors drops.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class DesktopProgramTest : public StackScriptProgramTest {};

TEST_F(DesktopProgramTest, BackdropTaskbarAndStatusIcon) {
  RunResult run = Run(
      "  set the backdrop to \"blue\"\n"
      "  put \"backdrop:\" && the backdrop into msg\n"
      "  set the backdrop to 0\n"
      "  put \"backdrop:\" && the backdrop into msg\n"
      "  hide taskbar\n"
      "  put \"hide:\" && the result into msg\n"
      "  show taskbar\n"
      "  put \"show:\" && the result into msg\n"
      "  set the statusIconMenu to \"Open|o\" & return & tab & \"Recent|r\"\n"
      "  set the statusIconTooltip to \"tip\"\n"
      "  set the statusIcon to 7\n"
      "  put \"icon:\" && the statusIcon && the statusIconTooltip into msg\n"
      "  set the raiseWindows to true\n"
      "  put \"raise:\" && the raiseWindows into msg\n"
      "  set the cursor to 9\n"
      "  put \"cursor:\" && the cursor into msg\n"
      "  reset cursors\n"
      "  put \"reset:\" & the cursor into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "backdrop: blue\n"
              "backdrop: none\n"
              "hide: not supported\n"
              "show: not supported\n"
              "icon: 7 tip\n"
              "raise: true\n"
              "cursor: 9\n"
              "reset:\n");
}

}  // namespace
