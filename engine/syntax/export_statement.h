// The export statement: a snapshot of the screen, a window or an object, or an image, into a
// container or a file in an image format (with an optional mask file, palette and metadata),
// or a widget into an array.
#pragma once

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/image_transfer.h"

class QdExportStatement : public QdStatement {
 public:
  QdParseStatus parse(QdScriptPoint &point) override;
  void exec(QdExecContext &ctx) override;

  enum : uint32_t {
    kPaletteNone = 0,
    kPaletteStandard = 1,
    kPaletteOptimized = 2,
    kPaletteCustom = 3
  };

 private:
  QdParseStatus parseDestination(QdScriptPoint &point);
  QdParseStatus parseFormat(QdScriptPoint &point);
  QdParseStatus parsePalette(QdScriptPoint &point);
  void execWidget(QdExecContext &ctx);
  // The palette setting; false when the command has failed.
  bool evalPalette(QdExecContext &ctx, QdImagePaletteSettings *r_palette);
  void execSnapshot(QdExecContext &ctx, QdObject *object, const QdExecImageExportSettings &settings,
                    const QdExecImageExportTarget &target);

  uint32_t format_ = 0;
  uint32_t sourceKind_ = 0;
  QdSnapshotSource snapshot_;
  QdOwnedNode<QdExpression> file_;
  QdOwnedNode<QdExpression> mask_;
  uint32_t paletteKind_ = kPaletteNone;
  QdOwnedNode<QdExpression> palette_;
  QdOwnedNode<QdExpression> colorCount_;
  QdOwnedNode<QdChunk> source_;
  QdOwnedNode<QdChunk> destination_;
  QdOwnedNode<QdExpression> metadata_;
};

void QdSyntaxRegisterExportStatement();
