// Data values: reference-counted byte strings, immutable and shared, or mutable with copy on
// write. The changing functions require a mutable target.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Creation.
QD_EXPORT bool QdDataCreateWithBytes(const uint8_t *bytes, uint32_t count, QdDataRef *r_data);
// Takes ownership of a block from the foundation allocator; no copy, also for a count of 0.
QD_EXPORT bool QdDataCreateWithBytesAndRelease(uint8_t *bytes, uint32_t count, QdDataRef *r_data);
QD_EXPORT bool QdDataCreateWithData(QdDataRef *r_data, QdDataRef first, QdDataRef second);
// The bytes of the string's native (Windows-1252) form; the string stays the caller's.
QD_EXPORT bool QdDataConvertStringToData(QdStringRef string, QdDataRef *r_data);
// A mutable value of count bytes whose contents are for the caller to fill.
QD_EXPORT bool QdDataCreateMutable(uint32_t count, QdDataRef *r_data);

// Queries; the argument may be mutable or immutable.
QD_EXPORT bool QdDataIsEmpty(QdDataRef data);
QD_EXPORT uint32_t QdDataGetLength(QdDataRef data);
// Writing through the pointer is allowed only for a mutable value that was just created or
// changed (a shared value's bytes must not be written).
QD_EXPORT uint8_t *QdDataGetBytePtr(QdDataRef data);
QD_EXPORT uint8_t QdDataGetByteAtIndex(QdDataRef data, uint32_t index);
QD_EXPORT bool QdDataIsMutable(QdDataRef data);
QD_EXPORT bool QdDataIsEqualTo(QdDataRef left, QdDataRef right);
QD_EXPORT int32_t QdDataCompareTo(QdDataRef left, QdDataRef right);

// Copies.
QD_EXPORT bool QdDataCopy(QdDataRef data, QdDataRef *r_copy);
QD_EXPORT bool QdDataCopyAndRelease(QdDataRef data, QdDataRef *r_copy);
QD_EXPORT bool QdDataMutableCopy(QdDataRef data, QdDataRef *r_copy);
QD_EXPORT bool QdDataMutableCopyAndRelease(QdDataRef data, QdDataRef *r_copy);
QD_EXPORT bool QdDataCopyRange(QdDataRef data, QdRange range, QdDataRef *r_copy);
QD_EXPORT bool QdDataCopyRangeAndRelease(QdDataRef data, QdRange range, QdDataRef *r_copy);

// Changes; the target must be mutable.
QD_EXPORT bool QdDataAppend(QdDataRef target, QdDataRef source);
QD_EXPORT bool QdDataAppendBytes(QdDataRef target, const uint8_t *bytes, uint32_t count);
QD_EXPORT bool QdDataAppendByte(QdDataRef target, uint8_t byte);
QD_EXPORT bool QdDataPrepend(QdDataRef target, QdDataRef source);
QD_EXPORT bool QdDataPrependBytes(QdDataRef target, const uint8_t *bytes, uint32_t count);
QD_EXPORT bool QdDataPrependByte(QdDataRef target, uint8_t byte);
QD_EXPORT bool QdDataInsert(QdDataRef target, uint32_t index, QdDataRef source);
QD_EXPORT bool QdDataInsertBytes(QdDataRef target, uint32_t index, const uint8_t *bytes,
                                 uint32_t count);
QD_EXPORT bool QdDataRemove(QdDataRef target, QdRange range);
QD_EXPORT bool QdDataReplace(QdDataRef target, QdRange range, QdDataRef source);
QD_EXPORT bool QdDataReplaceBytes(QdDataRef target, QdRange range, const uint8_t *bytes,
                                  uint32_t count);
QD_EXPORT bool QdDataReverse(QdDataRef target);
QD_EXPORT bool QdDataPad(QdDataRef target, uint8_t byte, uint32_t count);

// Search. Offsets are relative to the start of the clamped range.
QD_EXPORT bool QdDataContains(QdDataRef data, QdDataRef needle);
QD_EXPORT bool QdDataBeginsWith(QdDataRef data, QdDataRef prefix);
QD_EXPORT bool QdDataEndsWith(QdDataRef data, QdDataRef suffix);
QD_EXPORT bool QdDataFirstIndexOf(QdDataRef data, QdDataRef needle, QdRange range,
                                  uint32_t *r_offset);
QD_EXPORT bool QdDataLastIndexOf(QdDataRef data, QdDataRef needle, QdRange range,
                                 uint32_t *r_offset);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdDataInitialize(void);
QD_EXPORT void QdDataFinalize(void);

// The immutable empty value and the 256 shared one-byte values (entry i holds the byte i).
QD_EXPORT extern QdDataRef kQdEmptyData;
QD_EXPORT extern QdDataRef *kQdSingleByteData;

QD_EXTERN_C_END
