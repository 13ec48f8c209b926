// The native side of "com.zortavel.byte" (data byte by byte, byte codes, random bytes,
// reversal) and "com.zortavel.binary" (joining and ordering data). A byte given to or taken
// from the handlers is data of length 1; an inout target that holds nothing is empty data.
#pragma once

#include "foundation/foundation.h"

QD_EXTERN_C_BEGIN

QD_EXPORT bool QdByteEvalNumberOfBytesIn(QdDataRef target, uint32_t *r_count);
QD_EXPORT bool QdByteEvalOffsetOfBytes(bool is_last, QdDataRef needle, QdDataRef target,
                                       uint32_t *r_offset);
QD_EXPORT bool QdByteEvalOffsetOfBytesBefore(bool is_last, QdDataRef needle, int32_t before,
                                             QdDataRef target, uint32_t *r_offset);
QD_EXPORT bool QdByteEvalOffsetOfBytesAfter(bool is_last, QdDataRef needle, int32_t after,
                                            QdDataRef target, uint32_t *r_offset);
QD_EXPORT bool QdByteEvalContainsBytes(QdDataRef target, QdDataRef needle, bool *r_value);
QD_EXPORT bool QdByteEvalBeginsWithBytes(QdDataRef target, QdDataRef needle, bool *r_value);
QD_EXPORT bool QdByteEvalEndsWithBytes(QdDataRef target, QdDataRef needle, bool *r_value);
QD_EXPORT bool QdByteFetchByteOf(int32_t index, QdDataRef target, QdDataRef *r_value);
QD_EXPORT bool QdByteStoreByteOf(QdDataRef value, int32_t index, QdDataRef *x_target);
QD_EXPORT bool QdByteFetchByteRangeOf(int32_t start, int32_t finish, QdDataRef target,
                                      QdDataRef *r_value);
QD_EXPORT bool QdByteStoreByteRangeOf(QdDataRef value, int32_t start, int32_t finish,
                                      QdDataRef *x_target);
QD_EXPORT bool QdByteRepeatForEachByte(void **x_iterator, QdDataRef *r_iterand,
                                       QdDataRef container);
QD_EXPORT bool QdByteFetchFirstByteOf(QdDataRef target, QdDataRef *r_value);
QD_EXPORT bool QdByteFetchLastByteOf(QdDataRef target, QdDataRef *r_value);
QD_EXPORT bool QdByteStoreFirstByteOf(QdDataRef value, QdDataRef *x_target);
QD_EXPORT bool QdByteStoreLastByteOf(QdDataRef value, QdDataRef *x_target);
QD_EXPORT bool QdByteExecDeleteByteOf(int32_t index, QdDataRef *x_target);
QD_EXPORT bool QdByteExecDeleteByteRangeOf(int32_t start, int32_t finish, QdDataRef *x_target);
QD_EXPORT bool QdByteExecDeleteFirstByteOf(QdDataRef *x_target);
QD_EXPORT bool QdByteExecDeleteLastByteOf(QdDataRef *x_target);
QD_EXPORT bool QdDataExecRandomBytes(uint32_t count, QdDataRef *r_value);
// Codes from 256 raise "overflow in byte operation".
QD_EXPORT bool QdByteEvalByteWithCode(uint32_t code, QdDataRef *r_value);
// The data must be one byte ("not a single byte").
QD_EXPORT bool QdByteEvalCodeOfByte(QdDataRef target, uint32_t *r_code);
QD_EXPORT bool QdDataExecReverseBytesOf(QdDataRef *x_target);
QD_EXPORT bool QdByteEvalIsAmongTheBytesOf(QdDataRef needle, QdDataRef target, bool is_not,
                                           bool *r_value);

QD_EXPORT bool QdBinaryExecPutBytesBefore(QdDataRef source, QdDataRef *x_target);
QD_EXPORT bool QdBinaryExecPutBytesAfter(QdDataRef source, QdDataRef *x_target);
QD_EXPORT bool QdBinaryEvalConcatenateBytes(QdDataRef left, QdDataRef right, QdDataRef *r_result);
QD_EXPORT bool QdBinaryEvalIsEqualTo(QdDataRef left, QdDataRef right, bool *r_value);
QD_EXPORT bool QdBinaryEvalIsNotEqualTo(QdDataRef left, QdDataRef right, bool *r_value);
// The first differing byte decides, as unsigned; a prefix is less than the longer value.
QD_EXPORT bool QdBinaryEvalIsLessThan(QdDataRef left, QdDataRef right, bool *r_value);
QD_EXPORT bool QdBinaryEvalIsGreaterThan(QdDataRef left, QdDataRef right, bool *r_value);
QD_EXPORT bool QdDataEvalEmpty(QdDataRef *r_value);

QD_EXTERN_C_END
