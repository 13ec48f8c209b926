// Field editing through the real program: a packed installer's stack creates a field, focuses
// it, types into it with "type" (backspace among the keys), and its handlers hear the focus
// messages; the properties of chunks of a field's text read and set from its script; and a
// styled field saved with its stack and read back from the file.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class FieldProgramTest : public StackScriptProgramTest {};

TEST_F(FieldProgramTest, TypedKeysEditTheFocusedFieldAndFocusMessagesArrive) {
  const RunResult run = Run(
      "  create field \"Name\"\n"
      "  put \"hello\" into field \"Name\"\n"
      "  focus on field \"Name\"\n"
      "  type \"big \"\n"
      "  put \"text:\" & field \"Name\" into msg\n"
      "  type \"xy\" & numToChar(8)\n"
      "  put \"text:\" & field \"Name\" into msg\n"
      "  focus on nothing\n"
      "  quit\n",
      // The field has no script, so its messages reach the stack's.
      "on openField\n  put \"heard openField\" into msg\nend openField\n"
      "on closeField\n  put \"heard closeField\" into msg\nend closeField\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "heard openField\ntext:big hello\ntext:big xhello\nheard closeField\n");
}

TEST_F(FieldProgramTest, ChunkPropertiesReachTheFieldsParagraphs) {
  const RunResult run = Run(
      "  create field \"Notes\"\n"
      "  put \"one two\" & return & \"three four\" & return & \"five\" into field \"Notes\"\n"
      "  put the charIndex of word 2 of field \"Notes\" && "
      "the lineIndex of word 1 of line 3 of field \"Notes\" into msg\n"
      "  set the listStyle of line 2 to 3 of field \"Notes\" to \"decimal\"\n"
      "  put the plainText of line 2 to 3 of field \"Notes\" into msg\n"
      "  set the listDepth of line 1 of field \"Notes\" to 2\n"
      "  put the listStyle of line 1 of field \"Notes\" && "
      "the listDepth of line 1 of field \"Notes\" into msg\n"
      "  set the text of word 2 of field \"Notes\" to \"2\"\n"
      "  put line 1 of field \"Notes\" into msg\n"
      "  put the formattedRect of word 1 of field \"Notes\" is not \"0,0,0,0\" into msg\n"
      "  quit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "5 3\n1.\tthree four\n2.\tfive\ndisc 2\none 2\ntrue\n");
}

TEST_F(FieldProgramTest, AFieldSavedWithItsStackReadsBackAsItWasWritten) {
  const std::string path = work_ / "notes.qd";
  const RunResult run = Run(
      "  create stack \"Notes\"\n"
      "  go stack \"Notes\"\n"
      "  create field \"Body\"\n"
      "  put \"plain line\" & return & \"bold word here\" & return & \"caf\" & numToChar(233) "
      "& \" end\" into field \"Body\"\n"
      "  set the textStyle of word 2 of line 2 of field \"Body\" to \"bold\"\n"
      "  set the textColor of word 1 of line 3 of field \"Body\" to \"red\"\n"
      "  save stack \"Notes\" as \"" + path + "\"\n"
      "  delete stack \"Notes\"\n"
      "  put the htmlText of field \"Body\" of stack \"" + path + "\" into msg\n"
      "  quit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "<p>plain line</p>\n<p>bold <b>word</b> here</p>\n"
              "<p><font color=\"#FF0000\">caf&eacute;</font> end</p>\n");
}

}  // namespace
