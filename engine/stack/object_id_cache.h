// The per-stack cache that makes look-ups by object id constant time: an open-addressing table
// of weak object handles keyed by id. Entries of objects that died are cleared as probes pass
// them; the table grows once its entries pass the threshold of its size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"

class QdObjectIdCache {
 public:
  QdObjectIdCache() = default;
  // Clears the in-cache bit of every live object and releases every handle.
  ~QdObjectIdCache();
  QdObjectIdCache(const QdObjectIdCache &) = delete;
  QdObjectIdCache &operator=(const QdObjectIdCache &) = delete;

  static uint32_t hash(uint32_t id);

  // Enters the object; another object cached under the same id gives up its slot. False when
  // the table cannot hold it.
  bool cacheObject(QdObject *object);
  // Enters the object unless another live object is cached under its id, which keeps its slot.
  bool cacheObjectUnlessTaken(QdObject *object);
  void uncacheObject(QdObject *object);
  QdObject *findCachedObject(uint32_t id);

  uint32_t getCount() const { return count_; }
  uint32_t getCapacity() const { return uint32_t(slots_.size()); }

 private:
  // The slot of the live object with the id, else (unless existingOnly) the first free slot;
  // -1 when there is none.
  int64_t findSlot(uint32_t id, bool existingOnly);
  bool grow(uint32_t extra);
  void clearSlot(size_t slot);

  uint32_t capacityIndex_ = 0;
  uint32_t count_ = 0;
  std::vector<QdObjectProxy *> slots_;
};
