// Sets: creation, copies, queries, the changing operations of mutable sets and the value-core
// steps of type code 8. Trailing zero limbs may remain after exclusions; nothing that compares
// or hashes sets looks at them.
#include "foundation/set.h"

#include <string.h>

#include <algorithm>

#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"

// One shared immutable set, made by QdSetInitialize and null before it and after QdSetFinalize.
// Creation from zero indices hands out this record, retained.
QdSetRef kQdEmptySet = nullptr;

namespace {

// Index i is bit i % 32 of limb i / 32: index 70 is bit 6 of limb 2.
constexpr uint32_t kLimbBits = 32;

bool IsMutable(const __QdSet *set) {
  return (set->flags & kQdSetFlagIsMutable) != 0;
}
bool IsInterned(const __QdSet *set) {
  return (set->flags & kQdValueFlagInterned) != 0;
}

// Limbs past the end read as zero, which lets sets with arrays of different lengths be compared
// without growing either.
uint32_t LimbAt(const __QdSet *set, uint32_t index) {
  return index < set->limb_count ? set->limbs[index] : 0;
}

// The number of limbs up to the last non-zero one.
uint32_t SignificantLimbCount(const __QdSet *set) {
  // Limbs {5, 0, 0} count as 1, and an array of zeros as 0, the same as no array.
  uint32_t count = set->limb_count;
  while (count > 0 && set->limbs[count - 1] == 0) --count;
  return count;
}

// Takes over the limbs.
bool CreateRecord(uint32_t flags, uint32_t *limbs, uint32_t count, QdSetRef *r_set) {
  QdValueRef value;
  // On failure the limbs still belong to the caller, which has to free them.
  if (!QdValueCreateRaw(kQdValueTypeCodeSet, sizeof(__QdSet), &value)) return false;
  __QdSet *set = static_cast<__QdSet *>(value);
  // Added to the flags that QdValueCreateRaw has set, not put in their place.
  set->flags |= flags;
  set->limbs = limbs;
  set->limb_count = count;
  *r_set = set;
  return true;
}

// A new set with its own copy of the limbs.
bool CreateCopy(const __QdSet *set, uint32_t flags, QdSetRef *r_copy) {
  // A set without limbs is copied without allocating an array; its limbs pointer stays null.
  uint32_t *limbs = nullptr;
  if (set->limb_count > 0) {
    void *block;
    if (!QdMemoryAllocateCopy(set->limbs, size_t{set->limb_count} * sizeof(uint32_t), &block))
      return false;
    limbs = static_cast<uint32_t *>(block);
  }
  if (!CreateRecord(flags, limbs, set->limb_count, r_copy)) {
    QdMemoryFreeArray(limbs);
    return false;
  }
  return true;
}

// Grows the limb array to at least count limbs (the new ones zero); unchanged on failure.
bool Grow(__QdSet *set, uint32_t count) {
  if (count <= set->limb_count) return true;
  // The resize works on local copies, so the record's pointer and count change together and only
  // after it has succeeded.
  void *limbs = set->limbs;
  uint32_t limb_count = set->limb_count;
  if (!QdMemoryResizeCountedArray(count, sizeof(uint32_t), &limbs, &limb_count)) return false;
  set->limbs = static_cast<uint32_t *>(limbs);
  set->limb_count = limb_count;
  return true;
}

void Finalize(QdValueRef value) {
  QdMemoryFreeArray(static_cast<__QdSet *>(value)->limbs);
}

bool CopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdSetRef set = static_cast<QdSetRef>(value);
  QdSetRef *r_set = reinterpret_cast<QdSetRef *>(r_copy);
  // With release set, the caller's reference is used up on success and kept on failure.
  return release ? QdSetCopyAndRelease(set, r_set) : QdSetCopy(set, r_set);
}

bool IsEqualStep(QdValueRef left, QdValueRef right) {
  return QdSetIsEqualTo(static_cast<QdSetRef>(left), static_cast<QdSetRef>(right));
}

uint32_t HashStep(QdValueRef value) {
  const __QdSet *set = static_cast<__QdSet *>(value);
  // Trailing zero limbs are left out because QdSetIsEqualTo ignores them: {5} and {5, 0, 0} are
  // equal sets and must hash alike.
  uint32_t count = SignificantLimbCount(set);
  return QdHashBytes(count > 0 ? set->limbs : nullptr, size_t{count} * sizeof(uint32_t));
}

// "{1,5,7}": the indices in increasing order, comma-separated. Indices are unsigned 32-bit
// values, so they are written unsigned; a signed format would show those past 2^31 negative.
bool DescribeStep(QdValueRef value, QdStringRef *r_description) {
  QdSetRef set = static_cast<QdSetRef>(value);
  QdStringRef text;
  if (!QdStringCreateMutable(0, &text)) return false;
  bool ok = QdStringAppendFormat(text, "{");
  // Empty before the first index and a comma from then on, so no comma is left at the end.
  const char *separator = "";
  uint32_t iterator = 0, index;
  while (ok && QdSetIterate(set, &iterator, &index)) {
    ok = QdStringAppendFormat(text, "%s%u", separator, index);
    separator = ",";
    // After the largest index the iterator, index + 1, wraps to 0, and the next call would start
    // again from the first element.
    if (index == UINT32_MAX) break;
  }
  // Once the copy succeeds, text is used up and must not be released again. If any step before it
  // fails, or the copy itself does, ok is false and the line below releases text.
  ok = ok && QdStringAppendFormat(text, "}") && QdStringCopyAndRelease(text, r_description);
  if (!ok) QdValueRelease(text);
  return ok;
}

const QdValueTypeOps kSetTypeOps = {Finalize, CopyStep, IsEqualStep, HashStep, DescribeStep};

}  // namespace

extern "C" {

bool QdSetCreateSingleton(uint32_t index, QdSetRef *r_set) {
  // The one index is passed as an array of one. Index 70 gives three limbs, {0, 0, 64}.
  return QdSetCreateWithIndices(&index, 1, r_set);
}

bool QdSetCreateWithIndices(const uint32_t *indices, uint32_t count, QdSetRef *r_set) {
  // Must come before the search for the largest index, which has no element to read in an empty
  // range.
  if (count == 0) {
    *r_set = static_cast<QdSetRef>(QdValueRetain(kQdEmptySet));
    return true;
  }
  // The largest index fixes the array's size, so the indices may come in any order. Indices 1, 5
  // and 40 need 40 / 32 + 1 = 2 limbs, which become {34, 256}.
  uint32_t largest = *std::max_element(indices, indices + count);
  uint32_t limb_count = largest / kLimbBits + 1;
  void *block;
  if (!QdMemoryNewZeroedArray(limb_count, sizeof(uint32_t), &block)) return false;
  uint32_t *limbs = static_cast<uint32_t *>(block);
  // The limbs start zeroed and bits are set with OR, so a repeated index has no further effect.
  for (uint32_t i = 0; i < count; ++i)
    limbs[indices[i] / kLimbBits] |= 1u << (indices[i] % kLimbBits);
  if (!CreateRecord(0, limbs, limb_count, r_set)) {
    QdMemoryFreeArray(limbs);
    return false;
  }
  return true;
}

bool QdSetCreateWithLimbsAndRelease(uint32_t *limbs, uint32_t count, QdSetRef *r_set) {
  // Takes over the array without copying it. Finalize frees it with QdMemoryFreeArray, so it must
  // come from the matching allocator and hold count limbs. If this fails, the caller still owns
  // the array.
  return CreateRecord(0, limbs, count, r_set);
}

bool QdSetCreateMutable(QdSetRef *r_set) {
  // Starts without an array; the first QdSetIncludeIndex allocates it through Grow.
  return CreateRecord(kQdSetFlagIsMutable, nullptr, 0, r_set);
}

bool QdSetCopy(QdSetRef set, QdSetRef *r_copy) {
  // An immutable set can be shared, so another reference serves as the copy. A mutable one could
  // change later and needs limbs of its own.
  if (!IsMutable(set)) {
    *r_copy = static_cast<QdSetRef>(QdValueRetain(set));
    return true;
  }
  return CreateCopy(set, 0, r_copy);
}

bool QdSetCopyAndRelease(QdSetRef set, QdSetRef *r_copy) {
  if (!IsMutable(set)) {
    *r_copy = set;
    return true;
  }
  // With a single reference nobody else can see the change, so the set becomes immutable in place
  // and keeps its limbs.
  if (QdValueGetRetainCount(set) == 1) {
    set->flags &= ~kQdSetFlagIsMutable;
    *r_copy = set;
    return true;
  }
  // The source is released only after the copy exists; on failure the caller's reference and the
  // set are unchanged.
  if (!CreateCopy(set, 0, r_copy)) return false;
  QdValueRelease(set);
  return true;
}

bool QdSetMutableCopy(QdSetRef set, QdSetRef *r_copy) {
  // Always copies the limbs, even for an immutable source, since the result is going to be
  // changed.
  return CreateCopy(set, kQdSetFlagIsMutable, r_copy);
}

bool QdSetMutableCopyAndRelease(QdSetRef set, QdSetRef *r_copy) {
  // An interned record is never changed in place: it gets a mutable copy like a shared one.
  if (QdValueGetRetainCount(set) == 1 && !IsInterned(set)) {
    // The caller holds the only reference, so the set itself becomes mutable and no limbs are
    // copied.
    set->flags |= kQdSetFlagIsMutable;
    *r_copy = set;
    return true;
  }
  if (!CreateCopy(set, kQdSetFlagIsMutable, r_copy)) return false;
  QdValueRelease(set);
  return true;
}

bool QdSetIsMutable(QdSetRef set) {
  return IsMutable(set);
}

bool QdSetIsEmpty(QdSetRef set) {
  // The limb count alone won't do: excluding the last index leaves zero limbs behind.
  return SignificantLimbCount(set) == 0;
}

bool QdSetContainsIndex(QdSetRef set, uint32_t index) {
  return (LimbAt(set, index / kLimbBits) & (1u << (index % kLimbBits))) != 0;
}

bool QdSetIsEqualTo(QdSetRef left, QdSetRef right) {
  // Runs to the longer array's end, so extra limbs on either side must be zero: {5} equals {5, 0}
  // but not {5, 1}.
  uint32_t count = std::max(left->limb_count, right->limb_count);
  for (uint32_t i = 0; i < count; ++i) {
    if (LimbAt(left, i) != LimbAt(right, i)) return false;
  }
  return true;
}

bool QdSetContains(QdSetRef set, QdSetRef other) {
  for (uint32_t i = 0; i < other->limb_count; ++i) {
    // True when every index of other is in set. The mask keeps the bits of other that set lacks: 6
    // against 4 leaves 2, so the answer is false. An empty other is contained in any set.
    if ((other->limbs[i] & ~LimbAt(set, i)) != 0) return false;
  }
  return true;
}

bool QdSetIntersects(QdSetRef set, QdSetRef other) {
  // Past the shorter array one side has no indices, so nothing there can be common.
  uint32_t count = std::min(set->limb_count, other->limb_count);
  for (uint32_t i = 0; i < count; ++i) {
    if ((set->limbs[i] & other->limbs[i]) != 0) return true;
  }
  return false;
}

bool QdSetIterate(QdSetRef set, uint32_t *x_iterator, uint32_t *r_index) {
  // The iterator is the lowest index still to be considered, so a walk starts at 0. When nothing
  // is left the call returns false and leaves both outputs alone.
  uint32_t limb = *x_iterator / kLimbBits;
  if (limb >= set->limb_count) return false;
  // Bits below the iterator in its first limb are masked off.
  uint32_t bits = set->limbs[limb] & (~0u << (*x_iterator % kLimbBits));
  while (bits == 0) {
    if (++limb >= set->limb_count) return false;
    bits = set->limbs[limb];
  }
  // The lowest set bit gives the next index. With limbs {34, 256} and the iterator at 6, limb 0
  // has nothing left, limb 1 has bit 8 lowest, and the result is 32 + 8 = 40, with the iterator
  // moved to 41.
  uint32_t index = limb * kLimbBits + uint32_t(__builtin_ctz(bits));
  *r_index = index;
  *x_iterator = index + 1;
  return true;
}

bool QdSetIncludeIndex(QdSetRef set, uint32_t index) {
  // False means either an immutable set or a failed allocation; the set is unchanged in both
  // cases.
  if (!IsMutable(set)) return false;
  if (!Grow(set, index / kLimbBits + 1)) return false;
  set->limbs[index / kLimbBits] |= 1u << (index % kLimbBits);
  return true;
}

bool QdSetExcludeIndex(QdSetRef set, uint32_t index) {
  if (!IsMutable(set)) return false;
  // An index past the array is not in the set, so there is nothing to clear and no reason to grow.
  // The array isn't shortened either, which is how trailing zero limbs arise.
  if (index / kLimbBits < set->limb_count)
    set->limbs[index / kLimbBits] &= ~(1u << (index % kLimbBits));
  return true;
}

bool QdSetUnion(QdSetRef target, QdSetRef other) {
  if (!IsMutable(target)) return false;
  // Growing first gives each limb of other a place in target, so the loop needs no bounds check,
  // and a failure leaves target as it was.
  if (!Grow(target, other->limb_count)) return false;
  for (uint32_t i = 0; i < other->limb_count; ++i) target->limbs[i] |= other->limbs[i];
  return true;
}

bool QdSetDifference(QdSetRef target, QdSetRef other) {
  if (!IsMutable(target)) return false;
  // Limbs that other lacks remove nothing, so target's limbs past the shorter length stay as they
  // are.
  uint32_t count = std::min(target->limb_count, other->limb_count);
  for (uint32_t i = 0; i < count; ++i) target->limbs[i] &= ~other->limbs[i];
  return true;
}

bool QdSetIntersect(QdSetRef target, QdSetRef other) {
  if (!IsMutable(target)) return false;
  uint32_t count = std::min(target->limb_count, other->limb_count);
  // Past other's last limb nothing can be common, so those limbs of target are dropped, not
  // cleared.
  if (count < target->limb_count) {
    // With no limbs left, target returns to the state of a new mutable set: a null pointer and a
    // count of zero.
    if (count == 0) {
      QdMemoryFreeArray(target->limbs);
      target->limbs = nullptr;
      target->limb_count = 0;
    } else {
      void *limbs = target->limbs;
      uint32_t limb_count = target->limb_count;
      // Shortening comes before any bit is cleared, so a failure here leaves target with its old
      // contents.
      if (!QdMemoryResizeCountedArray(count, sizeof(uint32_t), &limbs, &limb_count)) return false;
      target->limbs = static_cast<uint32_t *>(limbs);
      target->limb_count = limb_count;
    }
  }
  for (uint32_t i = 0; i < count; ++i) target->limbs[i] &= other->limbs[i];
  return true;
}

bool QdSetInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeSet, &kSetTypeOps);
  // The empty set is immutable and has no limbs. This must have run before QdSetCreateWithIndices
  // is called with no indices.
  return CreateRecord(0, nullptr, 0, &kQdEmptySet);
}

void QdSetFinalize(void) {
  // Gives up the reference taken at creation; a caller that retained the empty set still holds its
  // own.
  QdValueRelease(kQdEmptySet);
  kQdEmptySet = nullptr;
}

}  // extern "C"
