// Parsing and running of import (see import_statement.h). A picture file becomes a new image;
// the other forms evaluate and resolve their operands, then fail naming the routine.
#include "engine/syntax/import_statement.h"

#include "engine/commands/commands.h"
#include "engine/image/image.h"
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
    case kQdTransferFormatAudioClip:
      return "import audioclip";
    case kQdTransferFormatEps:
      return "import eps";
    case kQdTransferFormatStack:
      return "import stack";
    case kQdTransferFormatVideoClip:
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
    format_ = kQdTransferFormatWidget;
  else
    return QdParseFail(point, kParseErrorFormat);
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
  importImage(ctx, file, mask, destination.object);
}

// A new image in the destination (else the current card) takes the file's picture; the result
// says when the file can't be read or holds no picture, and the image is deleted again then.
void QdImportStatement::importImage(QdExecContext &ctx, QdStringRef file, QdStringRef mask,
                                    QdObject *destination) {
  QdResultClear();
  QdFileHandle *stream = file != nullptr ? QdOsOpenFile(file, kQdOsOpenRead) : nullptr;
  QdFileHandle *mask_stream = mask != nullptr ? QdOsOpenFile(mask, kQdOsOpenRead) : nullptr;
  if (stream == nullptr || (mask != nullptr && mask_stream == nullptr)) {
    if (stream != nullptr) QdOsCloseFile(stream);
    QdResultSetCString("can't open file");
    return;
  }
  QdControl *made = QdExecInterfaceCreateRegisteredControl(ctx, kQdChunkTypeImage, destination);
  uint32_t status = 2;
  if (made != nullptr && made->getChunkType() == kQdChunkTypeImage)
    status = static_cast<QdImage *>(made)->importFromStream(file, stream, mask_stream);
  QdOsCloseFile(stream);
  if (mask_stream != nullptr) QdOsCloseFile(mask_stream);
  if (made != nullptr && status != 0) {
    const QdObjectPtr doomed = {made, 0};
    QdExecInterfaceDeleteObjects(ctx, &doomed, 1);
    QdResultSetCString("can't import image");
  }
}

void QdSyntaxRegisterImportStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdImport,
                            [](QdCommandId) -> QdStatement * { return new QdImportStatement; });
}
