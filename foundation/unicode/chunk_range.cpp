// Chunk range resolution: 1-based chunk indexes, negative ones counting from the end, turned
// into 0-based {start, count} ranges of a container's units. The container's size is asked of
// a count callback only when an index counts from the end or strict mode must check bounds, so
// that counting characters of a long text is paid only when it is needed.
#include <stdint.h>

#include "foundation/api/chunk.h"
#include "foundation/api/data.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/string_index.h"

namespace {

// The units of a container, fetched at most once.
class LazyCount {
 public:
  // Nothing is counted here; the callback first runs in get(). The context and range pointers are
  // borrowed, so they must stay valid while the object is in use.
  LazyCount(QdChunkCountCallback callback, void *context, const QdRange *range)
      : callback_(callback), context_(context), range_(range) {}
  // The result is 64-bit so that adding a negative 32-bit index to it can't overflow.
  int64_t get() {
    if (!fetched_) {
      int32_t count = callback_(context_, range_);
      // A negative answer from the callback is taken as INT32_MAX, so the total used in the
      // arithmetic is never below zero.
      count_ = count < 0 ? INT32_MAX : count;
      fetched_ = true;
    }
    return count_;
  }

 private:
  QdChunkCountCallback callback_;
  void *context_;
  const QdRange *range_;
  int64_t count_ = 0;
  bool fetched_ = false;
};

// The count callbacks return int32_t, so a larger total saturates at INT32_MAX instead of turning
// negative.
int32_t ClampCount(uint64_t count) {
  return count > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(count);
}

// A container of total units seen through an optional sub-range of them.
int32_t CountWithin(uint32_t total, const QdRange *range) {
  // A null range stands for the whole container.
  if (range == nullptr) return ClampCount(total);
  // Besides giving an empty view for an offset at or past the end, this keeps the subtraction
  // below from wrapping.
  if (range->offset >= total) return 0;
  uint32_t room = total - range->offset;
  // The length is compared with the room left rather than added to the offset, since that sum
  // could wrap in 32 bits. With total 10, offset 4 and length UINT32_MAX the result is 6.
  return ClampCount(range->length < room ? range->length : room);
}

void Store(int64_t start, int64_t count, uint32_t *r_start, uint32_t *r_count) {
  // Indexes are 32-bit, so start and count stay within 0 .. 2^33 before clamping to 32 bits.
  if (start < 0) start = 0;
  // A last index before the first gives a negative count: 5 to 2 arrives as start 4, count -2 and
  // is stored as an empty range at 4.
  if (count < 0) count = 0;
  *r_start = start > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(start);
  *r_count = count > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(count);
}

// The context is cast without a check, so each count function must be paired with its own
// container type, as the wrappers below do.
int32_t CountBytes(void *context, const QdRange *range) {
  return CountWithin(QdDataGetLength(static_cast<QdDataRef>(context)), range);
}

int32_t CountCodeunits(void *context, const QdRange *range) {
  return CountWithin(QdStringGetLength(static_cast<QdStringRef>(context)), range);
}

// The range is applied to the character total, so its offset and length are in characters, not
// code units. For a trivial string, or when the mapping fails, the code unit length serves as the
// total.
int32_t CountChars(void *context, const QdRange *range) {
  QdStringRef string = static_cast<QdStringRef>(context);
  uint32_t length = QdStringGetLength(string);
  uint32_t chars = length;
  QdRange counted;
  if (!QdStringIsTrivial(string) &&
      QdStringUnmapIndices(string, kQdStringIndexKindCharacter, QdRangeMake(0, length), &counted))
    chars = counted.length;
  return CountWithin(chars, range);
}

int32_t CountElements(void *context, const QdRange *range) {
  return CountWithin(QdProperListGetLength(static_cast<QdProperListRef>(context)), range);
}

}  // namespace

extern "C" {

// Works with a 0-based start and an exclusive end. The results are relative to the start of the
// range; its offset is not added back. When strict mode refuses, false is returned and the outputs
// are left unwritten.
bool QdChunkResolveRange(QdChunkCountCallback callback, void *context, const QdRange *range,
                         int32_t first, int32_t last, bool strict, bool allow_before_first,
                         bool allow_after_last, uint32_t *r_start, uint32_t *r_count) {
  LazyCount units(callback, context, range);
  // With 10 units, first -3 gives start 7 and first 3 gives start 2. First 0 gives -1, the place
  // before the first unit.
  int64_t start = first < 0 ? first + units.get() : int64_t(first) - 1;
  // A 1-based inclusive last equals the 0-based exclusive end, so a positive one is used as it is.
  // With 10 units, last -1 gives 10; together with first -3 that makes count 3.
  int64_t end = last < 0 ? last + units.get() + 1 : int64_t(last);
  // A start before the first unit is later stored as 0, so the count must run from 0 too: 0 to 3
  // gives start -1, end 3 and count 3, not 4.
  int64_t count = start < 0 ? end : end - start;
  if (strict) {
    if (start < -1 || (start == -1 && !allow_before_first) || count == 0) return false;
    // The end is checked itself: for a start before the first unit, count runs from 0.
    int64_t limit = units.get() + 1;
    // With 10 units the limit is 11: last 11 passes only with allow_after_last, and last 12 is
    // refused.
    if (end > limit || (end == limit && !allow_after_last)) return false;
  }
  // Nothing is trimmed to the container. Without strict, 3 to 20 over 10 units gives start 2,
  // count 18, so the result may reach past the end.
  Store(start, count, r_start, r_count);
  return true;
}

// Resolves one index by the same numbering as a range's first index, with its own bounds checks; a
// refusal leaves the outputs unwritten.
bool QdChunkResolveIndex(QdChunkCountCallback callback, void *context, const QdRange *range,
                         int32_t index, bool strict, bool allow_before_first, bool allow_after_last,
                         uint32_t *r_start, uint32_t *r_count) {
  LazyCount units(callback, context, range);
  int64_t position = index < 0 ? index + units.get() : int64_t(index) - 1;
  if (strict) {
    if (position < -1 || (position == -1 && !allow_before_first)) return false;
    int64_t count = units.get();
    // The position just after the last unit equals the count: with 10 units, index 11 gives
    // position 10 and needs allow_after_last.
    if (position > count || (position == count && !allow_after_last)) return false;
  }
  // A position before the first unit is stored as start 0 with count 0, which tells it apart from
  // the first unit, stored as start 0 with count 1.
  Store(position, position >= 0 ? 1 : 0, r_start, r_count);
  return true;
}

bool QdChunkResolveByteRange(QdDataRef data, const QdRange *range, int32_t first, int32_t last,
                             bool strict, bool allow_before_first, bool allow_after_last,
                             uint32_t *r_start, uint32_t *r_count) {
  return QdChunkResolveRange(CountBytes, data, range, first, last, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveByteIndex(QdDataRef data, const QdRange *range, int32_t index, bool strict,
                             bool allow_before_first, bool allow_after_last, uint32_t *r_start,
                             uint32_t *r_count) {
  return QdChunkResolveIndex(CountBytes, data, range, index, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveCodeunitRange(QdStringRef string, const QdRange *range, int32_t first,
                                 int32_t last, bool strict, bool allow_before_first,
                                 bool allow_after_last, uint32_t *r_start, uint32_t *r_count) {
  return QdChunkResolveRange(CountCodeunits, string, range, first, last, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveCodeunitIndex(QdStringRef string, const QdRange *range, int32_t index,
                                 bool strict, bool allow_before_first, bool allow_after_last,
                                 uint32_t *r_start, uint32_t *r_count) {
  return QdChunkResolveIndex(CountCodeunits, string, range, index, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveCharRange(QdStringRef string, const QdRange *range, int32_t first, int32_t last,
                             bool strict, bool allow_before_first, bool allow_after_last,
                             uint32_t *r_start, uint32_t *r_count) {
  // Start and count come back in characters, so they must be mapped to code units before they can
  // index the string's units.
  return QdChunkResolveRange(CountChars, string, range, first, last, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveCharIndex(QdStringRef string, const QdRange *range, int32_t index, bool strict,
                             bool allow_before_first, bool allow_after_last, uint32_t *r_start,
                             uint32_t *r_count) {
  return QdChunkResolveIndex(CountChars, string, range, index, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveElementRange(QdProperListRef list, const QdRange *range, int32_t first,
                                int32_t last, bool strict, bool allow_before_first,
                                bool allow_after_last, uint32_t *r_start, uint32_t *r_count) {
  // The optional range narrows the list in elements, and a negative index then counts from the end
  // of that narrowed part.
  return QdChunkResolveRange(CountElements, list, range, first, last, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

bool QdChunkResolveElementIndex(QdProperListRef list, const QdRange *range, int32_t index,
                                bool strict, bool allow_before_first, bool allow_after_last,
                                uint32_t *r_start, uint32_t *r_count) {
  return QdChunkResolveIndex(CountElements, list, range, index, strict, allow_before_first,
                             allow_after_last, r_start, r_count);
}

}  // extern "C"
