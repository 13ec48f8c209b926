// Equality, order and the type tests of the script language (see exec_logic.h).
#include "engine/exec/exec_logic.h"

#include <math.h>

#include "engine/script/script.h"
#include "foundation/api/auto_ref.h"

namespace {

// An array without elements does not count as filled, so equality handles it by the later rules
// for empty values and text.
bool IsFilledArray(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeArray &&
         QdArrayGetCount(static_cast<QdArrayRef>(value)) != 0;
}

bool ArraysAreEqual(QdExecContext &ctx, QdArrayRef left, QdArrayRef right) {
  // Different counts settle the matter before any element is read: three keys against four are
  // unequal even if all three match.
  if (QdArrayGetCount(left) != QdArrayGetCount(right)) return false;
  bool case_sensitive = QdExecKeysAreCaseSensitive(ctx);
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(left, &iterator, &key, &element)) {
    QdValueRef other;
    if (!QdArrayFetchValue(right, case_sensitive, key, &other)) return false;
    bool equal = false;
    // The status is saved before each element and put back after it, because the nested comparison
    // may set an error. Elements that are arrays themselves come back here through
    // QdExecLogicValuesAreEqual.
    QdExecStatus status = ctx.getStatus();
    bool compared = QdExecLogicValuesAreEqual(ctx, element, other, &equal);
    // A failure inside the walk counts as unequal, not as a failure of the comparison.
    ctx.setStatus(status);
    if (!compared || !equal) return false;
  }
  return true;
}

// With equality set, r_order is only 0 or 1 and says nothing about which side is greater; callers
// that need an order must pass false. If either side has no text form, the error status is set and
// r_order is not written.
bool CompareAsText(QdExecContext &ctx, QdValueRef left, QdValueRef right, bool equality,
                   int32_t *r_order) {
  QdAutoRef<QdStringRef> left_text, right_text;
  if (!ctx.convertToString(left, &left_text) || !ctx.convertToString(right, &right_text)) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  if (equality)
    *r_order = QdStringIsEqualTo(left_text, right_text, ctx.getStringOptions()) ? 0 : 1;
  else
    *r_order = QdStringCompareTo(left_text, right_text, ctx.getStringOptions());
  return true;
}

// Numbers come first and text is the fallback, so 10 against 9 gives 1, although the text "10"
// sorts before "9". The right side is tried as a number only when the left is one. Unlike
// equality, this has no separate rule for arrays or empty values.
bool OrderOf(QdExecContext &ctx, QdValueRef left, QdValueRef right, int32_t *r_order) {
  double x = 0, y = 0;
  bool left_number = false, right_number = false;
  ctx.tryConvertToDouble(left, &x, left_number);
  if (left_number) ctx.tryConvertToDouble(right, &y, right_number);
  if (left_number && right_number) {
    *r_order = QdExecLogicCompareNumbers(x, y);
    return true;
  }
  // The text comparison may return any negative or positive value; the step below reduces it to
  // -1, 0 or 1, the values the numeric branch gives.
  if (!CompareAsText(ctx, left, right, false, r_order)) return false;
  *r_order = *r_order < 0 ? -1 : (*r_order > 0 ? 1 : 0);
  return true;
}

}  // namespace

// The tests run from the most specific to the most general: same reference, filled arrays,
// numbers, emptiness, data, and text last. Their order decides the result for mixed kinds. The
// return value tells whether the comparison worked, and r_equal holds the answer only when it is
// true.
bool QdExecLogicValuesAreEqual(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                               bool *r_equal) {
  // The same reference is equal to itself without a look at its contents, even where the number
  // rule would say otherwise, as for a NaN.
  if (left == right) {
    *r_equal = true;
    return true;
  }
  bool left_filled = IsFilledArray(left), right_filled = IsFilledArray(right);
  // A filled array never equals a value that is not one, and this is an answer, not a failure: the
  // function still returns true.
  if (left_filled || right_filled) {
    *r_equal = left_filled && right_filled &&
               ArraysAreEqual(ctx, static_cast<QdArrayRef>(left), static_cast<QdArrayRef>(right));
    return true;
  }
  bool left_empty = QdExecValueIsEmpty(left), right_empty = QdExecValueIsEmpty(right);
  // Empty values other than null never read as numbers here; null reads as 0.
  double x = 0, y = 0;
  bool left_number = false, right_number = false;
  if (!left_empty || left == kQdNull) ctx.tryConvertToDouble(left, &x, left_number);
  if (left_number && (!right_empty || right == kQdNull))
    ctx.tryConvertToDouble(right, &y, right_number);
  if (left_number && right_number) {
    *r_equal = QdExecLogicNumbersAreEqual(x, y);
    return true;
  }
  // This has to follow the number test: null against 0 is already settled there as equal, 0 with
  // 0, while here an empty side against a filled one would make them unequal.
  if (left_empty != right_empty) {
    *r_equal = false;
    return true;
  }
  // Two data values are compared as data, without conversion to text, so the context's case and
  // form options play no part.
  if (QdValueGetTypeCode(left) == kQdValueTypeCodeData &&
      QdValueGetTypeCode(right) == kQdValueTypeCodeData) {
    *r_equal = QdDataIsEqualTo(static_cast<QdDataRef>(left), static_cast<QdDataRef>(right));
    return true;
  }
  int32_t order;
  if (!CompareAsText(ctx, left, right, true, &order)) return false;
  *r_equal = order == 0;
  return true;
}

bool QdExecLogicCompareValues(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                              int32_t *r_order) {
  return OrderOf(ctx, left, right, r_order);
}

// When the comparison fails, r_result keeps its former value and the context's error status is the
// only sign.
void QdExecLogicEvalIsEqualTo(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                              bool &r_result) {
  QdExecLogicValuesAreEqual(ctx, left, right, &r_result);
}

void QdExecLogicEvalIsNotEqualTo(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                 bool &r_result) {
  // Left unset because it is read only after a successful comparison; negating it after a failure
  // would turn garbage into an answer.
  bool equal;
  if (QdExecLogicValuesAreEqual(ctx, left, right, &equal)) r_result = !equal;
}

void QdExecLogicEvalGreaterThan(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                bool &r_result) {
  int32_t order;
  // Numbers within the tolerance have order 0 and so are not greater. If either side reads as a
  // NaN the order is 1, which makes this test true and the less-than test false, whichever side it
  // is on.
  if (OrderOf(ctx, left, right, &order)) r_result = order > 0;
}

void QdExecLogicEvalGreaterThanOrEqual(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                       bool &r_result) {
  int32_t order;
  if (OrderOf(ctx, left, right, &order)) r_result = order >= 0;
}

void QdExecLogicEvalLessThan(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                             bool &r_result) {
  int32_t order;
  if (OrderOf(ctx, left, right, &order)) r_result = order < 0;
}

void QdExecLogicEvalLessThanOrEqual(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                    bool &r_result) {
  int32_t order;
  if (OrderOf(ctx, left, right, &order)) r_result = order <= 0;
}

// Both operands arrive already evaluated, so nothing is short-circuited at this level.
void QdExecLogicEvalAnd(QdExecContext &, bool left, bool right, bool &r_result) {
  r_result = left && right;
}

void QdExecLogicEvalOr(QdExecContext &, bool left, bool right, bool &r_result) {
  r_result = left || right;
}

void QdExecLogicEvalNot(QdExecContext &, bool operand, bool &r_result) {
  r_result = !operand;
}

void QdExecLogicEvalIsABoolean(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  QdAutoRef<QdBooleanRef> boolean;
  // Whether the conversion succeeds is the whole answer; the converted value itself is released on
  // return.
  r_result = QdExecConvertToBoolean(ctx, value, &boolean);
}

void QdExecLogicEvalIsNotABoolean(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  QdExecLogicEvalIsABoolean(ctx, value, r_result);
  r_result = !r_result;
}

void QdExecMathEvalIsAnInteger(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  QdAutoRef<QdNumberRef> number;
  r_result = false;
  // Empty values are turned away before the conversion, so they are no integers even if they could
  // be converted to a number.
  if (QdExecValueIsEmpty(value) || !ctx.convertToNumber(value, &number)) return;
  if (QdNumberIsInteger(number)) {
    r_result = true;
    return;
  }
  double real = QdNumberFetchAsReal(number);
  // A number stored as a real still counts when it has no fraction: 3.0 equals its floor, while
  // -2.5 has the floor -3 and does not.
  r_result = real == floor(real);
}

void QdExecMathEvalIsNotAnInteger(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  QdExecMathEvalIsAnInteger(ctx, value, r_result);
  r_result = !r_result;
}

void QdExecMathEvalIsANumber(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  QdAutoRef<QdNumberRef> number;
  r_result = !QdExecValueIsEmpty(value) && ctx.convertToNumber(value, &number);
}

void QdExecMathEvalIsNotANumber(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  QdExecMathEvalIsANumber(ctx, value, r_result);
  r_result = !r_result;
}

// An empty array gives false here, in line with the way equality treats it.
void QdExecArraysEvalIsAnArray(QdExecContext &, QdValueRef value, bool &r_result) {
  r_result = IsFilledArray(value);
}

void QdExecArraysEvalIsNotAnArray(QdExecContext &ctx, QdValueRef value, bool &r_result) {
  r_result = !IsFilledArray(value);
}

void QdExecArraysEvalIsAmongTheKeysOf(QdExecContext &ctx, QdNameRef key, QdArrayRef array,
                                      bool &r_result) {
  QdValueRef element;
  // Only the presence of the key matters; the fetched element is ignored, so a key that holds an
  // empty value still counts.
  r_result = QdArrayFetchValue(array, QdExecKeysAreCaseSensitive(ctx), key, &element);
}

void QdExecArraysEvalIsNotAmongTheKeysOf(QdExecContext &ctx, QdNameRef key, QdArrayRef array,
                                         bool &r_result) {
  QdExecArraysEvalIsAmongTheKeysOf(ctx, key, array, r_result);
  r_result = !r_result;
}
