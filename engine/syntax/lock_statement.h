// The lock and unlock statements: "lock messages", "unlock the screen with visual dissolve",
// "lock screen for visual effect in rect tRect", "lock error dialogs" ... The colormap lock
// is only a flag; menus have nothing to lock.
#pragma once

#include "engine/script/script.h"
#include "engine/syntax/visual_statement.h"

class QdLockStatement : public QdStatement {
 public:
  explicit QdLockStatement(bool lock) : lock_(lock) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool lock_;
  uint16_t target_ = 0;
  QdOwnedNode<QdExpression> rectangle_;
  // The effect "unlock screen with visual ..." queues before it unlocks; owned.
  QdOwnedNode<QdVisualStatement> effect_;
};

void QdSyntaxRegisterLockStatements();
