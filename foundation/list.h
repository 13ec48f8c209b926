// The list record: the delimiter and the text built so far.
#pragma once

#include "foundation/api/list.h"
#include "foundation/value.h"

constexpr uint32_t kQdListFlagIsMutable = 1u << 0;

struct __QdList : __QdValue {
  QdStringRef delimiter;  // retained, immutable
  QdStringRef text;       // null until the first append; mutable while the list is
};
