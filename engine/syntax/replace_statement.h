// The replace statement: every occurrence of a text in a container (a variable, a chunk of one,
// a property or a URL) becomes another, under the handler's caseSensitive and formSensitive.
// The forms that keep or replace text styles apply to fields only.
#pragma once

#include "engine/script/script.h"

class QdReplaceStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> pattern_;
  QdOwnedNode<QdExpression> replacement_;
  QdOwnedNode<QdChunk> container_;
  uint32_t styleMode_ = 0;  // 0 none, 1 replacing styles, 2 preserving styles
};

void QdSyntaxRegisterReplaceStatement();
