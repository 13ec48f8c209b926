// The object-id cache: its hash, probing that clears dead entries, growth by the capacity and
// threshold tables, and entering and removing objects.
#include "engine/stack/object_id_cache.h"

#include "foundation/api/hash_table_capacity.h"

namespace {

// The capacities and thresholds the foundation's tables grow by, short of the sentinel.
constexpr const uint32_t *kCapacities = kQdHashTableCapacities;
constexpr const uint32_t *kThresholds = kQdHashTableMaxCounts;
constexpr uint32_t kIndexCount = kQdHashTableCapacityCount - 1;

// The marker a removed entry leaves, so that probes go on past it.
QdObjectProxy gDeletedMarker = {0, nullptr};

bool IsEntry(const QdObjectProxy *slot) {
  return slot != nullptr && slot != &gDeletedMarker;
}

}  // namespace

uint32_t QdObjectIdCache::hash(uint32_t id) {
  uint32_t b = id ^ (id >> 12) ^ (id >> 20);
  return b ^ ((b ^ (b >> 3)) >> 4);
}

QdObjectIdCache::~QdObjectIdCache() {
  for (QdObjectProxy *slot : slots_) {
    if (!IsEntry(slot)) continue;
    if (QdObject *object = QdObjectProxyGetObject(slot))
      object->watchFlags &= ~kQdWatchFlagInIdCache;
    QdObjectProxyRelease(slot);
  }
}

void QdObjectIdCache::clearSlot(size_t slot) {
  QdObjectProxyRelease(slots_[slot]);
  slots_[slot] = &gDeletedMarker;
  --count_;
}

int64_t QdObjectIdCache::findSlot(uint32_t id, bool existingOnly) {
  size_t capacity = slots_.size();
  if (capacity == 0) return -1;
  int64_t free_slot = -1;
  size_t slot = hash(id) % capacity;
  for (size_t visited = 0; visited < capacity; ++visited, slot = (slot + 1) % capacity) {
    QdObjectProxy *entry = slots_[slot];
    if (!IsEntry(entry)) {
      if (free_slot < 0) free_slot = int64_t(slot);
      if (entry == nullptr) break;
      continue;
    }
    QdObject *object = QdObjectProxyGetObject(entry);
    if (object == nullptr) {
      clearSlot(slot);
      if (free_slot < 0) free_slot = int64_t(slot);
      continue;
    }
    if (object->id == id) return int64_t(slot);
  }
  return existingOnly ? -1 : free_slot;
}

bool QdObjectIdCache::grow(uint32_t extra) {
  uint32_t index = capacityIndex_;
  if (extra > 0) {
    uint64_t needed = uint64_t(extra) + count_;
    index = kIndexCount;
    for (uint32_t i = 0; i < kIndexCount; ++i) {
      if (kThresholds[i] >= needed) {
        index = i;
        break;
      }
    }
    if (index == kIndexCount) return false;
  }
  std::vector<QdObjectProxy *> old = std::move(slots_);
  slots_.assign(kCapacities[index], nullptr);
  capacityIndex_ = index;
  for (QdObjectProxy *entry : old) {
    if (!IsEntry(entry)) continue;
    QdObject *object = QdObjectProxyGetObject(entry);
    if (object == nullptr) {
      QdObjectProxyRelease(entry);
      --count_;
      continue;
    }
    size_t slot = hash(object->id) % slots_.size();
    while (slots_[slot] != nullptr) slot = (slot + 1) % slots_.size();
    slots_[slot] = entry;
  }
  return true;
}

bool QdObjectIdCache::cacheObject(QdObject *object) {
  if ((object->watchFlags & kQdWatchFlagInIdCache) != 0) return true;
  QdObjectProxy *proxy = object->getProxy();
  if (proxy == nullptr) return false;
  // Grow as soon as one more entry would pass the table's threshold, so probes stay short.
  if (count_ + 1 > kThresholds[capacityIndex_] && !grow(1)) return false;
  int64_t slot = findSlot(object->id, false);
  if (slot < 0) {
    if (!grow(1)) return false;
    slot = findSlot(object->id, false);
    if (slot < 0) return false;
  }
  if (IsEntry(slots_[slot])) {
    // Another object with the same id: it gives up the slot and its entry is released.
    if (QdObject *previous = QdObjectProxyGetObject(slots_[slot]))
      previous->watchFlags &= ~kQdWatchFlagInIdCache;
    clearSlot(size_t(slot));
  }
  QdObjectProxyRetain(proxy);
  slots_[slot] = proxy;
  ++count_;
  object->watchFlags |= kQdWatchFlagInIdCache;
  return true;
}

bool QdObjectIdCache::cacheObjectUnlessTaken(QdObject *object) {
  if ((object->watchFlags & kQdWatchFlagInIdCache) != 0) return true;
  if (findSlot(object->id, true) >= 0) return false;
  return cacheObject(object);
}

void QdObjectIdCache::uncacheObject(QdObject *object) {
  if ((object->watchFlags & kQdWatchFlagInIdCache) == 0) return;
  object->watchFlags &= ~kQdWatchFlagInIdCache;
  int64_t slot = findSlot(object->id, true);
  if (slot >= 0 && QdObjectProxyGetObject(slots_[slot]) == object) clearSlot(size_t(slot));
}

QdObject *QdObjectIdCache::findCachedObject(uint32_t id) {
  int64_t slot = findSlot(id, true);
  return slot >= 0 ? QdObjectProxyGetObject(slots_[slot]) : nullptr;
}
