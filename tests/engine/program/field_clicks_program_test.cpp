// Clicks with the modifier keys on fields in a real installer run with "-u": a shift-click
// extends the text selected from the cursor; in a list a click hilites its line alone, a
// shift-click adds the run from the line clicked before, and a control-click toggles a line
// only where the list takes hilites that are not next to each other.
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

// Five lines of 20 pixels from the top of the field, each clicked at its middle.
const char kMakeList[] =
    "  create field \"List\"\n"
    "  set the rect of field \"List\" to 0,0,200,200\n"
    "  set the textHeight of field \"List\" to 20\n"
    "  set the topMargin of field \"List\" to 10\n"
    "  set the listBehavior of field \"List\" to true\n"
    "  set the lockText of field \"List\" to true\n"
    "  set the text of field \"List\" to \"a\" & return & \"b\" & return & \"c\" & return & "
    "\"d\" & return & \"e\"\n";

TEST_F(FieldClicksProgramTest, ClicksWithTheModifierKeysHiliteLinesAsTheListAllows) {
  const std::string body = std::string(kMakeList) +
                           "  set the multipleHilites of field \"List\" to true\n"
                           "  click at 50,lineAt(1)\n"
                           "  click at 50,lineAt(3)\n"
                           "  put \"click:\" && the hilitedLines of field \"List\" into msg\n"
                           "  click at 50,lineAt(5) with shiftKey\n"
                           "  put \"shift:\" && the hilitedLines of field \"List\" into msg\n"
                           "  click at 50,lineAt(2) with controlKey\n"
                           "  put \"control:\" && the hilitedLines of field \"List\" into msg\n"
                           "  set the noncontiguousHilites of field \"List\" to true\n"
                           "  click at 50,lineAt(4) with controlKey\n"
                           "  put \"added:\" && the hilitedLines of field \"List\" into msg\n"
                           "  click at 50,lineAt(2) with controlKey\n"
                           "  put \"toggled:\" && the hilitedLines of field \"List\" into msg\n"
                           "  set the multipleHilites of field \"List\" to false\n"
                           "  set the noncontiguousHilites of field \"List\" to false\n"
                           "  click at 50,lineAt(3) with shiftKey\n"
                           "  put \"single:\" && the hilitedLines of field \"List\" into msg\n";
  ExpectLines(Run(body, "function lineAt pLine\n  return 10 + 20 * pLine - 10\nend lineAt\n"),
              "click: 3\n"
              "shift: 3,4,5\n"
              "control: 2\n"
              "added: 2,4\n"
              "toggled: 4\n"
              "single: 3\n");
}

}  // namespace
