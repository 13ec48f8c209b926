// The convert statement: a date or time in a container, or the value of an expression, written
// again in another date format ("convert x from short date to seconds").
#pragma once

#include "engine/script/script.h"

class QdConvertStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdOwnedNode<QdChunk> container_;
  QdOwnedNode<QdExpression> source_;
  // Date-format ids: a size word 1 to 4, "date" 11 and "time" 7 plus the size (1 without
  // one), plus 1000 for "english" or 2000 for "system"; "seconds" 5, "dateitems" 6.
  uint32_t fromFormat_ = 0;
  uint32_t fromFormat2_ = 0;
  uint32_t toFormat_ = 0;
  uint32_t toFormat2_ = 0;
};

void QdSyntaxRegisterConvertStatement();
