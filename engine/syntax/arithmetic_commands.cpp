// The arithmetic commands and their registration (see arithmetic_commands.h).
#include "engine/syntax/arithmetic_commands.h"

#include "engine/exec/exec_arithmetic.h"
#include "engine/script/container.h"
#include "engine/script/exec_value.h"
#include "engine/script/syntax_factory.h"
#include "engine/script/var_ref.h"
#include "engine/syntax/operand_value.h"

namespace {

// Per command: the parse codes of its three elements in the order written, and the execution
// codes of the source, the destination, an array into a number and the store.
struct CommandCodes {
  // In the order the words are written, so for multiply parse[0] belongs to the destination, while
  // for add it belongs to the source.
  uint16_t parse[3];
  uint16_t source;
  uint16_t destination;
  uint16_t mismatch;
  uint16_t store;
};

// Indexed directly by kind_, so the rows must stay in the order of QdArithmeticStatement::Kind:
// add, subtract, multiply, divide. A row out of place would report another command's codes.
constexpr CommandCodes kCodes[] = {
    {{7, 8, 6}, 10, 9, 12, 11},             // add source [to] destination
    {{405, 406, 404}, 579, 578, 581, 580},  // subtract source [from] destination
    {{252, 254, 253}, 334, 333, 336, 335},  // multiply destination [by] source
    {{80, 82, 81}, 149, 148, 151, 150},     // divide destination [by] source
};

// One command's three routines, chosen in exec by the operand shapes: number with number, array
// with number, array with array. No entry takes a number destination with an array source, because
// exec refuses that pair first.
struct Routines {
  void (*numbers)(QdExecContext &, double, double, double &);
  void (*arrayByNumber)(QdExecContext &, QdArrayRef, double, QdArrayRef &);
  void (*arrays)(QdExecContext &, QdArrayRef, QdArrayRef, QdArrayRef &);
};

// Indexed by kind_ like kCodes, so both tables must change together with the enum.
constexpr Routines kRoutines[] = {
    {QdExecMathAddNumbers, QdExecMathAddNumberToArray, QdExecMathAddArrays},
    {QdExecMathSubtractNumbers, QdExecMathSubtractNumberFromArray, QdExecMathSubtractArrays},
    {QdExecMathMultiplyNumbers, QdExecMathMultiplyArrayByNumber, QdExecMathMultiplyArrayByArray},
    {QdExecMathDivideNumbers, QdExecMathDivideArrayByNumber, QdExecMathDivideArrayByArray},
};

// Returns the error status so that a caller can record its code and leave in a single return
// statement.
QdParseStatus Fail(QdScriptPoint &point, uint16_t code) {
  gParseErrors->addAtPoint(code, point);
  return kQdParseStatusError;
}

// The word between the operands is optional: only a failure to read a token is an error.
QdParseStatus SkipWord(QdScriptPoint &point, QdSymbolType type, uint16_t code) {
  QdTokenClass token_class;
  QdParseStatus status = point.next(token_class);
  if (status == kQdParseStatusError) return Fail(point, code);
  const QdKeywordEntry *row = nullptr;
  // Both the end of the tokens and a different word lead to backup, so the next element starts at
  // the unread token. "add 1 to x" consumes "to", while "add 1 x" gives "x" back for
  // parseDestination.
  if (status != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal || row->type != type)
    point.backup();
  return kQdParseStatusNormal;
}

QdParseStatus ParseSource(QdScriptPoint &point, uint16_t code, QdExpression *&r_source) {
  if (point.parseExpression(false, true, r_source) != kQdParseStatusNormal)
    return Fail(point, code);
  return kQdParseStatusNormal;
}

}  // namespace

QdArithmeticStatement::~QdArithmeticStatement() {
  delete destination_;
  delete source_;
}

// destination_ is set before its indexes are parsed, so when parseIndexes fails the destructor
// still frees the reference.
QdParseStatus QdArithmeticStatement::parseDestination(QdScriptPoint &point, uint16_t code) {
  QdTokenClass token_class;
  if (point.next(token_class) != kQdParseStatusNormal || token_class != kQdTokenClassIdentifier)
    return Fail(point, code);
  if (point.findVariable(point.getTokenName(), destination_) != kQdParseStatusNormal ||
      destination_->parseIndexes(point) != kQdParseStatusNormal)
    return Fail(point, code);
  return kQdParseStatusNormal;
}

// Add and subtract name the source first, multiply and divide the destination first. The codes are
// passed by position, so "subtract 2 from x" uses 405 for the 2, 406 for "from" and 404 for x.
QdParseStatus QdArithmeticStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  const CommandCodes &codes = kCodes[kind_];
  if (kind_ == kAdd || kind_ == kSubtract) {
    if (ParseSource(point, codes.parse[0], source_) != kQdParseStatusNormal)
      return kQdParseStatusError;
    QdSymbolType word = kind_ == kAdd ? kQdSymbolTypeTo : kQdSymbolTypeFrom;
    if (SkipWord(point, word, codes.parse[1]) != kQdParseStatusNormal) return kQdParseStatusError;
    return parseDestination(point, codes.parse[2]);
  }
  if (parseDestination(point, codes.parse[0]) != kQdParseStatusNormal ||
      SkipWord(point, kQdSymbolTypePreposition, codes.parse[1]) != kQdParseStatusNormal)
    return kQdParseStatusError;
  return ParseSource(point, codes.parse[2], source_);
}

// Evaluates the source, then the destination, computes into a separate result and stores that
// last, so a failure on the way leaves the variable as it was.
void QdArithmeticStatement::exec(QdExecContext &ctx) {
  const CommandCodes &codes = kCodes[kind_];
  const Routines &routines = kRoutines[kind_];
  QdOperandValue source, target;
  if (!ctx.evalExprAsExecValue(source_, codes.source, source.value)) return;
  if (!QdOperandToNumberOrArray(ctx, source.value)) {
    ctx.throwError(codes.source);
    return;
  }
  // The container outlives the read because the result is written back through it at the end. The
  // subscripts are thus resolved once for both the read and the store.
  QdContainer container;
  if (!destination_->evalContainer(ctx, container) || !container.eval(ctx, target.value) ||
      !QdOperandToNumberOrArray(ctx, target.value)) {
    ctx.throwError(codes.destination);
    return;
  }
  if (source.isArray() && !target.isArray()) {
    ctx.throwError(codes.mismatch);
    return;
  }
  QdExecValue result;
  // An array destination gives an array result whether the source is a number or an array.
  if (target.isArray()) {
    QdArrayRef array = nullptr;
    if (!source.isArray()) {
      routines.arrayByNumber(ctx, target.value.payload.arrayRef, source.value.payload.doubleValue,
                             array);
    } else if (kind_ == kAdd) {
      // Add passes the source first and the other commands pass the destination first, matching
      // the operand order of "a + b" against "d - s" and "d / s".
      routines.arrays(ctx, source.value.payload.arrayRef, target.value.payload.arrayRef, array);
    } else {
      routines.arrays(ctx, target.value.payload.arrayRef, source.value.payload.arrayRef, array);
    }
    result.payload.arrayRef = array;
    result.type = kQdExecValueTypeArrayRef;
  } else {
    // a starts as the destination and b as the source. "subtract 3 from x" with x at 10 calls the
    // routine with 10, 3, while "add 3 to x" swaps them to 3, 10.
    double a = target.value.payload.doubleValue, b = source.value.payload.doubleValue;
    if (kind_ == kAdd) std::swap(a, b);
    routines.numbers(ctx, a, b, result.payload.doubleValue);
    result.type = kQdExecValueTypeDouble;
  }
  // The math routines return nothing, so the context is the place to learn that one failed. The
  // result is released here because it will not reach the container.
  if (ctx.hasError()) {
    QdExecValueRelease(result);
    return;
  }
  if (!container.setExecValue(ctx, result, kQdPutInto)) ctx.setStatus(kQdExecStatusError);
}

void QdSyntaxRegisterArithmeticCommands() {
  static const struct {
    QdCommandId id;
    QdArithmeticStatement::Kind kind;
  } kCommands[] = {{2, QdArithmeticStatement::kAdd},
                   {118, QdArithmeticStatement::kSubtract},
                   {69, QdArithmeticStatement::kMultiply},
                   {30, QdArithmeticStatement::kDivide}};
  for (const auto &command : kCommands) {
    // The factory passes the id back, and the lambda looks up its kind in the static table. Being
    // static, kCommands needs no capture and outlives this function.
    QdSyntaxRegisterStatement(command.id, [](QdCommandId id) -> QdStatement * {
      for (const auto &c : kCommands)
        if (c.id == id) return new QdArithmeticStatement(c.kind);
      return nullptr;
    });
  }
}
