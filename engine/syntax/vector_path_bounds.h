// "_internal vectorpath getbbox": the bounding box of SVG path data, into the result.
#pragma once

#include "engine/script/script.h"

class QdVectorPathBoundsStatement : public QdStatement {
 public:
  ~QdVectorPathBoundsStatement() override { delete path_; }
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *path_ = nullptr;
};

QdStatement *QdVectorPathBoundsStatementCreate();
