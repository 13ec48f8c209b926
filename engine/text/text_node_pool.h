// The pools paragraphs, their blocks and their stored texts come from: a field of many
// paragraphs makes and drops them by the hundred thousand while a stack loads, and taking each
// from the C heap cost most of that.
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
  // Slots are aligned as the C++ heap aligns its blocks unless the nodes need less (a power of
  // two, 8 or more).
  static constexpr size_t kDefaultSlotAlign = 16;
  explicit constexpr QdTextNodePool(size_t nodeBytes, size_t slotAlign = kDefaultSlotAlign)
      : nodeBytes_(nodeBytes), slotBytes_(SlotBytes(nodeBytes, slotAlign)) {}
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
  struct Chunk;
  // A node's size rounded up to the slots' alignment, with room for the free list's link.
  static constexpr size_t SlotBytes(size_t nodeBytes, size_t slotAlign) {
    const size_t bytes = nodeBytes < sizeof(void *) ? sizeof(void *) : nodeBytes;
    return (bytes + slotAlign - 1) & ~(slotAlign - 1);
  }
  size_t slotBytes() const { return slotBytes_; }
  Chunk *takeChunk();
  void unlinkRoomy(Chunk *chunk);

  size_t nodeBytes_;
  size_t slotBytes_;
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
  explicit constexpr QdLastingTextNodePool(size_t nodeBytes,
                                           size_t slotAlign = QdTextNodePool::kDefaultSlotAlign)
      : pool_(nodeBytes, slotAlign) {}
  ~QdLastingTextNodePool() {}
  QdTextNodePool &get() { return pool_; }

 private:
  union {
    QdTextNodePool pool_;
  };
};
