// Writing into the text chunks of fields and buttons through the real program: put into,
// before and after a chunk (missing lines and items made first), replace in a field or a chunk
// of one (the replacement never searched again, the rest of the text keeping its styles),
// delete of a chunk with the delimiter it goes with, and sort of a field's chunk, its items
// and its lines, each case a statement run on a fresh text.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class TextChunksProgramTest : public StackScriptProgramTest {
 protected:
  struct Case {
    const char *text;       // the object's text before the statement
    const char *statement;  // run with "do"
    const char *result;     // the object's text after it, line feeds shown as "|"
  };
  // Runs each statement on a field (or button) given the case's text and prints what the text
  // became, or the error the statement raised.
  void RunCases(const char *object, const std::vector<Case> &cases) {
    std::string body = std::string("  create ") + object + "\n", lines;
    for (const Case &c : cases) {
      std::string literal = "\"";
      for (const char *ch = c.text; *ch != '\0'; ++ch)
        literal += *ch == '\n' ? std::string("\" & return & \"") : std::string(1, *ch);
      literal += "\"";
      body += "  set the text of " + std::string(object) + " to " + literal + "\n";
      body += "  showAfter " + QuoteForScript(c.statement) + ", the text of " + object + "\n";
      lines += std::string(c.statement) + " => " + c.result + "\n";
    }
    const RunResult run = Run(body + "  quit\n",
                              "on showAfter pStatement\n"
                              "  try\n"
                              "    do pStatement\n"
                              "  catch tError\n"
                              "    put pStatement && \"=> error\" && item 1 of line 1 of tError "
                              "into msg\n"
                              "    exit showAfter\n"
                              "  end try\n"
                              "  put the text of " +
                                  std::string(object) +
                                  " into tText\n"
                                  "  replace return with \"|\" in tText\n"
                                  "  put pStatement && \"=>\" && tText into msg\n"
                                  "end showAfter\n");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    ExpectLines(run, lines);
  }
  // A script literal of the text, which may hold quotes.
  static std::string QuoteForScript(const std::string &text) {
    std::string literal = "\"";
    for (char ch : text) literal += ch == '"' ? std::string("\" & quote & \"") : std::string(1, ch);
    return literal + "\"";
  }
};

TEST_F(TextChunksProgramTest, PutWritesIntoBeforeAndAfterAFieldsChunks) {
  RunCases("field \"F\"",
           {
               {"one two three", "put \"x\" into word 2 of field \"F\"", "one x three"},
               {"one two three", "put \"x\" before word 2 of field \"F\"", "one xtwo three"},
               {"one two three", "put \"x\" after word 2 of field \"F\"", "one twox three"},
               {"alpha\nbeta\ngamma", "put \"!\" after char 3 of line 2 of field \"F\"",
                "alpha|bet!a|gamma"},
               {"alpha\nbeta", "put \"Q\" into char 2 to 4 of line 1 of field \"F\"", "aQa|beta"},
               // The missing line ends come first, then the text is line 5.
               {"a\nb", "put \"e\" into line 5 of field \"F\"", "a|b|||e"},
               {"a,b", "put \"z\" after item 4 of field \"F\"", "a,b,,z"},
               {"a\nb", "put \"c\" into item 2 of line 3 of field \"F\"", "a|b|,c"},
               {"", "put \"x\" into word 3 of field \"F\"", "x"},
               {"one two", "put empty into word 1 of field \"F\"", " two"},
           });
}

TEST_F(TextChunksProgramTest, PutWritesIntoAButtonsTextChunks) {
  RunCases("button \"B\"",
           {
               // After line 1 only: the other lines stay as they were.
               {"a\nb\nc", "put \"x\" after line 1 of button \"B\"", "ax|b|c"},
               {"a\nb\nc", "put \"x\" before line 3 of button \"B\"", "a|b|xc"},
               {"a\nb\nc", "put \"z\" into line 5 of button \"B\"", "a|b|c||z"},
               {"Open,Close", "put \"Save\" into item 2 of button \"B\"", "Open,Save"},
           });
}

TEST_F(TextChunksProgramTest, AButtonsTextChunksReadAsTheyWereWritten) {
  const RunResult run =
      Run("  create button \"B\"\n"
          "  set the text of button \"B\" to \"one\" & return & \"two words\"\n"
          "  put \"[\" & line 2 of button \"B\" & \"]\" into msg\n"
          "  put \"[\" & word 2 of line 2 of button \"B\" & \"]\" into msg\n"
          "  put \"[\" & the number of lines of button \"B\" & \"]\" into msg\n"
          "  quit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "[two words]\n[words]\n[2]\n");
}

TEST_F(TextChunksProgramTest, ReplaceInAFieldNeverSearchesItsReplacementAgain) {
  RunCases(
      "field \"F\"",
      {
          {"banana", "replace \"a\" with \"aa\" in field \"F\"", "baanaanaa"},
          {"banana", "replace \"a\" with \"aa\" in field \"F\" preserving styles", "baanaanaa"},
          {"banana", "replace \"a\" with \"aa\" in field \"F\" replacing styles", "baanaanaa"},
          // Only inside the chunk: the first word keeps its matches.
          {"banana banana", "replace \"an\" with \"AN\" in word 2 of field \"F\"", "banana bANANa"},
          {"banana banana", "replace \"an\" with \"\" in word 2 of field \"F\" preserving styles",
           "banana ba"},
          {"Aa aA", "replace \"a\" with \"-\" in field \"F\" preserving styles", "-- --"},
          {"x\ny", "replace return with \"+\" in field \"F\" preserving styles", "x+y"},
          {"a+b", "replace \"+\" with return in field \"F\" preserving styles", "a|b"},
      });
}

TEST_F(TextChunksProgramTest, ReplaceWithStylesNeedsAField) {
  RunCases(
      "button \"B\"",
      {
          {"banana", "replace \"a\" with \"o\" in button \"B\"", "bonono"},
          {"banana", "replace \"a\" with \"o\" in button \"B\" preserving styles", "error 884"},
      });
}

TEST_F(TextChunksProgramTest, SortOrdersAFieldsLinesItemsAndChunks) {
  RunCases(
      "field \"F\"",
      {
          // The trailing line end stays; an empty last item takes part.
          {"b\na\n", "sort lines of field \"F\"", "a|b|"},
          {"b,a,", "sort items of field \"F\"", ",a,b"},
          {"", "sort lines of field \"F\"", ""},
          {"c\nb\na", "sort lines of line 2 to 3 of field \"F\"", "c|a|b"},
          {"z\n3,1,2\ny", "sort items of line 2 of field \"F\" numeric descending", "z|3,2,1|y"},
      });
}

// A key that rewrites the field or deletes it leaves nothing to put in order: the sort fails
// and the field keeps what the key left.
TEST_F(TextChunksProgramTest, SortFailsWhenItsKeyChangesTheField) {
  const RunResult run =
      Run("  create field \"F\"\n"
          "  put \"c\" & return & \"a\" & return & \"b\" into field \"F\"\n"
          "  tryIt \"sort lines of field F by char 1 of each\"\n"
          "  put fieldLines()\n"
          "  tryIt \"sort lines of field F by rewritingKey(each)\"\n"
          "  put fieldLines()\n"
          "  tryIt \"sort lines of field F by deletingKey(each)\"\n"
          "  put there is a field \"F\"\n"
          "  quit\n",
          "function rewritingKey pLine\n"
          "  put \"z\" & return & \"y\" into field \"F\"\n"
          "  return pLine\n"
          "end rewritingKey\n"
          "function deletingKey pLine\n"
          "  if there is a field \"F\" then delete field \"F\"\n"
          "  return pLine\n"
          "end deletingKey\n"
          "function fieldLines\n"
          "  put the text of field \"F\" into tText\n"
          "  replace return with \"|\" in tText\n"
          "  return tText\n"
          "end fieldLines\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "no error: sort lines of field F by char 1 of each\n"
              "a|b|c\n"
              "551\n"
              "z|y\n"
              "551\n"
              "false\n");
}

// A deleted line, item or word takes the delimiter after it along, or the one before it when
// it is the last; a chunk past the end deletes nothing.
TEST_F(TextChunksProgramTest, DeleteRemovesAFieldsChunkWithItsDelimiter) {
  RunCases("field \"F\"",
           {
               {"one two three", "delete word 1 of field \"F\"", "two three"},
               {"one two three", "delete word 2 of field \"F\"", "one three"},
               {"one two three", "delete word 3 of field \"F\"", "one two"},
               {"one two", "delete word 4 of field \"F\"", "one two"},
               {"a\nb\nc", "delete line 1 of field \"F\"", "b|c"},
               {"a\nb\nc", "delete line 2 of field \"F\"", "a|c"},
               {"a\nb\nc", "delete line 3 of field \"F\"", "a|b"},
               {"a\nb\nc", "delete line 5 of field \"F\"", "a|b|c"},
               {"a,b,c", "delete item 2 of field \"F\"", "a,c"},
               {"a,b,c", "delete item 3 of field \"F\"", "a,b"},
               {"a,b\nc,d", "delete item 2 of line 1 of field \"F\"", "a|c,d"},
               {"abcdef", "delete char 1 to 3 of field \"F\"", "def"},
               {"abc", "delete char 5 of field \"F\"", "abc"},
               {"a\nb", "delete line 1 to 2 of field \"F\"", ""},
               // Both are marked first: the second names the word the text held before.
               {"a b c d", "delete word 1 of field \"F\" and word 3 of field \"F\"", "b d"},
           });
}

TEST_F(TextChunksProgramTest, DeleteRemovesAButtonsTextChunk) {
  RunCases("button \"B\"",
           {
               {"abcdef", "delete char 1 to 3 of button \"B\"", "def"},
               {"Open\nSave\nQuit", "delete line 2 of button \"B\"", "Open|Quit"},
               {"Open,Save", "delete item 1 of button \"B\"", "Save"},
               {"Open", "delete line 3 of button \"B\"", "Open"},
           });
}

// A field's text is the script's to change even while the user cannot edit it, and what the
// deletion leaves keeps its styles.
TEST_F(TextChunksProgramTest, DeleteInALockedFieldKeepsTheStylesOfTheRest) {
  const RunResult run =
      Run("  create field \"F\"\n"
          "  set the lockText of field \"F\" to true\n"
          "  set the htmlText of field \"F\" to \"<p><b>bold</b> plain <i>words</i></p>\"\n"
          "  delete word 2 of field \"F\"\n"
          "  put the htmlText of field \"F\" into msg\n"
          "  quit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "<p><b>bold</b> <i>words</i></p>\n");
}

// What was not replaced keeps its style: a word put into a field whose first word is bold
// leaves that word bold.
TEST_F(TextChunksProgramTest, WritingAChunkKeepsTheStylesOfTheRest) {
  const RunResult run =
      Run("  create field \"F\"\n"
          "  set the htmlText of field \"F\" to \"<p><b>bold</b> plain words</p>\"\n"
          "  put \"new\" into word 2 of field \"F\"\n"
          "  put the htmlText of field \"F\" into msg\n"
          "  replace \"new\" with \"old\" in field \"F\" preserving styles\n"
          "  put the htmlText of field \"F\" into msg\n"
          "  quit\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "<p><b>bold</b> new words</p>\n<p><b>bold</b> old words</p>\n");
}

}  // namespace
