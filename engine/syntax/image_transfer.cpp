// The parts import and export share (see image_transfer.h).
#include "engine/syntax/image_transfer.h"

#include "engine/object/object.h"
#include "engine/script/script.h"

namespace {

// Turns the words after a transfer command into expression and chunk nodes, and later evaluates
// the snapshot area and the destination. The parse helpers advance one shared script point:
// optional words are tried and left unread when they do not match, while an operand that an
// earlier word has made necessary fails the parse. QdParseSnapshotSource fills a QdSnapshotSource,
// which owns its nodes, and QdEvalSnapshotArea reads the same structure at run time. A node left
// null means that its clause was absent.
constexpr uint16_t kParseErrorSnapshotPart = 191;
constexpr uint16_t kExecErrorNotGroupOrCard = 131;

// "[of] [display D]" after the window.
QdParseStatus ParseDisplay(QdScriptPoint &point, uint16_t code, QdSnapshotSource &x_source) {
  QdParseSkipFactorWord(point, kQdSymbolTypeOf);
  if (!QdParseSkipWord(point, "display")) return kQdParseStatusNormal;
  return QdParseImageOperand(point, code, x_source.display);
}

// "[with | without] effects" after the object; a "with" before "metadata" is given back when
// the caller reads metadata next.
QdParseStatus ParseEffects(QdScriptPoint &point, bool metadata_may_follow,
                           QdSnapshotSource &x_source) {
  // Both "with" and "metadata" may have to be given back, so the position before the two words is
  // saved.
  const char16_t *before = point.getPosition();
  const bool with = QdParseSkipWord(point, "with");
  if (!with && !QdParseSkipWord(point, "without")) return kQdParseStatusNormal;
  if (with && metadata_may_follow && QdParseSkipWord(point, "metadata")) {
    point.setPosition(before);
    return kQdParseStatusNormal;
  }
  // Once "with" or "without" has been read, "effects" must follow. "without effects" leaves the
  // flag false, the same as saying nothing.
  if (!QdParseSkipWord(point, "effects")) return QdParseFail(point, kParseErrorSnapshotPart);
  x_source.effects = with;
  return kQdParseStatusNormal;
}

QdParseStatus ParseWindowOrObject(QdScriptPoint &point, const QdSnapshotParseCodes &codes,
                                  QdSnapshotSource &x_source) {
  if (QdParseSkipAnyWord(point, {"stack", "window", "wd", "project", "proj"})) {
    if (QdParseImageOperand(point, kParseErrorSnapshotPart, x_source.window) !=
        kQdParseStatusNormal)
      return kQdParseStatusError;
    return ParseDisplay(point, codes.display, x_source);
  }
  // Stored in the source before parsing, so that its destructor frees the chunk even when the
  // parse fails.
  x_source.object = new QdChunk(false);
  if (x_source.object->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorSnapshotPart);
  return ParseEffects(point, codes.metadataMayFollow, x_source);
}

}  // namespace

QdParseStatus QdParseImageOperand(QdScriptPoint &point, uint16_t code,
                                  QdExpression *&r_expression) {
  if (point.parseExpression(false, true, r_expression) == kQdParseStatusNormal)
    return kQdParseStatusNormal;
  return QdParseFail(point, code);
}

QdParseStatus QdParseLeadingFormat(QdScriptPoint &point, uint16_t missing_code,
                                   uint16_t *r_format) {
  QdTokenClass token_class;
  // Peeks at one token to tell the end of the line from a word that is no format, since
  // QdParseSkipTableWord answers false to both. The backup lets that function read the same token
  // again.
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, missing_code);
  point.backup();
  return QdParseSkipTableWord(point, kQdKeywordTableImageFormats, r_format) ? kQdParseStatusNormal
                                                                            : kQdParseStatusNoMatch;
}

QdParseStatus QdParseMaskClause(QdScriptPoint &point, uint16_t format_code, uint16_t mask_code,
                                QdExpression *&r_mask) {
  if (!QdParseSkipWord(point, "with")) return kQdParseStatusNormal;
  // The format word has to be in the table, but its value is not kept; the caller receives just
  // the mask expression.
  uint16_t format = 0;
  if (!QdParseSkipTableWord(point, kQdKeywordTableImageFormats, &format))
    return QdParseFail(point, format_code);
  return QdParseImageOperand(point, mask_code, r_mask);
}

bool QdParseSkipTableWord(QdScriptPoint &point, QdKeywordTableId table, uint16_t *r_which) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return false;
  const QdKeywordEntry *row = nullptr;
  if (point.lookup(table, row) == kQdParseStatusNormal && row != nullptr) {
    *r_which = row->which;
    return true;
  }
  point.backup();
  return false;
}

bool QdParseSkipFactorWord(QdScriptPoint &point, QdSymbolType type) {
  return point.skipToken(kQdKeywordTableFactors, type, 0) == kQdParseStatusNormal;
}

bool QdParseSkipValueTypeWord(QdScriptPoint &point, uint16_t which) {
  return point.skipToken(kQdKeywordTableValueTypes, kQdSymbolTypeUndefined, which) ==
         kQdParseStatusNormal;
}

// The structure owns these nodes, so it must not be copied: both copies would delete them. Clauses
// that were not written are null, and deleting null does nothing.
QdSnapshotSource::~QdSnapshotSource() {
  delete rectangle;
  delete window;
  delete display;
  delete object;
  delete size;
}

// Without "from", neither window nor object is set, which means the screen. For "from rect R of
// window W at size S", the rectangle is read first, "of" leads to ParseWindowOrObject, and "at" is
// handled after that returns.
QdParseStatus QdParseSnapshotSource(QdScriptPoint &point, const QdSnapshotParseCodes &codes,
                                    QdSnapshotSource &x_source) {
  if (QdParseSkipFactorWord(point, kQdSymbolTypeFrom)) {
    QdParseStatus status = kQdParseStatusNormal;
    if (QdParseSkipAnyWord(point, {"rect", "rectangle"})) {
      if (QdParseImageOperand(point, codes.rectangle, x_source.rectangle) != kQdParseStatusNormal)
        return kQdParseStatusError;
      // A rectangle alone is a part of the screen; "of" names what it is a part of.
      if (QdParseSkipFactorWord(point, kQdSymbolTypeOf))
        status = ParseWindowOrObject(point, codes, x_source);
    } else {
      QdParseSkipFactorWord(point, kQdSymbolTypeOf);
      status = ParseWindowOrObject(point, codes, x_source);
    }
    if (status != kQdParseStatusNormal) return status;
  }
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionAt) !=
      kQdParseStatusNormal)
    return kQdParseStatusNormal;
  // "at" commits the clause: "size" and an expression must follow it.
  if (!QdParseSkipWord(point, "size")) return QdParseFail(point, kParseErrorSnapshotPart);
  return QdParseImageOperand(point, kParseErrorSnapshotPart, x_source.size);
}

bool QdEvalSnapshotArea(QdExecContext &ctx, const QdSnapshotSource &source, uint16_t rectangle_code,
                        uint16_t size_code, QdRectangle *r_rectangle, QdPoint *r_size) {
  // An absent clause yields zeros, so a zero result does not show whether one was written. Test
  // source.rectangle and source.size for null to find out.
  const QdRectangle no_rectangle{};
  const QdPoint no_size{};
  return ctx.evalOptionalExprAsRectangle(source.rectangle, &no_rectangle, rectangle_code,
                                         r_rectangle) &&
         ctx.evalOptionalExprAsPoint(source.size, &no_size, size_code, r_size);
}

bool QdEvalGroupOrCard(QdExecContext &ctx, QdChunk *destination, QdObjectPtr &r_object) {
  if (destination->getObject(ctx, r_object)) {
    const uint32_t type = r_object.object->getChunkType();
    if (type == kQdChunkTypeGroup || type == kQdChunkTypeCard) return true;
  }
  ctx.throwError(kExecErrorNotGroupOrCard);
  return false;
}
