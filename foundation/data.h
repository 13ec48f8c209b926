// The data record: a byte buffer of its own (direct) or a reference to an immutable data value
// whose bytes it reads until its first change (indirect, mutable values only).
#pragma once

#include "foundation/api/data.h"
#include "foundation/value.h"

constexpr uint32_t kQdDataFlagIsMutable = 1u << 0;
constexpr uint32_t kQdDataFlagIsIndirect = 1u << 1;

// A direct value reads count, capacity and bytes; an indirect one reads only shared.
struct __QdData : __QdValue {
  uint32_t count;
  // Bytes allocated; 0 when the buffer holds exactly count bytes (immutable values, except a
  // long value frozen from a mutable one, which keeps its room for the mutable value).
  uint32_t capacity;
  uint8_t *bytes;
  __QdData *shared;  // indirect: an immutable, direct data value
};
