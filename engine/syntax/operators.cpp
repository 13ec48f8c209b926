// The evaluations of the operator classes, and their registration by operator id.
#include "engine/syntax/operators.h"

#include <math.h>
#include <string.h>

#include <charconv>

#include "engine/exec/exec.h"
#include "engine/script/script.h"
#include "engine/syntax/operand_value.h"
#include "foundation/api/auto_ref.h"

namespace {

void StoreBool(QdExecContext &ctx, bool result, QdExecValue &r_value) {
  if (ctx.hasError()) return;
  r_value.payload.bits = 0;
  r_value.payload.boolValue = result;
  r_value.type = kQdExecValueTypeBool;
}

void StoreUInt(QdExecContext &ctx, uint32_t result, QdExecValue &r_value) {
  if (ctx.hasError()) return;
  r_value.payload.uintValue = result;
  r_value.type = kQdExecValueTypeUInt;
}

void StoreDouble(QdExecContext &ctx, double result, QdExecValue &r_value) {
  if (ctx.hasError()) return;
  r_value.payload.doubleValue = result;
  r_value.type = kQdExecValueTypeDouble;
}

// A missing operand (the sign form) is the number 0; otherwise the operand's own evaluation,
// made a number (in `r_number`) or an array (held by `r_operand`), or the code raised.
bool EvalNumberOrArray(QdExecContext &ctx, QdExpression *operand, uint16_t code,
                       QdOperandValue &r_operand, double &r_number) {
  if (operand == nullptr) {
    r_number = 0.0;
    return true;
  }
  if (operand->evalNumber(ctx, r_number, r_operand.value)) return true;
  if (ctx.hasError() || !QdOperandToNumberOrArray(ctx, r_operand.value)) {
    ctx.throwError(code);
    return false;
  }
  if (!r_operand.isArray()) r_number = r_operand.value.payload.doubleValue;
  return true;
}

typedef bool (*NumberRoutine)(QdExecContext &, double, double, double &);
typedef void (*ArrayNumberRoutine)(QdExecContext &, QdArrayRef, double, QdArrayRef &);
typedef void (*ArrayArrayRoutine)(QdExecContext &, QdArrayRef, QdArrayRef, QdArrayRef &);

struct ArithmeticForm {
  uint16_t leftCode;
  uint16_t rightCode;
  // Raised for a number with an array on the right; 0 where the operation commutes.
  uint16_t numberByArrayCode;
  ArrayNumberRoutine arrayByNumber;
  ArrayArrayRoutine arrays;
};

// The operation with an array on either side; the array result goes to `r_value`.
void EvalArrayArithmetic(QdExecContext &ctx, const ArithmeticForm &form, QdOperandValue &left,
                         double a, QdOperandValue &right, double b, QdExecValue &r_value) {
  QdArrayRef result = nullptr;
  if (left.isArray() && right.isArray()) {
    form.arrays(ctx, left.value.payload.arrayRef, right.value.payload.arrayRef, result);
  } else if (left.isArray()) {
    form.arrayByNumber(ctx, left.value.payload.arrayRef, b, result);
  } else if (form.numberByArrayCode == 0) {
    form.arrayByNumber(ctx, right.value.payload.arrayRef, a, result);
  } else {
    ctx.throwError(form.numberByArrayCode);
    return;
  }
  if (ctx.hasError()) {
    QdValueRelease(result);
    return;
  }
  r_value.payload.arrayRef = result;
  r_value.type = kQdExecValueTypeArrayRef;
}

// Makes an operand that did not read as a number at once a number (in `r_number`) or an array
// (held by `r_operand`), or raises the code.
bool FinishOperand(QdExecContext &ctx, uint16_t code, QdOperandValue &r_operand, double &r_number) {
  if (ctx.hasError() || !QdOperandToNumberOrArray(ctx, r_operand.value)) {
    ctx.throwError(code);
    return false;
  }
  if (!r_operand.isArray()) r_number = r_operand.value.payload.doubleValue;
  return true;
}

// The rest of an arithmetic node once an operand did not read as a number: the left one (and
// the right one is still to be evaluated), or the right one after a left number. The values
// are taken over.
[[gnu::noinline]] bool EvalArithmeticOperands(QdExecContext &ctx, const QdExpression &node,
                                              const ArithmeticForm &form, NumberRoutine numbers,
                                              bool left_is_number, double a,
                                              QdExecValue &left_value, double b,
                                              QdExecValue &right_value, double &r_number,
                                              QdExecValue &r_value) {
  QdOperandValue left, right;
  left.value = left_value;
  right.value = right_value;
  if (left_is_number) {
    if (!FinishOperand(ctx, form.rightCode, right, b)) return false;
  } else if (!FinishOperand(ctx, form.leftCode, left, a) ||
             !EvalNumberOrArray(ctx, node.right, form.rightCode, right, b)) {
    return false;
  }
  if (!left.isArray() && !right.isArray()) return numbers(ctx, a, b, r_number);
  EvalArrayArithmetic(ctx, form, left, a, right, b, r_value);
  return false;
}

// An arithmetic node read as a number: true with the result of two numbers, false with an
// array result in `r_value` or an error raised. Two operands that read as numbers at once, the
// common case, take no value at all; the number routine is a template argument so that each
// operator calls its own directly.
template <NumberRoutine kNumbers>
bool EvalArithmeticNumber(QdExecContext &ctx, const QdExpression &node, const ArithmeticForm &form,
                          double &r_number, QdExecValue &r_value) {
  double a = 0.0, b = 0.0;
  QdExecValue left_value, right_value;
  bool left_is_number = node.left == nullptr || node.left->evalNumber(ctx, a, left_value);
  if (left_is_number) {
    if (node.right == nullptr || node.right->evalNumber(ctx, b, right_value))
      return kNumbers(ctx, a, b, r_number);
  }
  return EvalArithmeticOperands(ctx, node, form, kNumbers, left_is_number, a, left_value, b,
                                right_value, r_number, r_value);
}

template <NumberRoutine kNumbers>
void EvalArithmetic(QdExecContext &ctx, const QdExpression &node, const ArithmeticForm &form,
                    QdExecValue &r_value) {
  double result;
  if (EvalArithmeticNumber<kNumbers>(ctx, node, form, result, r_value)) {
    r_value.payload.doubleValue = result;
    r_value.type = kQdExecValueTypeDouble;
  }
}

typedef void (*CompareRoutine)(QdExecContext &, QdValueRef, QdValueRef, bool &);

// What a comparison operator tests: its routine for any values, and its answer from the
// order of two numbers (equality for "=" and "<>").
struct Comparison {
  CompareRoutine routine;
  bool (*fromNumbers)(double x, double y);
};

// Numbers evaluated natively, and texts whose number is already cached on them (a number
// literal's is from its parse), compare without being boxed; the routines' numeric path gives
// the same answer, since such a value is never empty and reads as that number. The cache was
// read without octals, so with convertOctals on the texts take the routines' path.
bool NativeNumber(const QdExecContext &ctx, const QdExecValue &value, double &r_number) {
  switch (value.type) {
    case kQdExecValueTypeDouble:
      r_number = value.payload.doubleValue;
      return true;
    case kQdExecValueTypeInt:
      r_number = value.payload.intValue;
      return true;
    case kQdExecValueTypeUInt:
      r_number = value.payload.uintValue;
      return true;
    case kQdExecValueTypeNumberRef:
      r_number = QdNumberFetchAsReal(value.payload.numberRef);
      return true;
    case kQdExecValueTypeNameRef:
      return !ctx.getConvertOctals() &&
             QdStringGetNumericValue(QdNameGetString(value.payload.nameRef), &r_number);
    case kQdExecValueTypeStringRef:
      return !ctx.getConvertOctals() &&
             QdStringGetNumericValue(value.payload.stringRef, &r_number);
    default:
      return false;
  }
}

bool BoxOperand(QdExecContext &ctx, QdOperandValue &operand, uint16_t code,
                QdAutoRef<QdValueRef> &r_ref) {
  QdExecValue &value = operand.value;
  bool boxed = QdExecValueToValueRef(ctx, value.type, value.payload, &r_ref);
  value.type = kQdExecValueTypeNone;
  value.payload.bits = 0;
  if (!boxed) ctx.throwError(code);
  return boxed;
}

void EvalComparison(QdExecContext &ctx, const QdExpression &node, const Comparison &comparison,
                    QdExecValue &r_value) {
  QdOperandValue left, right;
  if (!ctx.evalExprAsExecValue(node.left, 198, left.value) ||
      !ctx.evalExprAsExecValue(node.right, 199, right.value))
    return;
  double x, y;
  if (NativeNumber(ctx, left.value, x) && NativeNumber(ctx, right.value, y)) {
    StoreBool(ctx, comparison.fromNumbers(x, y), r_value);
    return;
  }
  QdAutoRef<QdValueRef> left_ref, right_ref;
  if (!BoxOperand(ctx, left, 198, left_ref) || !BoxOperand(ctx, right, 199, right_ref)) return;
  bool result = false;
  comparison.routine(ctx, left_ref, right_ref, result);
  StoreBool(ctx, result, r_value);
}

constexpr Comparison kEqual = {QdExecLogicEvalIsEqualTo, QdExecLogicNumbersAreEqual};
constexpr Comparison kNotEqual = {QdExecLogicEvalIsNotEqualTo, [](double x, double y) {
                                    return !QdExecLogicNumbersAreEqual(x, y);
                                  }};
constexpr Comparison kLessThan = {QdExecLogicEvalLessThan, [](double x, double y) {
                                    return QdExecLogicCompareNumbers(x, y) < 0;
                                  }};
constexpr Comparison kLessThanOrEqual = {QdExecLogicEvalLessThanOrEqual, [](double x, double y) {
                                           return QdExecLogicCompareNumbers(x, y) <= 0;
                                         }};
constexpr Comparison kGreaterThan = {QdExecLogicEvalGreaterThan, [](double x, double y) {
                                       return QdExecLogicCompareNumbers(x, y) > 0;
                                     }};
constexpr Comparison kGreaterThanOrEqual = {
    QdExecLogicEvalGreaterThanOrEqual,
    [](double x, double y) { return QdExecLogicCompareNumbers(x, y) >= 0; }};

typedef void (*BitRoutine)(QdExecContext &, uint32_t, uint32_t, uint32_t &);

void EvalBitwise(QdExecContext &ctx, const QdExpression &node, uint16_t left_code,
                 uint16_t right_code, BitRoutine routine, QdExecValue &r_value) {
  uint32_t left, right, result;
  if (!ctx.evalExprAsUInt(node.left, left_code, &left) ||
      !ctx.evalExprAsUInt(node.right, right_code, &right))
    return;
  routine(ctx, left, right, result);
  StoreUInt(ctx, result, r_value);
}

typedef void (*TextRoutine)(QdExecContext &, QdStringRef, QdStringRef, QdStringRef *);

void EvalConcatenation(QdExecContext &ctx, const QdExpression &node, uint16_t left_code,
                       uint16_t right_code, TextRoutine routine, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> left, right;
  if (!ctx.evalExprAsString(node.left, left_code, &left) ||
      !ctx.evalExprAsString(node.right, right_code, &right))
    return;
  QdStringRef result = nullptr;
  routine(ctx, left, right, &result);
  if (ctx.hasError()) {
    QdValueRelease(result);
    return;
  }
  r_value.payload.stringRef = result;
  r_value.type = kQdExecValueTypeStringRef;
}

constexpr ArithmeticForm kPlus = {394, 395, 0, QdExecMathAddNumberToArray, QdExecMathAddArrays};
constexpr ArithmeticForm kTimes = {594, 595, 0, QdExecMathMultiplyArrayByNumber,
                                   QdExecMathMultiplyArrayByArray};
constexpr ArithmeticForm kMinus = {312, 313, 314, QdExecMathSubtractNumberFromArray,
                                   QdExecMathSubtractArrays};
constexpr ArithmeticForm kDiv = {155, 156, 157, QdExecMathDivArrayByNumber,
                                 QdExecMathDivArrayByArray};
constexpr ArithmeticForm kMod = {318, 319, 320, QdExecMathModArrayByNumber,
                                 QdExecMathModArrayByArray};
constexpr ArithmeticForm kOver = {375, 376, 377, QdExecMathDivideArrayByNumber,
                                  QdExecMathDivideArrayByArray};
constexpr ArithmeticForm kWrap = {643, 644, 645, QdExecMathWrapArrayByNumber,
                                  QdExecMathWrapArrayByArray};

}  // namespace

void QdGroupingOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  if (right == nullptr) {
    ctx.throwError(239);
    return;
  }
  ctx.evalExprAsExecValue(right, 239, r_value);
}

bool QdGroupingOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  if (right == nullptr) {
    ctx.throwError(239);
    return false;
  }
  if (right->evalNumber(ctx, r_number, r_value)) return true;
  if (ctx.hasError()) {
    QdExecValueRelease(r_value);
    ctx.throwError(239);
  }
  return false;
}

void QdNotOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  bool operand, result;
  if (!ctx.evalExprIsTrue(right, 339, &operand)) return;
  QdExecLogicEvalNot(ctx, operand, result);
  StoreBool(ctx, result, r_value);
}

void QdAndOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  bool first, second = false, result = false;
  if (!ctx.evalExprIsTrue(left, 14, &first)) return;
  if (first) {
    if (!ctx.evalExprIsTrue(right, 15, &second)) return;
    QdExecLogicEvalAnd(ctx, first, second, result);
  }
  StoreBool(ctx, result, r_value);
}

void QdOrOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  bool first, second = false, result = true;
  if (!ctx.evalExprIsTrue(left, 370, &first)) return;
  if (!first) {
    if (!ctx.evalExprIsTrue(right, 371, &second)) return;
    QdExecLogicEvalOr(ctx, first, second, result);
  }
  StoreBool(ctx, result, r_value);
}

void QdBitNotOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  uint32_t operand, result;
  if (!ctx.evalExprAsUInt(right, 340, &operand)) return;
  QdExecMathEvalBitNot(ctx, operand, result);
  StoreUInt(ctx, result, r_value);
}

void QdBitAndOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalBitwise(ctx, *this, 16, 17, QdExecMathEvalBitAnd, r_value);
}

void QdBitOrOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalBitwise(ctx, *this, 372, 373, QdExecMathEvalBitOr, r_value);
}

void QdBitXorOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalBitwise(ctx, *this, 630, 631, QdExecMathEvalBitXor, r_value);
}

void QdPowerOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  double base, exponent, result;
  if (!ctx.evalExprAsDouble(left, 400, &base) || !ctx.evalExprAsDouble(right, 401, &exponent))
    return;
  QdExecMathEvalPower(ctx, base, exponent, result);
  StoreDouble(ctx, result, r_value);
}

void QdPlusOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedAdd>(ctx, *this, kPlus, r_value);
}

bool QdPlusOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedAdd>(ctx, *this, kPlus, r_number, r_value);
}

void QdTimesOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedMultiply>(ctx, *this, kTimes, r_value);
}

bool QdTimesOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedMultiply>(ctx, *this, kTimes, r_number, r_value);
}

void QdMinusOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedSubtract>(ctx, *this, kMinus, r_value);
}

bool QdMinusOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedSubtract>(ctx, *this, kMinus, r_number, r_value);
}

void QdOverOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedDivide>(ctx, *this, kOver, r_value);
}

bool QdOverOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedDivide>(ctx, *this, kOver, r_number, r_value);
}

void QdDivOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedDiv>(ctx, *this, kDiv, r_value);
}

bool QdDivOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedDiv>(ctx, *this, kDiv, r_number, r_value);
}

void QdModOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedMod>(ctx, *this, kMod, r_value);
}

bool QdModOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedMod>(ctx, *this, kMod, r_number, r_value);
}

void QdWrapOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalArithmetic<QdExecMathCheckedWrap>(ctx, *this, kWrap, r_value);
}

bool QdWrapOperator::evalNumber(QdExecContext &ctx, double &r_number, QdExecValue &r_value) {
  return EvalArithmeticNumber<QdExecMathCheckedWrap>(ctx, *this, kWrap, r_number, r_value);
}

namespace {

// The text of an integer piece, as converting its number to text gives it.
bool IntegerText(int32_t integer, QdStringRef *r_text) {
  if (!QdStringCreateWithInteger(integer, r_text)) return false;
  QdStringSetNumericValue(*r_text, double(integer));
  return true;
}

// Joins native texts and integers into the buffer when they fit there, giving the length;
// false (and no error) otherwise.
bool JoinNativePieces(const QdConcatOperator::ChainResult &result, char *buffer, size_t capacity,
                      size_t *r_length) {
  constexpr size_t kIntegerRoom = 11;  // "-2147483648"
  size_t length = 0;
  for (uint32_t k = 0; k < result.count; ++k) {
    if (result.texts[k] == nullptr) {
      if (capacity - length < kIntegerRoom) return false;
      length = size_t(std::to_chars(buffer + length, buffer + capacity, result.integers[k]).ptr -
                      buffer);
      continue;
    }
    if (!QdStringIsNative(result.texts[k])) return false;
    // Native text is read where it lies, with its length, without the rendering step.
    const char *chars = QdStringGetNativeCharPtr(result.texts[k]);
    uint32_t count = QdStringGetLength(result.texts[k]);
    if (count > capacity - length) return false;
    memcpy(buffer + length, chars, count);
    length += count;
  }
  *r_length = length;
  return true;
}

// Joins the texts of a chain into one text, made once at its full length: native pieces that
// fit are joined on the stack and copied into the result's own block.
bool JoinTexts(QdConcatOperator::ChainResult &x_result, QdStringRef *r_text) {
  if (x_result.count > 1) {
    char buffer[512];
    size_t length = 0;
    if (JoinNativePieces(x_result, buffer, sizeof(buffer), &length))
      return QdStringCreateWithNativeChars(buffer, uint32_t(length), r_text);
  }
  for (uint32_t k = 0; k < x_result.count; ++k) {
    if (x_result.texts[k] != nullptr) continue;
    if (!IntegerText(x_result.integers[k], &x_result.texts[k])) return false;
    x_result.owned[k] = true;
  }
  if (x_result.count == 1) {
    *r_text = static_cast<QdStringRef>(QdValueRetain(x_result.texts[0]));
    return true;
  }
  return QdStringCreateWithStringList(x_result.texts, x_result.count, r_text);
}

// Adds a piece to the chain's, first joining those it holds when there is no room. The piece's
// text, when it owns it, passes to the result only on success.
bool AddPiece(QdConcatOperator::ChainResult &x_result, QdStringRef text, bool owned,
              int32_t integer) {
  if (x_result.count == QdConcatOperator::ChainResult::kRoom) {
    QdStringRef joined = nullptr;
    if (!JoinTexts(x_result, &joined)) return false;
    for (uint32_t k = 0; k < x_result.count; ++k)
      if (x_result.owned[k]) QdValueRelease(x_result.texts[k]);
    x_result.texts[0] = joined;
    x_result.owned[0] = true;
    x_result.count = 1;
  }
  x_result.texts[x_result.count] = text;
  x_result.owned[x_result.count] = owned;
  x_result.integers[x_result.count] = integer;
  x_result.count++;
  return true;
}

// An operand that is an integer number, whose text is its digits.
bool IsIntegerValue(QdValueRef value, int32_t *r_integer) {
  if (value == nullptr || QdValueGetTypeCode(value) != kQdValueTypeCodeNumber ||
      !QdNumberIsInteger(static_cast<QdNumberRef>(value)))
    return false;
  *r_integer = QdNumberFetchAsInteger(static_cast<QdNumberRef>(value));
  return true;
}

// A real the number format prints as the bare digits of an integer: integral, not a negative
// zero, and a format that neither forces fraction digits nor pads with leading zeros.
bool IsBareInteger(const QdExecContext &ctx, double value, int32_t *r_integer) {
  QdNumberFormat format = ctx.getNumberFormat();
  uint32_t shortest = 1 + (format.trailing > 0 ? 1u + format.trailing : 0u);
  if ((format.forced != 0 && format.trailing != 0) || format.width > shortest) return false;
  if (!(value > -2147483648.0 && value < 2147483648.0) || value != double(int32_t(value)) ||
      (value == 0 && signbit(value)))
    return false;
  *r_integer = int32_t(value);
  return true;
}

// An operand of a chain as evaluated: a text piece (`text`, a reference of its own where
// `owned` is set), an integer piece, or else a value for the general rules.
struct ChainOperand {
  ChainOperand() = default;
  ChainOperand(const ChainOperand &) = delete;
  ChainOperand &operator=(const ChainOperand &) = delete;
  ~ChainOperand() {
    if (owned) QdValueRelease(text);
  }
  QdStringRef text = nullptr;
  bool owned = false;
  bool isInteger = false;
  int32_t integer = 0;
  QdAutoRef<QdValueRef> value;
};

// Evaluates an operand of a chain, raising `code` where evaluating it as a value would. A
// literal's text or integer is read from the tree without a reference; a computed integer, or
// a real the number format prints as one, becomes an integer piece; an immutable text is taken
// as it is. Anything else is the value, for the rules that join bytes or convert to text.
bool EvalOperand(QdExecContext &ctx, QdExpression *operand, uint16_t code,
                 ChainOperand &r_operand) {
  QdValueRef constant = ctx.hasError() ? nullptr : operand->getConstantValue();
  if (constant != nullptr) {
    switch (QdValueGetTypeCode(constant)) {
      case kQdValueTypeCodeString:
        if (QdStringIsMutable(static_cast<QdStringRef>(constant))) break;
        r_operand.text = static_cast<QdStringRef>(constant);
        return true;
      case kQdValueTypeCodeName:
        r_operand.text = QdNameGetString(static_cast<QdNameRef>(constant));
        if (r_operand.text != nullptr) return true;
        break;
      case kQdValueTypeCodeNumber:
        r_operand.isInteger = IsIntegerValue(constant, &r_operand.integer);
        if (r_operand.isInteger) return true;
        break;
      default:
        break;
    }
  }
  QdExecValue value;
  operand->eval(ctx, value);
  if (ctx.hasError()) {
    QdExecValueRelease(value);
    ctx.throwError(code);
    return false;
  }
  if (value.type == kQdExecValueTypeDouble &&
      IsBareInteger(ctx, value.payload.doubleValue, &r_operand.integer)) {
    r_operand.isInteger = true;
    return true;
  }
  if (value.type == kQdExecValueTypeStringRef && value.payload.stringRef != nullptr &&
      !QdStringIsMutable(value.payload.stringRef)) {
    r_operand.text = value.payload.stringRef;
    r_operand.owned = true;
    return true;
  }
  QdExecPayload converted;
  if (QdExecValueTypeIsRef(value.type) && value.payload.valueRef != nullptr) {
    converted.valueRef = value.payload.valueRef;
  } else if (!ctx.convertToType(value.type, value.payload, kQdExecValueTypeValueRef, converted) ||
             ctx.hasError()) {
    ctx.throwError(code);
    return false;
  }
  r_operand.value.reset(static_cast<QdValueRef>(converted.valueRef));
  r_operand.isInteger = IsIntegerValue(r_operand.value, &r_operand.integer);
  if (r_operand.isInteger) r_operand.value.reset();
  return true;
}

}  // namespace

void QdConcatOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  ChainResult result;
  if (!evalChain(ctx, result)) return;
  if (result.count == 0) {
    // Two data operands joined as bytes.
    r_value.payload.dataRef = static_cast<QdDataRef>(result.value.take());
    r_value.type = kQdExecValueTypeDataRef;
    return;
  }
  QdStringRef text = nullptr;
  if (!JoinTexts(result, &text)) {
    gScriptAbortFlag = true;
    ctx.throwError(1);
    return;
  }
  r_value.payload.stringRef = text;
  r_value.type = kQdExecValueTypeStringRef;
}

bool QdConcatOperator::evalKey(QdExecContext &ctx, uint16_t code, QdKeyText &r_text,
                               QdValueRef *r_value) {
  ChainResult result;
  if (!evalChain(ctx, result)) {
    ctx.throwError(code);
    return false;
  }
  if (result.count == 0) {
    *r_value = result.value.take();
    return true;
  }
  size_t length = 0;
  if (JoinNativePieces(result, r_text.chars, QdKeyText::kRoom, &length)) {
    r_text.length = uint32_t(length);
    *r_value = nullptr;
    return true;
  }
  QdStringRef text = nullptr;
  if (!JoinTexts(result, &text)) {
    gScriptAbortFlag = true;
    ctx.throwError(1);
    ctx.throwError(code);
    return false;
  }
  *r_value = text;
  return true;
}

QdConcatOperator *QdConcatOperator::leftChain() {
  if (!leftChainKnown_) {
    leftChain_ = dynamic_cast<QdConcatOperator *>(this->left);
    leftChainKnown_ = true;
  }
  return leftChain_;
}

bool QdConcatOperator::evalChain(QdExecContext &ctx, ChainResult &x_result) {
  // The chain's left end is evaluated first, as the innermost node would; a failure inside
  // raises this node's code for its left operand on the way out.
  if (QdConcatOperator *inner = leftChain()) {
    if (!inner->evalChain(ctx, x_result)) {
      ctx.throwError(118);
      return false;
    }
  } else {
    ChainOperand left;
    if (!EvalOperand(ctx, this->left, 118, left)) return false;
    if (left.value) {
      x_result.value = std::move(left.value);
    } else {
      x_result.texts[0] = left.text;
      x_result.owned[0] = left.owned;
      x_result.integers[0] = left.integer;
      x_result.count = 1;
      left.owned = false;
    }
  }
  ChainOperand right;
  if (!EvalOperand(ctx, this->right, 119, right)) return false;
  if (x_result.count == 0) {
    // The left end is a value that is neither text nor an integer: two data values join as
    // bytes, anything else as text.
    QdValueRef left = x_result.value;
    if (right.value && QdValueGetTypeCode(left) == kQdValueTypeCodeData &&
        QdValueGetTypeCode(right.value) == kQdValueTypeCodeData) {
      QdDataRef bytes = nullptr;
      QdExecStringsEvalConcatenateBytes(ctx, static_cast<QdDataRef>(left),
                                        static_cast<QdDataRef>(right.value.get()), &bytes);
      if (ctx.hasError()) {
        QdValueRelease(bytes);
        return false;
      }
      x_result.value.reset(bytes);
      return true;
    }
    QdStringRef left_text = nullptr;
    if (!ctx.convertToString(left, &left_text)) {
      ctx.throwError(118);
      return false;
    }
    x_result.texts[0] = left_text;
    x_result.owned[0] = true;
    x_result.integers[0] = 0;
    x_result.count = 1;
    x_result.value.reset();
  }
  if (right.value) {
    QdStringRef right_text = nullptr;
    if (!ctx.convertToString(right.value, &right_text)) {
      ctx.throwError(119);
      return false;
    }
    right.text = right_text;
    right.owned = true;
  }
  if (!AddPiece(x_result, right.text, right.owned, right.integer)) {
    gScriptAbortFlag = true;
    ctx.throwError(1);
    return false;
  }
  right.owned = false;
  return true;
}

void QdConcatWithSpaceOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalConcatenation(ctx, *this, 116, 117, QdExecStringsEvalConcatenateWithSpace, r_value);
}

void QdContainsOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdStringRef> text, part;
  if (!ctx.evalExprAsString(left, 120, &text) || !ctx.evalExprAsString(right, 121, &part)) return;
  bool result = false;
  QdExecStringsEvalContains(ctx, text, part, &result);
  StoreBool(ctx, result, r_value);
}

void QdEqualOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalComparison(ctx, *this, kEqual, r_value);
}

void QdNotEqualOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalComparison(ctx, *this, kNotEqual, r_value);
}

void QdLessThanOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalComparison(ctx, *this, kLessThan, r_value);
}

void QdLessThanOrEqualOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalComparison(ctx, *this, kLessThanOrEqual, r_value);
}

void QdGreaterThanOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalComparison(ctx, *this, kGreaterThan, r_value);
}

void QdGreaterThanOrEqualOperator::eval(QdExecContext &ctx, QdExecValue &r_value) {
  EvalComparison(ctx, *this, kGreaterThanOrEqual, r_value);
}

namespace {

template <typename T>
QdExpression *Make(uint16_t) {
  return new T;
}

}  // namespace

void QdSyntaxRegisterOperators() {
  QdSyntaxRegisterOperator(kQdOperatorGrouping, Make<QdGroupingOperator>);
  QdSyntaxRegisterOperator(kQdOperatorNot, Make<QdNotOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitNot, Make<QdBitNotOperator>);
  QdSyntaxRegisterOperator(kQdOperatorPower, Make<QdPowerOperator>);
  QdSyntaxRegisterOperator(kQdOperatorTimes, Make<QdTimesOperator>);
  QdSyntaxRegisterOperator(kQdOperatorOver, Make<QdOverOperator>);
  QdSyntaxRegisterOperator(kQdOperatorDiv, Make<QdDivOperator>);
  QdSyntaxRegisterOperator(kQdOperatorMod, Make<QdModOperator>);
  QdSyntaxRegisterOperator(kQdOperatorPlus, Make<QdPlusOperator>);
  QdSyntaxRegisterOperator(kQdOperatorMinus, Make<QdMinusOperator>);
  QdSyntaxRegisterOperator(kQdOperatorConcat, Make<QdConcatOperator>);
  QdSyntaxRegisterOperator(kQdOperatorConcatWithSpace, Make<QdConcatWithSpaceOperator>);
  QdSyntaxRegisterOperator(kQdOperatorLessThan, Make<QdLessThanOperator>);
  QdSyntaxRegisterOperator(kQdOperatorLessThanOrEqual, Make<QdLessThanOrEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorGreaterThanOrEqual, Make<QdGreaterThanOrEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorGreaterThan, Make<QdGreaterThanOperator>);
  QdSyntaxRegisterOperator(kQdOperatorContains, Make<QdContainsOperator>);
  QdSyntaxRegisterOperator(kQdOperatorNotEqual, Make<QdNotEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorEqual, Make<QdEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitAnd, Make<QdBitAndOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitXor, Make<QdBitXorOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitOr, Make<QdBitOrOperator>);
  QdSyntaxRegisterOperator(kQdOperatorAnd, Make<QdAndOperator>);
  QdSyntaxRegisterOperator(kQdOperatorOr, Make<QdOrOperator>);
  QdSyntaxRegisterOperator(kQdOperatorWrap, Make<QdWrapOperator>);
  QdSyntaxRegisterOperator(kQdOperatorIs, Make<QdIsOperator>);
  QdSyntaxRegisterOperator(kQdOperatorThere, Make<QdThereOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBeginsWith, Make<QdBeginsWithOperator>);
  QdSyntaxRegisterOperator(kQdOperatorEndsWith, Make<QdEndsWithOperator>);
}
