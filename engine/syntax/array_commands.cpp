// Parsing and running of the arithmetic, combine and split, and key-set commands (see
// array_commands.h).
#include "engine/syntax/array_commands.h"

#include "engine/exec/exec.h"
#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"

namespace {

// The error codes of one arithmetic command, in the order of its syntax.
struct ArithmeticCodes {
  // For multiply and divide the first operand is the destination, so "first" and "second" follow
  // the script's word order, not the roles. Parsing "multiply x by 2" can report 252 for x, 254
  // for "by" and 253 for the 2.
  uint16_t first, word, second;    // parse: first operand, the word between, second operand
  uint16_t source, destination;    // exec
  uint16_t mismatch, store;
};

// Divide is the default, so an id outside the four commands would get its codes. ApplyToNumbers
// and the array switches in exec fall back to divide in the same way.
const ArithmeticCodes &CodesOf(QdCommandId id) {
  static const ArithmeticCodes kAdd = {7, 8, 6, 10, 9, 12, 11};
  static const ArithmeticCodes kSubtract = {405, 406, 404, 579, 578, 581, 580};
  static const ArithmeticCodes kMultiply = {252, 254, 253, 334, 333, 336, 335};
  static const ArithmeticCodes kDivide = {80, 82, 81, 149, 148, 151, 150};
  switch (id) {
    case kQdCommandIdAdd:
      return kAdd;
    case kQdCommandIdSubtract:
      return kSubtract;
    case kQdCommandIdMultiply:
      return kMultiply;
    default:
      return kDivide;
  }
}

// The first three parse codes serve both the combine and split parser and the set-operation
// parser, and kExecErrorCombine serves both exec methods. 579 to 581 also appear as execution
// codes of subtract without clashing, since these go to gParseErrors and those to ctx.throwError.
enum : uint16_t {
  kParseErrorNoVariable = 14,
  kParseErrorNoSeparator = 15,
  kParseErrorBadDelimiter = 16,
  kParseErrorBadAsSet = 523,
  kParseErrorNoDifference = 579,
  kParseErrorNotRecursive = 580,
  kParseErrorNoInto = 581,
  kExecErrorCombine = 23,
};

// Selectors passed to skipToken as its last argument. Each has meaning only together with the
// keyword table named in the same call.
constexpr uint16_t kRepeatWith = 7;
constexpr uint16_t kStartUsing = 8;
constexpr uint16_t kModifierRecursively = 24;

// An optional word: only a tokenizer failure at its place is an error (the code); another
// token, or none, is left for the next element.
bool SkipOptionalWord(QdScriptPoint &point, QdKeywordTableId table, QdSymbolType type,
                      uint16_t which, uint16_t code) {
  // A status of no match counts as success, so callers can't tell from the result whether the word
  // was there.
  QdParseStatus status = point.skipToken(table, type, which);
  if (status == kQdParseStatusError) {
    gParseErrors->addAtPoint(code, point);
    return false;
  }
  return true;
}

// An identifier naming a variable, with optional subscripts; null (nothing reported, the point
// backed up when the token was not a variable) otherwise.
QdVarRef *ParseVariable(QdScriptPoint &point) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal) return nullptr;
  QdVarRef *reference = nullptr;
  // Backing up lets the caller try the same token as something else, as parseDestination does when
  // it turns to a chunk.
  if (token_class != kQdTokenClassIdentifier ||
      point.findVariable(point.getTokenName(), reference) != kQdParseStatusNormal) {
    point.backup();
    return nullptr;
  }
  // Subscripts are parsed only when the point has a handler. The reference is not yet owned by a
  // statement here, so a failure must delete it before returning null.
  if (point.getHandler() != nullptr && reference != nullptr &&
      reference->parseIndexes(point) != kQdParseStatusNormal) {
    delete reference;
    return nullptr;
  }
  return reference;
}

}  // namespace

// When a chunk exists, destination_ is either null or a reference the chunk owns, so deleting both
// would free it twice.
QdArithmeticStatement::~QdArithmeticStatement() {
  delete source_;
  if (chunk_ != nullptr)
    delete chunk_;
  else
    delete destination_;
}

// Leaves one of two states for exec: destination_ set, for a variable, an element or a chunk that
// is a whole variable, or destination_ null with chunk_ holding the target.
QdParseStatus QdArithmeticStatement::parseDestination(QdScriptPoint &point, uint16_t code) {
  // A variable or an element of one; anything else is a chunk written to (text in a variable,
  // "item 2 of x").
  destination_ = ParseVariable(point);
  if (destination_ != nullptr) return kQdParseStatusNormal;
  // The chunk's own codes are held back: the command reports its destination code alone.
  chunk_ = new QdChunk(true);
  ++gErrorLock;
  QdParseStatus status = chunk_->parse(point, false);
  // The lock must be lowered before the code is added below, or the command's own code would be
  // held back with the chunk's.
  --gErrorLock;
  if (status != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(code, point);
    return kQdParseStatusError;
  }
  // Borrowing the chunk's reference lets exec take the variable path, including the in-place case,
  // in place of evaluating and writing a chunk.
  if (chunk_->isWholeVariable()) destination_ = chunk_->getRootVarRef();
  return kQdParseStatusNormal;
}

QdParseStatus QdArithmeticStatement::parseSource(QdScriptPoint &point, uint16_t code) {
  if (point.parseExpression(false, true, source_) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(code, point);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}

// Add and subtract read source, word, destination, while multiply and divide read destination,
// word, source. The codes go by position, so each branch hands codes.first to whichever operand it
// parses first.
QdParseStatus QdArithmeticStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  const ArithmeticCodes &codes = CodesOf(id_);
  if (id_ == kQdCommandIdAdd || id_ == kQdCommandIdSubtract) {
    if (parseSource(point, codes.first) != kQdParseStatusNormal) return kQdParseStatusError;
    bool word =
        id_ == kQdCommandIdAdd
            ? SkipOptionalWord(point, kQdKeywordTableFactors, kQdSymbolTypeTo, 0, codes.word)
            : SkipOptionalWord(point, kQdKeywordTableFactors, kQdSymbolTypeFrom, 0, codes.word);
    if (!word) return kQdParseStatusError;
    return parseDestination(point, codes.second);
  }
  if (parseDestination(point, codes.first) != kQdParseStatusNormal) return kQdParseStatusError;
  if (!SkipOptionalWord(point, kQdKeywordTableFactors, kQdSymbolTypePreposition, 0, codes.word))
    return kQdParseStatusError;
  return parseSource(point, codes.second);
}

namespace {

// The command's operation on a source and a destination number; false after an error.
bool ApplyToNumbers(QdExecContext &ctx, uint32_t command, double s, double d, double &r_out) {
  // Operand order matters for subtract and divide: "divide x by 4" with x at 20 has s = 4 and d =
  // 20, and the routine gets 20, then 4. Add alone takes the source first.
  switch (command) {
    case kQdCommandIdAdd:
      QdExecMathAddNumbers(ctx, s, d, r_out);
      break;
    case kQdCommandIdSubtract:
      QdExecMathSubtractNumbers(ctx, d, s, r_out);
      break;
    case kQdCommandIdMultiply:
      QdExecMathMultiplyNumbers(ctx, d, s, r_out);
      break;
    default:
      QdExecMathDivideNumbers(ctx, d, s, r_out);
  }
  return !ctx.hasError();
}

}  // namespace

// Reads both operands as a number or an array, computes into a separate result, and stores it by
// the route the destination allows: in place, through the element target, or into the chunk.
// Nothing is stored once an error is set.
void QdArithmeticStatement::exec(QdExecContext &ctx) {
  const ArithmeticCodes &codes = CodesOf(id_);
  QdExecValue source, destination;
  double number;
  // On success the number arrives in its own variable and is put into source, so the code below
  // sees one form. On failure without an error, source holds the evaluated value, which may still
  // convert to a number or an array.
  if (source_->evalNumber(ctx, number, source)) {
    source.type = kQdExecValueTypeDouble;
    source.payload.doubleValue = number;
  } else if (ctx.hasError() || !ctx.convertToNumberOrArray(source)) {
    // A failed evaluation raises the code for the operand, and the command raises it again.
    if (ctx.hasError()) ctx.throwError(codes.source);
    QdExecValueRelease(source);
    ctx.throwError(codes.source);
    return;
  }
  // A destination naming a whole variable is read and written in place, without a container;
  // text of a chunk is read as the chunk's value.
  QdVariable *whole = destination_ != nullptr ? destination_->findWholeVariable(ctx) : nullptr;
  // Both values are doubles here, so the early return has nothing to release. When the operation
  // fails, storeDouble is skipped and the variable keeps its old number.
  if (whole != nullptr && source.type == kQdExecValueTypeDouble &&
      whole->getExecValue().type == kQdExecValueTypeDouble) {
    // Both numbers already: the counted loops' common case, computed and stored in place.
    double s = source.payload.doubleValue, d = whole->getExecValue().payload.doubleValue;
    double out = 0;
    if (ApplyToNumbers(ctx, id_, s, d, out)) whole->storeDouble(ctx, out);
    return;
  }
  // Filled only when the destination is an element. It is kept until the end because the result is
  // stored through the same target that was read.
  QdElementTarget target;
  bool read = whole != nullptr                ? whole->copyExecValue(destination)
              : destination_ != nullptr ? destination_->evalTarget(ctx, target) &&
                                              target.eval(ctx, destination)
                                        : ctx.evalExprAsExecValue(chunk_, codes.destination,
                                                                  destination);
  // destination is released even when the read failed, as it may have been read and then refused
  // by the conversion.
  if (!read || !ctx.convertToNumberOrArray(destination)) {
    QdExecValueRelease(source);
    QdExecValueRelease(destination);
    ctx.throwError(codes.destination);
    return;
  }
  // A number may be applied to an array, but not an array to a number: "add 1 to tArray" goes on,
  // while "add tArray to tNumber" raises 12.
  bool source_array = source.type == kQdExecValueTypeArrayRef;
  bool destination_array = destination.type == kQdExecValueTypeArrayRef;
  if (source_array && !destination_array) {
    // Only source needs releasing, since the destination is known to be a number on this path.
    QdExecValueRelease(source);
    ctx.throwError(codes.mismatch);
    return;
  }
  QdExecValue result;
  if (destination_array) {
    QdArrayRef d = destination.payload.arrayRef, out = nullptr;
    if (source_array) {
      QdArrayRef s = source.payload.arrayRef;
      // The order of operands mirrors ApplyToNumbers: the source comes first for add, the
      // destination first for the rest.
      switch (id_) {
        case kQdCommandIdAdd:
          QdExecMathAddArrays(ctx, s, d, out);
          break;
        case kQdCommandIdSubtract:
          QdExecMathSubtractArrays(ctx, d, s, out);
          break;
        case kQdCommandIdMultiply:
          QdExecMathMultiplyArrayByArray(ctx, d, s, out);
          break;
        default:
          QdExecMathDivideArrayByArray(ctx, d, s, out);
      }
    } else {
      double s = source.payload.doubleValue;
      // Remembered so that the check after the switch can tell a failure that recorded its own
      // code from one that did not. Without the comparison, a routine's specific code would be
      // followed by the destination code as well.
      const uint16_t errors_before = gExecErrors->getCount();
      switch (id_) {
        case kQdCommandIdAdd:
          QdExecMathAddNumberToArray(ctx, d, s, out);
          break;
        case kQdCommandIdSubtract:
          QdExecMathSubtractNumberFromArray(ctx, d, s, out);
          break;
        case kQdCommandIdMultiply:
          QdExecMathMultiplyArrayByNumber(ctx, d, s, out);
          break;
        default:
          QdExecMathDivideArrayByNumber(ctx, d, s, out);
      }
      // An element that is no number fails the walk without a code of its own: the
      // destination is what held it.
      if (ctx.hasError() && gExecErrors->getCount() == errors_before)
        ctx.throwError(codes.destination);
    }
    result.type = kQdExecValueTypeArrayRef;
    result.payload.arrayRef = out;
  } else {
    double s = source.payload.doubleValue, d = destination.payload.doubleValue, out = 0;
    // The returned flag can be ignored because ctx.hasError() is tested below for numbers and
    // arrays alike.
    ApplyToNumbers(ctx, id_, s, d, out);
    result.type = kQdExecValueTypeDouble;
    result.payload.doubleValue = out;
  }
  // Released only after the routines have run, since d and s above are plain references into these
  // values, and before the error test, so that success and failure both pass through here.
  QdExecValueRelease(source);
  QdExecValueRelease(destination);
  // A null array without an error also counts as failure. The status is then set by hand, so the
  // statement doesn't end as if it had succeeded.
  if (ctx.hasError() || (result.type == kQdExecValueTypeArrayRef && result.payload.arrayRef == nullptr)) {
    QdExecValueRelease(result);
    if (!ctx.hasError()) ctx.setStatus(kQdExecStatusError);
    return;
  }
  // destination_ is null only when parseDestination kept a chunk that is not a whole variable, so
  // chunk_ is set here.
  if (destination_ == nullptr) {
    storeIntoChunk(ctx, result, codes.store);
    return;
  }
  // Uses the same route as the read: the variable itself when it is whole, otherwise the element
  // target filled earlier.
  bool stored = whole != nullptr ? whole->setExecValue(ctx, result, kQdNoPath, kQdPutInto)
                                 : target.setExecValue(ctx, result);
  if (!stored) ctx.setStatus(kQdExecStatusError);
  QdExecValueRelease(result);
}

// The chunk accepts a value reference, so the number or array is boxed first. A failure in boxing
// or in writing raises the same store code.
void QdArithmeticStatement::storeIntoChunk(QdExecContext &ctx, QdExecValue &result,
                                           uint16_t code) {
  QdAutoRef<QdValueRef> boxed;
  if (!QdExecValueToValueRef(ctx, result.type, result.payload, &boxed) ||
      !chunk_->putValue(ctx, kQdPrepositionInto, boxed))
    ctx.throwError(code);
}

// Accepts a variable, then one of "with", "by" or "using", then "row", "column" or one or two
// delimiters, and finally an optional "as set".
QdParseStatus QdCombineStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  variable_ = ParseVariable(point);
  if (variable_ == nullptr) {
    gParseErrors->addAtPoint(kParseErrorNoVariable, point);
    return kQdParseStatusError;
  }
  // The three words live in different keyword tables, so each needs its own skipToken call. Unlike
  // the separator of the arithmetic commands, one of them is required.
  if (point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, kRepeatWith) !=
          kQdParseStatusNormal &&
      point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionBy) !=
          kQdParseStatusNormal &&
      point.skipToken(kQdKeywordTableStartTargets, kQdSymbolTypeUndefined, kStartUsing) !=
          kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kParseErrorNoSeparator, point);
    return kQdParseStatusError;
  }
  QdTokenClass token_class;
  // "row" and "column" are compared as plain identifiers before any expression is tried, so a
  // variable with one of these names can't serve as a bare delimiter here. Any other token is
  // backed up and read as an expression.
  if (point.next(token_class) == kQdParseStatusNormal && token_class == kQdTokenClassIdentifier &&
      (point.tokenIs("row") || point.tokenIs("column"))) {
    mode_ = point.tokenIs("row") ? kRow : kColumn;
  } else {
    point.backup();
    if (point.parseExpression(true, false, primary_) != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(kParseErrorBadDelimiter, point);
      return kQdParseStatusError;
    }
    // The second delimiter is optional, but once "and" has been consumed a missing expression is
    // an error.
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeBinaryOperator, kQdOperatorAnd) ==
            kQdParseStatusNormal &&
        point.parseExpression(true, false, secondary_) != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(kParseErrorBadDelimiter, point);
      return kQdParseStatusError;
    }
  }
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionAs) !=
      kQdParseStatusNormal)
    return kQdParseStatusNormal;
  // A set takes a single delimiter, so "by comma and colon as set" is refused with the same code
  // as an "as" without "set".
  if (secondary_ != nullptr || point.skipToken(kQdKeywordTableCommands, kQdSymbolTypeCommand,
                                               kQdCommandIdSet) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kParseErrorBadAsSet, point);
    return kQdParseStatusError;
  }
  asSet_ = true;
  return kQdParseStatusNormal;
}

// Works on a copy of the container's value and writes back at the end, so a failed conversion or
// routine leaves the variable unchanged.
void QdCombineStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> primary, secondary;
  if (mode_ == kExplicit) {
    if (!ctx.evalExprAsString(primary_, kExecErrorCombine, &primary) ||
        !ctx.evalOptionalExprAsStringOrNull(secondary_, kExecErrorCombine, &secondary))
      return;
  } else {
    // Fetched from the context on each run, not fixed at parse time, so the delimiter in force
    // when the statement runs is used. secondary stays null in these modes.
    primary = QdAutoRef<QdStringRef>::Retained(mode_ == kRow ? ctx.getRowDelimiter()
                                                             : ctx.getColumnDelimiter());
  }
  QdContainer container;
  if (!variable_->evalContainer(ctx, container)) {
    ctx.throwError(kExecErrorCombine);
    return;
  }
  QdAutoRef<QdValueRef> value;
  if (!container.copyValue(ctx, &value)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdValueRef result = nullptr;
  if (combine_) {
    QdAutoRef<QdArrayRef> array;
    if (!ctx.convertToArray(value, false, &array)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdStringRef text = nullptr;
    // The set form is tested before the mode because "row as set" is valid: it uses the row
    // delimiter held in primary. The plain row and column routines are not given a delimiter.
    if (asSet_)
      QdExecArraysCombineAsSet(ctx, array, primary, text);
    else if (mode_ == kRow)
      QdExecArraysCombineByRow(ctx, array, text);
    else if (mode_ == kColumn)
      QdExecArraysCombineByColumn(ctx, array, text);
    else
      QdExecArraysCombineByDelimiters(ctx, array, primary, secondary, text);
    result = text;
  } else {
    QdAutoRef<QdStringRef> text;
    if (!QdExecConvertToString(ctx, value, &text)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdArrayRef array = nullptr;
    // Split has no branch for rows. In row mode primary already holds the row delimiter and
    // secondary is null, so splitting by delimiters covers it.
    if (asSet_)
      QdExecArraysSplitAsSet(ctx, text, primary, array);
    else if (mode_ == kColumn)
      QdExecArraysSplitByColumn(ctx, text, array);
    else
      QdExecArraysSplitByDelimiters(ctx, text, primary, secondary, array);
    result = array;
  }
  // Text or array, the result is handed to held before the error test, so that the early return
  // also gives up whatever the routine produced.
  QdAutoRef<QdValueRef> held(result);
  if (ctx.hasError()) return;
  if (held.get() == nullptr || !container.set(ctx, held, kQdPutInto))
    ctx.setStatus(kQdExecStatusError);
}

// Without "into", the left operand must be a variable, which also receives the result. With
// "into", the left operand may be an expression and a second variable receives it.
QdParseStatus QdSetOperationStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // Only the symmetric form has a second word: its command word is "symmetric", and "difference"
  // may follow.
  if (kind_ == 6 && !SkipOptionalWord(point, kQdKeywordTableCommands, kQdSymbolTypeCommand,
                                      kQdCommandIdDifference, kParseErrorNoDifference))
    return kQdParseStatusError;
  // A variable first; failing that, the left operand is an expression.
  ++gErrorLock;
  // ParseVariable can consume tokens before it returns null, so the start is kept and restored for
  // the expression attempt. Its errors are held back because failing here is an ordinary outcome.
  const char16_t *start = point.getPosition();
  target_ = ParseVariable(point);
  --gErrorLock;
  if (target_ == nullptr) {
    point.setPosition(start);
    if (point.parseExpression(false, true, source_) != kQdParseStatusNormal) {
      gParseErrors->addAtPoint(kParseErrorNoVariable, point);
      return kQdParseStatusError;
    }
  }
  // "by" is tried only when "with" did not match. Both are optional, unlike in combine and split.
  if (point.skipToken(kQdKeywordTableRepeatForms, kQdSymbolTypeUndefined, kRepeatWith) ==
          kQdParseStatusNoMatch &&
      !SkipOptionalWord(point, kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionBy,
                        kParseErrorNoSeparator))
    return kQdParseStatusError;
  if (point.parseExpression(true, false, operand_) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kParseErrorBadDelimiter, point);
    return kQdParseStatusError;
  }
  if (point.skipToken(kQdKeywordTableModifiers, kQdSymbolTypeUndefined, kModifierRecursively) ==
      kQdParseStatusNormal) {
    // Only union (1) and intersect (3) have a recursive form, numbered one higher, so the
    // increment below turns 1 into 2 and 3 into 4. Inserting a kind between a pair would break
    // this.
    if (kind_ != 1 && kind_ != 3) {
      gParseErrors->addAtPoint(kParseErrorNotRecursive, point);
      return kQdParseStatusError;
    }
    ++kind_;
  }
  if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionInto) ==
      kQdParseStatusNormal) {
    // The variable parsed first turns out to be only the left operand, so it moves to source_ and
    // frees target_ for the variable after "into". For "union a with b into c", source_ becomes a
    // and target_ becomes c.
    if (target_ != nullptr) {
      source_ = target_;
      target_ = nullptr;
    }
    target_ = ParseVariable(point);
    if (target_ == nullptr) {
      gParseErrors->addAtPoint(kParseErrorNoVariable, point);
      return kQdParseStatusError;
    }
    into_ = true;
  }
  // An expression on the left has no place to keep the result, so it needs "into".
  if (source_ != nullptr && !into_) {
    gParseErrors->addAtPoint(kParseErrorNoInto, point);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}

// The right operand is evaluated before the left one. With into_ the left value comes from source_
// and container stays unused, otherwise container supplies the left value and takes the result.
void QdSetOperationStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdValueRef> operand, left;
  if (!ctx.evalExprAsValue(operand_, kExecErrorCombine, &operand)) return;
  QdContainer container;
  if (into_) {
    if (!ctx.evalExprAsValue(source_, kExecErrorCombine, &left)) return;
  } else {
    if (!target_->evalContainer(ctx, container)) {
      ctx.throwError(kExecErrorCombine);
      return;
    }
    if (!container.copyValue(ctx, &left)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  QdValueRef result = nullptr;
  // Left comes first in each call, which matters for difference, where swapping the operands
  // changes the result. Kind 6 falls to the default.
  switch (kind_) {
    case 1:
      QdExecArraysUnion(ctx, left, operand, result);
      break;
    case 2:
      QdExecArraysUnionRecursively(ctx, left, operand, result);
      break;
    case 3:
      QdExecArraysIntersect(ctx, left, operand, result);
      break;
    case 4:
      QdExecArraysIntersectRecursively(ctx, left, operand, result);
      break;
    case 5:
      QdExecArraysDifference(ctx, left, operand, result);
      break;
    default:
      QdExecArraysSymmetricDifference(ctx, left, operand, result);
  }
  QdAutoRef<QdValueRef> held(result);
  if (ctx.hasError()) return;
  // A null result without an error is treated as a failed store, so the destination is not
  // overwritten with nothing.
  bool stored = held.get() != nullptr &&
                (into_ ? target_->set(ctx, held, kQdPutInto) : container.set(ctx, held, kQdPutInto));
  if (!stored) ctx.setStatus(kQdExecStatusError);
}

void QdSyntaxRegisterArrayCommands() {
  for (QdCommandId id :
       {kQdCommandIdAdd, kQdCommandIdSubtract, kQdCommandIdMultiply, kQdCommandIdDivide})
    QdSyntaxRegisterStatement(
        id, [](QdCommandId id) -> QdStatement * { return new QdArithmeticStatement(id); });
  for (QdCommandId id : {kQdCommandIdCombine, kQdCommandIdSplit})
    QdSyntaxRegisterStatement(id, [](QdCommandId id) -> QdStatement * {
      return new QdCombineStatement(id == kQdCommandIdCombine);
    });
  for (QdCommandId id :
       {kQdCommandIdUnion, kQdCommandIdIntersect, kQdCommandIdDifference, kQdCommandIdSymmetric})
    QdSyntaxRegisterStatement(id, [](QdCommandId id) -> QdStatement * {
      // Kinds 2 and 4 are absent because no command id stands for them. The parser reaches them
      // from 1 and 3 when it meets "recursively".
      uint32_t kind = id == kQdCommandIdUnion        ? 1
                      : id == kQdCommandIdIntersect  ? 3
                      : id == kQdCommandIdDifference ? 5
                                                     : 6;
      return new QdSetOperationStatement(kind);
    });
}
