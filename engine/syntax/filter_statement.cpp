// Parsing and running of filter (see filter_statement.h).
#include "engine/syntax/filter_statement.h"

#include "engine/exec/exec.h"
#include "engine/script/script.h"

namespace {

// Parses the filter command into a unit, a source, a pattern kind and an optional destination,
// then runs it in three stages: read the source, filter it, store the result. Lines and items are
// filtered as text, keys and elements as an array, each with a wildcard, regex or "where" variant.
// The source is kept as a container when it can be parsed as one, because that same container
// receives the result when no "into" is given.
enum : uint16_t {
  kParseErrorFilterSource = 127,
  kParseErrorFilterPattern = 128,
  kParseErrorFilterForm = 129,
  kExecErrorFilterSource = 206,
  kExecErrorFilterPattern = 207,
  kExecErrorFilterStore = 208,
};

// A chunk written to, tried with the errors held back; null (the point where it was) when the
// words there name no container.
QdChunk *TryContainer(QdScriptPoint &point) {
  const char16_t *start = point.getPosition();
  auto *chunk = new QdChunk(true);
  // The lock is a counter, so it must drop again before either return; otherwise later parse
  // errors would stay held back.
  ++gErrorLock;
  QdParseStatus status = chunk->parse(point, false);
  --gErrorLock;
  if (status == kQdParseStatusNormal) return chunk;
  delete chunk;
  point.setPosition(start);
  return nullptr;
}

}  // namespace

// For example, "filter items of tList without "a*" into tOut" sets unit_ to kItems, container_ to
// tList, without_ to true and output_ to tOut, while kind_ keeps its default, kWildcard. With no
// unit word, unit_ stays kLines.
QdParseStatus QdFilterStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  struct Unit {
    const char *word;
    uint32_t unit;
  };
  static const Unit kUnits[] = {{"lines", kLines},
                                {"menuitems", kLines},
                                {"items", kItems},
                                {"keys", kKeys},
                                {"elements", kElements}};
  for (const Unit &u : kUnits) {
    // A unit word commits the statement: "of" or "in" must follow, or the parse fails.
    if (!QdParseSkipWord(point, u.word)) continue;
    unit_ = u.unit;
    if (!QdParseSkipWord(point, "of") && !QdParseSkipWord(point, "in"))
      return QdParseFail(point, kParseErrorFilterSource);
    break;
  }
  container_ = TryContainer(point);
  // Text that is not a container, such as a quoted literal, is parsed from the restored point as
  // an ordinary expression.
  if (container_ == nullptr && point.parseExpression(true, false, source_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorFilterSource);
  // Nothing to record here: the defaults already mean a wildcard that keeps the matches.
  if (QdParseSkipWord(point, "with") || QdParseSkipWord(point, "matching")) {
  } else if (QdParseSkipWord(point, "without")) {
    without_ = true;
  } else if (QdParseSkipWord(point, "not")) {
    if (!QdParseSkipWord(point, "matching")) return QdParseFail(point, kParseErrorFilterForm);
    without_ = true;
  } else if (QdParseSkipWord(point, "where")) {
    kind_ = kWhere;
  } else {
    return QdParseFail(point, kParseErrorFilterForm);
  }
  // "regex", "wildcard" and "pattern" are optional noise or kind words for pattern matching. After
  // "where" the condition follows directly.
  if (kind_ != kWhere) {
    if (QdParseSkipWord(point, "regex"))
      kind_ = kRegex;
    else
      QdParseSkipWord(point, "wildcard");
    QdParseSkipWord(point, "pattern");
  }
  if (point.parseExpression(false, true, pattern_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorFilterPattern);
  if (QdParseSkipWord(point, "into")) {
    // No fallback to an expression here, since the destination has to be something that can be
    // written.
    output_ = TryContainer(point);
    if (output_ == nullptr) return QdParseFail(point, kParseErrorFilterSource);
  }
  return kQdParseStatusNormal;
}

bool QdFilterStatement::evalSource(QdExecContext &ctx, QdAutoRef<QdValueRef> &r_source) {
  if (container_ == nullptr) return ctx.evalExprAsValue(source_, kExecErrorFilterSource, &r_source);
  // A whole variable is read as its value, so an array stays an array.
  if (container_->isWholeVariable())
    return ctx.evalExprAsValue(container_->variable, kExecErrorFilterSource, &r_source);
  QdExecValue value;
  if (!ctx.evalExprAsExecValue(container_, kExecErrorFilterSource, value)) return false;
  if (!QdExecValueToValueRef(ctx, value.type, value.payload, &r_source)) {
    ctx.throwError(kExecErrorFilterSource);
    return false;
  }
  return true;
}

bool QdFilterStatement::store(QdExecContext &ctx, QdValueRef result) {
  QdChunk *target = output_ != nullptr ? output_ : container_;
  // Reached when the source was a plain expression and no "into" was given, so the result goes to
  // "it".
  if (target == nullptr) {
    if (result != nullptr)
      ctx.setIt(result);
    else
      ctx.setItToEmpty();
    return true;
  }
  return result == nullptr || target->putValue(ctx, kQdPrepositionInto, result);
}

void QdFilterStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdValueRef> source;
  if (!evalSource(ctx, source)) return;
  QdAutoRef<QdStringRef> pattern;
  // A "where" condition is not evaluated here: it has to be evaluated anew for each piece, so the
  // expression itself is passed on below.
  if (kind_ != kWhere && !ctx.evalExprAsString(pattern_, kExecErrorFilterPattern, &pattern)) return;
  QdAutoRef<QdValueRef> result;
  if (unit_ == kLines || unit_ == kItems) {
    QdAutoRef<QdStringRef> text;
    if (!QdExecConvertToString(ctx, source, &text)) {
      ctx.throwError(kExecErrorFilterSource);
      return;
    }
    bool lines = unit_ == kLines;
    QdStringRef filtered = nullptr;
    if (kind_ == kRegex) {
      QdExecStringsExecFilterRegex(ctx, text, pattern, without_, lines, &filtered);
    } else if (kind_ == kWhere) {
      QdEachExpression each(ctx, pattern_);
      if (each.isReady())
        QdExecStringsExecFilterExpression(ctx, text, each.asMatch(), without_, lines, &filtered);
      else
        ctx.setStatus(kQdExecStatusError);
    } else {
      QdExecStringsExecFilterWildcard(ctx, text, pattern, without_, lines, &filtered);
    }
    result = QdAutoRef<QdValueRef>(filtered);
  } else {
    QdAutoRef<QdArrayRef> array;
    if (!ctx.convertToArray(source, false, &array)) {
      ctx.throwError(kExecErrorFilterSource);
      return;
    }
    // True tests the array's keys, false its elements.
    bool keys = unit_ == kKeys;
    QdArrayRef filtered = nullptr;
    if (kind_ == kRegex)
      QdExecArraysFilterWithRegex(ctx, array, pattern, without_, keys, filtered);
    else if (kind_ == kWhere)
      QdExecArraysFilterWhere(ctx, array, pattern_, without_, keys, filtered);
    else
      QdExecArraysFilterWithWildcard(ctx, array, pattern, without_, keys, filtered);
    result = QdAutoRef<QdValueRef>(filtered);
  }
  // The first check keeps a failed filter from overwriting the source container. The last one
  // catches an error raised by a store that still returned true.
  if (ctx.hasError() || !store(ctx, result) || ctx.hasError())
    ctx.throwError(kExecErrorFilterStore);
}

void QdSyntaxRegisterFilterStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdFilter,
                            [](QdCommandId) -> QdStatement * { return new QdFilterStatement; });
}
