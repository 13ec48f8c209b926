// The arithmetic commands parsed from script text and run in a handler: which operand is
// which, arrays element by element, the refused array into a number, and their codes.
#include "engine/syntax/arithmetic_commands.h"

#include "engine/script/syntax_factory.h"
#include "tests/engine/syntax/eval_fixture.h"

namespace {

class ArithmeticCommandsTest : public EvalTest {
 protected:
  // Runs one command; "" when it succeeded, else "parse " or "error " and the first code.
  std::string Run(const std::string &command) {
    QdScriptPoint point(nullptr, nullptr, Utf8(command));
    point.setHandler(&handler);
    QdTokenClass token_class;
    point.next(token_class);
    const QdKeywordEntry *row = nullptr;
    if (point.lookup(kQdKeywordTableCommands, row) != kQdParseStatusNormal) return "no command";
    QdStatement *statement = QdNewStatement(row->which);
    std::string outcome;
    if (statement->parse(point) != kQdParseStatusNormal) {
      outcome = "parse " + FirstCode(gParseErrors);
    } else {
      ctx.setStatus(kQdExecStatusNormal);
      statement->exec(ctx);
      if (ctx.hasError()) outcome = "error " + FirstCode(gExecErrors);
    }
    delete statement;
    return outcome;
  }
};

TEST_F(ArithmeticCommandsTest, NumbersCombineInTheCommandsOrder) {
  Set("x", "10");
  EXPECT_EQ(Run("add 5 to x"), "");
  EXPECT_EQ(Eval("x"), "15");
  EXPECT_EQ(Run("subtract 3 from x"), "");
  EXPECT_EQ(Eval("x"), "12");
  EXPECT_EQ(Run("multiply x by 2"), "");
  EXPECT_EQ(Eval("x"), "24");
  EXPECT_EQ(Run("divide x by 5"), "");
  EXPECT_EQ(Eval("x"), "4.8");
  EXPECT_EQ(Run("divide x by 0"), "error 153");
  EXPECT_EQ(Eval("x"), "4.8");  // a failed command leaves its destination unchanged
  EXPECT_EQ(Run("add \"a\" to x"), "error 10");
  Set("tText", "\"word\"");
  EXPECT_EQ(Run("multiply tText by 2"), "error 333");
  EXPECT_EQ(Run("add 1 to"), "parse 6");
}

TEST_F(ArithmeticCommandsTest, ArraysCombineElementByElement) {
  Set("tSum[\"a\"]", "1");
  Set("tSum[\"b\"]", "2");
  Set("tMore[\"a\"]", "10");
  Set("tMore[\"b\"]", "20");
  Set("tMore[\"c\"]", "30");
  Set("tOne[\"a\"]", "1");
  Set("n", "1");
  EXPECT_EQ(Run("add tMore to tSum"), "");
  EXPECT_EQ(Eval("tSum[\"a\"] & \",\" & tSum[\"b\"] & \",\" & tSum[\"c\"]"), "11,22,30");
  EXPECT_EQ(Run("add tOne to tMore"), "error 8");
  EXPECT_EQ(Run("multiply tSum by 2"), "");
  EXPECT_EQ(Eval("tSum[\"c\"]"), "60");
  EXPECT_EQ(Run("add tOne to n"), "error 12");
  EXPECT_EQ(Run("add 1 to tSum[\"a\"]"), "");
  EXPECT_EQ(Eval("tSum[\"a\"]"), "23");
}

}  // namespace
