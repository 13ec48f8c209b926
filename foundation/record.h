// The record value: its type (as passed at creation, possibly a named type) and one retained
// value per field of the bound record type.
#pragma once

#include "foundation/api/record.h"
#include "foundation/value.h"

constexpr uint32_t kQdRecordFlagIsMutable = 1u << 0;

struct __QdRecord : __QdTypedValue {
  QdValueRef *values;  // field count of the bound record type
};
