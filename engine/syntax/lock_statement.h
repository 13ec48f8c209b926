// The lock and unlock statements: "lock messages", "unlock the screen with visual dissolve",
// "lock error dialogs" ... Without a display the colormap, menus and clipboard have nothing to
// lock, and a visual effect is read and has no effect.
#pragma once

#include "engine/script/script.h"
#include "engine/syntax/syntax_template.h"

class QdLockStatement : public QdStatement {
 public:
  explicit QdLockStatement(bool lock) : lock_(lock) {}
  ~QdLockStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool lock_;
  uint16_t target_ = 0;
  QdExpression *rectangle_ = nullptr;
  QdSyntaxOperands effect_;
};

void QdSyntaxRegisterLockStatements();
