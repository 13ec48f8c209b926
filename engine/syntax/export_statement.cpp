// Parsing and running of export (see export_statement.h): the operands, the objects and the
// palette clause are evaluated here, the export itself is the execution library's; data goes
// into the container only once the whole picture was encoded.
#include "engine/syntax/export_statement.h"

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/image/image.h"
#include "engine/script/script.h"

namespace {

// Parse and execution codes are separate number ranges, so 191 can appear in both. The kParseError
// values go to the parse helpers and the kExecError values to the execution context, and they must
// not be mixed.
enum : uint16_t {
  kParseErrorFile = 102,
  kParseErrorMask = 103,
  kParseErrorSource = 104,
  kParseErrorContainer = 105,
  kParseErrorMaskFormat = 106,
  kParseErrorTo = 107,
  kParseErrorNoToken = 108,
  kParseErrorOperand = 191,
  kParseErrorPalette = 482,
  kParseErrorArray = 566,
  kExecErrorFile = 188,
  kExecErrorOperand = 191,
  kExecErrorNoSource = 192,
  kExecErrorRectangle = 261,
  kExecErrorCustomPalette = 705,
  kExecErrorColorCount = 706,
};

constexpr int32_t kMaxPaletteColors = 256;

// The new chunk is stored before it is parsed, so on failure the statement's field still holds it
// for release. The reference is overwritten without freeing an earlier chunk, so the field must be
// empty on entry.
QdParseStatus ParseContainer(QdScriptPoint &point, uint16_t code, QdChunk *&r_container) {
  r_container = new QdChunk(true);
  if (r_container->parse(point, false) == kQdParseStatusNormal) return kQdParseStatusNormal;
  return QdParseFail(point, code);
}

// The range test depends on the raw formats being consecutive, from raw to bgra. For a format
// refused here the caller does not read "with" at all and leaves it in the script.
bool HasPaletteClause(uint32_t format) {
  return format == kQdTransferFormatGif || format == kQdTransferFormatPng ||
         (format >= kQdTransferFormatRaw && format <= kQdTransferFormatBgra);
}

// A custom palette is a list of colours, one a line; an empty list is no palette.
bool IsColorList(QdStringRef text) {
  if (QdStringIsEmpty(text)) return false;
  // The text is borrowed from the caller, so the loop takes its own reference before it starts
  // replacing rest with shorter tails.
  auto rest = QdAutoRef<QdStringRef>::Retained(text);
  while (!QdStringIsEmpty(rest)) {
    QdAutoRef<QdStringRef> line, tail;
    if (!QdStringDivideAtChar(rest, '\n', kQdStringOptionCompareExact, &line, &tail)) return false;
    QdColor color;
    // Blank lines are tolerated, so "red", an empty line and "blue" pass. One line that is not a
    // colour rejects the whole list.
    if (!QdStringIsEmpty(line) && !QdColorParse(line, &color, nullptr)) return false;
    rest = std::move(tail);
  }
  return true;
}

}  // namespace

QdParseStatus QdExportStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  uint16_t format = 0;
  // There are three outcomes: an error, a leading format word, or neither, in which case the
  // source is parsed as an object. After a format word source_ stays null.
  const QdParseStatus leading = QdParseLeadingFormat(point, kParseErrorNoToken, &format);
  if (leading == kQdParseStatusError) return leading;
  if (leading == kQdParseStatusNormal) {
    // The two start equal but part later: sourceKind_ remembers what is exported, while a
    // following "as" clause replaces format_ with the encoding.
    format_ = sourceKind_ = format;
  } else {
    source_ = new QdChunk(false);
    if (source_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorSource);
  }
  if (sourceKind_ == kQdTransferFormatSnapshot &&
      QdParseSnapshotSource(point, {kParseErrorSource, kParseErrorSource, true}, snapshot_) !=
          kQdParseStatusNormal)
    return kQdParseStatusError;
  const char16_t *before = point.getPosition();
  if (QdParseSkipAnyWord(point, {"with", "and"})) {
    if (QdParseSkipWord(point, "metadata")) {
      if (QdParseImageOperand(point, kParseErrorOperand, metadata_) != kQdParseStatusNormal)
        return kQdParseStatusError;
    } else {
      // A word after "with" or "and" other than "metadata" is not ours, so the position goes back
      // in front of both. The test for "to" then fails and reports its own error.
      point.setPosition(before);
    }
  }
  if (!QdParseSkipFactorWord(point, kQdSymbolTypeTo)) return QdParseFail(point, kParseErrorTo);
  // An array destination turns the statement into a widget export, whatever came first. After a
  // leading format word source_ is null, and execWidget reports that when it runs. With metadata
  // present this form is not tried, and "array" is left to parseDestination.
  if (metadata_ == nullptr && QdParseSkipValueTypeWord(point, kQdValueTypeWordArray)) {
    sourceKind_ = kQdTransferFormatWidget;
    return ParseContainer(point, kParseErrorArray, destination_);
  }
  return parseDestination(point);
}

// "file F" or a container, "[with mask-format M]", then the format clause.
QdParseStatus QdExportStatement::parseDestination(QdScriptPoint &point) {
  uint16_t which = 0;
  // A successful parse sets either file_ or destination_, never both. exec depends on this when it
  // picks the target.
  if (QdParseSkipTableWord(point, kQdKeywordTableStreamTargets, &which)) {
    if (QdParseImageOperand(point, kParseErrorFile, file_) != kQdParseStatusNormal)
      return kQdParseStatusError;
  } else if (ParseContainer(point, kParseErrorContainer, destination_) != kQdParseStatusNormal) {
    return kQdParseStatusError;
  }
  if (QdParseMaskClause(point, kParseErrorMaskFormat, kParseErrorMask, mask_) !=
      kQdParseStatusNormal)
    return kQdParseStatusError;
  return parseFormat(point);
}

// "[as format [channel order] [with palette clause]]"; a plain raw is argb.
QdParseStatus QdExportStatement::parseFormat(QdScriptPoint &point) {
  // The clause is optional. Without it format_ keeps the value from the start of the statement.
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionAs) !=
      kQdParseStatusNormal)
    return kQdParseStatusNormal;
  uint16_t format = 0;
  if (!QdParseSkipTableWord(point, kQdKeywordTableImageFormats, &format))
    return QdParseFail(point, kParseErrorSource);
  format_ = format;
  // Only a plain raw may be followed by a channel order: "raw bgra" ends with format_ at bgra. A
  // second format word outside argb to bgra is handed back to be read again.
  if (format_ == kQdTransferFormatRaw &&
      QdParseSkipTableWord(point, kQdKeywordTableImageFormats, &format)) {
    if (format >= kQdTransferFormatArgb && format <= kQdTransferFormatBgra)
      format_ = format;
    else
      point.backup();
  }
  if (HasPaletteClause(format_) && QdParseSkipWord(point, "with") &&
      parsePalette(point) != kQdParseStatusNormal)
    return kQdParseStatusError;
  // This must come after the palette clause, because parsePalette looks for the plain raw value to
  // choose the format with a palette. Converting earlier would hide that case.
  if (format_ == kQdTransferFormatRaw) format_ = kQdTransferFormatArgb;
  return kQdParseStatusNormal;
}

// After "with": "palette P", "standard palette" or "[N color] [optimized] palette".
QdParseStatus QdExportStatement::parsePalette(QdScriptPoint &point) {
  if (QdParseSkipWord(point, "palette")) {
    paletteKind_ = kPaletteCustom;
    // A raw with an explicit channel order keeps it; just the plain raw changes to the format that
    // carries its palette.
    if (format_ == kQdTransferFormatRaw) format_ = kQdTransferFormatRawWithPalette;
    return QdParseImageOperand(point, kParseErrorPalette, palette_);
  }
  if (QdParseSkipWord(point, "standard")) {
    paletteKind_ = kPaletteStandard;
  } else {
    // Accepts "optimized palette", "16 color palette" and "16 color optimized palette" with the
    // same kind. "optimized" after a count changes nothing, and without a count colorCount_ stays
    // null.
    paletteKind_ = kPaletteOptimized;
    if (!QdParseSkipWord(point, "optimized")) {
      if (QdParseImageOperand(point, kParseErrorPalette, colorCount_) != kQdParseStatusNormal)
        return kQdParseStatusError;
      if (!QdParseSkipValueTypeWord(point, kQdValueTypeWordColor))
        return QdParseFail(point, kParseErrorPalette);
      QdParseSkipWord(point, "optimized");
    }
  }
  if (!QdParseSkipWord(point, "palette")) return QdParseFail(point, kParseErrorPalette);
  return kQdParseStatusNormal;
}

void QdExportStatement::exec(QdExecContext &ctx) {
  // The widget form returns first because its parse ended before any file, mask or format was
  // read.
  if (sourceKind_ == kQdTransferFormatWidget) {
    execWidget(ctx);
    return;
  }
  QdAutoRef<QdStringRef> file, mask;
  QdAutoRef<QdArrayRef> metadata;
  if (!ctx.evalOptionalExprAsStringOrNull(file_, kExecErrorFile, &file) ||
      !ctx.evalOptionalExprAsStringOrNull(mask_, kExecErrorFile, &mask) ||
      !ctx.evalOptionalExprAsArray(metadata_, kQdEmptyArray, kExecErrorOperand, &metadata))
    return;
  // The chunk may be null, for a snapshot that names no object or a source given by a format word.
  // The lookup is then skipped and the routines receive a null object.
  QdChunk *object_chunk = sourceKind_ == kQdTransferFormatSnapshot ? snapshot_.object : source_;
  QdObjectPtr object;
  if (object_chunk != nullptr && !object_chunk->getObject(ctx, object)) {
    ctx.throwError(kExecErrorOperand);
    return;
  }
  // These palette defaults stand when there was no palette clause, since evalPalette then writes
  // nothing.
  QdExecImageExportSettings settings = {format_, {kQdImagePaletteNone, nullptr, 256}, metadata};
  if (!evalPalette(ctx, &settings.palette)) return;
  QdAutoRef<QdDataRef> data;
  // A null file string means the container form, so the encoder gets the address of data.
  // Otherwise it gets the file name and data stays null.
  const QdExecImageExportTarget target = {file == nullptr ? &data : nullptr, file, mask};
  ctx.setLineAndColumn(line, column);
  if (sourceKind_ == kQdTransferFormatSnapshot)
    execSnapshot(ctx, object.object, settings, target);
  else
    QdExecInterfaceExportImage(ctx, object.object, settings, target);
  // Frees the list a custom palette allocated. It comes before the error test so that a failed
  // export releases it too, and no path between evalPalette and here may return.
  QdMemoryDeallocate(settings.palette.colors);
  // After an error, a file export or an export that produced no data, the container keeps its old
  // content.
  if (ctx.hasError() || file != nullptr || data.get() == nullptr) return;
  if (!destination_->putValue(ctx, 7, data)) ctx.setStatus(kQdExecStatusError);
}

void QdExportStatement::execWidget(QdExecContext &ctx) {
  if (source_ == nullptr) {
    ctx.throwError(kExecErrorNoSource);
    return;
  }
  QdObjectPtr object;
  if (!source_->getObject(ctx, object)) {
    ctx.throwError(kExecErrorOperand);
    return;
  }
  QdAutoRef<QdArrayRef> array;
  QdExecInterfaceExportWidget(ctx, object.object, &array);
  if (ctx.hasError() || array.get() == nullptr) return;
  if (!destination_->putValue(ctx, 7, array)) ctx.setStatus(kQdExecStatusError);
}

// The palette clause as the encoder takes it: no count (or 0) is the full 256 colours, a
// count outside 1 to 256 is refused, and a custom palette must list at least one colour, whose
// list the caller frees.
bool QdExportStatement::evalPalette(QdExecContext &ctx, QdImagePaletteSettings *r_palette) {
  if (paletteKind_ == kPaletteStandard) {
    r_palette->kind = kQdImagePaletteColorCube;
  } else if (paletteKind_ == kPaletteOptimized) {
    int32_t count = 0;
    if (!ctx.evalOptionalExprAsInt(colorCount_, 0, kExecErrorColorCount, &count)) return false;
    // Checked while the value is still signed, because the cast below would turn a negative count
    // into a huge one.
    if (count < 0 || count > kMaxPaletteColors) {
      ctx.throwError(kExecErrorColorCount);
      return false;
    }
    *r_palette = {kQdImagePaletteOptimal, nullptr, count == 0 ? 256u : uint32_t(count)};
  } else if (paletteKind_ == kPaletteCustom) {
    QdAutoRef<QdStringRef> colors;
    if (!ctx.evalExprAsString(palette_, kExecErrorCustomPalette, &colors)) return false;
    QdColor *custom = nullptr;
    uint32_t count = 0;
    // The order matters: the strict line check refuses a list with a bad entry before the palette
    // parser sees it, and the count is looked at last. Any failure frees custom, which is still
    // null if the parser never ran.
    if (!IsColorList(colors) || !QdPaletteParseColorList(colors, &count, &custom) || count == 0) {
      QdMemoryDeallocate(custom);
      ctx.throwError(kExecErrorCustomPalette);
      return false;
    }
    *r_palette = {kQdImagePaletteCustom, custom, count};
  }
  return true;
}

void QdExportStatement::execSnapshot(QdExecContext &ctx, QdObject *object,
                                     const QdExecImageExportSettings &settings,
                                     const QdExecImageExportTarget &target) {
  QdRectangle rectangle;
  QdPoint size;
  if (!QdEvalSnapshotArea(ctx, snapshot_, kExecErrorRectangle, kExecErrorOperand, &rectangle,
                          &size))
    return;
  // Null pointers stand for clauses that were not written, so a missing rectangle or size differs
  // from one made of zeros. Both point at locals and are valid just for the duration of the call.
  const QdRectangle *area = snapshot_.rectangle != nullptr ? &rectangle : nullptr;
  const QdPoint *at_size = snapshot_.size != nullptr ? &size : nullptr;
  // A window takes precedence over an object, and the whole screen is what remains when neither
  // was given. The display operand is evaluated in the window case alone, and effects are passed
  // for an object alone.
  if (snapshot_.window != nullptr) {
    QdAutoRef<QdStringRef> window;
    QdAutoRef<QdStringRef> display;
    if (!ctx.evalExprAsString(snapshot_.window, kExecErrorRectangle, &window) ||
        !ctx.evalOptionalExprAsStringOrNull(snapshot_.display, kExecErrorRectangle, &display))
      return;
    QdExecInterfaceExportSnapshotOfWindow(ctx, window, display, area, at_size, settings, target);
  } else if (object != nullptr) {
    QdExecInterfaceExportSnapshotOfObject(ctx, object, area, snapshot_.effects, at_size, settings,
                                          target);
  } else {
    QdExecInterfaceExportSnapshotOfScreen(ctx, area, at_size, settings, target);
  }
}

void QdSyntaxRegisterExportStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdExport,
                            [](QdCommandId) -> QdStatement * { return new QdExportStatement; });
}
