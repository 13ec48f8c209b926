// Clicks with the modifier keys on fields in a real installer run with "-u": a shift-click
// extends the text selected from the cursor.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class FieldClicksProgramTest : public StackScriptProgramTest {};

TEST_F(FieldClicksProgramTest, AShiftClickExtendsTheSelectionFromTheCursor) {
  const std::string body =
      "  create field \"Words\"\n"
      "  set the rect of field \"Words\" to 0,0,300,40\n"
      "  set the text of field \"Words\" to \"alpha beta gamma\"\n"
      "  click at 2,20\n"
      "  put \"click:\" && the selectedChunk into msg\n"
      "  click at 290,20 with shiftKey\n"
      "  put \"shift:\" && the selectedChunk into msg\n";
  ExpectLines(Run(body), "click: char 1 to 0 of field 1\nshift: char 1 to 16 of field 1\n");
}

}  // namespace
