// The script language's comparisons and boolean operations: equality and order between two
// values of any kind (numeric when both sides read as numbers within the engine's tolerance,
// else textual under the context's case and form options, arrays element by element), the
// and/or/not bodies and the boolean, integer, number, array and key-membership type tests.
#pragma once

#include <math.h>

#include "engine/script/script.h"

// Ten times the double-precision machine epsilon: numbers closer than this, relatively (or
// absolutely near zero), are equal.
constexpr double kQdExecNumberTolerance = 2.220446049250313e-15;

// Array keys match caselessly exactly while the context compares text caselessly.
inline bool QdExecKeysAreCaseSensitive(const QdExecContext &ctx) {
  return ctx.getCaseSensitive();
}

// The numeric halves of equality and order, for operands already known to be numbers: equal,
// or within the tolerance relatively (absolutely when the smaller side is below it). A NaN is
// never equal and orders as greater.
inline bool QdExecLogicNumbersAreEqual(double x, double y) {
  if (x == y) return true;
  double m = fmin(fabs(x), fabs(y));
  double d = fabs(x - y);
  // d / m below the tolerance, without the division (m is positive there).
  return m < kQdExecNumberTolerance ? d < kQdExecNumberTolerance : d < kQdExecNumberTolerance * m;
}

inline int32_t QdExecLogicCompareNumbers(double x, double y) {
  if (QdExecLogicNumbersAreEqual(x, y)) return 0;
  return x < y ? -1 : 1;
}

// Fail (status Error, no code) only when a side has no text form.
bool QdExecLogicValuesAreEqual(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                               bool *r_equal);
bool QdExecLogicCompareValues(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                              int32_t *r_order);

void QdExecLogicEvalIsEqualTo(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                              bool &r_result);
void QdExecLogicEvalIsNotEqualTo(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                 bool &r_result);
void QdExecLogicEvalGreaterThan(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                bool &r_result);
void QdExecLogicEvalGreaterThanOrEqual(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                       bool &r_result);
void QdExecLogicEvalLessThan(QdExecContext &ctx, QdValueRef left, QdValueRef right, bool &r_result);
void QdExecLogicEvalLessThanOrEqual(QdExecContext &ctx, QdValueRef left, QdValueRef right,
                                    bool &r_result);

void QdExecLogicEvalAnd(QdExecContext &ctx, bool left, bool right, bool &r_result);
void QdExecLogicEvalOr(QdExecContext &ctx, bool left, bool right, bool &r_result);
void QdExecLogicEvalNot(QdExecContext &ctx, bool operand, bool &r_result);

// The type tests never fail.
void QdExecLogicEvalIsABoolean(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecLogicEvalIsNotABoolean(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecMathEvalIsAnInteger(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecMathEvalIsNotAnInteger(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecMathEvalIsANumber(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecMathEvalIsNotANumber(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecArraysEvalIsAnArray(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecArraysEvalIsNotAnArray(QdExecContext &ctx, QdValueRef value, bool &r_result);
void QdExecArraysEvalIsAmongTheKeysOf(QdExecContext &ctx, QdNameRef key, QdArrayRef array,
                                      bool &r_result);
void QdExecArraysEvalIsNotAmongTheKeysOf(QdExecContext &ctx, QdNameRef key, QdArrayRef array,
                                         bool &r_result);
