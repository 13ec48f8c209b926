// The commands that act as the user would and run handlers by a setting: beep, cancel (a
// pending message, or printing), click, drag, type, focus, log and move.
#pragma once

#include "engine/script/script.h"

class QdBeepStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> count_;
};

class QdCancelStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> id_;  // null for cancel printing
};

// click and drag: a button, one point (click) or two (drag), modifier keys.
class QdPointerStatement : public QdStatement {
 public:
  explicit QdPointerStatement(bool drag);
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool drag_;
  QdOwnedNode<QdExpression> button_;
  QdOwnedNode<QdExpression> start_;
  QdOwnedNode<QdExpression> end_;
  uint16_t modifiers_ = 0;
};

class QdTypeStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdExpression> text_;
  uint16_t modifiers_ = 0;
};

class QdFocusStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> object_;  // null for focus on nothing
};

class QdLogStatement : public QdStatement {
 public:
  ~QdLogStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParameter *parameters_ = nullptr;
  // Calls from this statement still running.
  uint32_t callDepth_ = 0;
  uint32_t containerCount_ = 0;
};

class QdMoveStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> object_;
  QdOwnedNode<QdExpression> start_;
  QdOwnedNode<QdExpression> destination_;
  QdOwnedNode<QdExpression> duration_;
  uint16_t unit_ = 237;
  bool relative_ = false;
  bool messages_ = true;
  bool waiting_ = true;
};

void QdSyntaxRegisterEventStatements();
