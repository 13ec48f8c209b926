// sort in running scripts: lines and items of variables and their chunks by every option, key
// expressions over "each", the parse errors, and cards refused when no stack is found.
#include <string>

#include "tests/engine/syntax/command_fixture.h"

namespace {

using SortStatementTest = CommandRunTest;

TEST_F(SortStatementTest, LinesAndItemsOfContainers) {
  const char *const kRows = "put \"ann,30\" & return & \"bob,4\" & return & \"cat,100\" into t\n";
  struct Case {
    const char *statements, *expected;
  } cases[] = {
      {"sort t\nput t into gOut", "ann,30\nbob,4\ncat,100"},
      {"sort lines of t descending\nput t into gOut", "cat,100\nbob,4\nann,30"},
      {"sort lines of t numeric by item 2 of each\nput t into gOut", "bob,4\nann,30\ncat,100"},
      {"sort t descending numeric by item 2 of each\nput t into gOut", "cat,100\nann,30\nbob,4"},
      {"sort items of line 1 of t\nput t into gOut", "30,ann\nbob,4\ncat,100"},
      {"put \"10,9,x,,2abc\" into u\nsort items of u numeric\nput u into gOut", "x,,2abc,9,10"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Run(std::string(kRows) + c.statements), c.expected) << c.statements;
}

TEST_F(SortStatementTest, CardsNeedTheStacksSort) {
  // Without a stack library no stack is found, so no cards are sorted.
  EXPECT_EQ(Run("try\n  sort cards by each\ncatch e\n"
                "  put item 1 of line 1 of e into gOut\nend try"),
            "551");
}

class SortParseTest : public CommandParseTest {
 protected:
  std::string ParseCode(const std::string &script) {
    return CommandParseTest::ParseCode(114, script);
  }
};

TEST_F(SortParseTest, OptionsInAnyOrderAndTheirErrors) {
  const EvalCase cases[] = {
      {"sort", "385"},
      {"sort descending numeric", "385"},
      {"sort by", "114"},
      {"sort lines of", "384"},
      {"sort cards", ""},
      {"sort by item 1 of each", ""},
      {"sort numeric lines of t descending by item 2 of each", ""},
      {"sort marked cards of this stack", ""},
  };
  for (const EvalCase &c : cases) EXPECT_EQ(ParseCode(c.script), c.expected) << c.script;
}

}  // namespace
