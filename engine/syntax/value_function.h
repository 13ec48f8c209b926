// The value function: script text evaluated as an expression where the call stands, or as if
// the named object ran it ("value(tExpr, button 1)").
#pragma once

#include "engine/script/script.h"

class QdValueFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  QdOwnedNode<QdExpression> expression_;
  QdOwnedNode<QdChunk> object_;
};

void QdSyntaxRegisterValueFunction();
