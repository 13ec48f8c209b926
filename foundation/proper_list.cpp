// Proper lists: the element array with its geometric growth, copy on write between mutable and
// immutable lists, queries, search, changes and the value-core steps of type code 9. Sorting
// is in proper_list_sort.cpp.
#include "foundation/proper_list.h"

#include <assert.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "foundation/api/array.h"
#include "foundation/api/error.h"
#include "foundation/api/foreign.h"
#include "foundation/api/list.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/api/type_info.h"
#include "foundation/api/value.h"
#include "foundation/array.h"
#include "foundation/copy_on_write.h"

// Keeps an ordered array of retained value references in each record and makes copies cheap by
// sharing that array. A record is either direct, holding its own elements, or indirect, when its
// elements have moved to an immutable shared record and its own length is 0. Readers therefore go
// through Resolve first, while changing functions go through PrepareChange, which thaws the list
// back to direct before InsertSlots or TakeOut touches the array. Copying runs the other way: the
// copy steps use Freeze to turn a direct mutable list into an indirect one. QdProperListInitialize
// must run before kQdEmptyProperList is used, and QdProperListFinalize drops it again.
QdProperListRef kQdEmptyProperList = nullptr;

namespace {

// The smallest element array a growing list allocates.
constexpr uint32_t kMinimumCapacity = 4;

bool IsMutable(const __QdProperList *list) {
  return (list->flags & kQdProperListFlagIsMutable) != 0;
}
bool IsIndirect(const __QdProperList *list) {
  return (list->flags & kQdProperListFlagIsIndirect) != 0;
}
bool IsInterned(const __QdProperList *list) {
  return (list->flags & kQdValueFlagInterned) != 0;
}

// Queries must read length and elements through this, because the record of an indirect list has
// length 0 and no array of its own.
const __QdProperList *Resolve(const __QdProperList *list) {
  return QdProperListResolve(list);
}

// A range already cut to a list, so start + count never exceeds the length it was clamped to.
struct Span {
  uint32_t start;
  uint32_t count;
};

// Clamps a range to a list of the given length.
Span ClampRange(QdRange range, uint32_t length) {
  uint32_t start = std::min(range.offset, length);
  // The inner minimum keeps offset + length from wrapping. With offset 3, length UINT32_MAX and a
  // list of 5, the sum stops at UINT32_MAX, end becomes 5 and the span is {3, 2}. An offset of 8
  // in the same list gives {5, 0}.
  uint32_t end = std::min(range.offset + std::min(range.length, UINT32_MAX - range.offset), length);
  return {start, std::max(start, end) - start};
}

// The element fields are not set here. Callers such as QdProperListCreate with a count of 0 rely
// on the raw record starting out as an empty, direct list.
bool CreateRecord(uint32_t flags, __QdProperList **r_list) {
  QdValueRef value;
  if (!QdValueCreateRaw(kQdValueTypeCodeProperList, sizeof(__QdProperList), &value)) return false;
  __QdProperList *list = static_cast<__QdProperList *>(value);
  // Added to the flags instead of assigned, so that whatever QdValueCreateRaw put there stays.
  list->flags |= flags;
  *r_list = list;
  return true;
}

// Makes room for extra more elements. The array grows geometrically so that building a list
// one element at a time stays linear; a failure leaves the list as it was.
bool Reserve(__QdProperList *list, uint32_t extra) {
  // The sum is made in 64 bits, since length + extra can pass UINT32_MAX and would otherwise wrap
  // to a small number that seems to fit.
  uint64_t needed = uint64_t{list->length} + extra;
  if (needed > UINT32_MAX) return QdErrorThrowOutOfMemory();
  if (needed <= list->capacity) return true;
  // The largest of three sizes wins. An empty list asked for 1 gets 4 slots, a full list of 4
  // asked for 1 more gets max(5, 8, 4) = 8, and an empty list asked for 10 gets exactly 10.
  uint64_t grown = std::max({needed, uint64_t{list->capacity} * 2, uint64_t{kMinimumCapacity}});
  // Doubling a capacity above half of UINT32_MAX would not fit the 32-bit field, so growth stops
  // at the limit. needed was checked above and still fits.
  grown = std::min<uint64_t>(grown, UINT32_MAX);
  // The resize works on local copies, and the record takes the new pointer and capacity only after
  // it has succeeded.
  void *array = list->elements;
  uint32_t capacity = list->capacity;
  if (!QdMemoryResizeCountedArray(uint32_t(grown), sizeof(QdValueRef), &array, &capacity))
    return false;
  list->elements = static_cast<QdValueRef *>(array);
  list->capacity = capacity;
  return true;
}

// Replaces every element of a direct mutable list by its immutable copy, so that a frozen
// list cannot change through a mutable element.
bool MakeElementsImmutable(__QdProperList *list) {
  for (uint32_t i = 0; i < list->length; ++i) {
    QdValueRef copy;
    // The copy takes over the reference the slot held. If a copy fails midway, earlier slots
    // already hold their copies and later ones their old elements, so the list stays complete but
    // partly converted.
    if (!QdValueCopyAndRelease(list->elements[i], &copy)) return false;
    list->elements[i] = copy;
  }
  return true;
}

// Hands the element storage of one record to another, leaving the first empty.
void MoveStorage(__QdProperList *to, __QdProperList *from) {
  // The target's old pointer is overwritten without being freed, so the target must have no array
  // of its own. No retain counts change, because the references move along with the array.
  to->elements = std::exchange(from->elements, nullptr);
  to->length = std::exchange(from->length, 0);
  to->capacity = std::exchange(from->capacity, 0);
}

// Moves the elements of a direct mutable list into a new immutable list, which the mutable
// list then refers to; hands out that list (borrowed).
bool Freeze(__QdProperList *list, __QdProperList **r_shared) {
  assert(IsMutable(list) && !IsIndirect(list));
  __QdProperList *shared;
  // The new record is made before anything moves, so a failure leaves the list direct and
  // unchanged.
  if (!CreateRecord(0, &shared)) return false;
  MoveStorage(shared, list);
  // The reference from CreateRecord passes to the list, which gives it up in QdProperListThaw or
  // Finalize. A caller that wants to keep the shared list must retain it.
  list->shared = shared;
  list->flags |= kQdProperListFlagIsIndirect;
  *r_shared = shared;
  return true;
}

// Connects the generic copy steps to this record type. The leading :: in the two forwarding calls
// picks the free functions above; without it each member would find its own name first.
struct ProperListCopyTraits {
  using Ref = __QdProperList *;
  static constexpr uint32_t kMutableFlag = kQdProperListFlagIsMutable;
  static constexpr uint32_t kIndirectFlag = kQdProperListFlagIsIndirect;
  static bool MakeContentsImmutable(Ref list) { return MakeElementsImmutable(list); }
  static bool CreateRecord(uint32_t flags, Ref *r_list) { return ::CreateRecord(flags, r_list); }
  static bool Freeze(Ref list, Ref *r_shared) { return ::Freeze(list, r_shared); }
};

using ProperListCopies = QdCopySteps<ProperListCopyTraits>;

// A changing function's first step: the list must be mutable (the caller's duty) and direct.
bool PrepareChange(__QdProperList *list) {
  assert(IsMutable(list));
  // Thawing can allocate and so can fail. Until it has succeeded, the list's own length and
  // elements must not be used.
  return QdProperListThaw(list);
}

// The common path of all insertions. It retains each inserted element, so callers keep their own
// references.
bool InsertSlots(__QdProperList *list, const QdValueRef *elements, uint32_t count, uint32_t index) {
  if (!PrepareChange(list)) return false;
  if (count == 0) return true;
  assert(index <= list->length);
  // An index past the end asserts in debug builds and otherwise appends. The clamp comes after the
  // thaw because only then is length the real one.
  index = std::min(index, list->length);
  if (!Reserve(list, count)) return false;
  // Read after Reserve, which may have moved the array.
  QdValueRef *slots = list->elements;
  // Opens the gap by moving the tail up; the regions can overlap, hence memmove. Inserting 2
  // elements at index 1 of [a, b, c] moves b and c from slots 1 and 2 to slots 3 and 4, leaving 1
  // and 2 to be filled. The stale pointers left in the gap are overwritten without a release, as
  // their references moved with the tail.
  memmove(slots + index + count, slots + index, (list->length - index) * sizeof(QdValueRef));
  for (uint32_t i = 0; i < count; ++i) slots[index + i] = QdValueRetain(elements[i]);
  list->length += count;
  return true;
}

// Inserts the elements of another list; a list inserted into itself is copied first, because
// the insertion moves the elements it reads.
bool InsertOther(__QdProperList *list, QdProperListRef other, uint32_t index) {
  if (other != list) {
    const __QdProperList *source = Resolve(other);
    return InsertSlots(list, source->elements, source->length, index);
  }
  QdProperListRef copy;
  if (!QdProperListCopy(other, &copy)) return false;
  // The copy is read without Resolve, so it must be a direct record. It is held until the
  // insertion is done, which keeps its elements alive even if the list shared its storage with it.
  bool ok = InsertSlots(list, copy->elements, copy->length, index);
  QdValueRelease(copy);
  return ok;
}

// Takes count elements at start out of a direct list. The removed references are handed to
// r_removed when it is given, else released, and in both cases only once the list no longer
// holds them. A failure (no memory for the smaller array) leaves the list unchanged.
bool TakeOut(__QdProperList *list, uint32_t start, uint32_t count, QdValueRef *r_removed) {
  assert(start <= list->length && count <= list->length - start);
  // With assertions off, a range reaching outside the list is cut to the part inside it.
  start = std::min(start, list->length);
  count = std::min(count, list->length - start);
  if (count == 0) return true;
  uint32_t remaining = list->length - count;
  QdValueRef *old_slots = list->elements;
  // Shrink when the array would be less than a quarter full, to half of what stays.
  bool shrink = list->capacity > kMinimumCapacity && remaining < list->capacity / 4;
  if (shrink) {
    QdValueRef *slots = nullptr;
    uint32_t capacity = 0;
    // When nothing remains, no array is allocated: the list goes back to a null pointer and
    // capacity 0, and this path cannot fail.
    if (remaining > 0) {
      capacity = std::max(remaining * 2, kMinimumCapacity);
      void *block;
      if (!QdMemoryNewZeroedArray(capacity, sizeof(QdValueRef), &block)) return false;
      slots = static_cast<QdValueRef *>(block);
      // Copies the elements before and after the removed part, closing the gap. These are plain
      // pointer copies, so the references move to the new array without a retain.
      std::copy(old_slots, old_slots + start, slots);
      std::copy(old_slots + start + count, old_slots + list->length, slots + start);
    }
    // The record is switched to the new array before any release, because releasing an element may
    // destroy it and run other code that must not see the removed elements.
    list->elements = slots;
    list->capacity = capacity;
    list->length = remaining;
    if (r_removed != nullptr) {
      std::copy(old_slots + start, old_slots + start + count, r_removed);
    } else {
      for (uint32_t i = 0; i < count; ++i) QdValueRelease(old_slots[start + i]);
    }
    QdMemoryFreeArray(old_slots);
    return true;
  }
  // Rotate the removed elements behind the kept ones, then drop them from the end.
  std::rotate(old_slots + start, old_slots + start + count, old_slots + list->length);
  list->length = remaining;
  for (uint32_t i = 0; i < count; ++i) {
    QdValueRef removed = old_slots[remaining + i];
    // The slot is cleared before its reference is given away, so nothing past length keeps a
    // pointer that may soon be dead.
    old_slots[remaining + i] = nullptr;
    if (r_removed != nullptr)
      r_removed[i] = removed;
    else
      QdValueRelease(removed);
  }
  return true;
}

// The descriptor of a foreign type, reached through a named type; an unbound name fails with
// its error pending.
bool ForeignDescriptorOf(QdTypeInfoRef type, const QdForeignTypeDescriptor **r_descriptor) {
  QdResolvedTypeInfo resolved;
  if (!QdTypeInfoResolve(type, &resolved)) return false;
  assert(QdTypeInfoIsForeign(resolved.type));
  *r_descriptor = QdForeignTypeInfoGetDescriptor(resolved.type);
  return true;
}

// Compares pairs in order and stops at the first difference. A count of 0 gives true without
// reading either pointer, which matters since empty lists have none.
bool ElementsEqual(const QdValueRef *left, const QdValueRef *right, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (!QdValueIsEqualTo(left[i], right[i])) return false;
  }
  return true;
}

// The offset within the range of the first (or last) run of elements equal to `wanted`.
bool OffsetOfRun(QdProperListRef list, QdRange range, const QdValueRef *wanted, uint32_t count,
                 bool last, uint32_t *r_offset) {
  const __QdProperList *source = Resolve(list);
  Span span = ClampRange(range, source->length);
  if (count == 0 || span.count < count) return false;
  const QdValueRef *base = source->elements + span.start;
  // The number of positions where the run can start: a run of 2 in a span of 5 fits at 0 to 3,
  // which is 4 places. The check above keeps the subtraction from wrapping.
  const uint32_t places = span.count - count + 1;
  for (uint32_t i = 0; i < places; ++i) {
    const uint32_t position = last ? places - 1 - i : i;
    if (ElementsEqual(base + position, wanted, count)) {
      *r_offset = position;
      return true;
    }
  }
  return false;
}

void Finalize(QdValueRef value) {
  __QdProperList *list = static_cast<__QdProperList *>(value);
  // An indirect list owns just its reference to the shared list; the elements belong to that
  // record and are released when it is destroyed.
  if (IsIndirect(list)) {
    QdValueRelease(list->shared);
    return;
  }
  for (uint32_t i = 0; i < list->length; ++i) QdValueRelease(list->elements[i]);
  QdMemoryFreeArray(list->elements);
}

bool CopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdProperListRef list = static_cast<QdProperListRef>(value);
  QdProperListRef *r_list = reinterpret_cast<QdProperListRef *>(r_copy);
  return release ? QdProperListCopyAndRelease(list, r_list) : QdProperListCopy(list, r_list);
}

bool IsEqualStep(QdValueRef left, QdValueRef right) {
  return QdProperListIsEqualTo(static_cast<QdProperListRef>(left),
                               static_cast<QdProperListRef>(right));
}

// Equal lists have equal lengths, so they hash alike as equality requires. Lists of the same
// length all collide and are told apart by IsEqualStep.
uint32_t HashStep(QdValueRef value) {
  return QdProperListGetLength(static_cast<QdProperListRef>(value));
}

// The descriptions of the elements joined by ", " between brackets.
bool DescribeStep(QdValueRef value, QdStringRef *r_description) {
  const __QdProperList *list = Resolve(static_cast<__QdProperList *>(value));
  if (list->length == 0) return QdStringFormat(r_description, "[]");
  QdStringRef delimiter = QdSTR(", ");
  QdListRef joined;
  if (delimiter == nullptr || !QdListCreateWithDelimiter(delimiter, &joined)) return false;
  bool ok = true;
  for (uint32_t i = 0; ok && i < list->length; ++i) {
    QdStringRef element;
    ok = QdValueCopyDescription(list->elements[i], &element);
    // A failed description leaves element unset, so the loop must end before the release below.
    if (!ok) break;
    ok = QdListAppend(joined, element);
    QdValueRelease(element);
  }
  ok = ok && QdStringFormat(r_description, "[%@]", joined);
  QdValueRelease(joined);
  return ok;
}

const QdValueTypeOps kProperListTypeOps = {Finalize, CopyStep, IsEqualStep, HashStep, DescribeStep};

}  // namespace

extern "C" {

// The shared list's elements are taken over when no one else holds it, except from an interned
// list: the uniquing table finds its records by hash and equality, so an interned record keeps
// its elements until it is destroyed.
bool QdProperListThaw(__QdProperList *list) {
  if (!IsIndirect(list)) return true;
  __QdProperList *shared = list->shared;
  // A retain count of 1 means this list holds the only reference, so moving the array is invisible
  // to others and needs no allocation.
  if (QdValueGetRetainCount(shared) == 1 && !IsInterned(shared)) {
    MoveStorage(list, shared);
  } else {
    QdValueRef *slots = nullptr;
    if (shared->length > 0) {
      void *block;
      // Allocated before the record changes, so a failure leaves the list indirect and still
      // readable.
      if (!QdMemoryNewZeroedArray(shared->length, sizeof(QdValueRef), &block)) return false;
      slots = static_cast<QdValueRef *>(block);
      for (uint32_t i = 0; i < shared->length; ++i) slots[i] = QdValueRetain(shared->elements[i]);
    }
    list->elements = slots;
    list->length = shared->length;
    // The copied array has no spare slots, so a following insertion goes through Reserve and
    // allocates again.
    list->capacity = shared->length;
  }
  list->shared = nullptr;
  list->flags &= ~kQdProperListFlagIsIndirect;
  // Released last, after its elements were moved or retained. If they were moved, the shared
  // record is empty by now and its destruction releases no elements.
  QdValueRelease(shared);
  return true;
}

bool QdProperListCreate(const QdValueRef *elements, uint32_t count, QdProperListRef *r_list) {
  __QdProperList *list;
  if (!CreateRecord(0, &list)) return false;
  if (count > 0) {
    void *block;
    if (!QdMemoryNewZeroedArray(count, sizeof(QdValueRef), &block)) {
      // The record still has length 0 here, so its destruction touches none of the caller's
      // elements.
      QdValueRelease(list);
      return false;
    }
    list->elements = static_cast<QdValueRef *>(block);
    for (uint32_t i = 0; i < count; ++i) list->elements[i] = QdValueRetain(elements[i]);
    list->length = count;
    list->capacity = count;
  }
  *r_list = list;
  return true;
}

bool QdProperListCreateMutable(QdProperListRef *r_list) {
  return CreateRecord(kQdProperListFlagIsMutable, r_list);
}

// Takes over both the array and one reference per element without retaining. The array must come
// from the counted array allocator, as Finalize frees it with QdMemoryFreeArray. On failure
// nothing has been taken and the caller still owns it all, which QdProperListMap relies on.
bool QdProperListCreateWithElementsAndRelease(QdValueRef *elements, uint32_t count,
                                              QdProperListRef *r_list) {
  __QdProperList *list;
  if (!CreateRecord(0, &list)) return false;
  list->elements = elements;
  list->length = count;
  list->capacity = count;
  *r_list = list;
  return true;
}

bool QdProperListCopy(QdProperListRef list, QdProperListRef *r_copy) {
  return ProperListCopies::Copy(list, r_copy);
}

bool QdProperListCopyAndRelease(QdProperListRef list, QdProperListRef *r_copy) {
  return ProperListCopies::CopyAndRelease(list, r_copy);
}

bool QdProperListMutableCopy(QdProperListRef list, QdProperListRef *r_copy) {
  return ProperListCopies::MutableCopy(list, r_copy);
}

bool QdProperListMutableCopyAndRelease(QdProperListRef list, QdProperListRef *r_copy) {
  return ProperListCopies::MutableCopyAndRelease(list, r_copy);
}

// Each value comes from the type's import when it has one, else it is a foreign value holding
// a copy of its contents.
bool QdProperListCreateWithForeignValues(QdTypeInfoRef type, const void *contents, uint32_t count,
                                         QdProperListRef *r_list) {
  const QdForeignTypeDescriptor *descriptor;
  if (!ForeignDescriptorOf(type, &descriptor)) return false;
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) return false;
  const uint8_t *cursor = static_cast<const uint8_t *>(contents);
  bool ok = true;
  for (uint32_t i = 0; ok && i < count; ++i, cursor += descriptor->size) {
    QdValueRef value;
    if (descriptor->importValue != nullptr) {
      ok = descriptor->importValue(descriptor, const_cast<uint8_t *>(cursor), false, &value);
    } else {
      QdForeignValueRef foreign;
      ok = QdForeignValueCreate(type, cursor, &foreign);
      value = foreign;
    }
    if (!ok) break;
    ok = QdProperListPushElementOntoBack(list, value);
    // The push retained the value, so the reference from the import or creation is given up
    // whether or not the push succeeded.
    QdValueRelease(value);
  }
  // A successful copy consumes the mutable list. If the copy or an earlier step failed, the list
  // is still owned here and is released below with the values gathered so far.
  if (ok && QdProperListCopyAndRelease(list, r_list)) return true;
  QdValueRelease(list);
  return false;
}

// A value of the type itself is copied byte for byte; a value of the type's bridge type goes
// through its export. Any other element fails the conversion without an error of its own.
bool QdProperListConvertToForeignValues(QdProperListRef list, QdTypeInfoRef type, void **r_contents,
                                        uint32_t *r_count) {
  const QdForeignTypeDescriptor *descriptor;
  if (!ForeignDescriptorOf(type, &descriptor)) return false;
  const __QdProperList *source = Resolve(list);
  size_t bytes;
  // The product of length and element size must fit size_t, or the block would be smaller than
  // what the loop writes.
  if (__builtin_mul_overflow(size_t{source->length}, size_t(descriptor->size), &bytes))
    return QdErrorThrowOutOfMemory();
  void *block;
  if (!QdMemoryNew(bytes, &block)) return false;
  uint8_t *slot = static_cast<uint8_t *>(block);
  for (uint32_t i = 0; i < source->length; ++i, slot += descriptor->size) {
    QdValueRef element = source->elements[i];
    QdTypeInfoRef element_type = QdValueGetTypeInfo(element);
    bool ok;
    // The type is compared as it was passed in, not in its resolved form, which matches the
    // elements that QdProperListCreateWithForeignValues creates with that same reference.
    if (element_type == type) {
      memcpy(slot, QdForeignValueGetContentsPtr(element), descriptor->size);
      ok = true;
    } else if (element_type == descriptor->bridgeType && descriptor->exportValue != nullptr) {
      ok = descriptor->exportValue(descriptor, element, false, slot);
    } else {
      ok = false;
    }
    if (!ok) {
      QdMemoryDelete(block);
      return false;
    }
  }
  *r_contents = block;
  *r_count = source->length;
  return true;
}

bool QdProperListIsMutable(QdProperListRef list) {
  // Looks at the list's own flag without Resolve: a mutable list that has been frozen is still
  // mutable, though the shared list behind it is not.
  return IsMutable(list);
}

uint32_t QdProperListGetLength(QdProperListRef list) {
  return Resolve(list)->length;
}

bool QdProperListIsEmpty(QdProperListRef list) {
  return Resolve(list)->length == 0;
}

// An empty list gives kQdNull, as an index past the end does.
QdValueRef QdProperListFetchHead(QdProperListRef list) {
  assert(!QdProperListIsEmpty(list));
  return QdProperListFetchElementAtIndex(list, 0);
}

QdValueRef QdProperListFetchTail(QdProperListRef list) {
  assert(!QdProperListIsEmpty(list));
  // With assertions off, an empty list makes 0 - 1 wrap to UINT32_MAX, which the index check below
  // turns into kQdNull.
  return QdProperListFetchElementAtIndex(list, Resolve(list)->length - 1);
}

QdValueRef QdProperListFetchElementAtIndex(QdProperListRef list, uint32_t index) {
  const __QdProperList *source = Resolve(list);
  // The element is borrowed: it is not retained, and a caller that keeps it past a change of the
  // list must retain it.
  return index < source->length ? source->elements[index] : kQdNull;
}

// The array is borrowed and may be the shared list's. A later change to the list can move or free
// it, so the pointer should not be kept across one.
const QdValueRef *QdProperListGetElements(QdProperListRef list, uint32_t *r_length) {
  const __QdProperList *source = Resolve(list);
  *r_length = source->length;
  return source->elements;
}

bool QdProperListIterate(QdProperListRef list, uintptr_t *x_iterator, QdValueRef *r_element) {
  const __QdProperList *source = Resolve(list);
  // The iterator is simply the index of the next element, so it must start at 0. At the end it
  // stays put and further calls keep returning false.
  if (*x_iterator >= source->length) return false;
  *r_element = source->elements[(*x_iterator)++];
  return true;
}

// The callbacks may change the list, so each step reads it afresh.
bool QdProperListApply(QdProperListRef list, QdProperListApplyCallback callback, void *context) {
  for (uint32_t i = 0; i < Resolve(list)->length; ++i) {
    if (!callback(context, Resolve(list)->elements[i])) return false;
  }
  return true;
}

bool QdProperListMap(QdProperListRef list, QdProperListMapCallback callback,
                     QdProperListRef *r_list, void *context) {
  // The length is fixed at the start, so the result always has this many elements even if the
  // callback changes the list. Elements added meanwhile are ignored, and places that have vanished
  // are passed as kQdNull.
  uint32_t length = Resolve(list)->length;
  if (length == 0) return QdProperListCreate(nullptr, 0, r_list);
  void *block;
  if (!QdMemoryNewZeroedArray(length, sizeof(QdValueRef), &block)) return false;
  QdValueRef *values = static_cast<QdValueRef *>(block);
  uint32_t made = 0;
  bool ok = true;
  while (ok && made < length) {
    const __QdProperList *source = Resolve(list);
    QdValueRef element = made < source->length ? source->elements[made] : kQdNull;
    ok = callback(context, element, &values[made]);
    // Counts only values actually handed out, so the cleanup below releases exactly those. The
    // callback must give an owned reference, because the new list takes it over without a retain.
    if (ok) ++made;
  }
  if (ok && QdProperListCreateWithElementsAndRelease(values, length, r_list)) return true;
  for (uint32_t i = 0; i < made; ++i) QdValueRelease(values[i]);
  QdMemoryFreeArray(values);
  return false;
}

bool QdProperListIsEqualTo(QdProperListRef left, QdProperListRef right) {
  const __QdProperList *a = Resolve(left);
  const __QdProperList *b = Resolve(right);
  return a->length == b->length && ElementsEqual(a->elements, b->elements, a->length);
}

bool QdProperListBeginsWithList(QdProperListRef list, QdProperListRef prefix) {
  const __QdProperList *a = Resolve(list);
  const __QdProperList *b = Resolve(prefix);
  return b->length <= a->length && ElementsEqual(a->elements, b->elements, b->length);
}

bool QdProperListEndsWithList(QdProperListRef list, QdProperListRef suffix) {
  const __QdProperList *a = Resolve(list);
  const __QdProperList *b = Resolve(suffix);
  return b->length <= a->length &&
         ElementsEqual(a->elements + (a->length - b->length), b->elements, b->length);
}

// True for an empty list, as no element contradicts the code.
bool QdProperListIsListOfType(QdProperListRef list, uint32_t type_code) {
  const __QdProperList *source = Resolve(list);
  for (uint32_t i = 0; i < source->length; ++i) {
    if (uint32_t(QdValueGetTypeCode(source->elements[i])) != type_code) return false;
  }
  return true;
}

bool QdProperListIsHomogeneous(QdProperListRef list, uint32_t *r_type_code) {
  const __QdProperList *source = Resolve(list);
  if (source->length == 0) {
    *r_type_code = 0;
    return true;
  }
  uint32_t code = QdValueGetTypeCode(source->elements[0]);
  // Only this success path and the empty case write r_type_code; a mixed list leaves it untouched.
  if (!QdProperListIsListOfType(list, code)) return false;
  *r_type_code = code;
  return true;
}

bool QdProperListFirstIndexOfElementInRange(QdProperListRef list, QdValueRef element, QdRange range,
                                            uint32_t *r_offset) {
  return OffsetOfRun(list, range, &element, 1, false, r_offset);
}

bool QdProperListLastIndexOfElementInRange(QdProperListRef list, QdValueRef element, QdRange range,
                                           uint32_t *r_offset) {
  return OffsetOfRun(list, range, &element, 1, true, r_offset);
}

bool QdProperListFirstIndexOfElement(QdProperListRef list, QdValueRef element, uint32_t after,
                                     uint32_t *r_offset) {
  // The length UINT32_MAX means up to the end, since ClampRange cuts it. The result counts from
  // after, so the index in the list is after + *r_offset.
  return QdProperListFirstIndexOfElementInRange(list, element, QdRangeMake(after, UINT32_MAX),
                                                r_offset);
}

bool QdProperListFirstOffsetOfListInRange(QdProperListRef list, QdProperListRef needle,
                                          QdRange range, uint32_t *r_offset) {
  const __QdProperList *wanted = Resolve(needle);
  return OffsetOfRun(list, range, wanted->elements, wanted->length, false, r_offset);
}

bool QdProperListLastOffsetOfListInRange(QdProperListRef list, QdProperListRef needle,
                                         QdRange range, uint32_t *r_offset) {
  const __QdProperList *wanted = Resolve(needle);
  return OffsetOfRun(list, range, wanted->elements, wanted->length, true, r_offset);
}

bool QdProperListFirstOffsetOfList(QdProperListRef list, QdProperListRef needle, uint32_t after,
                                   uint32_t *r_offset) {
  return QdProperListFirstOffsetOfListInRange(list, needle, QdRangeMake(after, UINT32_MAX),
                                              r_offset);
}

bool QdProperListCopySublist(QdProperListRef list, QdRange range, QdProperListRef *r_list) {
  const __QdProperList *source = Resolve(list);
  Span span = ClampRange(range, source->length);
  // A range partly outside the list gives the part inside, and one wholly outside gives an empty
  // list. The result is immutable and retains its elements.
  return QdProperListCreate(source->elements + span.start, span.count, r_list);
}

bool QdProperListPushElementOntoFront(QdProperListRef list, QdValueRef element) {
  return InsertSlots(list, &element, 1, 0);
}

bool QdProperListPushElementOntoBack(QdProperListRef list, QdValueRef element) {
  return QdProperListPushElementsOntoBack(list, &element, 1);
}

bool QdProperListPushElementsOntoFront(QdProperListRef list, const QdValueRef *elements,
                                       uint32_t count) {
  return InsertSlots(list, elements, count, 0);
}

bool QdProperListPushElementsOntoBack(QdProperListRef list, const QdValueRef *elements,
                                      uint32_t count) {
  // Thawed here, before InsertSlots does so itself, because the length is read for the argument.
  // An indirect list would report 0 and the elements would land at the front.
  if (!PrepareChange(list)) return false;
  return InsertSlots(list, elements, count, list->length);
}

bool QdProperListInsertElement(QdProperListRef list, QdValueRef element, uint32_t index) {
  return InsertSlots(list, &element, 1, index);
}

bool QdProperListInsertElements(QdProperListRef list, const QdValueRef *elements, uint32_t count,
                                uint32_t index) {
  return InsertSlots(list, elements, count, index);
}

bool QdProperListAppendList(QdProperListRef list, QdProperListRef other) {
  // The same early thaw as for pushing at the back. If other is the list itself, the copy may
  // freeze it again, but the index has already been passed by value.
  if (!PrepareChange(list)) return false;
  return InsertOther(list, other, list->length);
}

bool QdProperListInsertList(QdProperListRef list, QdProperListRef other, uint32_t index) {
  return InsertOther(list, other, index);
}

// Popping an empty list is the caller's error; it fails without a pending error.
bool QdProperListPopFront(QdProperListRef list, QdValueRef *r_element) {
  if (!PrepareChange(list)) return false;
  assert(list->length > 0);
  if (list->length == 0) return false;
  // The popped reference passes to the caller, who must release it; with a null r_element it is
  // released here.
  return TakeOut(list, 0, 1, r_element);
}

bool QdProperListPopBack(QdProperListRef list, QdValueRef *r_element) {
  if (!PrepareChange(list)) return false;
  assert(list->length > 0);
  if (list->length == 0) return false;
  return TakeOut(list, list->length - 1, 1, r_element);
}

bool QdProperListRemoveElement(QdProperListRef list, uint32_t index) {
  return QdProperListRemoveElements(list, index, 1);
}

bool QdProperListRemoveElements(QdProperListRef list, uint32_t start, uint32_t count) {
  return PrepareChange(list) && TakeOut(list, start, count, nullptr);
}

bool QdProperListReverse(QdProperListRef list) {
  if (!PrepareChange(list)) return false;
  // Only the pointers swap places, so no element is retained or released.
  std::reverse(list->elements, list->elements + list->length);
  return true;
}

bool QdProperListConvertToArray(QdProperListRef list, QdArrayRef *r_array) {
  auto fill = [list](QdArrayRef array) {
    const __QdProperList *source = Resolve(list);
    for (uint32_t i = 0; i < source->length; ++i)
      if (!QdArrayStoreValueAtIndex(array, int32_t(i + 1), source->elements[i])) return false;
    return true;
  };
  return QdArrayCreateFilled(fill, r_array);
}

bool QdProperListInitialize(void) {
  // The operations are registered before the first list is created, so that the empty list already
  // has them.
  QdValueRegisterTypeOps(kQdValueTypeCodeProperList, &kProperListTypeOps);
  return QdProperListCreate(nullptr, 0, &kQdEmptyProperList);
}

void QdProperListFinalize(void) {
  QdValueRelease(kQdEmptyProperList);
  // Cleared so that the global does not keep pointing at a released record.
  kQdEmptyProperList = nullptr;
}

}  // extern "C"
