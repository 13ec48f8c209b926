// Parsing and running of import (see import_statement.h): the operands are evaluated and
// resolved here, the import itself is the execution library's.
#include "engine/syntax/import_statement.h"

#include "engine/commands/commands.h"
#include "engine/image/image.h"
#include "engine/script/script.h"

namespace {

// Parses an import statement into a format number and operand nodes, then picks an execution
// routine by that number. parse sets format_ first, because it decides both which clauses are read
// next and which branch exec takes: snapshots use snapshot_, the other formats use source_, mask_
// and destination_. At run time the operands are evaluated and a destination is resolved before
// the library routine that needs them is called, and a failure on the way returns without
// importing.
enum : uint16_t {
  kParseErrorOperand = 191,
  kParseErrorMask = 192,
  kParseErrorFormat = 193,
  kParseErrorStreamTarget = 194,
  kParseErrorFrom = 195,
  kParseErrorMaskFormat = 196,
  kParseErrorNoFormat = 197,
  kParseErrorArray = 565,
  kParseErrorDestination = 65,
  kExecErrorOperand = 261,
  kExecErrorSize = 812,
  kExecErrorArray = 872,
};

}  // namespace

QdParseStatus QdImportStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  uint16_t format = 0;
  const QdParseStatus leading = QdParseLeadingFormat(point, kParseErrorNoFormat, &format);
  if (leading == kQdParseStatusError) return leading;
  // After NoMatch the token is still unread, so "widget", which is tested by its spelling, can be
  // tried next.
  if (leading == kQdParseStatusNormal)
    format_ = format;
  else if (QdParseSkipWord(point, "widget"))
    format_ = kQdTransferFormatWidget;
  else
    return QdParseFail(point, kParseErrorFormat);
  // A snapshot has no file or destination clause, so its parse ends with the source and size.
  if (format_ == kQdTransferFormatSnapshot)
    return QdParseSnapshotSource(point, {kParseErrorOperand, kParseErrorOperand, false}, snapshot_);
  return parseFileOrArray(point);
}

// "from array A" or "from file F [with mask-format M]", then "[into | in ...] destination".
QdParseStatus QdImportStatement::parseFileOrArray(QdScriptPoint &point) {
  if (!QdParseSkipFactorWord(point, kQdSymbolTypeFrom)) return QdParseFail(point, kParseErrorFrom);
  uint16_t which = 0;
  if (QdParseSkipValueTypeWord(point, kQdValueTypeWordArray)) {
    if (QdParseImageOperand(point, kParseErrorArray, source_) != kQdParseStatusNormal)
      return kQdParseStatusError;
  } else {
    // The stream word has to be in the table, but which one it was is not kept.
    if (!QdParseSkipTableWord(point, kQdKeywordTableStreamTargets, &which))
      return QdParseFail(point, kParseErrorStreamTarget);
    if (QdParseImageOperand(point, kParseErrorOperand, source_) != kQdParseStatusNormal)
      return kQdParseStatusError;
    if (QdParseMaskClause(point, kParseErrorMaskFormat, kParseErrorMask, mask_) !=
        kQdParseStatusNormal)
      return kQdParseStatusError;
  }
  // The destination is optional. Words of either symbol type introduce it, and without one
  // destination_ stays null.
  if (!QdParseSkipFactorWord(point, kQdSymbolTypeIn) &&
      !QdParseSkipFactorWord(point, kQdSymbolTypePreposition))
    return kQdParseStatusNormal;
  destination_ = new QdChunk(false);
  if (destination_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorDestination);
  return kQdParseStatusNormal;
}

void QdImportStatement::exec(QdExecContext &ctx) {
  if (format_ == kQdTransferFormatSnapshot)
    execSnapshot(ctx);
  else if (format_ == kQdTransferFormatWidget)
    execWidget(ctx);
  else
    execFile(ctx);
}

void QdImportStatement::execSnapshot(QdExecContext &ctx) {
  QdRectangle rectangle;
  QdPoint size;
  if (!QdEvalSnapshotArea(ctx, snapshot_, kExecErrorOperand, kExecErrorSize, &rectangle, &size))
    return;
  // The evaluated values are zero for absent clauses, so a null pointer, not a zero value, tells
  // the library that no rectangle or size was given.
  const QdRectangle *area = snapshot_.rectangle != nullptr ? &rectangle : nullptr;
  const QdPoint *at_size = snapshot_.size != nullptr ? &size : nullptr;
  // The parser sets the object or the window, not both, so the order of these tests does not
  // matter. With neither, the screen is captured.
  if (snapshot_.object != nullptr) {
    QdObjectPtr object;
    if (!snapshot_.object->getObject(ctx, object)) {
      ctx.throwError(kExecErrorOperand);
      return;
    }
    QdExecInterfaceImportSnapshotOfObject(ctx, object.object, area, snapshot_.effects, at_size);
    return;
  }
  if (snapshot_.window != nullptr) {
    QdAutoRef<QdStringRef> window;
    QdAutoRef<QdStringRef> display;
    // The display may be missing and then stays a null string.
    if (!ctx.evalExprAsString(snapshot_.window, kExecErrorOperand, &window) ||
        !ctx.evalOptionalExprAsStringOrNull(snapshot_.display, kExecErrorOperand, &display))
      return;
    QdExecInterfaceImportSnapshotOfWindow(ctx, window, display, area, at_size);
    return;
  }
  QdExecInterfaceImportSnapshotOfScreen(ctx, area, at_size);
}

void QdImportStatement::execWidget(QdExecContext &ctx) {
  QdAutoRef<QdArrayRef> array;
  if (!ctx.evalExprAsArray(source_, kExecErrorArray, &array)) return;
  QdObjectPtr destination;
  // QdEvalGroupOrCard has already raised the error when it returns false, so returning is enough.
  if (destination_ != nullptr && !QdEvalGroupOrCard(ctx, destination_, destination)) return;
  QdExecInterfaceImportWidget(ctx, array, destination.object);
}

void QdImportStatement::execFile(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> file;
  if (!ctx.evalOptionalExprAsStringOrNull(source_, kExecErrorOperand, &file)) return;
  // Puts the statement's own line and column into the context before an import routine runs.
  ctx.setLineAndColumn(line, column);
  // Snapshot and widget do not get here, as exec sends them elsewhere. The four formats listed
  // pass on the file alone; the others go on to the image import, which also takes the mask and
  // the destination.
  switch (format_) {
    case kQdTransferFormatAudioClip:
      QdExecInterfaceImportAudioClip(ctx, file);
      return;
    case kQdTransferFormatVideoClip:
      QdExecInterfaceImportVideoClip(ctx, file);
      return;
    case kQdTransferFormatEps:
      QdExecInterfaceImportEps(ctx, file);
      return;
    case kQdTransferFormatStack:
      QdExecInterfaceImportHyperCardStack(ctx, file);
      return;
    default:
      break;
  }
  QdObjectPtr destination;
  if (destination_ != nullptr && !QdEvalGroupOrCard(ctx, destination_, destination)) return;
  QdAutoRef<QdStringRef> mask;
  if (!ctx.evalOptionalExprAsStringOrNull(mask_, kExecErrorOperand, &mask)) return;
  QdExecInterfaceImportImage(ctx, file, mask, destination.object);
}

void QdSyntaxRegisterImportStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdImport,
                            [](QdCommandId) -> QdStatement * { return new QdImportStatement; });
}
