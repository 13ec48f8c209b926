// The dispatch statement: "dispatch [function | command | on] message [to object] [with
// parameters]" sends a message or function call to an object and sets "it" to "handled",
// "passed" or "unhandled".
#pragma once

#include "engine/script/script.h"

class QdDispatchStatement : public QdStatement {
 public:
  ~QdDispatchStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *message_ = nullptr;
  QdChunk *target_ = nullptr;
  QdParameter *parameters_ = nullptr;
  // Calls from this statement still running.
  uint32_t callDepth_ = 0;
  uint32_t containerCount_ = 0;
  bool function_ = false;
};

void QdSyntaxRegisterDispatchStatement();
