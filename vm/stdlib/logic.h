// The native side of "com.zortavel.logic" (not and equality of C booleans, formatting and
// parsing booleans) and of "com.zortavel.bitwise" (bit operations on 32-bit integers).
#pragma once

#include "foundation/foundation.h"

QD_EXTERN_C_BEGIN

QD_EXPORT bool QdLogicEvalNot(bool operand, bool *r_value);
QD_EXPORT bool QdLogicEvalIsEqualTo(bool left, bool right, bool *r_value);
QD_EXPORT bool QdLogicEvalIsNotEqualTo(bool left, bool right, bool *r_value);
QD_EXPORT bool QdLogicEvalBoolFormattedAsString(bool target, QdStringRef *r_value);
QD_EXPORT QdStringRef QdLogicExecFormatBoolAsString(bool target);
// "true" and "false" in any case; anything else gives nothing (null).
QD_EXPORT bool QdLogicEvalStringParsedAsBool(QdStringRef target, QdBooleanRef *r_value);
QD_EXPORT QdBooleanRef QdLogicExecParseStringAsBool(QdStringRef target);

QD_EXPORT bool QdBitwiseEvalBitwiseAnd(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdBitwiseEvalBitwiseOr(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdBitwiseEvalBitwiseXor(int32_t left, int32_t right, int32_t *r_value);
QD_EXPORT bool QdBitwiseEvalBitwiseNot(int32_t operand, int32_t *r_value);
// Shift counts above 31 count as 31. A left shift that loses bits or changes the sign raises
// "overflow in bitwise operation"; the right shift copies the sign bit.
QD_EXPORT bool QdBitwiseEvalBitwiseShiftLeft(int32_t target, uint32_t shift, int32_t *r_value);
QD_EXPORT bool QdBitwiseEvalBitwiseShiftRight(int32_t target, uint32_t shift, int32_t *r_value);

QD_EXTERN_C_END
