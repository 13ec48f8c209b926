// Foundation start-up and shutdown, the memory functions through which every foundation
// allocation goes, and the hash functions every value hash is built from.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

QD_EXPORT bool QdInitialize(void);
QD_EXPORT void QdFinalize(void);

// Every failing allocation leaves the out-of-memory error pending and returns false; the
// out-parameter is then unchanged. A request for 0 bytes allocates 4.
QD_EXPORT bool QdMemoryAllocate(size_t size, void **r_block);
// For a caller that writes the first size bytes before anything reads them: those are left as
// the heap gives them, which spares clearing a large block that a read then fills; the slack
// past them is zero, as in every block.
QD_EXPORT bool QdMemoryAllocateUncleared(size_t size, void **r_block);
QD_EXPORT bool QdMemoryAllocateCopy(const void *source, size_t size, void **r_block);
QD_EXPORT bool QdMemoryReallocate(void *block, size_t new_size, void **r_block);
QD_EXPORT void QdMemoryDeallocate(void *block);
QD_EXPORT bool QdMemoryNew(size_t size, void **r_block);
QD_EXPORT void QdMemoryDelete(void *block);
QD_EXPORT void QdMemoryClearSecure(void *block, size_t size);
// Copies count bytes between blocks that do not overlap; whether every byte is ASCII (below
// 0x80). The bytes are read once for both, so text that may be ASCII costs one pass.
QD_EXPORT bool QdMemoryCopyAscii(void *target, const void *source, size_t count);
QD_EXPORT bool QdMemoryNewCountedArray(uint32_t count, size_t element_size, void **r_array,
                                       uint32_t *r_count);
QD_EXPORT bool QdMemoryNewZeroedArray(uint32_t count, size_t element_size, void **r_array);
QD_EXPORT bool QdMemoryResizeCountedArray(uint32_t new_count, size_t element_size, void **x_array,
                                          uint32_t *x_count);
QD_EXPORT void QdMemoryFreeArray(void *array);

QD_EXPORT uint32_t QdHashBool(bool value);
QD_EXPORT uint32_t QdHashInteger(int32_t value);
QD_EXPORT uint32_t QdHashUInteger(uint32_t value);
QD_EXPORT uint32_t QdHashSize(int64_t value);
QD_EXPORT uint32_t QdHashUSize(uint64_t value);
QD_EXPORT uint32_t QdHashInt64(int64_t value);
QD_EXPORT uint32_t QdHashUInt64(uint64_t value);
QD_EXPORT uint32_t QdHashPointer(const void *pointer);
QD_EXPORT uint32_t QdHashDouble(double value);
QD_EXPORT uint32_t QdHashBytes(const void *bytes, size_t count);
QD_EXPORT uint32_t QdHashBytesStream(uint32_t previous, const void *bytes, size_t count);
QD_EXPORT uint32_t QdHashNativeChars(const char *chars, size_t count);
QD_EXPORT uint32_t QdHashChars(const char16_t *chars, size_t count);

QD_EXTERN_C_END

#ifdef __cplusplus
// A pointer and an element count; the span overloads of the hash functions take one.
template <typename T>
struct QdSpan {
  const T *data;
  size_t count;
};

inline uint32_t QdHashBytes(QdSpan<uint8_t> span) {
  return QdHashBytes(span.data, span.count);
}
inline uint32_t QdHashBytesStream(uint32_t previous, QdSpan<uint8_t> span) {
  return QdHashBytesStream(previous, span.data, span.count);
}
inline uint32_t QdHashNativeChars(QdSpan<char> span) {
  return QdHashNativeChars(span.data, span.count);
}
inline uint32_t QdHashChars(QdSpan<char16_t> span) {
  return QdHashChars(span.data, span.count);
}
#endif
