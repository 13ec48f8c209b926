// The control statements: if, repeat in every form, switch, try with catch and finally, and
// throw own nested statements or operands; exit, next, pass and break change the flow through
// the execution status, which the enclosing blocks and the handler interpret.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/script/owned_node.h"
#include "engine/script/statement_block.h"

class QdVarRef;

class QdIfStatement : public QdStatement {
 public:
  ~QdIfStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *condition_ = nullptr;
  QdStatementChain then_;
  QdStatementChain else_;
};

// The repeat forms, by the RepeatForms keyword's number.
enum QdRepeatForm : uint32_t {
  kQdRepeatFormCount = 2,  // a count, or "for each" with a loop variable
  kQdRepeatFormForever = 3,
  kQdRepeatFormUntil = 5,
  kQdRepeatFormWhile = 6,
  kQdRepeatFormWith = 7,
};

class QdRepeatStatement : public QdStatement {
 public:
  ~QdRepeatStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseFor(QdScriptPoint &point);
  QdParseStatus parseWith(QdScriptPoint &point);
  QdParseStatus parseLoopVariable(QdScriptPoint &point, uint16_t missing);

  QdRepeatForm form_ = kQdRepeatFormForever;
  QdExpression *start_ = nullptr;
  QdExpression *limit_ = nullptr;
  QdVarRef *loopVariable_ = nullptr;
  double direction_ = 1.0;
  QdExpression *step_ = nullptr;
  QdStatementChain body_;
  uint32_t unit_ = 0;
};

class QdSwitchStatement : public QdStatement {
 public:
  ~QdSwitchStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *value_ = nullptr;
  std::vector<QdExpression *> caseValues_;
  std::vector<uint16_t> caseStarts_;
  int32_t defaultStart_ = -1;
  QdStatementChain statements_;
};

class QdTryStatement : public QdStatement {
 public:
  ~QdTryStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdStatementChain try_;
  QdStatementChain catch_;
  QdStatementChain finally_;
  QdVarRef *catchVariable_ = nullptr;
};

class QdThrowStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> value_;
};

class QdExitStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override { ctx.execExit(target_); }

 private:
  QdExecStatus target_ = kQdExecStatusExitHandler;
};

class QdNextStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override { ctx.setStatus(kQdExecStatusNextRepeat); }
};

class QdPassStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override {
    ctx.setStatus(toTop_ ? kQdExecStatusPassAll : kQdExecStatusPass);
  }

 private:
  bool toTop_ = false;
};

class QdBreakStatement : public QdStatement {
 public:
  void exec(QdExecContext &ctx) override { ctx.execBreak(); }
};

// Registers the control, declaration and core command statements and the calls of script
// functions with the factories.
void QdScriptRegisterStatements();
