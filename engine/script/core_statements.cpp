// Parse and execution of put, get, return and do.
#include "engine/script/core_statements.h"

#include "engine/script/exec_calls.h"
#include "engine/script/exec_core_commands.h"
#include "engine/script/chunk.h"
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/statement_block.h"
#include "engine/script/var_ref.h"

namespace {

enum : uint16_t {
  kErrorDoScript = 83,
  kErrorDoLanguage = 84,
  kErrorGetValue = 147,
  kErrorPutDestination = 300,
  kErrorPutValue = 301,
  kErrorPutPreposition = 302,
  kErrorReturnValue = 351,
  kErrorDoTarget = 481,
  kErrorReturnForHere = 573,
  kErrorReturnForWord = 574,
  kErrorIncludeFile = 514,
  kErrorAssertCondition = 538,
};

enum : uint16_t {
  kExecErrorDoScript = 163,
  kExecErrorDoLanguage = 164,
  kExecErrorGetValue = 223,
  kExecErrorPutValue = 465,
  kExecErrorReturnValue = 511,
  kExecErrorIncludeUnavailable = 732,
  kExecErrorIncludeFile = 733,
  kExecErrorRequireUnavailable = 735,
};

QdPutMode ModeOf(uint8_t preposition) {
  return preposition == 1 ? kQdPutAfter : preposition == 4 ? kQdPutBefore : kQdPutInto;
}

}  // namespace

QdPutStatement::~QdPutStatement() {
  delete source_;
  delete destination_;
}

QdParseStatus QdPutStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, source_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorPutValue);
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  QdTokenClass token_class;
  const QdKeywordEntry *row;
  if (point.next(token_class) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal ||
      row->type != kQdSymbolTypePreposition ||
      (row->which != 1 && row->which != 4 && row->which != 7))
    return QdParseFail(point, kErrorPutPreposition);
  preposition_ = static_cast<uint8_t>(row->which);
  if (QdParseSkipWord(point, "message") || QdParseSkipWord(point, "msg")) {
    QdParseSkipWord(point, "box");
    return kQdParseStatusNormal;
  }
  // The destination is a chunk written to: a variable, an element of one, or text in them.
  QdChunk *chunk = new QdChunk(true);
  destination_ = chunk;
  if (chunk->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorPutDestination);
  return kQdParseStatusNormal;
}

void QdPutStatement::exec(QdExecContext &ctx) {
  QdExecValue value;
  if (!ctx.evalExprAsExecValue(source_, kExecErrorPutValue, value)) return;
  auto *chunk = static_cast<QdChunk *>(destination_);
  if (chunk != nullptr && !chunk->isWholeVariable()) {
    QdAutoRef<QdValueRef> boxed;
    if (!QdExecValueToValueRef(ctx, value.type, value.payload, &boxed)) return;
    chunk->putValue(ctx, preposition_, boxed);
    return;
  }
  if (chunk != nullptr) {
    QdContainer container;
    if (!chunk->variable->evalContainer(ctx, container) ||
        !container.setExecValue(ctx, value, ModeOf(preposition_))) {
      QdExecValueRelease(value);
      ctx.setStatus(kQdExecStatusError);
    }
    return;
  }
  if (!QdExecValueBoxInPlace(value)) {
    QdExecValueRelease(value);
    ctx.throwError(kQdExecErrorPutMessageBox);
    return;
  }
  QdExecEnginePutIntoMessageBox(ctx, value.payload.valueRef, ModeOf(preposition_));
  QdExecValueRelease(value);
}

QdParseStatus QdGetStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorGetValue);
  return kQdParseStatusNormal;
}

void QdGetStatement::exec(QdExecContext &ctx) {
  QdExecValue value;
  if (ctx.evalExprAsExecValue(value_, kExecErrorGetValue, value)) QdExecEngineGet(ctx, value);
}

QdParseStatus QdReturnStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorReturnValue);
  if (!QdParseSkipWord(point, "for")) return kQdParseStatusNormal;
  QdHandler *handler = point.getHandler();
  if (handler == nullptr || (handler->getType() != kQdHandlerTypeMessage &&
                             handler->getType() != kQdHandlerTypeFunction))
    return QdParseFail(point, kErrorReturnForHere);
  if (QdParseSkipWord(point, "value")) {
    kind_ = 1;
  } else if (QdParseSkipWord(point, "error")) {
    kind_ = 2;
  } else {
    return QdParseFail(point, kErrorReturnForWord);
  }
  return kQdParseStatusNormal;
}

void QdReturnStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdValueRef> value;
  if (!ctx.evalOptionalExprAsValue(value_, kQdEmptyString, kExecErrorReturnValue, &value)) return;
  if (kind_ == 1) {
    QdExecEngineReturnForValue(ctx, value);
  } else if (kind_ == 2) {
    QdExecEngineReturnForError(ctx, value);
  } else {
    QdExecEngineReturnValue(ctx, value);
  }
  if (!ctx.hasError()) ctx.setStatus(kQdExecStatusReturn);
}

QdDoStatement::~QdDoStatement() {
  delete script_;
  delete language_;
}

QdParseStatus QdDoStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, script_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorDoScript);
  if (QdParseSkipWord(point, "in")) {
    // Objects named as targets need chunk expressions, and there is no browser here.
    if (!QdParseSkipWord(point, "caller")) return QdParseFail(point, kErrorDoTarget);
    inCaller_ = true;
    return kQdParseStatusNormal;
  }
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  QdParseSkipWord(point, "as");
  if (point.parseExpression(false, true, language_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorDoLanguage);
  return kQdParseStatusNormal;
}

void QdDoStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> script;
  if (!ctx.evalExprAsString(script_, kExecErrorDoScript, &script)) return;
  if (language_ != nullptr) {
    QdAutoRef<QdStringRef> language;
    if (!ctx.evalExprAsString(language_, kExecErrorDoLanguage, &language)) return;
    QdExecEngineDoAsAlternate(ctx, script, language);
  } else if (debug_) {
    QdExecDebuggingDebugDo(ctx, script, line, column);
  } else if (inCaller_) {
    QdExecEngineDoInCaller(ctx, script, line, column);
  } else {
    QdExecEngineDo(ctx, script, line, column);
  }
}

QdParseStatus QdAssertStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  static const char *const kWords[] = {"true", "false", "success", "failure"};
  QdScriptPoint start;
  start.initCopy(point);
  for (uint32_t i = 0; i < 4; ++i) {
    if (!QdParseSkipWord(point, kWords[i])) continue;
    if (point.parseExpression(false, true, condition_) == kQdParseStatusNormal) {
      kind_ = i + 1;
      return kQdParseStatusNormal;
    }
    // The word alone is the expression ("assert true"): read it again as one.
    delete condition_;
    condition_ = nullptr;
    gParseErrors->clear();
    point.assign(start);
    break;
  }
  if (point.parseExpression(false, true, condition_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorAssertCondition);
  return kQdParseStatusNormal;
}

void QdAssertStatement::exec(QdExecContext &ctx) {
  bool truth = false;
  bool evaluated = ctx.evalExprIsTrue(condition_, 0, &truth);
  if (!evaluated) ctx.setStatus(kQdExecStatusNormal);
  QdExecDebuggingAssert(ctx, kind_, evaluated, truth);
}

QdParseStatus QdBreakpointStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdBreakpointStatement::exec(QdExecContext &ctx) {
  QdExecDebuggingBreakpoint(ctx, line, column);
}

QdParseStatus QdIncludeStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, file_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorIncludeFile);
  return kQdParseStatusNormal;
}

void QdIncludeStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> file;
  if (!ctx.evalExprAsString(file_, kExecErrorIncludeFile, &file)) return;
  // Script files are included only by the server engine, which this one is not.
  ctx.throwError(require_ ? kExecErrorRequireUnavailable : kExecErrorIncludeUnavailable);
}

QdParseStatus QdLiteralTextStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  text_ = QdAutoRef<QdStringRef>::Retained(point.getTokenString());
  return kQdParseStatusNormal;
}

void QdLiteralTextStatement::exec(QdExecContext &ctx) {
  QdExecEngineLiteralText(ctx, text_);
}
