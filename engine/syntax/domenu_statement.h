// The doMenu statement: "doMenu "Next"" runs the script of an item of the old menus.
#pragma once

#include "engine/script/script.h"

class QdDomenuStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> item_;
};

void QdSyntaxRegisterDomenuStatement();
