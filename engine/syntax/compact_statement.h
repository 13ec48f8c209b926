// The compact statement: "compact stack x" tidies a stack's storage.
#pragma once

#include "engine/script/script.h"

class QdCompactStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> object_;
};

void QdSyntaxRegisterCompactStatement();
