// The core command statements the engine's own scripts need first: put, get, return and do. Each parses a fixed syntax into a few fields and hands the evaluated values
// to a routine of the execution library.
#pragma once

#include <stdint.h>

#include "engine/script/syntax_node.h"

class QdPutStatement : public QdStatement {
 public:
  ~QdPutStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *source_ = nullptr;
  // A variable, or an element of one; null for the message box.
  QdExpression *destination_ = nullptr;
  uint8_t preposition_ = 0;  // 0 none, 1 after, 4 before, 7 into
};

class QdGetStatement : public QdStatement {
 public:
  ~QdGetStatement() override { delete value_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *value_ = nullptr;
};

class QdReturnStatement : public QdStatement {
 public:
  ~QdReturnStatement() override { delete value_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *value_ = nullptr;
  uint8_t kind_ = 0;  // 0 plain, 1 for value, 2 for error
};

class QdDoStatement : public QdStatement {
 public:
  ~QdDoStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *script_ = nullptr;
  QdExpression *language_ = nullptr;
  bool inCaller_ = false;
};
