// The set statement: stores a value through a property reference ("set the itemDelimiter to
// ";"").
#pragma once

#include "engine/properties/properties.h"
#include "engine/script/script.h"

class QdSetStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdProperty> property_;
  QdOwnedNode<QdExpression> value_;
};

// Empties the result, then stores the value through the property.
void QdExecEngineSet(QdExecContext &ctx, QdProperty &property, const QdExecValue &value);

void QdSyntaxRegisterSetStatement();
