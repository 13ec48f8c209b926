// The uniquing table: an open-addressing table of {hash, record} slots with linear probing.
// It keeps a maximum load so that probes stay short, and rebuilds itself (dropping deleted
// slots) when an insertion would pass that load. A removal that leaves a deleted slot just
// before an empty one empties it (and the deleted run before it), since no probe path goes
// through it to a record; so making and dropping values one after another reuses slots
// instead of filling the table with deleted ones and rebuilding it again and again.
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

// The slot an insertion of the hash takes: the first deleted or empty one on its probe path.
// The table always holds one, since its load stays below its capacity.
uint32_t QdInternInsertionSlot(uint32_t hash) {
  uint32_t capacity = QdInternCapacity();
  uint32_t index = hash % capacity;
  while (gSlots[index].value != nullptr && gSlots[index].value != kQdInternDeleted)
    if (++index == capacity) index = 0;
  return index;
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
    // Deleted slots in the load mean values come and go: room for half as many again keeps
    // the next rebuild that many insertions away instead of a few.
    // A table with no room for them is rebuilt for the live records alone.
    uint32_t wanted = gLiveCount + 1;
    bool rebuilt = false;
    if (gDeletedCount > 0) {
      rebuilt = QdInternRebuild(wanted + wanted / 2);
      if (!rebuilt) QdErrorReset();
    }
    if (!rebuilt && !QdInternRebuild(wanted)) return false;
  }
  // The copy step of a type never interns, but it may release interned records (and so empty
  // slots on the probe path), so the slot is found after it.
  QdValueRef copy;
  if (!(release ? QdValueCopyAndRelease(value, &copy) : QdValueCopy(value, &copy))) return false;
  QdValueHeader(copy)->flags |= kQdValueFlagInterned;
  index = QdInternInsertionSlot(hash);
  if (gSlots[index].value == kQdInternDeleted) gDeletedCount--;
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
        gLiveCount--;
        uint32_t next = index + 1 == capacity ? 0 : index + 1;
        if (gSlots[next].value != nullptr) {
          slot = {0, kQdInternDeleted};
          gDeletedCount++;
          break;
        }
        // Nothing lies past this slot on any probe path, nor past the deleted run before it.
        slot = {0, nullptr};
        uint32_t previous = index == 0 ? capacity - 1 : index - 1;
        while (gSlots[previous].value == kQdInternDeleted) {
          gSlots[previous] = {0, nullptr};
          gDeletedCount--;
          previous = previous == 0 ? capacity - 1 : previous - 1;
        }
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
