// The cache table's hashing, linear probing and random eviction. Random starts come from the
// process's generator, which library start-up seeds with the time.
#include "graphics/cache_table.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr uint32_t kBytesPerSlot = 24;
constexpr uint32_t kTableBytes = 32;

bool ValueIsZero(const uint8_t value[8]) {
  for (int i = 0; i < 8; i++) {
    if (value[i] != 0) return false;
  }
  return true;
}

// The first slot from start on that is empty or holds the key; -1 after a full round.
int64_t Find(const QdGCacheTable *table, const uint8_t *key, uint32_t length, uint32_t hash) {
  if (table->slotCount == 0 || table->entryCount == table->slotCount) return -1;
  uint32_t index = hash % table->slotCount;
  for (uint32_t visited = 0; visited < table->slotCount; visited++) {
    const QdGCacheSlot &slot = table->slots[index];
    if (slot.key == nullptr) return index;
    if (slot.hash == hash && slot.keyLength == length && memcmp(slot.key, key, length) == 0)
      return index;
    index = index + 1 == table->slotCount ? 0 : index + 1;
  }
  return -1;
}

void Evict(QdGCacheTable *table, QdGCacheSlot *slot) {
  table->entryCount--;
  table->bytesUsed -= slot->keyLength;
  free(slot->key);
  memset(slot, 0, sizeof *slot);
}

// The first slot holding a key from a random start on, or null when none does.
QdGCacheSlot *RandomEntry(QdGCacheTable *table) {
  if (table->entryCount == 0) return nullptr;
  uint32_t index = uint32_t(rand()) % table->slotCount;
  while (table->slots[index].key == nullptr) index = index + 1 == table->slotCount ? 0 : index + 1;
  return &table->slots[index];
}

void StoreValue(QdGCacheSlot *slot, const void *value, uint32_t size) {
  memset(slot->value, 0, 8);
  memcpy(slot->value, value, size > 8 ? 8 : size);
}

}  // namespace

uint32_t QdGCacheTableHash(const uint8_t *key, uint32_t length) {
  uint32_t hash = 2166136261u;
  for (uint32_t i = 0; i < length; i++) {
    hash ^= key[i];
    hash *= 16777619u;
  }
  return hash;
}

bool QdGCacheTableCreate(uint32_t slot_count, uint32_t max_entries, uint32_t byte_budget,
                         QdGCacheTable **r_table) {
  uint64_t bytes = uint64_t(kBytesPerSlot) * slot_count + kTableBytes;
  if (bytes >= byte_budget) return false;
  QdGCacheTable *table = static_cast<QdGCacheTable *>(calloc(1, sizeof(QdGCacheTable)));
  if (table == nullptr) return false;
  table->slots = static_cast<QdGCacheSlot *>(calloc(slot_count ? slot_count : 1,
                                                    sizeof(QdGCacheSlot)));
  if (table->slots == nullptr) {
    free(table);
    return false;
  }
  table->slotCount = slot_count;
  table->maxEntries = max_entries;
  table->byteBudget = byte_budget;
  table->bytesUsed = uint32_t(bytes);
  *r_table = table;
  return true;
}

void QdGCacheTableDestroy(QdGCacheTable *table) {
  if (table == nullptr) return;
  // The walk stops at the last key: the slots of a table little used are zero pages never
  // touched, and reading them all would fault each one in just to free nothing.
  for (uint32_t i = 0, left = table->entryCount; left > 0 && i < table->slotCount; i++) {
    if (table->slots[i].key == nullptr) continue;
    free(table->slots[i].key);
    left--;
  }
  free(table->slots);
  free(table);
}

const void *QdGCacheTableGet(QdGCacheTable *table, const uint8_t *key, uint32_t key_length) {
  if (table == nullptr) return nullptr;
  int64_t index = Find(table, key, key_length, QdGCacheTableHash(key, key_length));
  if (index < 0) return nullptr;
  const QdGCacheSlot &slot = table->slots[index];
  if (slot.key == nullptr || ValueIsZero(slot.value)) return nullptr;
  return slot.value;
}

void QdGCacheTableSet(QdGCacheTable *table, uint8_t *key, uint32_t key_length, const void *value,
                      uint32_t value_size) {
  if (table == nullptr || table->slotCount == 0 || key_length > table->byteBudget) {
    free(key);
    return;
  }
  while (table->bytesUsed >= table->byteBudget) {
    QdGCacheSlot *slot = RandomEntry(table);
    if (slot == nullptr) break;
    Evict(table, slot);
  }
  if (table->entryCount >= table->maxEntries) {
    QdGCacheSlot *slot = RandomEntry(table);
    if (slot != nullptr) Evict(table, slot);
  }
  uint32_t hash = QdGCacheTableHash(key, key_length);
  int64_t index = Find(table, key, key_length, hash);
  if (index < 0) {
    // Full: the new entry takes the slot of its hash.
    QdGCacheSlot *slot = &table->slots[hash % table->slotCount];
    table->bytesUsed -= slot->keyLength;
    free(slot->key);
    slot->hash = hash, slot->key = key, slot->keyLength = key_length;
    StoreValue(slot, value, value_size);
    table->bytesUsed += key_length;
    return;
  }
  QdGCacheSlot *slot = &table->slots[index];
  if (slot->key != nullptr) {
    free(key);
    StoreValue(slot, value, value_size);
    return;
  }
  slot->hash = hash, slot->key = key, slot->keyLength = key_length;
  StoreValue(slot, value, value_size);
  table->bytesUsed += key_length;
  table->entryCount++;
}
