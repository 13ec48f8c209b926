// The pending-message list: messages to be sent to objects at a later time, kept sorted by
// due time, oldest first among equal times. Script-sent entries carry an id (1, 2, 3 ...) by
// which they are cancelled and listed; engine timers have id 0.
#pragma once

#include <stdint.h>

#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>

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

// Ordered by due time, then by insertion, so equal times keep their order; script entries
// are also found by id, so cancelling one costs no walk of the list.
class QdPendingMessageList {
 public:
  using Entries = std::map<std::pair<double, uint64_t>, QdPendingMessage>;
  using Iterator = Entries::iterator;

  uint64_t count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  Iterator begin() { return entries_.begin(); }
  Iterator end() { return entries_.end(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }
  const QdPendingMessage &front() const { return entries_.begin()->second; }
  // The entry at a position, counted from the front by walking.
  const QdPendingMessage &at(uint64_t index) const {
    return std::next(entries_.begin(), static_cast<ptrdiff_t>(index))->second;
  }
  // After every entry due at or before the new one.
  void insert(QdPendingMessage entry);
  QdPendingMessage take(Iterator position);
  // Removes the entry with that id; false when there is none.
  bool removeById(uint32_t id);
  // Gives the entry a later due time and moves it to its place for that time.
  void moveLater(Iterator position, double due);
  // Removes every entry the predicate holds for.
  template <typename Predicate>
  void removeIf(Predicate predicate) {
    for (Iterator it = entries_.begin(); it != entries_.end();) {
      if (predicate(it->second)) {
        it = erase(it);
      } else {
        ++it;
      }
    }
  }
  void clear() {
    by_id_.clear();
    entries_.clear();
  }

 private:
  Iterator erase(Iterator position);

  Entries entries_;
  uint64_t sequence_ = 0;
  std::unordered_map<uint32_t, Iterator> by_id_;
};
