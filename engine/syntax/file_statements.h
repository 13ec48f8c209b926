// The file and process commands besides the stream ones: seek (moving an open file's
// position) and rename (a file or a folder).
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

class QdSeekStatement : public QdStatement {
 public:
  ~QdSeekStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // "to", or a relative move ("rel", "relative", "from").
  bool relative_ = false;
  QdExpression *position_ = nullptr;
  QdExpression *file_ = nullptr;
};

class QdRenameStatement : public QdStatement {
 public:
  ~QdRenameStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdExpression *from_ = nullptr;
  QdExpression *to_ = nullptr;
};

void QdSyntaxRegisterFileStatements();
