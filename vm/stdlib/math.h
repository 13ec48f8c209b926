// The native side of "com.zortavel.math" (powers, logarithms, trigonometry, absolute value,
// truncation, minimum and maximum, square root, random numbers, base conversion) and of
// "com.zortavel.mathfoundation" (rounding, floor, ceiling, pi). Real forms work on doubles,
// Number forms on foundation numbers computed as doubles, Integer forms on 32-bit integers.
#pragma once

#include "foundation/foundation.h"

// Declares functions that share one convention: operands come by value, the answer goes out
// through r_value, and false means an error was raised. The Exec forms differ in that they rewrite
// their target through x_target. A number or string handed out is a reference the caller owns. Two
// modules are served from here, and only the first has an error type that must be created at
// start-up.
QD_EXTERN_C_BEGIN

// "com.zortavel.math.DomainError": raised when a function gives NaN for operands that are
// not NaN. Made by the math module's initialiser.
QD_EXPORT extern QdTypeInfoRef kQdMathDomainErrorTypeInfo;

// A negative base with a fractional exponent has no real result and raises, as with -8 to the
// power 0.5.
QD_EXPORT bool QdMathEvalRealToPowerOfReal(double left, double right, double *r_value);
QD_EXPORT bool QdMathEvalNumberToPowerOfNumber(QdNumberRef left, QdNumberRef right,
                                               QdNumberRef *r_value);
// A negative operand raises; zero does not, since its logarithm is minus infinity rather than NaN.
QD_EXPORT bool QdMathEvalBase10LogReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalBase10LogNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalNaturalLogReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalNaturalLogNumber(QdNumberRef operand, QdNumberRef *r_value);
// A result too large for a double becomes infinity and still counts as success.
QD_EXPORT bool QdMathEvalExpReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalExpNumber(QdNumberRef operand, QdNumberRef *r_value);
// Angles are in radians, here and in the inverse functions' results.
QD_EXPORT bool QdMathEvalSinReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalSinNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalCosReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalCosNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalTanReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalTanNumber(QdNumberRef operand, QdNumberRef *r_value);
// Operands outside -1 to 1 raise the domain error; the same holds for the arc cosine.
QD_EXPORT bool QdMathEvalAsinReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalAsinNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalAcosReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalAcosNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalAtanReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalAtanNumber(QdNumberRef operand, QdNumberRef *r_value);
// A negative operand gives NaN and returns true, so a caller who cares has to test the result.
QD_EXPORT bool QdMathEvalSqrtReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalSqrtNumber(QdNumberRef operand, QdNumberRef *r_value);
// The left operand is y and the right is x: 1 and 0 give half of pi.
QD_EXPORT bool QdMathEvalAtan2Real(double left, double right, double *r_value);
QD_EXPORT bool QdMathEvalAtan2Number(QdNumberRef left, QdNumberRef right, QdNumberRef *r_value);
// Raises an overflow for the smallest integer, where the Number form turns to a real instead.
QD_EXPORT bool QdMathEvalAbsInteger(int32_t operand, int32_t *r_value);
QD_EXPORT bool QdMathEvalAbsReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalAbsNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalTruncInteger(int32_t operand, int32_t *r_value);
QD_EXPORT bool QdMathEvalTruncReal(double operand, double *r_value);
QD_EXPORT bool QdMathEvalTruncNumber(QdNumberRef operand, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalMinInteger(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdMathEvalMinReal(double left, double right, double *r_value);
QD_EXPORT bool QdMathEvalMinNumber(QdNumberRef left, QdNumberRef right, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalMaxInteger(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdMathEvalMaxReal(double left, double right, double *r_value);
QD_EXPORT bool QdMathEvalMaxNumber(QdNumberRef left, QdNumberRef right, QdNumberRef *r_value);
// Raises for an empty list or an element that is not a number. The answer is a real even when all
// elements are integers.
QD_EXPORT bool QdMathEvalMinList(QdProperListRef list, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalMaxList(QdProperListRef list, QdNumberRef *r_value);
QD_EXPORT bool QdMathEvalRandomReal(double *r_value);
QD_EXPORT bool QdMathEvalConvertBase(QdStringRef operand, int32_t source, int32_t target,
                                     QdStringRef *r_value);
// The result must fit a signed 32-bit integer, a tighter limit than for QdMathEvalConvertBase,
// which goes from text to text.
QD_EXPORT bool QdMathEvalConvertToBase10(QdStringRef operand, int32_t source, int32_t *r_value);
QD_EXPORT bool QdMathEvalConvertFromBase10(int32_t operand, int32_t target, QdStringRef *r_value);

// Halves round away from zero.
QD_EXPORT bool QdMathFoundationExecRoundRealToNearest(double *x_target);
// Replaces the caller's reference with a new number and releases the old one; on failure the
// target is unchanged.
QD_EXPORT bool QdMathFoundationExecRoundNumberToNearest(QdNumberRef *x_target);
QD_EXPORT bool QdMathFoundationEvalRoundedRealToNearest(double target, double *r_value);
QD_EXPORT bool QdMathFoundationEvalRoundedNumberToNearest(QdNumberRef target, QdNumberRef *r_value);
QD_EXPORT bool QdMathFoundationEvalFloorReal(double target, double *r_value);
QD_EXPORT bool QdMathFoundationEvalFloorNumber(QdNumberRef target, QdNumberRef *r_value);
QD_EXPORT bool QdMathFoundationEvalCeilingReal(double target, double *r_value);
QD_EXPORT bool QdMathFoundationEvalCeilingNumber(QdNumberRef target, QdNumberRef *r_value);
QD_EXPORT bool QdMathFoundationEvalPi(double *r_value);

QD_EXTERN_C_END
