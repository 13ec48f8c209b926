// The nodes the expression parser makes itself (literals and the joining comma), the
// built-in constants, the precedence insertion of operators, and the hooks through which the
// parser reaches the chunk, property and handler-call nodes of the other parts of the
// language.
#pragma once

#include <stdint.h>

#include "engine/script/syntax_node.h"

// Parse errors of expressions.
enum : uint16_t {
  kQdParseErrorBadChunk = 109,
  kQdParseErrorBadFunction = 110,
  kQdParseErrorOperandExpected = 112,
  kQdParseErrorOperandPresent = 113,
  kQdParseErrorMissingOperand = 114,
  kQdParseErrorNothingOnLeft = 115,
  kQdParseErrorOpenParenthesis = 116,
  kQdParseErrorBadWord = 117,
  kQdParseErrorBadNumber = 118,
  kQdParseErrorCannotContinue = 119,
  kQdParseErrorBadProperty = 297,
};

// Execution errors of the joining comma.
enum : uint16_t {
  kQdExecErrorCommaLeft = 118,
  kQdExecErrorCommaRight = 119,
};

// A name, string or number as written in the script; a number keeps its text with the value
// cached on it.
class QdLiteral : public QdExpression {
 public:
  // Takes a new reference to the value.
  explicit QdLiteral(QdValueRef value);
  ~QdLiteral() override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
  bool evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) override;
  QdNameRef getConstantName() override;
  QdValueRef getConstantValue() override { return value_; }
  QdValueRef getValue() const { return value_; }
  // The tag eval gives the value.
  QdExecValueType getValueType() const { return type_; }

 private:
  QdValueRef value_;
  // The number a text literal reads as, known from its parse; read without octals, so it
  // stands for the text only while convertOctals is off.
  double number_ = 0;
  bool hasNumber_ = false;
  // The name of a text value, made when first asked for: message names and object names
  // given as literals are looked up on every run of their statement.
  QdAutoRef<QdNameRef> name_;
  // The tag the value takes, found once: a literal's value never changes.
  QdExecValueType type_;
};

// Two operands joined by "," where commas join: their texts with a comma between.
class QdCommaOperator : public QdExpression {
 public:
  QdCommaOperator() { rank = 9; }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;
};

// The built-in constants, sorted by name.
enum QdScriptConstantKind : uint64_t {
  kQdScriptConstantReal = 0,
  kQdScriptConstantInteger = 1,
  kQdScriptConstantString = 2,
  kQdScriptConstantNull = 3,
  kQdScriptConstantEmpty = 4,
  kQdScriptConstantTrue = 5,
  kQdScriptConstantFalse = 6,
  kQdScriptConstantInfinity = 7,
};

struct QdScriptConstant {
  const char *name;
  QdScriptConstantKind kind;
  // The integer, the real's bits, or the string's text.
  union {
    int64_t integer;
    double real;
    const char *text;
  };
};

constexpr uint32_t kQdScriptConstantCount = 49;
extern const QdScriptConstant kQdScriptConstants[kQdScriptConstantCount];

// Inserts the operator by precedence above `x_current`; error 115 (and the operator deleted)
// when nothing stands on its left.
QdExpression *QdExpressionTreeInsertOperator(QdScriptPoint &point, QdExpression *node,
                                             QdExpression *&x_current, QdExpression *&x_root);

// The explicitVariables setting: undeclared names are errors instead of new locals.
extern bool gExplicitVariables;

// The nodes other parts of the language supply: a chunk expression, a property reference and
// a call of a script function by name (the maker gets the word; the parser then runs the
// node's parse). Each is installed at start-up by the part that builds
// it; while none is installed, the parse of that form fails with its error.
typedef QdExpression *(*QdExpressionMaker)(QdNameRef word);
extern QdExpressionMaker gChunkMaker;
extern QdExpressionMaker gPropertyMaker;
extern QdExpressionMaker gFunctionCallMaker;
