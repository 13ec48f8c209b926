// The parse of print: the form each wording chooses and the code of each missing part.
#include <gtest/gtest.h>

#include "engine/syntax/print_statement.h"
#include "engine/syntax/syntax.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

// Each script is parsed as a single print statement without being run, and the outcome is reduced
// to a short text that a table of cases can compare. Parse sets a script point on the text, reads
// the first token, hands the rest to the statement and reports either the form it chose or the
// first parse error. Every call builds a new point and statement, while the handler and the error
// list come from the fixture.
class PrintParseTest : public CommandParseTest {
 protected:
  // "form N" for a statement that parses, else "error C" with the first parse error.
  std::string Parse(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdTokenClass token_class;
    // Reading the word print here leaves the statement to parse only what follows it.
    EXPECT_EQ(point.next(token_class), kQdParseStatusNormal);
    QdPrintStatement statement;
    if (statement.parse(point) != kQdParseStatusNormal) return "error " + FirstCode(gParseErrors);
    return "form " + std::to_string(statement.getForm());
  }
};

TEST_F(PrintParseTest, EachWordingChoosesItsForm) {
  struct Case {
    const char *script, *expected;
  } const cases[] = {
      {"print card", "form 3"},
      {"print card 2", "form 3"},
      {"print this stack", "form 3"},
      {"print 2 cards", "form 5"},
      {"print all cards", "form 1"},
      {"print marked cards of stack \"x\" from 0,0 to 100,100", "form 4"},
      {"print break", "form 2"},
      {"print page break", "form 2"},
      {"print card into 0,0,100,100", "form 3"},
      {"print anchor \"a\" at 1,2", "form 6"},
      {"print link to \"a\" with rect 0,0,1,1", "form 7"},
      {"print link to anchor \"a\" with rectangle 0,0,1,1", "form 10"},
      {"print link to url \"x\" with rect 0,0,1,1", "form 11"},
      {"print bookmark \"b\"", "form 8"},
      {"print unicode bookmark \"b\" with level 2 at 0,0 initially closed", "form 9"},
      {"print bookmark \"b\" initially tState", "form 8"},
      // The missing parts.
      {"print link to x", "error 491"},
      {"print link x", "error 489"},
      {"print unicode x", "error 503"},
      {"print anchor \"a\"", "error 487"},
      {"print bookmark \"b\" with 3", "error 500"},
      {"print all", "error 285"},
      {"print card from 0,0", "error 288"},
  };
  // The script is streamed into the failure text, since all the cases share this one line.
  for (const Case &c : cases) EXPECT_EQ(Parse(c.script), c.expected) << c.script;
}

}  // namespace
