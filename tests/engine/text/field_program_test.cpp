// Field editing through the real program: a packed installer's stack creates a field, focuses
// it, types into it with "type" (backspace among the keys), and its handlers hear the focus
// messages.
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

}  // namespace
