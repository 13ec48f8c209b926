// The display and state statements: show and hide (objects, cards, groups, the message box,
// the menu bar and the taskbar), save of a stack and revert of a stack to its file. A visual
// effect clause is read; headless it has no window to play in.
#pragma once

#include "engine/script/script.h"
#include "engine/syntax/syntax_template.h"

class QdShowStatement : public QdStatement {
 public:
  explicit QdShowStatement(bool show) : show_(show) {}
  ~QdShowStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseObject(QdScriptPoint &point);
  QdParseStatus parseEffect(QdScriptPoint &point);

  bool show_;
  uint32_t target_ = 2;
  bool cardPicture_ = false;
  QdChunk *object_ = nullptr;
  QdExpression *at_ = nullptr;
  bool effect_ = false;
  QdSyntaxOperands effectOperands_;
};

class QdSaveStatement : public QdStatement {
 public:
  ~QdSaveStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *stack_ = nullptr;
  QdExpression *file_ = nullptr;
  QdExpression *format_ = nullptr;
  bool newest_ = false;
};

class QdRevertStatement : public QdStatement {
 public:
  ~QdRevertStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *stack_ = nullptr;
};

void QdSyntaxRegisterDisplayStatements();
