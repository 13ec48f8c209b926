// The pending-message list: messages to be sent to objects at a later time, kept sorted by
// due time, oldest first among equal times. Script-sent entries carry an id (1, 2, 3 ...) by
// which they are cancelled and listed; engine timers have id 0.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"

struct QdPendingMessage {
  QdObjectHandle object;
  QdAutoRef<QdNameRef> message;
  double due = 0;
  // The parameter values, or null.
  QdAutoRef<QdProperListRef> parameters;
  uint32_t id = 0;
};

class QdPendingMessageList {
 public:
  uint64_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const QdPendingMessage &at(uint64_t index) const { return entries_[index]; }
  // After every entry due at or before the new one.
  void insert(QdPendingMessage entry);
  QdPendingMessage take(uint64_t index);
  // Gives the entry a later due time and moves it to its place for that time.
  void moveLater(uint64_t index, double due);
  // Removes every entry the predicate holds for.
  template <typename Predicate>
  void removeIf(Predicate predicate) {
    std::erase_if(entries_, predicate);
  }
  void clear() { entries_.clear(); }

 private:
  std::vector<QdPendingMessage> entries_;
};
