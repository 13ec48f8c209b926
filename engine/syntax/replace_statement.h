// The replace statement: every occurrence of a text in a container (a variable, a chunk of one,
// a property or a URL) becomes another, under the handler's caseSensitive and formSensitive.
// The forms that keep or replace text styles apply to fields only.
#pragma once

#include "engine/script/script.h"

class QdReplaceStatement : public QdStatement {
 public:
  ~QdReplaceStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *pattern_ = nullptr;
  QdExpression *replacement_ = nullptr;
  QdChunk *container_ = nullptr;
  uint32_t styleMode_ = 0;  // 0 none, 1 replacing styles, 2 preserving styles
};

void QdSyntaxRegisterReplaceStatement();
