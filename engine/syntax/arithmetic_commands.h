// The arithmetic commands add, subtract, multiply and divide: each combines a source value
// with the number or array a variable (or one of its elements) holds and stores the result
// back, refusing an array source for a number destination. The destination is a variable
// reference here; chunk destinations come with the chunk expressions.
#pragma once

#include "engine/script/script.h"
#include "engine/script/syntax_node.h"

class QdVarRef;

class QdArithmeticStatement : public QdStatement {
 public:
  enum Kind : uint8_t { kAdd, kSubtract, kMultiply, kDivide };
  explicit QdArithmeticStatement(Kind kind) : kind_(kind) {}
  ~QdArithmeticStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseDestination(QdScriptPoint &point, uint16_t code);

  Kind kind_;
  QdExpression *source_ = nullptr;
  QdVarRef *destination_ = nullptr;
};

// Registers the commands with the command factory.
void QdSyntaxRegisterArithmeticCommands();
