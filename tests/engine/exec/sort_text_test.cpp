// Sorting the lines and items of a text from a running handler: every sort type, stable order
// for equal keys, a trailing line delimiter kept, and key expressions over "each".
#include "engine/exec/sort_text.h"

#include "tests/engine/syntax/eval_fixture.h"

namespace {

class SortTextTest : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    // A handler outside any script sees "each" as the global only when it declares it; in a
    // script every handler does.
    ASSERT_TRUE(handler.addGlobal(QdNAME("each")));
  }

  // The text sorted, or "error".
  std::string Sort(const char *text, uint32_t unit, uint32_t direction, uint32_t type,
                   const char *key = nullptr) {
    QdExpression *expression = key != nullptr ? Parse(key) : nullptr;
    if (key != nullptr && expression == nullptr) return "parse";
    ctx.setStatus(kQdExecStatusNormal);
    QdStringRef sorted = nullptr;
    if (!QdExecInterfaceSortText(ctx, Utf8(text), unit, direction, type, expression, &sorted))
      return "error";
    std::string result = Text(sorted);
    QdValueRelease(sorted);
    return result;
  }
};

TEST_F(SortTextTest, LinesAndItemsByEachType) {
  struct Case {
    const char *text;
    uint32_t unit, direction, type;
    const char *expected;
  } cases[] = {
      {"pear\napple\nfig\n", kQdSortUnitLines, kQdSortAscending, kQdSortText, "apple\nfig\npear\n"},
      {"10,9,x,,2abc", kQdSortUnitItems, kQdSortAscending, kQdSortNumeric, "x,,2abc,9,10"},
      {"b,a,c", kQdSortUnitItems, kQdSortDescending, kQdSortText, "c,b,a"},
      {"", kQdSortUnitLines, kQdSortAscending, kQdSortText, ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Sort(c.text, c.unit, c.direction, c.type), c.expected) << c.text;
}

TEST_F(SortTextTest, KeyExpressionsSeeEachPiece) {
  const char *const kRows = "ann,30\nbob,4\ncat,100\ndan,4";
  EXPECT_EQ(Sort(kRows, kQdSortUnitLines, kQdSortAscending, kQdSortNumeric, "item 2 of each"),
            "bob,4\ndan,4\nann,30\ncat,100");
  // Equal keys keep their order in both directions.
  EXPECT_EQ(Sort(kRows, kQdSortUnitLines, kQdSortDescending, kQdSortNumeric, "item 2 of each"),
            "cat,100\nann,30\nbob,4\ndan,4");
  EXPECT_EQ(Sort("ab,c,dddd,ee", kQdSortUnitItems, kQdSortAscending, kQdSortNumeric,
                 "the length of each"),
            "c,ab,ee,dddd");
  // A key that fails to evaluate is the piece itself, and raises nothing.
  EXPECT_EQ(Sort("b\na", kQdSortUnitLines, kQdSortAscending, kQdSortText, "1 +"), "parse");
  EXPECT_EQ(Sort("b\na", kQdSortUnitLines, kQdSortAscending, kQdSortText, "each + 1"), "a\nb");
  EXPECT_EQ(ListText(gExecErrors), "");
}

}  // namespace
