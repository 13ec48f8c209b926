// The set record: a bit vector of 32-bit limbs; index i is bit i mod 32 of limb i div 32.
#pragma once

#include "foundation/api/set.h"
#include "foundation/value.h"

constexpr uint32_t kQdSetFlagIsMutable = 1u << 0;

struct __QdSet : __QdValue {
  uint32_t *limbs;  // limb_count limbs, possibly with trailing zero limbs; null when none
  uint32_t limb_count;
};
