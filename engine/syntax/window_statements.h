// The window-mode commands (toplevel, modeless, palette, modal, sheet, drawer, pulldown, popup,
// option): one class whose mode the factory picks by the command word.
#pragma once

#include "engine/script/script.h"

class QdSubwindowStatement : public QdStatement {
 public:
  explicit QdSubwindowStatement(QdCommandId command);
  ~QdSubwindowStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint32_t mode_ = 0;
  QdChunk *target_ = nullptr;
  QdExpression *widget_ = nullptr;
  QdExpression *at_ = nullptr;
  QdExpression *parent_ = nullptr;
  QdExpression *aligned_ = nullptr;
  QdExpression *properties_ = nullptr;
  bool thisStack_ = false;
};

void QdSyntaxRegisterWindowStatements();
