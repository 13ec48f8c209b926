// Parse and execution of convert (see convert_statement.h).
#include "engine/syntax/convert_statement.h"

#include "engine/exec/exec.h"

namespace {

enum : uint16_t {
  kErrorFormatAnd = 58,
  kErrorConvertSource = 59,
  kErrorFormatMissing = 60,
  kErrorFormatWord = 61,
  kErrorConvertNoTo = 62,
  kExecErrorConvertValue = 122,
  kExecErrorConvertStore = 123,
};

// The gaps between these numbers keep finished ids apart: bare sizes give 1 to 4, seconds and
// dateitems 5 and 6, times 7 plus 1 to 4, so 8 to 11, and dates 11 plus 1 to 4, so 12 to 15. The
// english and system bases shift all of that by 1000 or 2000.
enum : uint32_t {
  kWordSeconds = 5,
  kWordDateItems = 6,
  kWordTime = 7,
  kWordDate = 11,
  kEnglish = 1000,
  kSystem = 2000,
};

// The next word's row in the date-format table: Normal with it, NoMatch (backed up) when the
// word is none of them, Error at the end of the line.
QdParseStatus NextFormatWord(QdScriptPoint &point, uint32_t *r_which) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return kQdParseStatusError;
  const QdKeywordEntry *row;
  if (point.lookup(kQdKeywordTableDateFormats, row) != kQdParseStatusNormal) {
    // Puts the word back because it may belong to the caller: in "from short to seconds" the "to"
    // ends the first format and is read later by parse.
    point.backup();
    return kQdParseStatusNoMatch;
  }
  *r_which = row->which;
  return kQdParseStatusNormal;
}

// One group: [english | system] [size] (date | time), or seconds or dateitems alone, or a size
// word alone.
QdParseStatus ParseGroup(QdScriptPoint &point, uint32_t *r_format) {
  uint32_t word = 0;
  QdParseStatus status = NextFormatWord(point, &word);
  if (status == kQdParseStatusError) return QdParseFail(point, kErrorFormatMissing);
  if (status != kQdParseStatusNormal) return QdParseFail(point, kErrorFormatWord);
  if (word == kWordSeconds || word == kWordDateItems) {
    *r_format = word;
    return kQdParseStatusNormal;
  }
  uint32_t base = 0;
  if (word == kEnglish || word == kSystem) {
    base = word;
    // Both the end of the line and an unknown word count as a missing format here, as "english" or
    // "system" can't stand alone.
    if (NextFormatWord(point, &word) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorFormatMissing);
  }
  uint32_t size = 0;
  if (word >= 1 && word <= 4) {
    size = word;
    // Nothing usable follows the size, so the size closes the group: "english" with size 2 gives
    // 1002.
    if (NextFormatWord(point, &word) != kQdParseStatusNormal) {
      *r_format = base + size;
      return kQdParseStatusNormal;
    }
  }
  // Rejects "seconds" and "dateitems" after a base or a size. Otherwise the parts are summed: size
  // 2 with "date" gives 0 + 11 + 2 = 13, and a bare "date" gives 0 + 11 + 1 = 12.
  if (word != kWordDate && word != kWordTime) return QdParseFail(point, kErrorFormatWord);
  *r_format = base + word + (size != 0 ? size : 1);
  return kQdParseStatusNormal;
}

// A format, with an optional "and" and a second group.
QdParseStatus ParseFormat(QdScriptPoint &point, uint32_t *r_first, uint32_t *r_second) {
  if (ParseGroup(point, r_first) != kQdParseStatusNormal) return kQdParseStatusError;
  // Without "and" the second format isn't written and keeps the 0 it has in the class.
  if (!QdParseSkipWord(point, "and")) return kQdParseStatusNormal;
  if (ParseGroup(point, r_second) != kQdParseStatusNormal) {
    // Drops the error the second group recorded, so that the failure is reported as a bad "and"
    // part.
    gParseErrors->clear();
    return QdParseFail(point, kErrorFormatAnd);
  }
  return kQdParseStatusNormal;
}

}  // namespace

QdParseStatus QdConvertStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdScriptPoint start;
  // Remembers the place before the trial, because a chunk that fails may already have consumed
  // words.
  start.initCopy(point);
  container_ = new QdChunk(true);
  // The container is a trial, and its failure is expected when the source is an expression. The
  // lock has to come down on both outcomes, so the result is kept and tested afterwards.
  ++gErrorLock;
  bool contained = container_->parse(point, false) == kQdParseStatusNormal;
  --gErrorLock;
  if (!contained) {
    delete container_;
    // Has to be null again: exec tells the two forms apart by this member alone.
    container_ = nullptr;
    point.assign(start);
    if (point.parseExpression(false, true, source_) != kQdParseStatusNormal)
      return QdParseFail(point, kErrorConvertSource);
  }
  // "from" is optional; without it both source formats stay 0. "to" is required.
  if (QdParseSkipWord(point, "from") &&
      ParseFormat(point, &fromFormat_, &fromFormat2_) != kQdParseStatusNormal)
    return kQdParseStatusError;
  if (!QdParseSkipWord(point, "to")) return QdParseFail(point, kErrorConvertNoTo);
  return ParseFormat(point, &toFormat_, &toFormat2_);
}

void QdConvertStatement::exec(QdExecContext &ctx) {
  QdExpression *source = container_ != nullptr ? container_ : source_;
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsString(source, kExecErrorConvertValue, &text)) return;
  QdAutoRef<QdValueRef> converted;
  QdExecDateTimeConvertContainer(ctx, text, fromFormat_, fromFormat2_, toFormat_, toFormat2_,
                                 &converted);
  // Leaves before anything is stored, so a failed conversion changes neither the container nor
  // "it".
  if (ctx.hasError()) return;
  // An expression has no place to write back to, so its result goes to "it".
  if (container_ == nullptr) {
    ctx.setIt(converted);
    return;
  }
  if (!container_->putValue(ctx, 7, converted)) {
    // The failed store left its own status; it is set back to normal before the error with this
    // statement's code is raised.
    ctx.setStatus(kQdExecStatusNormal);
    ctx.throwError(kExecErrorConvertStore, converted);
  }
}

void QdSyntaxRegisterConvertStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdConvert,
                            [](QdCommandId) -> QdStatement * { return new QdConvertStatement; });
}
