// The commands that act as the user would and run handlers by a setting: beep, cancel (a
// pending message, or printing), click, drag, type, focus, log and move.
#pragma once

#include "engine/script/script.h"

class QdBeepStatement : public QdStatement {
 public:
  ~QdBeepStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *count_ = nullptr;
};

class QdCancelStatement : public QdStatement {
 public:
  ~QdCancelStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *id_ = nullptr;  // null for cancel printing
};

// click and drag: a button, one point (click) or two (drag), modifier keys.
class QdPointerStatement : public QdStatement {
 public:
  explicit QdPointerStatement(bool drag);
  ~QdPointerStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool drag_;
  QdExpression *button_ = nullptr;
  QdExpression *start_ = nullptr;
  QdExpression *end_ = nullptr;
  uint16_t modifiers_ = 0;
};

class QdTypeStatement : public QdStatement {
 public:
  ~QdTypeStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *text_ = nullptr;
  uint16_t modifiers_ = 0;
};

class QdFocusStatement : public QdStatement {
 public:
  ~QdFocusStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *object_ = nullptr;  // null for focus on nothing
};

class QdLogStatement : public QdStatement {
 public:
  ~QdLogStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParameter *parameters_ = nullptr;
  uint32_t containerCount_ = 0;
};

class QdMoveStatement : public QdStatement {
 public:
  ~QdMoveStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdChunk *object_ = nullptr;
  QdExpression *start_ = nullptr;
  QdExpression *destination_ = nullptr;
  QdExpression *duration_ = nullptr;
  uint16_t unit_ = 237;
  bool relative_ = false;
  bool messages_ = true;
  bool waiting_ = true;
};

void QdSyntaxRegisterEventStatements();
