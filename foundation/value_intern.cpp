// The uniquing table: an open-addressing table of {hash, record} slots with linear probing.
// It keeps a maximum load so that probes stay short, and rebuilds itself (dropping deleted
// slots) when an insertion would pass that load.
#include "foundation/value_intern.h"

#include "foundation/api/error.h"
#include "foundation/api/hash_table_capacity.h"
#include "foundation/api/memory.h"

namespace {

struct QdInternSlot {
  uint32_t hash;
  QdValueRef value;  // null: empty; kQdInternDeleted: deleted; otherwise an interned record
};

const QdValueRef kQdInternDeleted = reinterpret_cast<QdValueRef>(~uintptr_t(0));
constexpr uint32_t kQdInternNoSlot = UINT32_MAX;

QdInternSlot *gSlots = nullptr;
uint8_t gCapacityIndex = 0;
uint32_t gLiveCount = 0;
uint32_t gDeletedCount = 0;

uint32_t QdInternCapacity() {
  return kQdHashTableCapacities[gCapacityIndex];
}

// The slot of a record equal to the value (*r_live set), else the slot an insertion would use
// (the first deleted slot on the probe path, or the empty slot that ends it), else none.
uint32_t QdInternLookup(uint32_t hash, QdValueRef value, bool *r_live) {
  *r_live = false;
  uint32_t capacity = QdInternCapacity();
  if (capacity == 0) return kQdInternNoSlot;
  uint32_t deleted = kQdInternNoSlot;
  uint32_t index = hash % capacity;
  for (uint32_t probes = 0; probes < capacity; probes++) {
    QdInternSlot &slot = gSlots[index];
    if (slot.value == nullptr) return deleted != kQdInternNoSlot ? deleted : index;
    if (slot.value == kQdInternDeleted) {
      if (deleted == kQdInternNoSlot) deleted = index;
    } else if (slot.value == value || (slot.hash == hash && QdValueIsEqualTo(slot.value, value))) {
      *r_live = true;
      return index;
    }
    if (++index == capacity) index = 0;
  }
  return deleted;
}

uint32_t QdInternFirstEmpty(QdInternSlot *slots, uint32_t capacity, uint32_t hash) {
  uint32_t index = hash % capacity;
  while (slots[index].value != nullptr)
    if (++index == capacity) index = 0;
  return index;
}

// Rebuilds the table at the smallest capacity whose maximum count holds the wanted count and
// every record already in the table: a table too small for the records moved into it would have
// no empty slot left to end a probe.
bool QdInternRebuild(uint32_t wanted_count) {
  if (wanted_count < gLiveCount + 1) wanted_count = gLiveCount + 1;
  uint32_t index = 1;
  while (index + 1 < kQdHashTableCapacityCount && kQdHashTableMaxCounts[index] < wanted_count)
    index++;
  if (index + 1 == kQdHashTableCapacityCount) return QdErrorThrowOutOfMemory();
  uint32_t capacity = kQdHashTableCapacities[index];
  void *block;
  if (!QdMemoryNewZeroedArray(capacity, sizeof(QdInternSlot), &block)) return false;
  QdInternSlot *slots = static_cast<QdInternSlot *>(block);
  uint32_t old_capacity = QdInternCapacity();
  for (uint32_t i = 0; i < old_capacity; i++) {
    const QdInternSlot &slot = gSlots[i];
    if (slot.value == nullptr || slot.value == kQdInternDeleted) continue;
    slots[QdInternFirstEmpty(slots, capacity, slot.hash)] = slot;
  }
  QdMemoryFreeArray(gSlots);
  gSlots = slots;
  gCapacityIndex = static_cast<uint8_t>(index);
  gDeletedCount = 0;
  return true;
}

bool QdInternValue(QdValueRef value, bool release, QdValueRef *r_unique) {
  if (QdValueIsUnique(value)) {
    *r_unique = release ? value : QdValueRetain(value);
    return true;
  }
  uint32_t hash = QdValueHash(value);
  bool live;
  uint32_t index = QdInternLookup(hash, value, &live);
  if (live) {
    QdValueRef found = gSlots[index].value;
    if (release && found == value) {
      *r_unique = value;
      return true;
    }
    *r_unique = QdValueRetain(found);
    if (release) QdValueRelease(value);
    return true;
  }
  // Reusing a deleted slot leaves the load unchanged; taking an empty one may pass the limit.
  bool reuses_deleted = index != kQdInternNoSlot && gSlots[index].value == kQdInternDeleted;
  if (!reuses_deleted && (index == kQdInternNoSlot ||
                          gLiveCount + gDeletedCount + 1 > kQdHashTableMaxCounts[gCapacityIndex])) {
    if (!QdInternRebuild(gLiveCount + 1)) return false;
    index = QdInternFirstEmpty(gSlots, QdInternCapacity(), hash);
  }
  // The copy step of a type never interns, so the slot found above stays free.
  QdValueRef copy;
  if (!(release ? QdValueCopyAndRelease(value, &copy) : QdValueCopy(value, &copy))) return false;
  QdValueHeader(copy)->flags |= kQdValueFlagInterned;
  if (reuses_deleted) gDeletedCount--;
  gSlots[index] = {hash, copy};
  gLiveCount++;
  *r_unique = copy;
  return true;
}

}  // namespace

extern "C" {

bool QdValueInternInitialize(void) {
  return QdInternRebuild(1);
}

void QdValueInternFinalize(void) {
  QdMemoryFreeArray(gSlots);
  gSlots = nullptr;
  gCapacityIndex = 0;
  gLiveCount = 0;
  gDeletedCount = 0;
}

void QdValueInternRemove(QdValueRef value) {
  uint32_t capacity = QdInternCapacity();
  if (capacity != 0) {
    uint32_t index = QdValueHash(value) % capacity;
    for (uint32_t probes = 0; probes < capacity; probes++) {
      QdInternSlot &slot = gSlots[index];
      if (slot.value == nullptr) break;
      if (slot.value == value) {
        slot = {0, kQdInternDeleted};
        gLiveCount--;
        gDeletedCount++;
        break;
      }
      if (++index == capacity) index = 0;
    }
  }
  QdValueHeader(value)->flags &= ~kQdValueFlagInterned;
}

void QdValueInternGetStatistics(QdValueInternStatistics *r_statistics) {
  *r_statistics = {QdInternCapacity(), gLiveCount, gDeletedCount};
}

bool QdValueInter(QdValueRef value, QdValueRef *r_unique) {
  return QdInternValue(value, false, r_unique);
}

bool QdValueInterAndRelease(QdValueRef value, QdValueRef *r_unique) {
  return QdInternValue(value, true, r_unique);
}

}  // extern "C"
