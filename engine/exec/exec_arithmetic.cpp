// Checked arithmetic on numbers and arrays, and the bitwise operators (see exec_arithmetic.h).
#include "engine/exec/exec_arithmetic.h"

#include <math.h>

#include "engine/exec/exec_logic.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"

bool QdExecMathCheckResult(QdExecContext &ctx, double a, double b, double result, bool zero_divisor,
                           double &r_result) {
  // A NaN or infinity that was already in an operand passes through as the result, so only one
  // newly made from finite operands is an error.
  if (isfinite(result) || !isfinite(a) || !isfinite(b)) {
    r_result = result;
    return true;
  }
  // The divisor is tested before the kind of result, so 0 / 0, a NaN, and 1 / 0, an infinity, both
  // raise the divide by zero error. Otherwise 1e308 * 10 raises the infinite error and the square
  // root of -1 by power the NaN one. r_result is left untouched on failure.
  if (zero_divisor)
    ctx.throwError(kQdExecErrorDivideByZero);
  else
    ctx.throwError(isnan(result) ? kQdExecErrorNanResult : kQdExecErrorInfiniteResult);
  return false;
}

bool QdExecMathCheckedAdd(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, a + b, false, r_result);
}

bool QdExecMathCheckedSubtract(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, a - b, false, r_result);
}

bool QdExecMathCheckedMultiply(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, a * b, false, r_result);
}

// Dividing by zero is left to floating point, which gives an infinity or NaN rather than trapping,
// and the check then turns that into the error.
bool QdExecMathCheckedDivide(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, a / b, b == 0.0, r_result);
}

bool QdExecMathCheckedDiv(QdExecContext &ctx, double a, double b, double &r_result) {
  double q = a / b;
  // Truncates toward zero: -7 div 2 has the quotient -3.5 and gives -3, where floor alone would
  // give -4. A NaN quotient fails the comparison and goes through floor unchanged, so the check
  // still sees it.
  return QdExecMathCheckResult(ctx, a, b, q < 0 ? ceil(q) : floor(q), b == 0.0, r_result);
}

namespace {

bool IsSmallWhole(double x) {
  // The range is tested first because converting a double that does not fit an int64_t is
  // undefined. NaN fails both comparisons, so it never reaches the cast. Negative zero passes and
  // converts to 0.
  return x > -9007199254740992.0 && x < 9007199254740992.0 && double(int64_t(x)) == x;
}

// fmod, exact for whole numbers below 2^53 as the integer remainder is, which is far quicker;
// a zero remainder keeps the dividend's sign as fmod's does.
double Remainder(double a, double b) {
  // A zero divisor must go to fmod, which answers NaN for the check to report; the integer
  // remainder by zero is undefined.
  if (b == 0.0 || !IsSmallWhole(a) || !IsSmallWhole(b)) return fmod(a, b);
  int64_t x = int64_t(a), y = int64_t(b);
  // The 32-bit division is several times quicker where both fit (INT32_MIN left out, whose
  // quotient by -1 would not).
  bool narrow = x > INT32_MIN && x <= INT32_MAX && y > INT32_MIN && y <= INT32_MAX;
  int64_t remainder = narrow ? int32_t(x) % int32_t(y) : x % y;
  // An integer zero has no sign, so it is restored here: -6 mod 3 gives -0.0, as fmod would. A
  // non-zero remainder already carries the dividend's sign, as in -7 mod 3 = -1.
  return remainder == 0 ? copysign(0.0, a) : double(remainder);
}

}  // namespace

bool QdExecMathCheckedMod(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, Remainder(a, b), b == 0.0, r_result);
}

// The flag for a zero divisor chooses the error only when QdWrap's result is not finite; a finite
// result is stored whatever b is.
bool QdExecMathCheckedWrap(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, QdWrap(a, b), b == 0.0, r_result);
}

// Zero raised to a negative power is a division by zero in effect, so 0 ^ -1 raises that error
// rather than the infinite one. 0 ^ 0 is 1 and passes, and -8 ^ 0.5 is NaN.
bool QdExecMathCheckedPower(QdExecContext &ctx, double a, double b, double &r_result) {
  return QdExecMathCheckResult(ctx, a, b, pow(a, b), a == 0.0 && b < 0.0, r_result);
}

// This and the four forms after it drop the checked core's answer. A failure shows only in the
// error raised on ctx, with r_result keeping its former value.
void QdExecMathAddNumbers(QdExecContext &ctx, double a, double b, double &r_result) {
  QdExecMathCheckedAdd(ctx, a, b, r_result);
}

void QdExecMathSubtractNumbers(QdExecContext &ctx, double a, double b, double &r_result) {
  QdExecMathCheckedSubtract(ctx, a, b, r_result);
}

void QdExecMathMultiplyNumbers(QdExecContext &ctx, double a, double b, double &r_result) {
  QdExecMathCheckedMultiply(ctx, a, b, r_result);
}

void QdExecMathDivideNumbers(QdExecContext &ctx, double a, double b, double &r_result) {
  QdExecMathCheckedDivide(ctx, a, b, r_result);
}

void QdExecMathEvalPower(QdExecContext &ctx, double a, double b, double &r_result) {
  QdExecMathCheckedPower(ctx, a, b, r_result);
}

namespace {

// Turns an operator id into its checked core for the array walks. An id with no case here sets the
// error status without an error number and leaves r_result unwritten.
bool ApplyOperator(QdExecContext &ctx, uint16_t op, double a, double b, double &r_result) {
  switch (op) {
    case kQdOperatorTimes:
      return QdExecMathCheckedMultiply(ctx, a, b, r_result);
    case kQdOperatorOver:
      return QdExecMathCheckedDivide(ctx, a, b, r_result);
    case kQdOperatorDiv:
      return QdExecMathCheckedDiv(ctx, a, b, r_result);
    case kQdOperatorMod:
      return QdExecMathCheckedMod(ctx, a, b, r_result);
    case kQdOperatorPlus:
      return QdExecMathCheckedAdd(ctx, a, b, r_result);
    case kQdOperatorMinus:
      return QdExecMathCheckedSubtract(ctx, a, b, r_result);
    case kQdOperatorWrap:
      return QdExecMathCheckedWrap(ctx, a, b, r_result);
    default:
      ctx.setStatus(kQdExecStatusError);
      return false;
  }
}

bool StoreNumber(QdArrayRef array, bool case_sensitive, QdNameRef key, double value) {
  // The auto reference drops this function's hold on the new number on return, whether or not the
  // store worked.
  QdAutoRef<QdNumberRef> number;
  return QdNumberCreateWithReal(value, &number) &&
         QdArrayStoreValue(array, case_sensitive, key, number);
}

// A failure of an array operation: its error when it has one, else only the status.
void FailArrayOperation(QdExecContext &ctx, uint16_t error) {
  if (error != 0)
    ctx.throwError(error);
  else
    ctx.setStatus(kQdExecStatusError);
}

// Stores into `result`, by key, the operator applied to the operands that operands(case
// sensitivity, key, element, a, b) gives for each element of `over`.
template <typename Operands>
bool CombineEach(QdExecContext &ctx, QdArrayRef over, uint16_t op, uint16_t error,
                 QdArrayRef result, Operands operands) {
  // Asked once, so one walk uses the same key comparison for its lookups and its stores.
  bool case_sensitive = QdExecKeysAreCaseSensitive(ctx);
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(over, &iterator, &key, &element)) {
    double a, b, combined;
    if (!operands(case_sensitive, key, element, a, b)) {
      FailArrayOperation(ctx, error);
      return false;
    }
    // The checked core has already raised its own error, such as divide by zero, so
    // FailArrayOperation is not called and the more exact error stands. Elements stored before
    // this point remain in `result`, which both callers discard on failure.
    if (!ApplyOperator(ctx, op, a, b, combined)) return false;
    if (!StoreNumber(result, case_sensitive, key, combined)) {
      FailArrayOperation(ctx, error);
      return false;
    }
  }
  return true;
}

}  // namespace

void QdExecMathArrayOpNumber(QdExecContext &ctx, QdArrayRef array, uint16_t op, double number,
                             QdArrayRef &r_result) {
  QdAutoRef<QdArrayRef> result;
  if (!QdArrayCreateMutable(&result)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // The number is the right operand for each element, so subtraction gives element - number and
  // division element / number.
  auto operands = [&](bool, QdNameRef, QdValueRef element, double &a, double &b) {
    b = number;
    return ctx.convertToDouble(element, &a);
  };
  // An element that does not convert sets only the error status, as the error passed is 0.
  // r_result is assigned only once the whole walk has succeeded.
  if (CombineEach(ctx, array, op, 0, result, operands)) r_result = result.take();
}

void QdExecMathArrayOpArray(QdExecContext &ctx, QdArrayRef left, uint16_t op, QdArrayRef right,
                            uint16_t error, QdArrayRef &r_result) {
  QdAutoRef<QdArrayRef> result;
  // An empty left array gives a new empty array at once, without looking at the keys of the right
  // one.
  if (QdArrayGetCount(left) == 0) {
    if (!QdArrayCreateMutable(&result)) {
      ctx.throwError(error);
      return;
    }
    r_result = result.take();
    return;
  }
  // Starting from a copy of the left array keeps the elements whose keys the right one lacks. {a:
  // 1, b: 2} plus {a: 10} gives {a: 11, b: 2}, with b never converted or checked.
  if (!QdArrayMutableCopy(left, &result)) {
    ctx.throwError(error);
    return;
  }
  // The walk runs over the right array, and a key that the left one lacks fails the whole
  // operation. The left operand comes from the original array, not from the copy being written.
  auto operands = [&](bool case_sensitive, QdNameRef key, QdValueRef right_element, double &a,
                      double &b) {
    QdValueRef left_element;
    return QdArrayFetchValue(left, case_sensitive, key, &left_element) &&
           ctx.convertToDouble(left_element, &a) && ctx.convertToDouble(right_element, &b);
  };
  if (CombineEach(ctx, right, op, error, result, operands)) r_result = result.take();
}

// The generated functions pass no error number of their own, so only the arithmetic check can
// raise a numbered error; other failures set the status.
#define QD_ARRAY_BY_NUMBER(name, op)                                            \
  void name(QdExecContext &ctx, QdArrayRef a, double b, QdArrayRef &r_result) { \
    QdExecMathArrayOpNumber(ctx, a, op, b, r_result);                           \
  }
// The error given here stands for failures outside the arithmetic itself: a missing key, an
// element that is not a number, or an array that cannot be made or stored into.
#define QD_ARRAY_BY_ARRAY(name, op, error)                                          \
  void name(QdExecContext &ctx, QdArrayRef a, QdArrayRef b, QdArrayRef &r_result) { \
    QdExecMathArrayOpArray(ctx, a, op, b, error, r_result);                         \
  }

// Each line defines one function declared in the header, so a name, its operator and its error
// must be kept in step here.
QD_ARRAY_BY_NUMBER(QdExecMathAddNumberToArray, kQdOperatorPlus)
QD_ARRAY_BY_NUMBER(QdExecMathSubtractNumberFromArray, kQdOperatorMinus)
QD_ARRAY_BY_NUMBER(QdExecMathMultiplyArrayByNumber, kQdOperatorTimes)
QD_ARRAY_BY_NUMBER(QdExecMathDivideArrayByNumber, kQdOperatorOver)
QD_ARRAY_BY_NUMBER(QdExecMathDivArrayByNumber, kQdOperatorDiv)
QD_ARRAY_BY_NUMBER(QdExecMathModArrayByNumber, kQdOperatorMod)
QD_ARRAY_BY_NUMBER(QdExecMathWrapArrayByNumber, kQdOperatorWrap)
QD_ARRAY_BY_ARRAY(QdExecMathAddArrays, kQdOperatorPlus, kQdExecErrorAddArrays)
QD_ARRAY_BY_ARRAY(QdExecMathSubtractArrays, kQdOperatorMinus, kQdExecErrorSubtractArrays)
QD_ARRAY_BY_ARRAY(QdExecMathMultiplyArrayByArray, kQdOperatorTimes, kQdExecErrorMultiplyArrays)
QD_ARRAY_BY_ARRAY(QdExecMathDivideArrayByArray, kQdOperatorOver, kQdExecErrorDivideArrays)
QD_ARRAY_BY_ARRAY(QdExecMathDivArrayByArray, kQdOperatorDiv, kQdExecErrorDivArrays)
QD_ARRAY_BY_ARRAY(QdExecMathModArrayByArray, kQdOperatorMod, kQdExecErrorModArrays)
QD_ARRAY_BY_ARRAY(QdExecMathWrapArrayByArray, kQdOperatorWrap, kQdExecErrorWrapArrays)

void QdExecMathEvalBitAnd(QdExecContext &, uint32_t a, uint32_t b, uint32_t &r_result) {
  // The operands arrive as unsigned 32-bit values, so none of the bitwise forms can fail and ctx
  // goes unused.
  r_result = a & b;
}

void QdExecMathEvalBitOr(QdExecContext &, uint32_t a, uint32_t b, uint32_t &r_result) {
  r_result = a | b;
}

void QdExecMathEvalBitXor(QdExecContext &, uint32_t a, uint32_t b, uint32_t &r_result) {
  r_result = a ^ b;
}

void QdExecMathEvalBitNot(QdExecContext &, uint32_t a, uint32_t &r_result) {
  // All 32 bits are flipped: 0 gives 4294967295 and 4294967295 gives 0.
  r_result = ~a;
}
