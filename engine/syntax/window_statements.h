// The window-mode commands (toplevel, modeless, palette, modal, sheet, drawer, pulldown, popup,
// option): one class whose mode the factory picks by the command word.
#pragma once

#include "engine/script/script.h"

class QdSubwindowStatement : public QdStatement {
 public:
  explicit QdSubwindowStatement(QdCommandId command);
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint32_t mode_ = 0;
  QdOwnedNode<QdChunk> target_;
  QdOwnedNode<QdExpression> widget_;
  QdOwnedNode<QdExpression> at_;
  QdOwnedNode<QdExpression> parent_;
  QdOwnedNode<QdExpression> aligned_;
  QdOwnedNode<QdExpression> properties_;
  bool thisStack_ = false;
};

void QdSyntaxRegisterWindowStatements();
