// The statements that work on the cards of the default stack and the current tool: choose,
// find, mark and unmark.
#pragma once

#include "engine/script/script.h"

class QdChooseStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint16_t tool_ = 0;  // a Tools word's number; 0 when an expression names the tool
  QdOwnedNode<QdExpression> toolExpression_;
};

class QdFindStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  uint16_t mode_ = 1;  // a FindModes word's value; 1 normal
  QdOwnedNode<QdExpression> text_;
  QdOwnedNode<QdChunk> field_;
};

// "mark" and "unmark": all cards, cards where a condition holds, cards by finding a text, or
// one card.
class QdMarkStatement : public QdStatement {
 public:
  explicit QdMarkStatement(bool mark) : mark_(mark) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  bool mark_;
  bool all_ = false;
  QdOwnedNode<QdExpression> where_;
  QdOwnedNode<QdExpression> text_;
  QdOwnedNode<QdChunk> field_;
  QdOwnedNode<QdChunk> card_;
  uint16_t findMode_ = 1;
};

void QdSyntaxRegisterCardStatements();
