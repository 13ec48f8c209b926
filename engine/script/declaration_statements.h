// "global", "local" (also "var" and "variable" at script level) and "constant": they declare
// names while the script compiles, in the handler being parsed or, outside handlers, in the
// script's handler list, and do nothing when run.
#pragma once

#include "engine/script/syntax_node.h"

class QdGlobalStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override {}
};

class QdLocalStatement : public QdStatement {
 public:
  explicit QdLocalStatement(bool is_constant) : isConstant_(is_constant) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override {}

 private:
  bool isConstant_;
};
