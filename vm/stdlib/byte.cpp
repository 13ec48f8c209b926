// Data byte by byte ("com.zortavel.byte") and joined and ordered ("com.zortavel.binary").
// Changes work on a mutable copy that replaces the target only when they succeed.
#include "vm/stdlib/byte.h"

#include "vm/stdlib/chunk_address.h"
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// Implements the byte and binary handlers over the foundation's data calls. Positions are 1-based,
// with -1 for the last byte, and are resolved to a zero-based range before data is read or
// changed. Reading handlers funnel into Fetch, while storing and deleting handlers funnel into
// Store, where a deletion is a store of empty data. Searches pick a range and share Find, which
// reports 0 for no match. Handlers that change a target build the new value first and swap it in
// through ReplaceSlot as their last step, so a failure leaves the old value in place.
QdDataRef OrEmpty(QdDataRef data) {
  return data != nullptr ? data : kQdEmptyData;
}

// Takes over the caller's reference to value and drops the one the slot held. It must come after
// the last use of the old target, since the release may free it.
bool ReplaceSlot(QdDataRef *x_target, QdDataRef value) {
  QdValueRelease(*x_target);
  *x_target = value;
  return true;
}

// A single byte is the range whose first and last are equal, so the single-byte handlers pass the
// same position twice.
bool Fetch(QdDataRef target, int32_t first, int32_t last, QdDataRef *r_value) {
  QdRange range;
  return QdStdlibResolveRange(target, kQdStdlibUnitByte, first, last, &range) &&
         QdDataCopyRange(target, range, r_value);
}

// Replaces the bytes from first to last with value, which may differ from them in length: storing
// empty data over bytes 2 to 3 of five leaves three.
bool Store(QdDataRef *x_target, int32_t first, int32_t last, QdDataRef value) {
  QdDataRef target = OrEmpty(*x_target), copy;
  QdRange range;
  // Resolving comes before copying, so a refused position returns while there is no copy to
  // release.
  if (!QdStdlibResolveRange(target, kQdStdlibUnitByte, first, last, &range) ||
      !QdDataMutableCopy(target, &copy))
    return false;
  // If the replacement fails the second call is skipped; in both cases copy is still released here
  // and the target keeps its value.
  if (!QdDataReplace(copy, range, value) || !QdDataCopyAndRelease(copy, &copy)) {
    QdValueRelease(copy);
    return false;
  }
  return ReplaceSlot(x_target, copy);
}

// The match's 1-based position from the start of the whole value, or 0.
bool Find(QdDataRef needle, QdDataRef target, QdRange range, bool last, uint32_t *r_offset) {
  uint32_t offset;
  // The offset found is counted from the start of the range, so the range's own offset is added
  // back, and 1 more makes it 1-based. With a range starting at offset 4 and a match 2 bytes into
  // it, the result is 4 + 2 + 1 = 7.
  bool found = last ? QdDataLastIndexOf(target, needle, range, &offset)
                    : QdDataFirstIndexOf(target, needle, range, &offset);
  *r_offset = found ? range.offset + offset + 1 : 0;
  // No match is an answer and not an error, so the caller tells it by the 0 in *r_offset.
  return true;
}

bool Join(QdDataRef first, QdDataRef second, QdDataRef *r_result) {
  return QdDataCreateWithData(r_result, first, second);
}

}  // namespace

extern "C" {

bool QdByteEvalNumberOfBytesIn(QdDataRef target, uint32_t *r_count) {
  *r_count = QdDataGetLength(target);
  return true;
}

bool QdByteEvalOffsetOfBytes(bool is_last, QdDataRef needle, QdDataRef target, uint32_t *r_offset) {
  // The whole value is the range, so its offset of 0 adds nothing to the position.
  return Find(needle, target, QdRangeMake(0, QdDataGetLength(target)), is_last, r_offset);
}

// Searches the part before a position, where the first match is the one nearest to that position.
// The direction is therefore inverted: is_last false runs the backward search. With single-byte
// matches at 2 and 4 and before at 5, the plain form gives 4 and the last form gives 2.
bool QdByteEvalOffsetOfBytesBefore(bool is_last, QdDataRef needle, int32_t before, QdDataRef target,
                                   uint32_t *r_offset) {
  QdRange range;
  return QdStdlibSearchBefore(target, kQdStdlibUnitByte, before, true, &range) &&
         Find(needle, target, range, !is_last, r_offset);
}

bool QdByteEvalOffsetOfBytesAfter(bool is_last, QdDataRef needle, int32_t after, QdDataRef target,
                                  uint32_t *r_offset) {
  QdRange range;
  // Going forward, the nearest match is also the first in the range, so is_last passes through
  // unchanged.
  return QdStdlibSearchAfter(target, kQdStdlibUnitByte, after, &range) &&
         Find(needle, target, range, is_last, r_offset);
}

// Empty data counts as contained in any target, an empty one included; the length test settles
// that before the search is tried.
bool QdByteEvalContainsBytes(QdDataRef target, QdDataRef needle, bool *r_value) {
  *r_value = QdDataGetLength(needle) == 0 || QdDataContains(target, needle);
  return true;
}

bool QdByteEvalBeginsWithBytes(QdDataRef target, QdDataRef needle, bool *r_value) {
  *r_value = QdDataBeginsWith(target, needle);
  return true;
}

bool QdByteEvalEndsWithBytes(QdDataRef target, QdDataRef needle, bool *r_value) {
  *r_value = QdDataEndsWith(target, needle);
  return true;
}

bool QdByteFetchByteOf(int32_t index, QdDataRef target, QdDataRef *r_value) {
  return Fetch(target, index, index, r_value);
}

bool QdByteStoreByteOf(QdDataRef value, int32_t index, QdDataRef *x_target) {
  return Store(x_target, index, index, value);
}

bool QdByteFetchByteRangeOf(int32_t start, int32_t finish, QdDataRef target, QdDataRef *r_value) {
  return Fetch(target, start, finish, r_value);
}

bool QdByteStoreByteRangeOf(QdDataRef value, int32_t start, int32_t finish, QdDataRef *x_target) {
  return Store(x_target, start, finish, value);
}

// The iterator slot holds the zero-based index of the next byte and starts at null, that is 0.
// Three bytes are handed out at 0, 1 and 2, and index 3 ends the loop.
bool QdByteRepeatForEachByte(void **x_iterator, QdDataRef *r_iterand, QdDataRef container) {
  auto index = reinterpret_cast<uintptr_t>(*x_iterator);
  if (index >= QdDataGetLength(container)) return false;
  // A failed copy also returns false, without moving the iterator, so false alone does not tell
  // the end from an error.
  if (!QdDataCopyRange(container, QdRangeMake(uint32_t(index), 1), r_iterand)) return false;
  *x_iterator = reinterpret_cast<void *>(index + 1);
  return true;
}

bool QdByteFetchFirstByteOf(QdDataRef target, QdDataRef *r_value) {
  return Fetch(target, 1, 1, r_value);
}

bool QdByteFetchLastByteOf(QdDataRef target, QdDataRef *r_value) {
  return Fetch(target, -1, -1, r_value);
}

bool QdByteStoreFirstByteOf(QdDataRef value, QdDataRef *x_target) {
  return Store(x_target, 1, 1, value);
}

bool QdByteStoreLastByteOf(QdDataRef value, QdDataRef *x_target) {
  return Store(x_target, -1, -1, value);
}

bool QdByteExecDeleteByteOf(int32_t index, QdDataRef *x_target) {
  return Store(x_target, index, index, kQdEmptyData);
}

bool QdByteExecDeleteByteRangeOf(int32_t start, int32_t finish, QdDataRef *x_target) {
  return Store(x_target, start, finish, kQdEmptyData);
}

bool QdByteExecDeleteFirstByteOf(QdDataRef *x_target) {
  return Store(x_target, 1, 1, kQdEmptyData);
}

bool QdByteExecDeleteLastByteOf(QdDataRef *x_target) {
  return Store(x_target, -1, -1, kQdEmptyData);
}

bool QdDataExecRandomBytes(uint32_t count, QdDataRef *r_value) {
  return QdSRandomData(count, r_value);
}

bool QdByteEvalByteWithCode(uint32_t code, QdDataRef *r_value) {
  // The range is tested before the cast, which would otherwise wrap 256 to 0.
  if (code > 255) return QdStdlibThrow("overflow in byte operation");
  uint8_t byte = static_cast<uint8_t>(code);
  return QdDataCreateWithBytes(&byte, 1, r_value);
}

bool QdByteEvalCodeOfByte(QdDataRef target, uint32_t *r_code) {
  // The length test also guards the read below: empty data has no byte at index 0.
  if (QdDataGetLength(target) != 1) return QdStdlibThrow("not a single byte");
  *r_code = QdDataGetBytePtr(target)[0];
  return true;
}

bool QdDataExecReverseBytesOf(QdDataRef *x_target) {
  QdDataRef copy;
  // The reversal works in place, so it is given a mutable copy and the target's own data stays
  // unchanged until the swap.
  if (!QdDataMutableCopy(OrEmpty(*x_target), &copy)) return false;
  if (!QdDataReverse(copy) || !QdDataCopyAndRelease(copy, &copy)) {
    QdValueRelease(copy);
    return false;
  }
  return ReplaceSlot(x_target, copy);
}

bool QdByteEvalIsAmongTheBytesOf(QdDataRef needle, QdDataRef target, bool is_not, bool *r_value) {
  if (QdDataGetLength(needle) != 1) return QdStdlibThrow("needle must be a single byte");
  *r_value = QdDataContains(target, needle) != is_not;
  return true;
}

bool QdBinaryExecPutBytesBefore(QdDataRef source, QdDataRef *x_target) {
  QdDataRef joined;
  // The joined data exists before the old target is released, so source may be the very value the
  // target holds.
  return Join(source, OrEmpty(*x_target), &joined) && ReplaceSlot(x_target, joined);
}

bool QdBinaryExecPutBytesAfter(QdDataRef source, QdDataRef *x_target) {
  QdDataRef joined;
  return Join(OrEmpty(*x_target), source, &joined) && ReplaceSlot(x_target, joined);
}

bool QdBinaryEvalConcatenateBytes(QdDataRef left, QdDataRef right, QdDataRef *r_result) {
  return Join(left, right, r_result);
}

bool QdBinaryEvalIsEqualTo(QdDataRef left, QdDataRef right, bool *r_value) {
  *r_value = QdDataIsEqualTo(left, right);
  return true;
}

bool QdBinaryEvalIsNotEqualTo(QdDataRef left, QdDataRef right, bool *r_value) {
  *r_value = !QdDataIsEqualTo(left, right);
  return true;
}

// Equal data compares as 0, so both this handler and the greater-than one answer false for it.
bool QdBinaryEvalIsLessThan(QdDataRef left, QdDataRef right, bool *r_value) {
  *r_value = QdDataCompareTo(left, right) < 0;
  return true;
}

bool QdBinaryEvalIsGreaterThan(QdDataRef left, QdDataRef right, bool *r_value) {
  *r_value = QdDataCompareTo(left, right) > 0;
  return true;
}

// The shared empty constant is retained, so the caller can release the result like any other.
bool QdDataEvalEmpty(QdDataRef *r_value) {
  *r_value = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibByteModuleImage[];
extern "C" const size_t kQdStdlibByteModuleImageSize;
extern "C" const uint8_t kQdStdlibBinaryModuleImage[];
extern "C" const size_t kQdStdlibBinaryModuleImageSize;

// These names go to the module definition below, which is how a handler becomes part of the byte
// module.
#define QD_BYTE_HANDLERS(X)        \
  X(QdByteEvalNumberOfBytesIn)     \
  X(QdByteEvalOffsetOfBytes)       \
  X(QdByteEvalOffsetOfBytesBefore) \
  X(QdByteEvalOffsetOfBytesAfter)  \
  X(QdByteEvalContainsBytes)       \
  X(QdByteEvalBeginsWithBytes)     \
  X(QdByteEvalEndsWithBytes)       \
  X(QdByteFetchByteOf)             \
  X(QdByteStoreByteOf)             \
  X(QdByteFetchByteRangeOf)        \
  X(QdByteStoreByteRangeOf)        \
  X(QdByteRepeatForEachByte)       \
  X(QdByteFetchFirstByteOf)        \
  X(QdByteFetchLastByteOf)         \
  X(QdByteStoreFirstByteOf)        \
  X(QdByteStoreLastByteOf)         \
  X(QdByteExecDeleteByteOf)        \
  X(QdByteExecDeleteByteRangeOf)   \
  X(QdByteExecDeleteFirstByteOf)   \
  X(QdByteExecDeleteLastByteOf)    \
  X(QdDataExecRandomBytes)         \
  X(QdByteEvalByteWithCode)        \
  X(QdByteEvalCodeOfByte)          \
  X(QdDataExecReverseBytesOf)

#define QD_BINARY_HANDLERS(X)     \
  X(QdBinaryExecPutBytesBefore)   \
  X(QdBinaryExecPutBytesAfter)    \
  X(QdBinaryEvalConcatenateBytes) \
  X(QdBinaryEvalIsEqualTo)        \
  X(QdBinaryEvalIsNotEqualTo)     \
  X(QdBinaryEvalIsLessThan)       \
  X(QdBinaryEvalIsGreaterThan)    \
  X(QdDataEvalEmpty)

namespace bytes {
// The definition macro is used twice in this source, each time inside a namespace of its own,
// which keeps equal names from the two uses apart.
QD_STDLIB_DEFINE_MODULE("com.zortavel.byte", kQdStdlibByteModuleImage, QD_BYTE_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace bytes

namespace binary {
QD_STDLIB_DEFINE_MODULE("com.zortavel.binary", kQdStdlibBinaryModuleImage, QD_BINARY_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
}  // namespace binary
