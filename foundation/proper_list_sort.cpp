// Sorting proper lists in place: a stable top-down merge sort with a comparison that takes a
// context, and the C library's quicksort with a comparison of element slots.
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/api/memory.h"
#include "foundation/proper_list.h"

namespace {

struct MergeSort {
  QdValueRef *scratch;
  bool descending;
  QdProperListCompareCallback compare;
  void *context;

  // Sorts n elements of run in place. On a tie the head of the first half is taken, so equal
  // elements keep their order in both directions.
  void Sort(QdValueRef *run, uint32_t n) {
    if (n < 2) return;
    uint32_t half = n / 2;
    Sort(run, half);
    Sort(run + half, n - half);
    uint32_t i = 0, j = half, k = 0;
    while (i < half && j < n) {
      int32_t r = compare(context, run[i], run[j]);
      bool take_second = descending ? r < 0 : r > 0;
      scratch[k++] = take_second ? run[j++] : run[i++];
    }
    // What is left of the second half already sits at the end of the run.
    while (i < half) scratch[k++] = run[i++];
    memcpy(run, scratch, k * sizeof(QdValueRef));
  }
};

struct SlotCompare {
  QdProperListSlotCompareCallback compare;
};

int CompareReversed(const void *left, const void *right, void *context) {
  return static_cast<const SlotCompare *>(context)->compare(right, left);
}

}  // namespace

extern "C" {

bool QdProperListStableSort(QdProperListRef list, bool descending,
                            QdProperListCompareCallback compare, void *context) {
  if (QdProperListGetLength(list) < 2) return true;
  assert(QdProperListIsMutable(list));
  if (!QdProperListThaw(list)) return false;
  void *block;
  if (!QdMemoryNewZeroedArray(list->length, sizeof(QdValueRef), &block)) return false;
  MergeSort sort = {static_cast<QdValueRef *>(block), descending, compare, context};
  sort.Sort(list->elements, list->length);
  QdMemoryFreeArray(block);
  return true;
}

// Descending swaps the arguments of every comparison, which orders the list from the greatest
// element down.
bool QdProperListSort(QdProperListRef list, bool descending,
                      QdProperListSlotCompareCallback compare) {
  if (QdProperListGetLength(list) < 2) return true;
  assert(QdProperListIsMutable(list));
  if (!QdProperListThaw(list)) return false;
  if (!descending) {
    qsort(list->elements, list->length, sizeof(QdValueRef), compare);
  } else {
    SlotCompare reversed = {compare};
    qsort_r(list->elements, list->length, sizeof(QdValueRef), CompareReversed, &reversed);
  }
  return true;
}

}  // extern "C"
