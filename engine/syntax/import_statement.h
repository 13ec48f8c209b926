// The import statement: a snapshot of the screen, a window or an object, an image file (with
// an optional mask), an audio or video clip, an EPS file, a stack, or a widget from an array,
// into the current card or a named group or card.
#pragma once

#include "engine/script/script.h"
#include "engine/syntax/image_transfer.h"

class QdImportStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

 private:
  QdParseStatus parseFileOrArray(QdScriptPoint &point);
  void execSnapshot(QdExecContext &ctx);
  void execWidget(QdExecContext &ctx);
  void execFile(QdExecContext &ctx);

  uint32_t format_ = 0;
  QdOwnedNode<QdExpression> source_;  // the file or the array
  QdOwnedNode<QdExpression> mask_;
  QdOwnedNode<QdChunk> destination_;
  QdSnapshotSource snapshot_;
};

void QdSyntaxRegisterImportStatement();
