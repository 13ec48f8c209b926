// filter in running scripts: lines and items by wildcard and regular expression, keys and
// elements of arrays, the "where" form with "each", into another container or "it", and the
// parse and execution errors.
#include <string>

#include "tests/engine/syntax/command_fixture.h"

namespace {

using FilterStatementTest = CommandRunTest;

TEST_F(FilterStatementTest, TextFormsKeepOrDropTheMatchingPieces) {
  // With no "into", a filter over a container rewrites that container, so t is built afresh for
  // every row. The row with "into u" shows the other side: t keeps all three lines and only u gets
  // the matches. A literal source has nowhere to be written back, so its result lands in "it".
  const char *const kList = "put \"apple\" & return & \"banana\" & return & \"cherry\" into t\n";
  // In the length row "apple" has 5 letters and 5 > 5 is false, so it goes, while the two
  // six-letter words stay.
  struct Case {
    const char *statements, *expected;
  } cases[] = {
      {"filter t with \"*an*\"\nput t into gOut", "banana"},
      {"filter lines of t without \"*an*\"\nput t into gOut", "apple\ncherry"},
      {"filter t not matching wildcard pattern \"a*\"\nput t into gOut", "banana\ncherry"},
      {"filter t matching regex pattern \"^(a|c)\"\nput t into gOut", "apple\ncherry"},
      {"filter t not matching regex pattern \"an\"\nput t into gOut", "apple\ncherry"},
      {"filter t without regex \"e\"\nput t into gOut", "banana"},
      {"filter t where the length of each > 5\nput t into gOut", "banana\ncherry"},
      {"filter t where each contains \"e\" into u\nput t & \"|\" & u into gOut",
       "apple\nbanana\ncherry|apple\ncherry"},
      {"filter items of \"a1,b2,a3\" with \"a*\"\nput it into gOut", "a1,a3"},
      // A condition that cannot be evaluated counts as no match and raises nothing.
      {"filter t where each + 1 > 0\nput \"<\" & t & \">\" into gOut", "<>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Run(std::string(kList) + c.statements), c.expected) << c.statements;
}

TEST_F(FilterStatementTest, ArrayFormsFilterKeysAndElements) {
  const char *const kArray = "put 10 into a[\"x1\"]\nput 25 into a[\"y2\"]\nput 7 into a[\"x3\"]\n";
  // The elements left, in a fixed order; "-" for a key removed.
  const char *const kShow =
      "\nrepeat for each item k in \"x1,y2,x3\"\n"
      "  if a[k] is empty then put \"-\" after gOut else put a[k] after gOut\nend repeat";
  // kShow walks x1, y2, x3 and joins the values without a separator: "1025-" is 10, 25 and a
  // removed x3, whose 7 fails "> 8" and matches the one-digit pattern. In the last row b receives
  // 25 and a stays whole, giving "25|" and then "10257".
  struct Case {
    const char *statements, *expected;
  } cases[] = {
      {"filter keys of a with \"x*\"", "10-7"},
      {"filter elements of a where each > 8", "1025-"},
      {"filter elements of a without regex \"^\\d$\"", "1025-"},
      {"filter keys of a where each ends with \"2\" into b\nput b[\"y2\"] & \"|\" into gOut",
       "25|10257"},
  };
  // kShow only appends, so gOut is emptied first. It has to happen ahead of the row's statements,
  // since the last row writes "25|" itself.
  for (const Case &c : cases)
    EXPECT_EQ(Run(std::string(kArray) + "put empty into gOut\n" + c.statements + kShow), c.expected)
        << c.statements;
}

// The caught error starts with its code, and t still holds "a": a pattern that fails to compile
// leaves the container as it was.
TEST_F(FilterStatementTest, ARegexThatDoesNotCompileRaises301) {
  EXPECT_EQ(Run("put \"a\" into t\ntry\n  filter t with regex \"(\"\ncatch e\n"
                "  put item 1 of line 1 of e & \"|\" & t into gOut\nend try"),
            "301|a");
}

class FilterParseTest : public CommandParseTest {
 protected:
  // Hides the inherited two-argument ParseCode, so the call inside must name the base class;
  // unqualified, it would find this one and not compile.
  std::string ParseCode(const std::string &script) {
    return CommandParseTest::ParseCode(41, script);
  }
};

TEST_F(FilterParseTest, EachMissingElementHasItsCode) {
  // An empty expected string means the statement parses without any code. 127 covers both a
  // missing "of" after the chunk type and a missing target after "into".
  const EvalCase cases[] = {
      {"filter t by \"a\"", "129"},
      {"filter lines t with \"a\"", "127"},
      {"filter t with", "114"},
      {"filter t not \"a\"", "129"},
      {"filter t with \"a\" into", "127"},
      {"filter keys of t where each is 1 into u", ""},
      {"filter \"a,b\" with \"a\"", ""},
  };
  for (const EvalCase &c : cases) EXPECT_EQ(ParseCode(c.script), c.expected) << c.script;
}

}  // namespace
