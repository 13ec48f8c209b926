// The cache table: a fixed-size, open-addressed hash table from byte-string keys to values of
// up to 8 bytes, bounded by a number of entries and a byte budget, which evicts entries at
// random when a bound is reached. It never grows or rehashes.
#pragma once

#include <stdint.h>

extern "C" {

struct QdGCacheSlot {
  uint32_t hash;
  uint32_t keyLength;
  uint8_t *key;
  uint8_t value[8];
};

struct QdGCacheTable {
  uint32_t slotCount;
  uint32_t entryCount;
  uint32_t maxEntries;
  uint32_t byteBudget;
  uint32_t bytesUsed;
  QdGCacheSlot *slots;
};

// 32-bit FNV-1a.
uint32_t QdGCacheTableHash(const uint8_t *key, uint32_t length);
bool QdGCacheTableCreate(uint32_t slot_count, uint32_t max_entries, uint32_t byte_budget,
                         QdGCacheTable **r_table);
void QdGCacheTableDestroy(QdGCacheTable *table);
// The stored value, or null when absent or all zero.
const void *QdGCacheTableGet(QdGCacheTable *table, const uint8_t *key, uint32_t key_length);
// The key (from malloc) becomes the table's, also when it is not stored.
void QdGCacheTableSet(QdGCacheTable *table, uint8_t *key, uint32_t key_length, const void *value,
                      uint32_t value_size);

}  // extern "C"
