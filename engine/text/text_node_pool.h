// The pools paragraphs and blocks come from: a field of many paragraphs makes and drops them by
// the hundred thousand while a stack loads, and taking each from the C heap cost most of that.
// Each pool hands out slots of one size from 64 KiB chunks; a freed slot goes on its chunk's
// free list, and a chunk whose slots are all free is kept for the next nodes (up to 16 MiB of
// them: a field closed and opened again takes its nodes without touching new pages) or goes
// back to the C heap.
// Like the values the nodes hold, a pool is single-threaded.
#pragma once

#include <stddef.h>
#include <stdint.h>

class QdTextNodePool {
 public:
  explicit constexpr QdTextNodePool(size_t nodeBytes) : nodeBytes_(nodeBytes) {}
  // Gives back the spare chunks; every node must have been released.
  ~QdTextNodePool();
  QdTextNodePool(const QdTextNodePool &) = delete;
  QdTextNodePool &operator=(const QdTextNodePool &) = delete;

  // A block of the size; a size other than the pool's (a derived class), or one above 4 KiB,
  // comes from the C++ heap.
  void *allocate(size_t bytes);
  // Gives back a block allocate handed out for the same size.
  void release(void *block, size_t bytes);

  // Chunks held (the spare ones too), those spare, and nodes in use.
  uint32_t getChunkCount() const { return chunks_; }
  uint32_t getSpareCount() const { return spareCount_; }
  uint64_t getLiveCount() const { return live_; }

 private:
  static constexpr size_t kSlotAlign = 16;
  struct Chunk;
  // A node's size rounded up to the slots' alignment, with room for the free list's link.
  size_t slotBytes() const {
    const size_t bytes = nodeBytes_ < sizeof(void *) ? sizeof(void *) : nodeBytes_;
    return (bytes + kSlotAlign - 1) & ~(kSlotAlign - 1);
  }
  Chunk *takeChunk();
  void unlinkRoomy(Chunk *chunk);

  size_t nodeBytes_;
  Chunk *roomy_ = nullptr;  // chunks with a free or untouched slot, most recent first
  Chunk *spare_ = nullptr;  // emptied chunks kept for the next allocations, linked by next
  uint32_t spareCount_ = 0;
  uint32_t chunks_ = 0;
  uint64_t live_ = 0;
};

// A pool that is never destroyed, for the pools of all paragraphs and blocks: objects destroyed
// at exit may still release nodes into it.
class QdLastingTextNodePool {
 public:
  explicit constexpr QdLastingTextNodePool(size_t nodeBytes) : pool_(nodeBytes) {}
  ~QdLastingTextNodePool() {}
  QdTextNodePool &get() { return pool_; }

 private:
  union {
    QdTextNodePool pool_;
  };
};
