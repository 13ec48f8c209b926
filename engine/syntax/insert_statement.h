// The insert statement: "insert [the] script of <object> into front" (or "onto", or "back")
// puts the object's script in front of or behind every object's own handlers.
#pragma once

#include "engine/script/script.h"

class QdInsertStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> target_;
  bool front_ = false;
};

void QdSyntaxRegisterInsertStatement();
