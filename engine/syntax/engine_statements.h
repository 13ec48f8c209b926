// The engine statements that wait and quit: the display's wait and the engine's quit flag
// belong to the engine library, so these statements join the factories when the execution
// library starts.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdWaitStatement : public QdStatement {
 public:
  ~QdWaitStatement() override { delete value_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint32_t form_ = 2;  // 2 duration, 5 until, 6 while
  QdExpression *value_ = nullptr;
  uint32_t unit_ = 237;  // 129 milliseconds, 192 seconds, 237 ticks
  bool withMessages_ = false;
};

class QdQuitStatement : public QdStatement {
 public:
  ~QdQuitStatement() override { delete exitCode_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *exitCode_ = nullptr;
};

// Registers the statements above with the factories.
void QdSyntaxRegisterEngineStatements();
