// The uniquing table behind QdValueInter: one process-wide open-addressing table of interned
// records, which holds no references of its own.
#pragma once

#include "foundation/value.h"

// Table occupancy, as seen by tests and diagnostics.
struct QdValueInternStatistics {
  uint32_t capacity;
  uint32_t live_count;
  uint32_t deleted_count;
};

extern "C" {
// Makes the first table (three slots); over a table that still holds records it keeps them.
bool QdValueInternInitialize(void);
void QdValueInternFinalize(void);
// Called when an interned record is destroyed; clears its interned flag.
void QdValueInternRemove(QdValueRef value);
void QdValueInternGetStatistics(QdValueInternStatistics *r_statistics);
}
