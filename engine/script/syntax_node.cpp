// The syntax-tree bases: positions, the evaluation and execution a class without its own
// fails with, deletion of trees and chains, and the parameter-list parses shared by function
// and command classes: parameters, modifier keys, in-time clauses, chunk lists and the trial
// parse of optional operands.
#include "engine/script/syntax_node.h"

#include "engine/script/chunk.h"
#include "engine/script/container.h"
#include "engine/script/script_error_list.h"

namespace {

// This must equal the length of the `r_params[7]` array that parseParameterList fills, since the
// bound there is tested against this constant and not against the array.
constexpr uint16_t kMaxFunctionParameters = 7;

// The token after the point is a keyword of the factor table of this type.
bool NextIsFactor(QdScriptPoint &point, QdSymbolType type) {
  // A match consumes the token, while a miss lets the caller go on to test for another keyword or
  // parse an expression at the same place.
  return point.skipToken(kQdKeywordTableFactors, type, 0) == kQdParseStatusNormal;
}

// Records the code at the point and gives back Error, so a parse can report and leave in a single
// return.
QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// The next token is a keyword of the table and type; it is left unread.
bool StandsBefore(QdScriptPoint &point, QdKeywordTableId table, QdSymbolType type) {
  if (point.skipToken(table, type, 0) != kQdParseStatusNormal) return false;
  point.backup();
  return true;
}

bool StandsBeforeElse(QdScriptPoint &point) {
  return StandsBefore(point, kQdKeywordTableCommands, kQdSymbolTypeElse);
}

// The statement and expression levels the parse is inside.
uint32_t gParseNestingLevels[2] = {0, 0};

}  // namespace

uint32_t QdParseNesting::reach = 0;

// Levels are counted before they are stored, so the outermost scope of a kind has level 1; with
// the limit at 1000, level 1000 is still allowed and 1001 is refused. The kind is the index into
// the counters, so a new kind needs another counter.
QdParseNesting::QdParseNesting(QdParseNestingKind kind)
    : kind_(kind), level_(++gParseNestingLevels[kind]) {}

QdParseNesting::~QdParseNesting() {
  // Inner scopes end first, so the maximum comes from the deepest one: with expressions nested
  // three deep, level 3 sets `reach` to 3 and levels 2 and 1 leave it alone. Nothing here lowers
  // it; whoever measures an expression must reset it beforehand.
  if (kind_ == kQdParseNestingExpression && reach < level_) reach = level_;
  // The level is given back even when `allowed` refused it, because the constructor counted it
  // unconditionally.
  --gParseNestingLevels[kind_];
}

bool QdParseNesting::allowed(QdScriptPoint &point) const {
  if (level_ <= kQdParseNestingLimit) return true;
  Fail(point, kQdParseErrorNestingTooDeep);
  return false;
}

// The node owns both operands, and deleting them recurses down the tree, so an operand may hang
// under one parent only. `parent` is a plain back link and is not deleted.
QdExpression::~QdExpression() {
  delete left;
  delete right;
}

void QdExpression::initPoint(const QdScriptPoint &point) {
  line = point.getErrorLine();
  column = point.getErrorColumn();
}

// The point stands after the command word, its current token.
void QdStatement::initPoint(const QdScriptPoint &point) {
  line = point.getErrorLine();
  column = point.getTokenColumn();
}

QdParseStatus QdExpression::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdExpression::eval(QdExecContext &ctx, QdExecValue &r_value) {
  // A class of this build without an evaluation: the statement fails instead of the process.
  ctx.throwError(kQdExecErrorNotAvailable);
}

bool QdExpression::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  eval(ctx, r_value);
  // A number is accepted only when no error is pending. Otherwise whatever eval produced stays in
  // `r_value`, and the caller has to deal with it.
  if (r_value.type != kQdExecValueTypeDouble || ctx.hasError()) return false;
  r_number = r_value.payload.doubleValue;
  // The number has moved to `r_number`, so the value is emptied and the caller has nothing left in
  // it to release.
  r_value.type = kQdExecValueTypeNone;
  r_value.payload.bits = 0;
  return true;
}

// Raises no error: false alone tells the caller that this node gives no container.
bool QdExpression::evalContainer(QdExecContext &ctx, QdContainer &r_container) {
  return false;
}

bool QdExpression::evalKey(QdExecContext &ctx, uint16_t code, QdKeyText &r_text,
                           QdValueRef *r_value) {
  // The base never writes to `r_text`; its result comes back through `r_value`, so callers must
  // look there before they use the text.
  return ctx.evalExprAsValue(this, code, r_value);
}

QdParseStatus QdStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  return kQdParseStatusNormal;
}

void QdStatement::exec(QdExecContext &ctx) {
  // A statement of this build without an execution fails rather than doing nothing silently.
  ctx.throwError(kQdExecErrorNotAvailable);
}

bool QdExpressionEvalAs(QdExpression *expression, QdExecContext &ctx, QdExecValueType type,
                        QdExecPayload &r_payload) {
  QdExecValue value;
  expression->eval(ctx, value);
  if (ctx.hasError()) {
    // A failed evaluation may have left a value behind, which is released here because it never
    // reaches the conversion. On the other path the payload is handed to convertToType and not
    // released here.
    QdExecValueRelease(value);
    return false;
  }
  return ctx.convertToType(value.type, value.payload, type, r_payload);
}

void QdExpressionDeleteAll(QdExpression **expressions, uint32_t count) {
  while (count > 0) {
    --count;
    delete expressions[count];
    // Cleared entries leave no dangling pointers in the caller's array, and a second call over it
    // would delete only nulls.
    expressions[count] = nullptr;
  }
}

void QdStatementListDelete(QdStatement *first) {
  while (first != nullptr) {
    // The link is read before its node is deleted. Walking in a loop, rather than having each node
    // delete its successor, keeps the stack flat however long the chain is.
    QdStatement *next = first->next;
    delete first;
    first = next;
  }
}

void QdParameterListDelete(QdParameter *first) {
  while (first != nullptr) {
    QdParameter *next = first->next;
    delete first;
    first = next;
  }
}

// After a failure the parameters already parsed stay in `r_params`, counted by `r_count`, and
// belong to the caller, as parseCountedParameters shows by deleting them. Entries from `r_count`
// on are not written.
QdParseStatus QdExpression::parseParameterList(QdScriptPoint &point, QdExpression *r_params[7],
                                               uint16_t &r_count) {
  initPoint(point);
  r_count = 0;
  if (!NextIsFactor(point, kQdSymbolTypeBeginGroup)) return Fail(point, kQdParseErrorNoOpenParen);
  if (NextIsFactor(point, kQdSymbolTypeEndGroup)) return kQdParseStatusNormal;
  for (;;) {
    QdExpression *param = nullptr;
    if (point.parseExpression(false, false, param) != kQdParseStatusNormal) {
      // A failed parse may leave a partly built expression. It is not in the array yet, so the
      // caller could not find it to delete it.
      delete param;
      return Fail(point, kQdParseErrorBadParameter);
    }
    r_params[r_count++] = param;
    if (NextIsFactor(point, kQdSymbolTypeEndGroup)) return kQdParseStatusNormal;
    QdTokenClass token_class;
    // The closing parenthesis is tested first, so seven parameters followed by ")" pass. With
    // anything else after the seventh the parse stops here, before an eighth could be stored past
    // the array. A list that breaks off early, such as "(a" at the end of the line, gets this same
    // code.
    if (r_count == kMaxFunctionParameters || point.next(token_class) != kQdParseStatusNormal)
      return Fail(point, kQdParseErrorTooManyParameters);
    if (token_class != kQdTokenClassComma) return Fail(point, kQdParseErrorNoComma);
  }
}

QdParseStatus QdExpression::parseOfParameter(QdScriptPoint &point, bool required,
                                             QdExpression *&r_param) {
  initPoint(point);
  r_param = nullptr;
  // Without "of" the result depends on `required`: either an error, or success with `r_param`
  // null. When "of" is there, a bad operand is an error in both cases.
  if (NextIsFactor(point, kQdSymbolTypeOf)) {
    if (point.parseExpression(true, false, r_param) != kQdParseStatusNormal) {
      delete r_param;
      r_param = nullptr;
      return Fail(point, kQdParseErrorBadParameter);
    }
    return kQdParseStatusNormal;
  }
  return required ? Fail(point, kQdParseErrorNoOf) : kQdParseStatusNormal;
}

QdParseStatus QdExpression::parseCountedParameters(QdScriptPoint &point, uint16_t min_count,
                                                   uint16_t max_count, QdExpression **r_params) {
  QdExpression *params[kMaxFunctionParameters] = {};
  uint16_t count = 0;
  QdParseStatus status = parseParameterList(point, params, count);
  // A wrong count is treated like a failed parse and everything is deleted. With a minimum of 1
  // and a maximum of 2, both "()" and "(a,b,c)" end here, with 0 and 3 parameters.
  if (status != kQdParseStatusNormal || count < min_count || count > max_count) {
    QdExpressionDeleteAll(params, count);
    return kQdParseStatusError;
  }
  // Copies `max_count` entries and not `count`: the array began as all nulls, so missing optional
  // parameters arrive as null. `max_count` must not exceed seven, and `r_params` needs room for
  // that many. After an error `r_params` is not touched.
  for (uint16_t i = 0; i < max_count; ++i) r_params[i] = params[i];
  return kQdParseStatusNormal;
}

QdParseStatus QdExpression::parseNoParameters(QdScriptPoint &point) {
  // With a maximum of 0 nothing is copied, so the null array is never written through.
  return parseCountedParameters(point, 0, 0, nullptr);
}

// After "the", an optional "of" and a full expression.
static QdParseStatus ParseTheOfExpression(QdExpression &node, QdScriptPoint &point,
                                          QdExpression *&r_param) {
  // The parenthesised forms record the position inside parseParameterList; this path does not go
  // through it and has to do so itself.
  node.initPoint(point);
  r_param = nullptr;
  if (!NextIsFactor(point, kQdSymbolTypeOf)) return kQdParseStatusNormal;
  if (point.parseExpression(false, false, r_param) != kQdParseStatusNormal) {
    delete r_param;
    r_param = nullptr;
    return Fail(point, kQdParseErrorBadParameter);
  }
  return kQdParseStatusNormal;
}

QdParseStatus QdExpression::parseOptionalParameter(QdScriptPoint &point, bool the_form,
                                                   QdExpression *&r_param) {
  if (the_form) return ParseTheOfExpression(*this, point, r_param);
  // Starts as null because parseCountedParameters writes nothing on failure; `r_param` is then
  // null and not a stale pointer.
  QdExpression *params[1] = {};
  QdParseStatus status = parseCountedParameters(point, 0, 1, params);
  r_param = params[0];
  return status;
}

QdParseStatus QdExpression::parseOneParameter(QdScriptPoint &point, bool the_form,
                                              QdExpression *&r_param) {
  if (the_form) return parseOfParameter(point, true, r_param);
  QdExpression *params[1] = {};
  QdParseStatus status = parseCountedParameters(point, 1, 1, params);
  r_param = params[0];
  return status;
}

QdParseStatus QdExpression::parseOneOrTwoParametersOf(QdScriptPoint &point, bool the_form,
                                                      QdExpression *&r_first,
                                                      QdExpression *&r_second) {
  // The form after "the" can give only one operand, so the second is cleared before the two forms
  // part.
  r_second = nullptr;
  if (the_form) return ParseTheOfExpression(*this, point, r_first);
  QdExpression *params[2] = {};
  // An empty list is accepted, just as a missing "of" is in the other form.
  // parseOneOrTwoParameters insists on the first parameter in both forms.
  QdParseStatus status = parseCountedParameters(point, 0, 2, params);
  r_first = params[0];
  r_second = params[1];
  return status;
}

QdParseStatus QdExpression::parseOneOrTwoParameters(QdScriptPoint &point, bool the_form,
                                                    QdExpression *&r_first,
                                                    QdExpression *&r_second) {
  r_second = nullptr;
  if (the_form) return parseOfParameter(point, true, r_first);
  QdExpression *params[2] = {};
  QdParseStatus status = parseCountedParameters(point, 1, 2, params);
  r_first = params[0];
  r_second = params[1];
  return status;
}

// Unlike parseParameterList this sets no limit on the count. Nodes are linked as they are made,
// and after an error the partial chain is left in `r_first` for the caller to delete.
QdParseStatus QdExpression::parseParameterChain(QdScriptPoint &point, QdParameter *&r_first) {
  initPoint(point);
  r_first = nullptr;
  if (!NextIsFactor(point, kQdSymbolTypeBeginGroup)) return Fail(point, kQdParseErrorNoOpenParen);
  if (NextIsFactor(point, kQdSymbolTypeEndGroup)) return kQdParseStatusNormal;
  QdParameter **tail = &r_first;
  for (;;) {
    // The node joins the chain before it is parsed, so a failure inside its parse cannot leak it.
    QdParameter *param = new QdParameter;
    *tail = param;
    tail = &param->next;
    if (!param->parse(point)) return Fail(point, kQdParseErrorBadParameter);
    if (NextIsFactor(point, kQdSymbolTypeEndGroup)) return kQdParseStatusNormal;
    QdTokenClass token_class;
    // No count is checked here: this code means that no further token could be read where a comma
    // or ")" was due.
    if (point.next(token_class) != kQdParseStatusNormal)
      return Fail(point, kQdParseErrorTooManyParameters);
    if (token_class != kQdTokenClassComma) return Fail(point, kQdParseErrorNoComma);
    // For "f(a,)" the chain gets two nodes, the second never parsed. parseParameterList makes no
    // such test and goes straight on to parse an expression after a comma.
    if (NextIsFactor(point, kQdSymbolTypeEndGroup)) {
      // A trailing comma gives one more, empty, parameter.
      *tail = new QdParameter;
      return kQdParseStatusNormal;
    }
  }
}

QdParseStatus QdStatement::parseParameters(QdScriptPoint &point, QdParameter *&r_first) {
  initPoint(point);
  r_first = nullptr;
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
    return kQdParseStatusNormal;
  // The token was read only to see whether the statement ends here; it is put back so that the
  // test for "else" and the first parameter see it.
  point.backup();
  if (StandsBeforeElse(point)) return kQdParseStatusNormal;
  QdParameter **tail = &r_first;
  for (;;) {
    QdParameter *param = new QdParameter;
    *tail = param;
    tail = &param->next;
    if (!param->parse(point)) return Fail(point, kQdParseErrorBadCommandParameter);
    status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
      return kQdParseStatusNormal;
    if (status != kQdParseStatusNormal) return Fail(point, kQdParseErrorUnreadableParameter);
    if (token_class == kQdTokenClassComma) {
      QdTokenClass after;
      // Looks past the comma so that a statement ending in one is refused, instead of an empty
      // parameter being parsed. Any other token is put back for the next round.
      QdParseStatus ahead = point.next(after);
      if (ahead == kQdParseStatusEndOfLine || ahead == kQdParseStatusEndOfFile)
        return Fail(point, kQdParseErrorBadCommandParameter);
      point.backup();
      continue;
    }
    point.backup();
    // With no comma after a parameter, "else" is the one word that may follow; it stays unread for
    // whoever parses the rest of the line.
    if (StandsBeforeElse(point)) return kQdParseStatusNormal;
    return Fail(point, kQdParseErrorBadSeparator);
  }
}

QdParseStatus QdStatement::parseChunkList(QdScriptPoint &point, bool destination,
                                          QdChunk *&r_first) {
  r_first = nullptr;
  QdChunk **tail = &r_first;
  // Tells an empty list from a broken one: the line ending before the first chunk is fine, but
  // ending right after "and" is an error.
  bool after_and = false;
  for (;;) {
    if (StandsBeforeElse(point)) return kQdParseStatusNormal;
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
      return after_and ? Fail(point, kQdParseErrorBadChunkList) : kQdParseStatusNormal;
    if (status != kQdParseStatusNormal) return kQdParseStatusError;
    point.backup();
    // Linked before parsing, so that after an error the caller's chain also holds the chunk that
    // failed.
    QdChunk *chunk = new QdChunk(destination);
    *tail = chunk;
    tail = &chunk->next;
    if (chunk->parse(point, false) != kQdParseStatusNormal)
      return Fail(point, kQdParseErrorBadChunkList);
    // Both words end the list and are left unread, because they belong to the surrounding command.
    if (StandsBeforeElse(point) || StandsBefore(point, kQdKeywordTableFactors, kQdSymbolTypeTo))
      return kQdParseStatusNormal;
    // Here the match is consumed, so the next round starts at the following chunk.
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, kQdOperatorAnd) ==
        kQdParseStatusNormal) {
      after_and = true;
      continue;
    }
    status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
      return kQdParseStatusNormal;
    return Fail(point, kQdParseErrorChunkListSeparator);
  }
}

bool QdStatement::tryParseOperand(
    QdScriptPoint &point, QdExpression *&r_operand,
    const std::function<QdParseStatus(QdScriptPoint &, QdExpression *&)> &parse) {
  QdScriptPoint start;
  // The copy is taken before anything is read, since the trial may run over many tokens and a
  // single backup would not undo that.
  start.initCopy(point);
  r_operand = nullptr;
  // A counter and not a flag, so trials can nest. Each increment needs its decrement, so nothing
  // between the two may leave the function.
  ++gErrorLock;
  const bool parsed = parse(point, r_operand) == kQdParseStatusNormal;
  --gErrorLock;
  if (parsed) return true;
  // `parse` must leave in `r_operand` either null or an expression it has not deleted itself, or
  // this would delete it twice.
  delete r_operand;
  r_operand = nullptr;
  point.assign(start);
  return false;
}

// Bits are added to `x_keys` without clearing it first, so the caller has to start it at 0. A
// repeated key changes nothing, and a shift key with an alt key gives 1 | 4 = 5.
QdParseStatus QdStatement::parseModifierKeys(QdScriptPoint &point, uint16_t &x_keys) {
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status != kQdParseStatusNormal) return Fail(point, kQdParseErrorNoModifierKey);
    const QdKeywordEntry *row;
    // The names are not compared here: the token just read must be a function keyword, and its id
    // selects the bit, so synonyms that share an id need no case of their own.
    if (point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal ||
        row->type != kQdSymbolTypeFunction)
      return Fail(point, kQdParseErrorBadModifierKey);
    switch (row->which) {
      case 205:  // shiftkey
        x_keys |= 1;
        break;
      case 41:  // cmdkey, commandkey
      case 47:  // controlkey, ctrlkey
        x_keys |= 2;
        break;
      case 158:  // altkey, optionkey
        x_keys |= 4;
        break;
      default:
        return Fail(point, kQdParseErrorBadModifierKey);
    }
    status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine || status == kQdParseStatusEndOfFile)
      return kQdParseStatusNormal;
    // After a comma another key is required; if the line ends there, the next round fails with the
    // missing-key error.
    if (status == kQdParseStatusNormal && token_class == kQdTokenClassComma) continue;
    if (status == kQdParseStatusNormal) {
      // Only a token that was really read is put back; an unreadable one goes straight to the
      // error.
      point.backup();
      if (StandsBeforeElse(point)) return kQdParseStatusNormal;
    }
    return Fail(point, kQdParseErrorBadSeparator);
  }
}

QdParseStatus QdStatement::parseInTime(QdScriptPoint &point, QdExpression *&r_time,
                                       uint16_t &r_unit) {
  // Without "in" this succeeds and leaves `r_time` and `r_unit` as they were, so the caller must
  // give them defaults beforehand.
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeIn, 0) != kQdParseStatusNormal)
    return kQdParseStatusNormal;
  // Whatever a failed parse leaves in `r_time` is not deleted here; it stays with the caller.
  if (point.parseExpression(false, true, r_time) != kQdParseStatusNormal)
    return Fail(point, kQdParseErrorBadInTime);
  // Seconds are recognised under two kinds of keyword, function 192 and chunk 12, and both are
  // reported as 192, so callers compare against one id.
  constexpr uint16_t kMilliseconds = 129, kSeconds = 192, kTicks = 237, kSecondChunk = 12;
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeFunction, kMilliseconds) ==
      kQdParseStatusNormal) {
    r_unit = kMilliseconds;
  } else if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeFunction, kSeconds) ==
                 kQdParseStatusNormal ||
             point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeChunk, kSecondChunk) ==
                 kQdParseStatusNormal) {
    r_unit = kSeconds;
  } else {
    // The result is ignored on purpose: a ticks keyword is consumed when present, and a time
    // without a unit counts as ticks too. So "in 500 milliseconds" gives 129 and "in 30" gives
    // 237.
    point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeFunction, kTicks);
    r_unit = kTicks;
  }
  return kQdParseStatusNormal;
}
