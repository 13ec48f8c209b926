// A stack of plain records that starts in storage of its own and moves to the heap only when
// it outgrows it: the explicit stack of walks over nested values, which must not recurse.
#pragma once

#include <stdint.h>
#include <string.h>

#include "foundation/api/memory.h"

template <typename T, uint32_t kInline>
class QdGrowableStack {
 public:
  QdGrowableStack() = default;
  QdGrowableStack(const QdGrowableStack &) = delete;
  QdGrowableStack &operator=(const QdGrowableStack &) = delete;
  ~QdGrowableStack() { release(); }

  bool isEmpty() const { return count_ == 0; }
  uint32_t count() const { return count_; }
  T &top() { return items()[count_ - 1]; }
  T pop() { return items()[--count_]; }

  // False (with the out-of-memory error pending) when the stack cannot grow.
  bool push(const T &item) {
    if (count_ == capacity_ && !grow()) return false;
    items()[count_++] = item;
    return true;
  }

  // Gives back the heap block, keeping nothing.
  void release() {
    QdMemoryDeallocate(heap_);
    heap_ = nullptr;
    count_ = 0;
    capacity_ = kInline;
  }

 private:
  T *items() { return heap_ != nullptr ? heap_ : inline_; }

  bool grow() {
    uint32_t capacity = capacity_ * 2;
    if (capacity <= capacity_) return false;
    void *block;
    if (heap_ == nullptr) {
      if (!QdMemoryAllocate(sizeof(T) * size_t(capacity), &block)) return false;
      memcpy(block, inline_, sizeof(T) * size_t(count_));
    } else if (!QdMemoryReallocate(heap_, sizeof(T) * size_t(capacity), &block)) {
      return false;
    }
    heap_ = static_cast<T *>(block);
    capacity_ = capacity;
    return true;
  }

  T inline_[kInline];
  T *heap_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = kInline;
};
