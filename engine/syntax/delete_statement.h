// The delete (clear) statement for variables, the text of variables, files, folders, urls,
// objects and the selection: "delete variable x[1]", "delete item 2 of x and line 3 of y",
// "delete file f", "delete group 1 and card 2".
#pragma once

#include <vector>

#include "engine/script/script.h"

class QdDeleteStatement : public QdStatement {
 public:
  ~QdDeleteStatement() override;
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  // Chunks joined by "and"; a trial parse, so none when the rest of the line is no chunk.
  bool parseChunks(QdScriptPoint &point);

  void execVariableChunks(QdExecContext &ctx);
  void execObjects(QdExecContext &ctx);

  std::vector<QdChunk *> chunks_;
  QdVarRef *variable_ = nullptr;
  QdExpression *path_ = nullptr;  // file, folder or url
  bool url_ = false;
  bool session_ = false;
};

// Removes the variable, or the element its keys name.
void QdExecEngineDeleteVariable(QdExecContext &ctx, QdVarRef &variable);

void QdSyntaxRegisterDeleteStatement();
