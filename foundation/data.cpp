// Data values: creation, copies with copy on write, editing, search and the value-core steps of
// type code 5. Immutable values own their exact bytes; mutable ones grow their buffer.
#include "foundation/data.h"

#include <assert.h>
#include <string.h>

#include <algorithm>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/string.h"

// Implements reference-counted byte values that share one buffer until an edit. Reads go through
// Resolve, which follows a mutable value to the immutable record it may be borrowing from. Copying
// a mutable value runs Freeze, which moves its bytes into such a record; the next edit runs Thaw,
// which takes them back or duplicates them. Range edits end in Splice, which thaws and then opens
// or closes the gap. QdDataInitialize has to run first, because empty and one-byte results are
// retained references to values it builds, and editing calls need a mutable target.
QdDataRef kQdEmptyData = nullptr;
// Indexed by byte value: 256 immutable one-byte values, which QdDataCopyRange hands out instead of
// allocating.
QdDataRef *kQdSingleByteData = nullptr;

namespace {

bool IsMutable(const __QdData *data) {
  return (data->flags & kQdDataFlagIsMutable) != 0;
}
bool IsIndirect(const __QdData *data) {
  return (data->flags & kQdDataFlagIsIndirect) != 0;
}
bool IsInterned(const __QdData *data) {
  return (data->flags & kQdValueFlagInterned) != 0;
}

// The record that holds the bytes.
const __QdData *Resolve(const __QdData *data) {
  return IsIndirect(data) ? data->shared : data;
}

// Bytes the buffer of a direct record can hold.
uint32_t AllocatedSize(const __QdData *data) {
  return data->capacity != 0 ? data->capacity : data->count;
}

struct Range {
  uint32_t start;
  uint32_t end;
};

// Turns an offset and length into positions with start <= end <= count. The length is first cut to
// UINT32_MAX - offset so that the sum cannot wrap: offset 4 with length UINT32_MAX on 10 bytes
// gives 4 to 10, and offset 50 gives the empty range 10 to 10.
Range ClampRange(QdRange range, uint32_t count) {
  uint32_t start = std::min(range.offset, count);
  uint32_t end = std::min(range.offset + std::min(range.length, UINT32_MAX - range.offset), count);
  return {start, std::max(start, end)};
}

bool CreateRecord(uint32_t flags, __QdData **r_data) {
  QdValueRef value;
  if (!QdValueCreateRaw(kQdValueTypeCodeData, sizeof(__QdData), &value)) return false;
  __QdData *data = static_cast<__QdData *>(value);
  data->flags |= flags;
  *r_data = data;
  return true;
}

// A new immutable record that takes over the block.
bool CreateOwning(uint8_t *bytes, uint32_t count, QdDataRef *r_data) {
  __QdData *data;
  // On failure the block still belongs to the caller, which has to free it.
  if (!CreateRecord(0, &data)) return false;
  data->count = count;
  data->bytes = bytes;
  *r_data = data;
  return true;
}

// The shared record has to be direct and immutable: Resolve follows a single reference, and a
// change to that record would show in this value too.
bool CreateIndirect(QdDataRef shared, QdDataRef *r_data) {
  __QdData *data;
  if (!CreateRecord(kQdDataFlagIsMutable | kQdDataFlagIsIndirect, &data)) return false;
  data->shared = static_cast<__QdData *>(QdValueRetain(shared));
  *r_data = data;
  return true;
}

// Gives a direct record's buffer exactly its length; an empty buffer is freed.
// Values at least this long keep their buffer's spare room when frozen into a copy.
constexpr uint32_t kKeptRoomBytes = 4096;

// Sets capacity to 0, the mark of a buffer without known spare room. If the reallocation fails,
// the function returns before changing any field.
bool ShrinkToLength(__QdData *data) {
  if (data->count == 0) {
    QdMemoryDeallocate(data->bytes);
    data->bytes = nullptr;
  } else if (data->capacity != 0 && data->capacity != data->count) {
    void *block;
    if (!QdMemoryReallocate(data->bytes, data->count, &block)) return false;
    data->bytes = static_cast<uint8_t *>(block);
  }
  data->capacity = 0;
  return true;
}

// Moves the bytes of a direct mutable value into a new immutable value, which the mutable value
// then refers to; hands out that value (borrowed).
bool Freeze(__QdData *data, __QdData **r_shared) {
  assert(IsMutable(data) && !IsIndirect(data));
  // Long values keep their spare room, which a thaw takes back once the copy is gone, so a loop
  // that appends and reads in turn neither shrinks nor regrows the buffer.
  const uint32_t room = data->count >= kKeptRoomBytes ? data->capacity : 0;
  // Below 4096 bytes the buffer is trimmed: 100 bytes in a buffer of 192 are reallocated to 100,
  // while 5000 bytes in 8000 stay put and pass the capacity of 8000 on.
  if (room == 0 && !ShrinkToLength(data)) return false;
  QdDataRef shared;
  // ShrinkToLength has already freed an empty value's buffer, so the common empty value stands in
  // for it. That one is shared, which is why the capacity below is not written to it.
  if (data->count == 0) {
    shared = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
  } else if (!CreateOwning(data->bytes, data->count, &shared)) {
    return false;
  }
  if (data->count != 0) static_cast<__QdData *>(shared)->capacity = room;
  // The bytes now belong to the shared record, so the direct fields are cleared and only the
  // reference is left to release.
  data->capacity = 0;
  data->count = 0;
  data->bytes = nullptr;
  data->shared = shared;
  data->flags |= kQdDataFlagIsIndirect;
  *r_shared = shared;
  return true;
}

// Makes an indirect value direct before its first change. The shared bytes are taken over when
// no one else holds them, except from an interned value: the uniquing table finds its records by
// hash, so an interned record must keep its bytes until it is destroyed.
bool Thaw(__QdData *data) {
  assert(IsMutable(data));
  if (!IsIndirect(data)) return true;
  __QdData *shared = data->shared;
  // A count of 1 means that this value's own reference is the only one, so nobody else can see the
  // bytes leave.
  if (QdValueGetRetainCount(shared) == 1 && !IsInterned(shared)) {
    data->count = shared->count;
    data->capacity = shared->capacity;
    data->bytes = shared->bytes;
    // Emptied before the release below, or the finalizer would free the buffer that was just taken
    // over.
    shared->count = 0;
    shared->capacity = 0;
    shared->bytes = nullptr;
  } else {
    uint8_t *bytes = nullptr;
    if (shared->count != 0) {
      void *block;
      if (!QdMemoryAllocateCopy(shared->bytes, shared->count, &block)) return false;
      bytes = static_cast<uint8_t *>(block);
    }
    data->count = shared->count;
    data->capacity = shared->count;
    data->bytes = bytes;
  }
  data->shared = nullptr;
  data->flags &= ~kQdDataFlagIsIndirect;
  QdValueRelease(shared);
  return true;
}

// Opens count bytes at the position of a direct mutable value; the caller fills the gap. The
// buffer grows by at least half its size so that repeated appends stay linear.
bool MakeRoom(__QdData *data, uint32_t position, uint32_t count) {
  if (count == 0) return true;
  uint64_t needed = uint64_t{data->count} + count;
  if (needed > UINT32_MAX) return QdErrorThrowOutOfMemory();
  if (data->capacity == 0 || data->capacity < needed) {
    uint64_t allocated = AllocatedSize(data);
    // With 100 bytes allocated and one more needed, max(101, 150) = 150 is rounded up to 192, the
    // next multiple of 64. The cap makes the size fit the 32-bit capacity and still covers needed,
    // which was checked above.
    uint64_t size = std::max(needed, allocated + allocated / 2);
    size = std::min<uint64_t>((size + 63) & ~uint64_t{63}, UINT32_MAX);
    void *block;
    bool ok = data->bytes == nullptr ? QdMemoryAllocate(size, &block)
                                     : QdMemoryReallocate(data->bytes, size, &block);
    if (!ok) return false;
    data->bytes = static_cast<uint8_t *>(block);
    data->capacity = static_cast<uint32_t>(size);
  }
  memmove(data->bytes + position + count, data->bytes + position, data->count - position);
  data->count = static_cast<uint32_t>(needed);
  return true;
}

// Replaces the bytes from start to end of a mutable value by count new bytes.
bool Splice(QdDataRef target, uint32_t start, uint32_t end, const uint8_t *bytes, uint32_t count) {
  __QdData *data = static_cast<__QdData *>(target);
  assert(IsMutable(data));
  // New bytes read from the target's own buffer would move under the change, and a thaw may
  // free the shared buffer they point into: copy them first, before the thaw.
  uint8_t *copy = nullptr;
  const __QdData *readable = Resolve(data);
  uintptr_t buffer = reinterpret_cast<uintptr_t>(readable->bytes);
  uintptr_t source = reinterpret_cast<uintptr_t>(bytes);
  // Addresses are compared as integers because ordering pointers into unrelated buffers is
  // unspecified.
  if (count != 0 && buffer != 0 && source >= buffer && source < buffer + AllocatedSize(readable)) {
    void *block;
    if (!QdMemoryAllocateCopy(bytes, count, &block)) return false;
    copy = static_cast<uint8_t *>(block);
    bytes = copy;
  }
  if (!Thaw(data)) {
    QdMemoryDeallocate(copy);
    return false;
  }
  uint32_t removed = end - start;
  bool ok = true;
  // Only the difference moves. Replacing bytes 2 to 5 of 10 with 5 new ones opens 2 bytes at
  // position 5, giving 12, and the copy then fills 2 to 7. Replacing 2 to 7 with 2 new ones pulls
  // the last 3 bytes down to position 4, giving 7; the buffer itself is not shrunk.
  if (count > removed) {
    ok = MakeRoom(data, end, count - removed);
  } else if (count < removed) {
    memmove(data->bytes + start + count, data->bytes + end, data->count - end);
    data->count -= removed - count;
  }
  if (ok && count != 0) memcpy(data->bytes + start, bytes, count);
  QdMemoryDeallocate(copy);
  return ok;
}

// Runs an editing step with the bytes of a data source; a source that is the target itself is
// read through an immutable copy taken first.
template <typename Step>
bool WithSource(QdDataRef target, QdDataRef source, Step step) {
  // A different value may still read the same shared record as the target; Splice notices that its
  // bytes lie in the target's buffer and copies them.
  if (source != target) {
    const __QdData *bytes = Resolve(static_cast<__QdData *>(source));
    return step(bytes->bytes, bytes->count);
  }
  QdDataRef copy;
  // Copying freezes a direct target, so the step starts from an indirect value whose record the
  // copy keeps alive until it is released.
  if (!QdDataCopy(source, &copy)) return false;
  bool ok = step(copy->bytes, copy->count);
  QdValueRelease(copy);
  return ok;
}

bool Matches(const __QdData *data, uint32_t offset, const __QdData *needle) {
  return memcmp(data->bytes + offset, needle->bytes, needle->count) == 0;
}

// The first position from start on, up to limit, where the needle lies.
bool SearchForward(const __QdData *data, const __QdData *needle, uint32_t start, uint32_t limit,
                   uint32_t *r_position) {
  // Compares at each position in turn, so the cost can reach positions times needle length. The
  // 64-bit counter lets the loop end even for a limit of UINT32_MAX.
  for (uint64_t position = start; position <= limit; ++position) {
    if (Matches(data, static_cast<uint32_t>(position), needle)) {
      *r_position = static_cast<uint32_t>(position);
      return true;
    }
  }
  return false;
}

void Finalize(QdValueRef value) {
  __QdData *data = static_cast<__QdData *>(value);
  if (IsIndirect(data)) {
    QdValueRelease(data->shared);
  } else {
    QdMemoryDeallocate(data->bytes);
  }
}

bool CopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdDataRef data = static_cast<QdDataRef>(value);
  QdDataRef *r_data = reinterpret_cast<QdDataRef *>(r_copy);
  return release ? QdDataCopyAndRelease(data, r_data) : QdDataCopy(data, r_data);
}

bool IsEqualStep(QdValueRef left, QdValueRef right) {
  return QdDataIsEqualTo(static_cast<QdDataRef>(left), static_cast<QdDataRef>(right));
}

// Hashes the resolved bytes, so values that IsEqualStep calls equal hash alike, whether direct or
// indirect.
uint32_t HashStep(QdValueRef value) {
  const __QdData *data = Resolve(static_cast<__QdData *>(value));
  return QdHashBytes(data->bytes, data->count);
}

bool DescribeStep(QdValueRef value, QdStringRef *r_description) {
  return QdStringFormat(r_description, "<data: %u B>",
                        QdDataGetLength(static_cast<QdDataRef>(value)));
}

const QdValueTypeOps kDataTypeOps = {Finalize, CopyStep, IsEqualStep, HashStep, DescribeStep};

}  // namespace

bool QdDataCreateWithBytes(const uint8_t *bytes, uint32_t count, QdDataRef *r_data) {
  if (count == 0 || bytes == nullptr) {
    *r_data = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
    return true;
  }
  void *block;
  if (!QdMemoryAllocateCopy(bytes, count, &block)) return false;
  if (!CreateOwning(static_cast<uint8_t *>(block), count, r_data)) {
    QdMemoryDeallocate(block);
    return false;
  }
  return true;
}

// Takes the buffer over instead of copying it, so it must come from the allocator that Finalize
// frees with. On failure the caller still owns it.
bool QdDataCreateWithBytesAndRelease(uint8_t *bytes, uint32_t count, QdDataRef *r_data) {
  return CreateOwning(bytes, count, r_data);
}

bool QdDataCreateWithData(QdDataRef *r_data, QdDataRef first, QdDataRef second) {
  const __QdData *left = Resolve(first);
  const __QdData *right = Resolve(second);
  uint64_t count = uint64_t{left->count} + right->count;
  if (count > UINT32_MAX) return QdErrorThrowOutOfMemory();
  if (count == 0) {
    *r_data = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
    return true;
  }
  void *block;
  if (!QdMemoryAllocate(count, &block)) return false;
  uint8_t *bytes = static_cast<uint8_t *>(block);
  if (left->count != 0) memcpy(bytes, left->bytes, left->count);
  if (right->count != 0) memcpy(bytes + left->count, right->bytes, right->count);
  if (!CreateOwning(bytes, static_cast<uint32_t>(count), r_data)) {
    QdMemoryDeallocate(block);
    return false;
  }
  return true;
}

bool QdDataConvertStringToData(QdStringRef string, QdDataRef *r_data) {
  QdStringRef native;
  if (!QdStringNativeCopy(string, &native)) return false;
  // A native copy made just for this call hands its buffer over instead of being copied.
  __QdString *record = native;
  uint32_t flags = record->flags;
  // The buffer may be taken only from a string nobody else holds; mutable, indirect, Unicode,
  // interned, inline and viewed text goes through the copying path below.
  if (QdValueGetRetainCount(native) == 1 && record->length != 0 &&
      QdStringGetNativeView(record) == nullptr && !QdStringHasInlineText(record) &&
      (flags & (kQdStringFlagIsMutable | kQdStringFlagIsIndirect | kQdStringFlagIsUnicode |
                kQdValueFlagInterned)) == 0) {
    if (!CreateOwning(reinterpret_cast<uint8_t *>(record->native), record->length, r_data)) {
      QdValueRelease(native);
      return false;
    }
    // Detached before the release, so that the string cannot free the bytes the data value now
    // owns.
    record->native = nullptr;
    record->length = 0;
    record->capacity = 0;
    QdValueRelease(native);
    return true;
  }
  uint32_t length = 0;
  const char *chars = QdStringGetNativeCharPtrAndLength(native, &length);
  bool ok = QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(chars), length, r_data);
  QdValueRelease(native);
  return ok;
}

bool QdDataCreateMutable(uint32_t count, QdDataRef *r_data) {
  __QdData *data;
  if (!CreateRecord(kQdDataFlagIsMutable, &data)) return false;
  if (count != 0) {
    void *block;
    if (!QdMemoryAllocate(count, &block)) {
      QdValueRelease(data);
      return false;
    }
    // Cleared, so that a caller who fills fewer bytes than asked never reads old heap contents.
    memset(block, 0, count);
    data->bytes = static_cast<uint8_t *>(block);
    data->count = count;
  }
  *r_data = data;
  return true;
}

bool QdDataIsEmpty(QdDataRef data) {
  return Resolve(data)->count == 0;
}

uint32_t QdDataGetLength(QdDataRef data) {
  return Resolve(data)->count;
}

// For an indirect value this points into the shared record, so a write through it would show in
// the copies as well. Do not keep the pointer across an edit or a copy: even a copy may trim the
// buffer, which can move it.
uint8_t *QdDataGetBytePtr(QdDataRef data) {
  return Resolve(data)->bytes;
}

uint8_t QdDataGetByteAtIndex(QdDataRef data, uint32_t index) {
  const __QdData *bytes = Resolve(data);
  assert(index < bytes->count);
  return bytes->bytes[index];
}

bool QdDataIsMutable(QdDataRef data) {
  return IsMutable(data);
}

bool QdDataIsEqualTo(QdDataRef left, QdDataRef right) {
  const __QdData *a = Resolve(left);
  const __QdData *b = Resolve(right);
  if (a->count != b->count) return false;
  // Two mutable values may resolve to the same record, which makes them equal without a
  // comparison. Empty values are settled before memcmp, since their byte pointers may be null.
  return a == b || a->count == 0 || memcmp(a->bytes, b->bytes, a->count) == 0;
}

// Orders by unsigned bytes, then by length: 01 02 sorts before 01 02 03 with a result of -1.
int32_t QdDataCompareTo(QdDataRef left, QdDataRef right) {
  const __QdData *a = Resolve(left);
  const __QdData *b = Resolve(right);
  uint32_t common = std::min(a->count, b->count);
  if (common != 0) {
    int order = memcmp(a->bytes, b->bytes, common);
    if (order != 0) return order;
  }
  int64_t difference = int64_t{a->count} - int64_t{b->count};
  // A plain cast would flip the sign of large differences: 3000000000 would become -1294967296,
  // where the clamp gives 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
}

// The source itself may change form: a direct mutable one becomes indirect and refers to the very
// record handed out. A further copy before the next edit just retains that record again.
bool QdDataCopy(QdDataRef data, QdDataRef *r_copy) {
  if (!IsMutable(data)) {
    *r_copy = static_cast<QdDataRef>(QdValueRetain(data));
    return true;
  }
  __QdData *shared = data->shared;
  if (!IsIndirect(data) && !Freeze(data, &shared)) return false;
  *r_copy = static_cast<QdDataRef>(QdValueRetain(shared));
  return true;
}

bool QdDataCopyAndRelease(QdDataRef data, QdDataRef *r_copy) {
  if (!IsMutable(data)) {
    *r_copy = data;
    return true;
  }
  // The sole holder is giving the value up, so the record itself can turn immutable once its spare
  // room is gone. On failure the caller keeps its reference.
  if (!IsIndirect(data) && QdValueGetRetainCount(data) == 1) {
    if (!ShrinkToLength(data)) return false;
    data->flags &= ~kQdDataFlagIsMutable;
    *r_copy = data;
    return true;
  }
  if (!QdDataCopy(data, r_copy)) return false;
  QdValueRelease(data);
  return true;
}

bool QdDataMutableCopy(QdDataRef data, QdDataRef *r_copy) {
  __QdData *shared = data;
  // The new value refers to data itself when that is immutable, else to the record behind it, so
  // references do not chain.
  if (IsMutable(data)) {
    shared = data->shared;
    if (!IsIndirect(data) && !Freeze(data, &shared)) return false;
  }
  return CreateIndirect(shared, r_copy);
}

bool QdDataMutableCopyAndRelease(QdDataRef data, QdDataRef *r_copy) {
  // An interned record is never changed in place: it gets a mutable copy like a shared one.
  if (QdValueGetRetainCount(data) == 1 && !IsInterned(data)) {
    data->flags |= kQdDataFlagIsMutable;
    *r_copy = data;
    return true;
  }
  if (!QdDataMutableCopy(data, r_copy)) return false;
  QdValueRelease(data);
  return true;
}

bool QdDataCopyRange(QdDataRef data, QdRange range, QdDataRef *r_copy) {
  const __QdData *bytes = Resolve(data);
  // Ranges past the end are cut, not refused: offset 8 with length 5 on 10 bytes copies the last
  // 2, and an offset of 10 or more yields the empty value.
  Range clamped = ClampRange(range, bytes->count);
  uint32_t count = clamped.end - clamped.start;
  if (count == 1) {
    *r_copy = static_cast<QdDataRef>(QdValueRetain(kQdSingleByteData[bytes->bytes[clamped.start]]));
    return true;
  }
  return QdDataCreateWithBytes(count == 0 ? nullptr : bytes->bytes + clamped.start, count, r_copy);
}

bool QdDataCopyRangeAndRelease(QdDataRef data, QdRange range, QdDataRef *r_copy) {
  if (!QdDataCopyRange(data, range, r_copy)) return false;
  QdValueRelease(data);
  return true;
}

bool QdDataAppend(QdDataRef target, QdDataRef source) {
  return WithSource(target, source, [target](const uint8_t *bytes, uint32_t count) {
    return QdDataAppendBytes(target, bytes, count);
  });
}

bool QdDataAppendBytes(QdDataRef target, const uint8_t *bytes, uint32_t count) {
  uint32_t length = QdDataGetLength(target);
  return Splice(target, length, length, bytes, count);
}

bool QdDataAppendByte(QdDataRef target, uint8_t byte) {
  // The common case of building a value byte by byte: room is already there.
  if (!IsIndirect(target) && target->count < target->capacity) {
    assert(IsMutable(target));
    target->bytes[target->count++] = byte;
    return true;
  }
  return QdDataAppendBytes(target, &byte, 1);
}

bool QdDataPrepend(QdDataRef target, QdDataRef source) {
  return WithSource(target, source, [target](const uint8_t *bytes, uint32_t count) {
    return QdDataPrependBytes(target, bytes, count);
  });
}

// The bytes already present all move up, so building a value by repeated prepends takes quadratic
// time.
bool QdDataPrependBytes(QdDataRef target, const uint8_t *bytes, uint32_t count) {
  return Splice(target, 0, 0, bytes, count);
}

bool QdDataPrependByte(QdDataRef target, uint8_t byte) {
  return QdDataPrependBytes(target, &byte, 1);
}

bool QdDataInsert(QdDataRef target, uint32_t index, QdDataRef source) {
  return WithSource(target, source, [target, index](const uint8_t *bytes, uint32_t count) {
    return QdDataInsertBytes(target, index, bytes, count);
  });
}

// A zero-length range inserts without removing. ClampRange turns an index beyond the end into an
// append: index 50 on 10 bytes inserts at 10.
bool QdDataInsertBytes(QdDataRef target, uint32_t index, const uint8_t *bytes, uint32_t count) {
  return QdDataReplaceBytes(target, QdRangeMake(index, 0), bytes, count);
}

bool QdDataRemove(QdDataRef target, QdRange range) {
  return QdDataReplaceBytes(target, range, nullptr, 0);
}

bool QdDataReplace(QdDataRef target, QdRange range, QdDataRef source) {
  return WithSource(target, source, [target, range](const uint8_t *bytes, uint32_t count) {
    return QdDataReplaceBytes(target, range, bytes, count);
  });
}

bool QdDataReplaceBytes(QdDataRef target, QdRange range, const uint8_t *bytes, uint32_t count) {
  Range clamped = ClampRange(range, QdDataGetLength(target));
  return Splice(target, clamped.start, clamped.end, bytes, count);
}

bool QdDataReverse(QdDataRef target) {
  assert(IsMutable(target));
  // Without the thaw, reversing in place would alter bytes that copies still read.
  if (!Thaw(target)) return false;
  std::reverse(target->bytes, target->bytes + target->count);
  return true;
}

bool QdDataPad(QdDataRef target, uint8_t byte, uint32_t count) {
  assert(IsMutable(target));
  if (!Thaw(target)) return false;
  // Saved first, because MakeRoom raises count to cover the gap.
  uint32_t length = target->count;
  if (!MakeRoom(target, length, count)) return false;
  if (count != 0) memset(target->bytes + length, byte, count);
  return true;
}

bool QdDataContains(QdDataRef data, QdDataRef needle) {
  const __QdData *haystack = Resolve(data);
  const __QdData *pattern = Resolve(needle);
  // The empty needle counts as contained here, whereas the two index searches report it as not
  // found.
  if (pattern->count == 0) return true;
  if (pattern->count > haystack->count) return false;
  uint32_t position;
  return SearchForward(haystack, pattern, 0, haystack->count - pattern->count, &position);
}

bool QdDataBeginsWith(QdDataRef data, QdDataRef prefix) {
  const __QdData *haystack = Resolve(data);
  const __QdData *pattern = Resolve(prefix);
  if (pattern->count > haystack->count) return false;
  return pattern->count == 0 || Matches(haystack, 0, pattern);
}

bool QdDataEndsWith(QdDataRef data, QdDataRef suffix) {
  const __QdData *haystack = Resolve(data);
  const __QdData *pattern = Resolve(suffix);
  // Besides ruling out a match, this keeps the subtraction below from wrapping.
  if (pattern->count > haystack->count) return false;
  return pattern->count == 0 || Matches(haystack, haystack->count - pattern->count, pattern);
}

// A match must lie wholly inside the range and is reported relative to its start: range 4 to 12
// with a needle of 2 tries positions 4 to 10, and a hit at 6 gives 2.
bool QdDataFirstIndexOf(QdDataRef data, QdDataRef needle, QdRange range, uint32_t *r_offset) {
  const __QdData *haystack = Resolve(data);
  const __QdData *pattern = Resolve(needle);
  Range clamped = ClampRange(range, haystack->count);
  uint32_t span = clamped.end - clamped.start;
  if (span == 0 || pattern->count == 0 || pattern->count > span) return false;
  uint32_t position;
  if (!SearchForward(haystack, pattern, clamped.start, clamped.end - pattern->count, &position)) {
    *r_offset = 0;
    return false;
  }
  *r_offset = position - clamped.start;
  return true;
}

bool QdDataLastIndexOf(QdDataRef data, QdDataRef needle, QdRange range, uint32_t *r_offset) {
  const __QdData *haystack = Resolve(data);
  const __QdData *pattern = Resolve(needle);
  Range clamped = ClampRange(range, haystack->count);
  if (pattern->count == 0 || clamped.end - clamped.start < pattern->count) return false;
  // The test decrements before the body runs, so the loop begins at the last fitting start and
  // still tries clamped.start, even when that is 0. For 4 to 12 and a needle of 2 it counts from
  // 11 and compares at 10 down to 4.
  for (uint64_t position = clamped.end - pattern->count + 1; position-- > clamped.start;) {
    if (Matches(haystack, static_cast<uint32_t>(position), pattern)) {
      *r_offset = static_cast<uint32_t>(position) - clamped.start;
      return true;
    }
  }
  *r_offset = 0;
  return false;
}

bool QdDataInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeData, &kDataTypeOps);
  // Made directly, since QdDataCreateWithBytes would answer an empty request with this very
  // global.
  if (!CreateOwning(nullptr, 0, &kQdEmptyData)) return false;
  void *table;
  // Zeroed, so that after a failure part way the entries not reached are null when QdDataFinalize
  // walks the table.
  if (!QdMemoryNewZeroedArray(256, sizeof(QdDataRef), &table)) return false;
  kQdSingleByteData = static_cast<QdDataRef *>(table);
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint8_t value = static_cast<uint8_t>(byte);
    void *block;
    if (!QdMemoryAllocateCopy(&value, 1, &block)) return false;
    if (!CreateOwning(static_cast<uint8_t *>(block), 1, &kQdSingleByteData[byte])) {
      QdMemoryDeallocate(block);
      return false;
    }
  }
  return true;
}

void QdDataFinalize(void) {
  // The table is missing when initialization stopped early. Each release drops just the table's
  // own reference, so a value still held elsewhere lives on.
  if (kQdSingleByteData != nullptr) {
    for (uint32_t byte = 0; byte < 256; ++byte) QdValueRelease(kQdSingleByteData[byte]);
    QdMemoryFreeArray(kQdSingleByteData);
    kQdSingleByteData = nullptr;
  }
  QdValueRelease(kQdEmptyData);
  kQdEmptyData = nullptr;
}
