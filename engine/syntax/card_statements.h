// The statements that work on the cards of the default stack and the current tool: choose,
// find, mark and unmark.
#pragma once

#include "engine/script/script.h"

class QdChooseStatement : public QdStatement {
 public:
  ~QdChooseStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint16_t tool_ = 0;  // a Tools word's number; 0 when an expression names the tool
  QdExpression *toolExpression_ = nullptr;
};

class QdFindStatement : public QdStatement {
 public:
  ~QdFindStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint16_t mode_ = 1;  // a FindModes word's value; 1 normal
  QdExpression *text_ = nullptr;
  QdChunk *field_ = nullptr;
};

// "mark" and "unmark": all cards, cards where a condition holds, cards by finding a text, or
// one card.
class QdMarkStatement : public QdStatement {
 public:
  explicit QdMarkStatement(bool mark) : mark_(mark) {}
  ~QdMarkStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool mark_;
  bool all_ = false;
  QdExpression *where_ = nullptr;
  QdExpression *text_ = nullptr;
  QdChunk *field_ = nullptr;
  QdChunk *card_ = nullptr;
  uint16_t findMode_ = 1;
};

void QdSyntaxRegisterCardStatements();
