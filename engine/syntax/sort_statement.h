// The sort statement: orders the lines or items of a container, or the cards of a stack, by
// text, binary, numeric, international or date keys, ascending or descending, optionally by a
// key expression evaluated with "each" holding each element.
#pragma once

#include "engine/script/script.h"

class QdSortStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

  enum : uint32_t { kCards = 46, kMarkedCards = 47, kNone = 60, kLines = 61, kItems = 64 };

 private:
  QdOwnedNode<QdChunk> container_;
  uint32_t unit_ = kNone;
  uint32_t direction_ = 12;
  uint32_t comparison_ = 7;
  QdOwnedNode<QdExpression> key_;
};

void QdSyntaxRegisterSortStatement();
