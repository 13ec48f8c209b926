// The native side of "com.zortavel.arithmetic": the four arithmetic commands that change a
// target in place, the operators, the comparisons, and number formatting and parsing. Every
// operation has an Integer (32-bit, overflow and division by zero raise errors), a Real
// (double) and a Number (foundation number, computed as doubles) form.
#pragma once

#include "foundation/foundation.h"

// Native entry points that script handlers and C++ callers share for arithmetic, comparison and
// number text. Each returns false when it fails, except the Exec forms that return a reference,
// where null takes that place. Eval forms write through r_value and Exec commands write back
// through x_target. The Integer forms compute into a local and store it after the check, while the
// Real forms cannot fail. The Number forms fetch doubles, apply the same Real operation and box
// the result as a real, so two integer numbers also give a real.
QD_EXTERN_C_BEGIN

QD_EXPORT bool QdArithmeticExecAddIntegerToInteger(int32_t value, int32_t *x_target);
// The value comes first and the target second, but the result is target minus value: a target of
// 10 and a value of 3 leave 7.
QD_EXPORT bool QdArithmeticExecSubtractIntegerFromInteger(int32_t value, int32_t *x_target);
// Here the target is the first argument, unlike add and subtract. The Number commands follow the
// same order, and their NumberCommandSite instances name the target by that index, so the two must
// change together.
QD_EXPORT bool QdArithmeticExecMultiplyIntegerByInteger(int32_t *x_target, int32_t value);
QD_EXPORT bool QdArithmeticExecDivideIntegerByInteger(int32_t *x_target, int32_t value);
QD_EXPORT bool QdArithmeticEvalPlusInteger(int32_t operand, int32_t *r_value);
// Negating INT32_MIN raises overflow, since 2147483648 does not fit.
QD_EXPORT bool QdArithmeticEvalMinusInteger(int32_t operand, int32_t *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerPlusInteger(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerMinusInteger(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerTimesInteger(int32_t left, int32_t right, int32_t *r_value);
// Truncates, so -7 over 2 gives -3.
QD_EXPORT bool QdArithmeticEvalIntegerOverInteger(int32_t left, int32_t right, int32_t *r_value);
// -7 mod 3 gives -1 and 7 mod -3 gives 1. A divisor of -1 is answered with 0 without dividing,
// because INT32_MIN % -1 is undefined in C++.
QD_EXPORT bool QdArithmeticEvalIntegerModInteger(int32_t left, int32_t right, int32_t *r_value);
// Counts from 1 rather than 0: 3 wrap 3 is fmod(2, 3) + 1 = 3, 4 wrap 3 is 1, and -4 wrap 3 is -1.
QD_EXPORT bool QdArithmeticEvalIntegerWrapInteger(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerIsGreaterThanInteger(int32_t left, int32_t right,
                                                           bool *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerIsGreaterThanOrEqualToInteger(int32_t left, int32_t right,
                                                                    bool *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerIsLessThanInteger(int32_t left, int32_t right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalIntegerIsLessThanOrEqualToInteger(int32_t left, int32_t right,
                                                                 bool *r_value);
QD_EXPORT bool QdArithmeticEvalEqualToInteger(int32_t left, int32_t right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalNotEqualToInteger(int32_t left, int32_t right, bool *r_value);
QD_EXPORT bool QdArithmeticExecAddRealToReal(double value, double *x_target);
QD_EXPORT bool QdArithmeticExecSubtractRealFromReal(double value, double *x_target);
QD_EXPORT bool QdArithmeticExecMultiplyRealByReal(double *x_target, double value);
QD_EXPORT bool QdArithmeticExecDivideRealByReal(double *x_target, double value);
QD_EXPORT bool QdArithmeticEvalPlusReal(double operand, double *r_value);
QD_EXPORT bool QdArithmeticEvalMinusReal(double operand, double *r_value);
QD_EXPORT bool QdArithmeticEvalRealPlusReal(double left, double right, double *r_value);
QD_EXPORT bool QdArithmeticEvalRealMinusReal(double left, double right, double *r_value);
QD_EXPORT bool QdArithmeticEvalRealTimesReal(double left, double right, double *r_value);
QD_EXPORT bool QdArithmeticEvalRealOverReal(double left, double right, double *r_value);
QD_EXPORT bool QdArithmeticEvalRealModReal(double left, double right, double *r_value);
QD_EXPORT bool QdArithmeticEvalRealWrapReal(double left, double right, double *r_value);
// With a NaN on either side, the four orderings and the equality give false and the inequality
// gives true.
QD_EXPORT bool QdArithmeticEvalRealIsGreaterThanReal(double left, double right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalRealIsGreaterThanOrEqualToReal(double left, double right,
                                                              bool *r_value);
QD_EXPORT bool QdArithmeticEvalRealIsLessThanReal(double left, double right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalRealIsLessThanOrEqualToReal(double left, double right,
                                                           bool *r_value);
QD_EXPORT bool QdArithmeticEvalEqualToReal(double left, double right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalNotEqualToReal(double left, double right, bool *r_value);
// The target is passed by the address of its reference, so use *x_target after the call rather
// than a copy taken before it.
QD_EXPORT bool QdArithmeticExecAddNumberToNumber(QdNumberRef value, QdNumberRef *x_target);
QD_EXPORT bool QdArithmeticExecSubtractNumberFromNumber(QdNumberRef value, QdNumberRef *x_target);
QD_EXPORT bool QdArithmeticExecMultiplyNumberByNumber(QdNumberRef *x_target, QdNumberRef value);
QD_EXPORT bool QdArithmeticExecDivideNumberByNumber(QdNumberRef *x_target, QdNumberRef value);
QD_EXPORT bool QdArithmeticEvalPlusNumber(QdNumberRef operand, QdNumberRef *r_value);
// Integer 5 gives integer -5, while INT32_MIN gives the real 2147483648.
QD_EXPORT bool QdArithmeticEvalMinusNumber(QdNumberRef operand, QdNumberRef *r_value);
// This form and the minus form are also named in QD_STDLIB_COMPILE_SITE with their argument kinds,
// which must match this signature.
QD_EXPORT bool QdArithmeticEvalNumberPlusNumber(QdNumberRef left, QdNumberRef right,
                                                QdNumberRef *r_value);
QD_EXPORT bool QdArithmeticEvalNumberMinusNumber(QdNumberRef left, QdNumberRef right,
                                                 QdNumberRef *r_value);
QD_EXPORT bool QdArithmeticEvalNumberTimesNumber(QdNumberRef left, QdNumberRef right,
                                                 QdNumberRef *r_value);
QD_EXPORT bool QdArithmeticEvalNumberOverNumber(QdNumberRef left, QdNumberRef right,
                                                QdNumberRef *r_value);
QD_EXPORT bool QdArithmeticEvalNumberModNumber(QdNumberRef left, QdNumberRef right,
                                               QdNumberRef *r_value);
QD_EXPORT bool QdArithmeticEvalNumberWrapNumber(QdNumberRef left, QdNumberRef right,
                                                QdNumberRef *r_value);
QD_EXPORT bool QdArithmeticEvalNumberIsGreaterThanNumber(QdNumberRef left, QdNumberRef right,
                                                         bool *r_value);
QD_EXPORT bool QdArithmeticEvalNumberIsGreaterThanOrEqualToNumber(QdNumberRef left,
                                                                  QdNumberRef right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalNumberIsLessThanNumber(QdNumberRef left, QdNumberRef right,
                                                      bool *r_value);
QD_EXPORT bool QdArithmeticEvalNumberIsLessThanOrEqualToNumber(QdNumberRef left, QdNumberRef right,
                                                               bool *r_value);
// Both sides are compared as doubles, which hold every 32-bit integer exactly, so integer 1 equals
// real 1.0.
QD_EXPORT bool QdArithmeticEvalEqualToNumber(QdNumberRef left, QdNumberRef right, bool *r_value);
QD_EXPORT bool QdArithmeticEvalNotEqualToNumber(QdNumberRef left, QdNumberRef right, bool *r_value);
// Calls the Exec form below and turns its null into false, leaving r_value unwritten.
QD_EXPORT bool QdArithmeticEvalNumberFormattedAsString(QdNumberRef target, QdStringRef *r_value);
QD_EXPORT QdStringRef QdArithmeticExecFormatNumberAsString(QdNumberRef target);
// Text that is not a number is no failure: the call returns true with a null number, so test the
// result as well as the return value.
QD_EXPORT bool QdArithmeticEvalStringParsedAsNumber(QdStringRef target, QdNumberRef *r_value);
// Null stands both for text that is not a number and for a failure; the Eval form tells them
// apart.
QD_EXPORT QdNumberRef QdArithmeticExecParseStringAsNumber(QdStringRef target);
// Unparsable text puts kQdNull in its place, so positions still match the source list. An element
// that is not a string raises an error, and the partly built list is released.
QD_EXPORT bool QdArithmeticEvalListOfStringParsedAsListOfNumber(QdProperListRef target,
                                                                QdProperListRef *r_value);
// Null here means failure, since unparsable elements become kQdNull inside the list.
QD_EXPORT QdProperListRef QdArithmeticExecParseListOfStringAsListOfNumber(QdProperListRef target);

QD_EXTERN_C_END
