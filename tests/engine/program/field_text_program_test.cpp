// A field's text through the real program: a script-only stack packed by the packaging tool and
// run with "-u" puts text into a field it creates, reads it back as the field's value and its
// text property, and finds a word that only a field on its second card holds: find goes to that
// card, and the found chunk, line and text describe the word.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class FieldTextProgramTest : public StackScriptProgramTest {};

TEST_F(FieldTextProgramTest, PutReadsBackAndFindGoesToTheCardHoldingTheWord) {
  const RunResult run = Run(
      "  create field \"Notes\"\n"
      "  put \"x\" into field 1\n"
      "  put \"text:\" && the text of field 1 into msg\n"
      "  put \"y\" after field 1\n"
      "  put \"z\" before field \"Notes\"\n"
      "  put \"value:\" && field 1 into msg\n"
      "  set the text of field 1 to \"one\" & return & \"two\"\n"
      "  put \"lines:\" && the number of lines of field 1 into msg\n"
      "  sort lines of field 1 descending\n"
      "  put \"sorted:\" && line 1 of field 1 into msg\n"
      "  create card\n"
      "  create field\n"
      "  put \"the licence terms apply\" into field 1\n"
      "  go card 1\n"
      "  find \"licen\"\n"
      "  put \"card:\" && the number of this card into msg\n"
      "  put \"found:\" && the foundChunk into msg\n"
      "  put \"line:\" && the foundLine into msg\n"
      "  put \"foundtext:\" && the foundText into msg\n"
      "  find \"nowhere\"\n"
      "  put \"missing:\" && the result into msg\n");
  ExpectLines(run,
              "text: x\n"
              "value: zxy\n"
              "lines: 2\n"
              "sorted: two\n"
              "card: 2\n"
              "found: char 5 to 11 of field 1\n"
              "line: line 1 of field 1\n"
              "foundtext: licence\n"
              "missing: not found\n");
}

// Each text form of a field, set to what it reads, keeps text that holds control characters
// and surrogates standing alone.
TEST_F(FieldTextProgramTest, EveryTextFormReadsBackControlCharactersAndLoneSurrogates) {
  std::string body =
      "  create field \"Odd\"\n"
      "  put \"a\" & numToCodepoint(0) & \"b\" & numToCodepoint(1) & numToCodepoint(0xD83D) & "
      "\"c\" & numToCodepoint(0xDE00) & tab into tText\n";
  std::string lines;
  for (const char *form : {"htmlText", "rtfText", "styledText", "unicodeText", "text"}) {
    body += std::string("  put tText into field 1\n  set the ") + form + " of field 1 to the " +
            form + " of field 1\n  put \"" + form +
            ":\" && (field 1 is tText) && the length of field 1 into msg\n";
    lines += std::string(form) + ": true 8\n";
  }
  ExpectLines(Run(body), lines);
}

// Deleting a line takes its formatting with it: the lines that stay keep their own.
TEST_F(FieldTextProgramTest, DeletingALineLeavesTheNextLineItsOwnFormatting) {
  const RunResult run =
      Run("  create field \"Notes\"\n"
          "  put \"Title\" & return & \"one\" & return & \"two\" & return & \"end\" into field 1\n"
          "  set the textAlign of line 1 of field 1 to \"center\"\n"
          "  set the listStyle of line 2 to 3 of field 1 to \"disc\"\n"
          "  set the textAlign of line 4 of field 1 to \"right\"\n"
          "  delete line 1 of field 1\n"
          "  put \"first:\" && line 1 of field 1 && the listStyle of line 1 of field 1 && "
          "the effective textAlign of line 1 of field 1 into msg\n"
          "  delete line 2 of field 1\n"
          "  put \"second:\" && line 2 of field 1 && \"[\" & the listStyle of line 2 of field 1 & "
          "\"]\" && the effective textAlign of line 2 of field 1 into msg\n");
  ExpectLines(run,
              "first: one disc left\n"
              "second: end [] right\n");
}

}  // namespace
