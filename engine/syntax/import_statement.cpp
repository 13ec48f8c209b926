// Parsing and running of import (see import_statement.h). The image routines are not part of
// this build: every form evaluates and resolves its operands, then fails naming the routine.
#include "engine/syntax/import_statement.h"

#include "engine/script/script.h"
#include "engine/syntax/unbuilt_words.h"

namespace {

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

const char *FileFormName(uint32_t format) {
  switch (format) {
    case kQdImageFormatAudioClip:
      return "import audioclip";
    case kQdImageFormatEps:
      return "import eps";
    case kQdImageFormatStack:
      return "import stack";
    case kQdImageFormatVideoClip:
      return "import videoclip";
    default:
      return nullptr;
  }
}

}  // namespace

QdParseStatus QdImportStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  uint16_t format = 0;
  const QdParseStatus leading = QdParseLeadingFormat(point, kParseErrorNoFormat, &format);
  if (leading == kQdParseStatusError) return leading;
  if (leading == kQdParseStatusNormal)
    format_ = format;
  else if (QdParseSkipWord(point, "widget"))
    format_ = kQdImageFormatWidget;
  else
    return QdParseFail(point, kParseErrorFormat);
  if (format_ == kQdImageFormatSnapshot)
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
    if (!QdParseSkipTableWord(point, kQdKeywordTableStreamTargets, &which))
      return QdParseFail(point, kParseErrorStreamTarget);
    if (QdParseImageOperand(point, kParseErrorOperand, source_) != kQdParseStatusNormal)
      return kQdParseStatusError;
    if (QdParseMaskClause(point, kParseErrorMaskFormat, kParseErrorMask, mask_) !=
        kQdParseStatusNormal)
      return kQdParseStatusError;
  }
  if (!QdParseSkipFactorWord(point, kQdSymbolTypeIn) &&
      !QdParseSkipFactorWord(point, kQdSymbolTypePreposition))
    return kQdParseStatusNormal;
  destination_ = new QdChunk(false);
  if (destination_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorDestination);
  return kQdParseStatusNormal;
}

void QdImportStatement::exec(QdExecContext &ctx) {
  if (format_ == kQdImageFormatSnapshot)
    execSnapshot(ctx);
  else if (format_ == kQdImageFormatWidget)
    execWidget(ctx);
  else
    execFile(ctx);
}

void QdImportStatement::execSnapshot(QdExecContext &ctx) {
  QdRectangle rectangle;
  QdPoint size;
  if (!QdEvalSnapshotArea(ctx, snapshot_, kExecErrorOperand, kExecErrorSize, &rectangle, &size))
    return;
  if (snapshot_.object != nullptr) {
    QdObjectPtr object;
    if (!snapshot_.object->getObject(ctx, object)) {
      ctx.throwError(kExecErrorOperand);
      return;
    }
    QdSyntaxFailNotAvailable(ctx, "import snapshot of object");
    return;
  }
  if (snapshot_.window != nullptr) {
    QdAutoRef<QdValueRef> window;
    QdAutoRef<QdStringRef> display;
    if (!ctx.evalExprAsValue(snapshot_.window, kExecErrorOperand, &window) ||
        !ctx.evalOptionalExprAsStringOrNull(snapshot_.display, kExecErrorOperand, &display))
      return;
    QdSyntaxFailNotAvailable(ctx, "import snapshot of window");
    return;
  }
  QdSyntaxFailNotAvailable(ctx, "import snapshot of screen");
}

void QdImportStatement::execWidget(QdExecContext &ctx) {
  QdAutoRef<QdArrayRef> array;
  if (!ctx.evalExprAsArray(source_, kExecErrorArray, &array)) return;
  QdObjectPtr destination;
  if (destination_ != nullptr && !QdEvalGroupOrCard(ctx, destination_, destination)) return;
  QdSyntaxFailNotAvailable(ctx, "import widget");
}

void QdImportStatement::execFile(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> file;
  if (!ctx.evalOptionalExprAsStringOrNull(source_, kExecErrorOperand, &file)) return;
  if (const char *form = FileFormName(format_)) {
    QdSyntaxFailNotAvailable(ctx, form);
    return;
  }
  QdObjectPtr destination;
  if (destination_ != nullptr && !QdEvalGroupOrCard(ctx, destination_, destination)) return;
  QdAutoRef<QdStringRef> mask;
  if (!ctx.evalOptionalExprAsStringOrNull(mask_, kExecErrorOperand, &mask)) return;
  QdSyntaxFailNotAvailable(ctx, "import image");
}

void QdSyntaxRegisterImportStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdImport,
                            [](QdCommandId) -> QdStatement * { return new QdImportStatement; });
}
