// The commands that change a container in place: the arithmetic commands add, subtract,
// multiply and divide, the reshaping commands combine and split, and the key-set commands
// union, intersect, difference and symmetric difference. Each parses its operands, evaluates
// them and hands the work to one routine of the execution library, storing the result only
// when the routine succeeded.
#pragma once

#include "engine/script/script.h"

class QdArithmeticStatement : public QdStatement {
 public:
  // Add, subtract, multiply or divide by their command ids.
  explicit QdArithmeticStatement(QdCommandId id) : id_(id) {}
  ~QdArithmeticStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseDestination(QdScriptPoint &point, uint16_t code);
  QdParseStatus parseSource(QdScriptPoint &point, uint16_t code);
  void storeIntoChunk(QdExecContext &ctx, QdExecValue &result, uint16_t code);

  QdCommandId id_;
  QdExpression *source_ = nullptr;
  // A chunk destination owns its variable reference; destination_ is then borrowed from it
  // when the chunk is a whole variable, and null otherwise.
  QdChunk *chunk_ = nullptr;
  QdVarRef *destination_ = nullptr;
};

class QdCombineStatement : public QdStatement {
 public:
  explicit QdCombineStatement(bool combine) : combine_(combine) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  enum Mode : uint8_t { kExplicit = 0, kRow = 1, kColumn = 2 };

  QdOwnedNode<QdVarRef> variable_;
  QdOwnedNode<QdExpression> primary_;
  QdOwnedNode<QdExpression> secondary_;
  bool combine_;
  Mode mode_ = kExplicit;
  bool asSet_ = false;
};

class QdSetOperationStatement : public QdStatement {
 public:
  // Kinds: 1 union, 2 union recursively, 3 intersect, 4 intersect recursively, 5 difference,
  // 6 symmetric difference.
  explicit QdSetOperationStatement(uint32_t kind) : kind_(kind) {}
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdVarRef> target_;
  QdOwnedNode<QdExpression> source_;
  QdOwnedNode<QdExpression> operand_;
  uint32_t kind_;
  bool into_ = false;
};

void QdSyntaxRegisterArrayCommands();
