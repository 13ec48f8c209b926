// The expression parser: the shape of trees by precedence ranks, signs, groups and commas,
// literals and constants, variables declared by first use, and its error numbers; the
// parameter lists of functions; the factories for ids with and without classes.
#include "engine/script/chunk.h"
#include "engine/script/expression_parser.h"

#include "engine/syntax/operators.h"
#include "script_fixture.h"

namespace {

class ExpressionParserTest : public SyntaxTest {
 protected:
  void TearDown() override { gExplicitVariables = false; }

  // The tree as text: operators in parentheses, signs and unary operators before their
  // operand, groups in brackets, literals as their text, variables as their name.
  static std::string Shape(const QdExpression *node) {
    if (node == nullptr) return "_";
    if (auto *literal = dynamic_cast<const QdLiteral *>(node)) {
      QdExecContext ctx(nullptr, nullptr, nullptr);
      QdAutoRef<QdStringRef> text;
      ctx.convertToString(literal->getValue(), &text);
      return Text(text);
    }
    if (dynamic_cast<const QdVarRef *>(node) != nullptr) return "v";
    if (dynamic_cast<const QdGroupingOperator *>(node) != nullptr)
      return "[" + Shape(node->right) + "]";
    std::string op = Symbol(node);
    if (node->left == nullptr) return "(" + op + " " + Shape(node->right) + ")";
    return "(" + Shape(node->left) + " " + op + " " + Shape(node->right) + ")";
  }

  static std::string Symbol(const QdExpression *node) {
    if (dynamic_cast<const QdPowerOperator *>(node)) return "^";
    if (dynamic_cast<const QdMinusOperator *>(node)) return "-";
    if (dynamic_cast<const QdPlusOperator *>(node)) return "+";
    if (dynamic_cast<const QdTimesOperator *>(node)) return "*";
    if (dynamic_cast<const QdNotOperator *>(node)) return "not";
    if (dynamic_cast<const QdAndOperator *>(node)) return "and";
    if (dynamic_cast<const QdOrOperator *>(node)) return "or";
    if (dynamic_cast<const QdConcatOperator *>(node)) return "&";
    if (dynamic_cast<const QdEqualOperator *>(node)) return "=";
    if (dynamic_cast<const QdCommaOperator *>(node)) return ",";
    return "?";
  }

  // Parses in a handler; the text of the tree, or "error " and the parse errors.
  std::string Parse(const char *script, bool allow_comma = true) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    QdParseStatus status = point.parseExpression(false, allow_comma, root);
    std::string shape =
        status == kQdParseStatusNormal ? Shape(root) : "error " + ListText(gParseErrors);
    delete root;
    gParseErrors->clear();
    return shape;
  }
};

TEST_F(ExpressionParserTest, OperatorsGroupByTheirRanks) {
  struct Case {
    const char *script;
    const char *shape;
  };
  const Case kCases[] = {
      {"2 ^ 3 ^ 2", "(2 ^ (3 ^ 2))"},
      {"a - b - c", "((v - v) - v)"},
      {"-2 ^ 2", "((- 2) ^ 2)"},
      {"1 + 2 * 3", "(1 + (2 * 3))"},
      {"(1 + 2) * 3", "([(1 + 2)] * 3)"},
      {"2 * -3", "(2 * (- 3))"},
      {"(-1)", "[(- 1)]"},
      {"not a and b", "((not v) and v)"},
      {"a or b and c", "(v or (v and v))"},
      {"1 & 2, 3", "((1 & 2) , 3)"},
      {"x = 1 + 2", "(v = (1 + 2))"},
      {"\"a;b\"", "a;b"},
      {"1e3", "1e3"},
      {"pi", "3.141593"},
      {"quote & empty", "(\" & )"},
  };
  for (const Case &c : kCases) EXPECT_EQ(Parse(c.script), c.shape) << c.script;
}

TEST_F(ExpressionParserTest, RootRankShowsThePrecedence) {
  QdHandler handler(kQdHandlerTypeMessage, false);
  QdScriptPoint point(nullptr, nullptr, Utf8("2 ^ 3 ^ 2"));
  point.setHandler(&handler);
  QdExpression *root = nullptr;
  ASSERT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal);
  EXPECT_EQ(root->rank, 12);
  EXPECT_EQ(root->left->rank, kQdRankOperand);
  EXPECT_EQ(root->right->rank, 12);
  delete root;
}

TEST_F(ExpressionParserTest, ParseErrorsHaveTheirNumbers) {
  struct Case {
    const char *script;
    const char *code;  // the first entry's code
  };
  const Case kCases[] = {
      {"()", "114"},
      {"(1 + 2", "116"},
      {"1 +", "114"},
      {"not - 1", "112"},
      {"1 + * 2", "112"},
      {"12abc", "118"},
      {"the zzzq", "117"},
      {"", "114"},
      {"(1 2)", "119"},
      {"* 2", "112"},
      {"templatebutton", "110"},
  };
  for (const Case &c : kCases) {
    std::string result = Parse(c.script);
    EXPECT_EQ(result.substr(0, 6 + strlen(c.code)), std::string("error ") + c.code)
        << c.script << ": " << result;
  }
}

TEST_F(ExpressionParserTest, UndeclaredNamesBecomeLocalsHoldingTheirName) {
  QdHandler handler(kQdHandlerTypeMessage, false);
  QdScriptPoint point(nullptr, nullptr, Utf8("tWord"));
  point.setHandler(&handler);
  QdExpression *root = nullptr;
  ASSERT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal);
  EXPECT_EQ(handler.getLocalCount(), 1);
  QdExecContext ctx(nullptr, nullptr, &handler);
  ASSERT_TRUE(handler.beginActivation(ctx, nullptr));
  QdStringRef text;
  ASSERT_TRUE(ctx.evalExprAsString(root, 1, &text));
  EXPECT_EQ(Text(text), "tWord");
  QdValueRelease(text);
  handler.endActivation();
  delete root;

  gExplicitVariables = true;
  EXPECT_EQ(Parse("tOther"), "error 118,1,1,tOther");
}

TEST_F(ExpressionParserTest, CommasEndTheExpressionUnlessTheyJoin) {
  QdHandler handler(kQdHandlerTypeMessage, false);
  QdScriptPoint point(nullptr, nullptr, Utf8("1 & 2, 3"));
  point.setHandler(&handler);
  QdExpression *root = nullptr;
  ASSERT_EQ(point.parseExpression(false, false, root), kQdParseStatusNormal);
  EXPECT_EQ(Shape(root), "(1 & 2)");
  QdTokenClass token_class;
  EXPECT_EQ(point.next(token_class), kQdParseStatusNormal);
  EXPECT_EQ(token_class, kQdTokenClassComma);
  delete root;
}

TEST_F(ExpressionParserTest, FunctionParameterListsCountAndSeparate) {
  struct Case {
    const char *script;
    int count;         // -1: the list fails
    const char *code;  // the error's code when it fails
  };
  const Case kCases[] = {
      {"()", 0, ""},
      {"(1, , 3)", 3, ""},
      {"(1 2)", -1, "126"},
      {"(1; 2)", -1, "125"},
      {"(1,2,3,4,5,6,7,8)", -1, "125"},
      {"1", -1, "124"},
  };
  for (const Case &c : kCases) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdScriptPoint point(nullptr, nullptr, Utf8(c.script));
    point.setHandler(&handler);
    QdExpression node;
    QdExpression *params[7] = {};
    uint16_t count = 0;
    QdParseStatus status = node.parseParameterList(point, params, count);
    if (c.count >= 0) {
      EXPECT_EQ(status, kQdParseStatusNormal) << c.script;
      EXPECT_EQ(count, c.count) << c.script;
    } else {
      EXPECT_EQ(status, kQdParseStatusError) << c.script;
      EXPECT_EQ(ListText(gParseErrors).substr(0, 3), c.code) << c.script;
    }
    QdExpressionDeleteAll(params, count);
    gParseErrors->clear();
  }
  // A one-parameter form given none fails without a code of its own.
  QdScriptPoint point(nullptr, nullptr, Utf8("()"));
  QdExpression node;
  QdExpression *param = nullptr;
  EXPECT_EQ(node.parseOneParameter(point, false, param), kQdParseStatusError);
  EXPECT_EQ(ListText(gParseErrors), "");
}

TEST_F(ExpressionParserTest, CommandParametersStopAtElseAndTheLineEnd) {
  struct Case {
    const char *script;
    int count;  // -1: the list fails
    const char *rest;
  };
  const Case kCases[] = {
      {"1, 2 + 3", 2, ""}, {"a else b", 1, "else"}, {"", 0, ""}, {"1,", -1, ""}, {"1 2", -1, ""},
  };
  for (const Case &c : kCases) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdScriptPoint point(nullptr, nullptr, Utf8(c.script));
    point.setHandler(&handler);
    QdStatement statement;
    QdParameter *first = nullptr;
    QdParseStatus status = statement.parseParameters(point, first);
    int count = 0;
    for (QdParameter *p = first; p != nullptr; p = p->next) ++count;
    if (c.count >= 0) {
      EXPECT_EQ(status, kQdParseStatusNormal) << c.script;
      EXPECT_EQ(count, c.count) << c.script;
      QdTokenClass token_class;
      if (point.next(token_class) == kQdParseStatusNormal) {
        EXPECT_EQ(Text(point.getTokenString()), c.rest) << c.script;
      } else {
        EXPECT_STREQ(c.rest, "") << c.script;
      }
    } else {
      EXPECT_EQ(status, kQdParseStatusError) << c.script;
    }
    QdParameterListDelete(first);
    gParseErrors->clear();
  }
}

TEST_F(ExpressionParserTest, ChunkListsStopBeforeToElseAndTheLineEnd) {
  struct Case {
    const char *script;
    int count;  // -1: the list fails with `code` first
    const char *rest;
    const char *code;
  };
  const Case kCases[] = {
      {"line 1 of x and char 2 of y to z", 2, "to", ""},
      {"x and y else z", 2, "else", ""},
      {"item 2 of x", 1, "", ""},
      {"", 0, "", ""},
      {"x and", -1, "", "391,"},
      {"x y", -1, "", "398,"},
  };
  for (const Case &c : kCases) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdScriptPoint point(nullptr, nullptr, Utf8(c.script));
    point.setHandler(&handler);
    QdStatement statement;
    QdChunk *first = nullptr;
    gParseErrors->clear();
    const QdParseStatus status = statement.parseChunkList(point, false, first);
    int count = 0;
    for (QdChunk *chunk = first; chunk != nullptr; chunk = chunk->next) ++count;
    if (c.count >= 0) {
      EXPECT_EQ(status, kQdParseStatusNormal) << c.script << ListText(gParseErrors);
      EXPECT_EQ(count, c.count) << c.script;
      QdTokenClass token_class;
      const bool more = point.next(token_class) == kQdParseStatusNormal;
      EXPECT_EQ(more ? Text(point.getTokenString()) : "", c.rest) << c.script;
    } else {
      EXPECT_EQ(status, kQdParseStatusError) << c.script;
      EXPECT_EQ(ListText(gParseErrors).rfind(c.code, 0), 0u) << c.script << ListText(gParseErrors);
    }
    QdChunkListDelete(first);
  }
  gParseErrors->clear();
}

TEST_F(ExpressionParserTest, AFailedTrialParseLeavesNoTrace) {
  QdScriptPoint point(nullptr, nullptr, Utf8("with 1 + 2"));
  QdStatement statement;
  QdExpression *operand = nullptr;
  gParseErrors->clear();
  // The attempt reads a token, builds a node and fails with a code of its own.
  EXPECT_FALSE(statement.tryParseOperand(point, operand, [](QdScriptPoint &p, QdExpression *&r) {
    QdTokenClass token_class;
    p.next(token_class);
    r = new QdExpression;
    gParseErrors->addAtPoint(12, p);
    return kQdParseStatusError;
  }));
  EXPECT_EQ(operand, nullptr);
  EXPECT_EQ(ListText(gParseErrors), "");
  QdTokenClass token_class;
  ASSERT_EQ(point.next(token_class), kQdParseStatusNormal);
  EXPECT_EQ(Text(point.getTokenString()), "with");

  // A trial that succeeds keeps its operand and where it stopped.
  EXPECT_TRUE(statement.tryParseOperand(point, operand, [](QdScriptPoint &p, QdExpression *&r) {
    return p.parseExpression(false, true, r);
  }));
  EXPECT_EQ(Shape(operand), "(1 + 2)");
  delete operand;
}

TEST_F(ExpressionParserTest, InTimeClausesNameTheirUnit) {
  struct Case {
    const char *script;
    uint16_t unit;
  };
  const Case kCases[] = {{"in 5 seconds", 192},
                         {"in 5 second", 192},
                         {"in 5 millisecs", 129},
                         {"in 5", 237},
                         {"in 5 ticks", 237}};
  for (const Case &c : kCases) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdScriptPoint point(nullptr, nullptr, Utf8(c.script));
    point.setHandler(&handler);
    QdStatement statement;
    QdExpression *time = nullptr;
    uint16_t unit = 0;
    EXPECT_EQ(statement.parseInTime(point, time, unit), kQdParseStatusNormal) << c.script;
    EXPECT_EQ(unit, c.unit) << c.script;
    EXPECT_EQ(Shape(time), "5") << c.script;
    delete time;
  }
  QdScriptPoint point(nullptr, nullptr, Utf8("shiftkey, cmdkey, optionkey else"));
  QdStatement statement;
  uint16_t keys = 0;
  EXPECT_EQ(statement.parseModifierKeys(point, keys), kQdParseStatusNormal);
  EXPECT_EQ(keys, 7);
}

TEST_F(ExpressionParserTest, FactoriesMakeTheRegisteredClassesAndNeverCrashOnOthers) {
  QdExpression *power = QdNewOperator(kQdOperatorPower);
  ASSERT_NE(dynamic_cast<QdPowerOperator *>(power), nullptr);
  EXPECT_EQ(power->rank, 12);
  delete power;
  QdExpression *plain = QdNewOperator(99);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->rank, kQdRankOperand);
  delete plain;
  EXPECT_EQ(QdNewFunction(222), nullptr);  // "templatebutton" has no class

  // A command whose class is not in this build fails its parse; its caller reports it.
  QdStatement *put = QdNewStatement(85);
  QdScriptPoint point(nullptr, nullptr, Utf8("x into y"));
  EXPECT_EQ(put->parse(point), kQdParseStatusError);
  delete put;
  QdStatement *none = QdNewStatement(91);
  EXPECT_EQ(none->parse(point), kQdParseStatusNormal);
  QdExecContext ctx(nullptr, nullptr, nullptr);
  none->exec(ctx);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  delete none;
}

TEST_F(ExpressionParserTest, NodesWithoutAnEvaluationFailTheStatement) {
  QdHandler handler(kQdHandlerTypeMessage, false);
  QdExpression node;
  QdExecContext ctx(nullptr, nullptr, &handler);
  ctx.setLineAndColumn(5, 2);
  double value;
  EXPECT_FALSE(ctx.evalExprAsDouble(&node, 200, &value));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  // The node's own failure first, then the request's code.
  EXPECT_EQ(ListText(gExecErrors), "856,5,2\n200,5,2");
}

TEST_F(ExpressionParserTest, CommaOperatorJoinsTheTexts) {
  QdHandler handler(kQdHandlerTypeMessage, false);
  QdScriptPoint point(nullptr, nullptr, Utf8("\"a\", 2.50, \"c\""));
  point.setHandler(&handler);
  QdExpression *root = nullptr;
  ASSERT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal);
  QdExecContext ctx(nullptr, nullptr, &handler);
  QdStringRef text;
  ASSERT_TRUE(ctx.evalExprAsString(root, 1, &text));
  EXPECT_EQ(Text(text), "a,2.50,c");  // a number keeps the text it was written with
  QdValueRelease(text);
  delete root;
}

}  // namespace
