// The compact statement: "compact stack x" tidies a stack's storage.
#pragma once

#include "engine/script/script.h"

class QdCompactStatement : public QdStatement {
 public:
  ~QdCompactStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *object_ = nullptr;
};

void QdSyntaxRegisterCompactStatement();
