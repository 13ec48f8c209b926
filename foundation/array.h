// The array record: its entries in {key, value} slots in the order they were stored, found
// through an open-addressing probe table in the same block (direct), or a reference to an
// immutable array whose table it reads until its first change (indirect, mutable only).
#pragma once

#include "foundation/api/array.h"
#include "foundation/value.h"

// Low flag bits: the capacity index into kQdHashTableCapacities, then the state bits.
constexpr uint32_t kQdArrayFlagCapacityMask = 0x3F;
constexpr uint32_t kQdArrayFlagIsMutable = 1u << 6;
constexpr uint32_t kQdArrayFlagIsIndirect = 1u << 7;
// A direct table may hold a mutable value (clear: every value is immutable, so making the
// values immutable before a freeze has nothing to do).
constexpr uint32_t kQdArrayFlagMayHoldMutable = 1u << 8;
// A key was added under the exact comparison, so the table may hold keys that differ only in
// case (clear: its keys are distinct caselessly as well).
constexpr uint32_t kQdArrayFlagMayHoldCasePairs = 1u << 9;

// Empty (past the entries stored so far): value null. Removed: key null, value all bits set.
// Live: both retained.
struct QdArraySlot {
  QdNameRef key;
  QdValueRef value;
};

// A direct array reads slots and count; an indirect one reads only shared.
struct __QdArray : __QdValue {
  QdArraySlot *slots;  // capacity(index) slots, then their placements and the probe words;
                       // null for capacity 0
  uint32_t count;      // live entries
  uint32_t deleted;    // removed entries, which only a rebuild clears
  // A mutable direct table's guess at the entry a look-up by text will ask for next: the one
  // after the last found, as when keys are read in the order they were stored. Bit 31 set:
  // the guess is not tried (see array.cpp).
  uint32_t nextGuess;
  __QdArray *shared;  // indirect: an immutable, direct array
};

// Grows the table of a mutable array, when it must, to the capacity that count entries need,
// so that storing that many does not resize it step by step.
bool QdArrayReserve(QdArrayRef array, uint32_t count);

// Starts loading the slot where a look-up of a key with this placement (QdNameGetPlacement)
// begins in a direct table.
void QdArrayPrefetchSlot(QdArrayRef array, uint32_t placement);

// Builds an immutable array: fill(array) stores into a new mutable array, which then becomes
// the result. The array is released on any failure.
template <typename Fill>
bool QdArrayCreateFilled(Fill fill, QdArrayRef *r_array) {
  QdArrayRef array;
  if (!QdArrayCreateMutable(&array)) return false;
  if (fill(array) && QdArrayCopyAndRelease(array, r_array)) return true;
  QdValueRelease(array);
  return false;
}
