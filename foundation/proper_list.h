// The proper-list record: an element array with spare capacity (direct), or a reference to an
// immutable list whose elements it reads until its first change (indirect, mutable only).
#pragma once

#include "foundation/api/proper_list.h"
#include "foundation/value.h"

constexpr uint32_t kQdProperListFlagIsMutable = 1u << 0;
constexpr uint32_t kQdProperListFlagIsIndirect = 1u << 1;

// A direct list reads elements and length; an indirect one reads only shared.
struct __QdProperList : __QdValue {
  QdValueRef *elements;  // capacity slots, the first length of them retained values
  uint32_t length;
  uint32_t capacity;
  __QdProperList *shared;  // indirect: an immutable, direct list
};

// The record that holds the elements.
inline const __QdProperList *QdProperListResolve(const __QdProperList *list) {
  return (list->flags & kQdProperListFlagIsIndirect) != 0 ? list->shared : list;
}

extern "C" {
// Makes an indirect list direct before its first change.
bool QdProperListThaw(__QdProperList *list);
}
