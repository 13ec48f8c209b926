// The node pools of paragraphs and blocks. Chunks are aligned to their size so that a slot's
// chunk is its address rounded down; under AddressSanitizer every slot that is not handed out
// is poisoned, so a node used after it was freed is reported as in the C heap.
#include "engine/text/text_node_pool.h"

#include <stdlib.h>
#include <sys/mman.h>

#include <new>

#include "foundation/api/memory_poison.h"

namespace {

constexpr size_t kChunkBytes = size_t(1) << 16;
constexpr uint32_t kMaxSpareChunks = 256;
// Larger nodes would leave too few slots to a chunk; they come from the C++ heap.
constexpr size_t kMaxNodeBytes = 4096;

}  // namespace

struct QdTextNodePool::Chunk {
  void *freeList;   // freed slots, linked through their first word
  uint32_t carved;  // slots handed out from the untouched end so far
  uint32_t live;
  uint32_t capacity;
  bool roomy;  // on the pool's list of chunks with room
  Chunk *previous, *next;

  uint8_t *slots() { return reinterpret_cast<uint8_t *>(this) + kHeaderBytes; }
  static constexpr size_t kHeaderBytes = 64;
};

QdTextNodePool::~QdTextNodePool() {
  while (spare_ != nullptr) {
    Chunk *chunk = spare_;
    spare_ = chunk->next;
    QD_UNPOISON(chunk->slots(), size_t(chunk->capacity) * slotBytes());
    free(chunk);
  }
}

QdTextNodePool::Chunk *QdTextNodePool::takeChunk() {
  Chunk *chunk = spare_;
  if (chunk != nullptr) {
    spare_ = chunk->next;
    spareCount_--;
  } else {
    static_assert(sizeof(Chunk) <= Chunk::kHeaderBytes);
    void *block = aligned_alloc(kChunkBytes, kChunkBytes);
    if (block == nullptr) return nullptr;
    // The slots are carved from the start, one after another, so every page is written soon:
    // committing them in one call costs far less than a fault for each. Only a hint.
#ifdef MADV_POPULATE_WRITE
    madvise(block, kChunkBytes, MADV_POPULATE_WRITE);
#endif
    chunk = static_cast<Chunk *>(block);
    chunk->capacity = uint32_t((kChunkBytes - Chunk::kHeaderBytes) / slotBytes());
    QD_POISON(chunk->slots(), size_t(chunk->capacity) * slotBytes());
    chunks_++;
  }
  chunk->freeList = nullptr;
  chunk->carved = 0;
  chunk->live = 0;
  chunk->previous = nullptr;
  chunk->next = roomy_;
  if (roomy_ != nullptr) roomy_->previous = chunk;
  roomy_ = chunk;
  chunk->roomy = true;
  return chunk;
}

void QdTextNodePool::unlinkRoomy(Chunk *chunk) {
  if (chunk->previous != nullptr)
    chunk->previous->next = chunk->next;
  else
    roomy_ = chunk->next;
  if (chunk->next != nullptr) chunk->next->previous = chunk->previous;
  chunk->previous = chunk->next = nullptr;
  chunk->roomy = false;
}

void *QdTextNodePool::allocate(size_t bytes) {
  if (bytes != nodeBytes_ || bytes > kMaxNodeBytes) return ::operator new(bytes);
  Chunk *chunk = roomy_ != nullptr ? roomy_ : takeChunk();
  // Out of memory for a node ends the process, as a failed new-expression does.
  if (chunk == nullptr) abort();
  const size_t slot = slotBytes();
  void *block;
  if (chunk->freeList != nullptr) {
    block = chunk->freeList;
    QD_UNPOISON(block, slot);
    chunk->freeList = *static_cast<void **>(block);
  } else {
    block = chunk->slots() + size_t(chunk->carved++) * slot;
    QD_UNPOISON(block, slot);
  }
  chunk->live++;
  live_++;
  if (chunk->freeList == nullptr && chunk->carved == chunk->capacity) unlinkRoomy(chunk);
  return block;
}

void QdTextNodePool::release(void *block, size_t bytes) {
  if (block == nullptr) return;
  if (bytes != nodeBytes_ || bytes > kMaxNodeBytes) {
    ::operator delete(block);
    return;
  }
  auto *chunk = reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(block) & ~(kChunkBytes - 1));
  *static_cast<void **>(block) = chunk->freeList;
  chunk->freeList = block;
  QD_POISON(block, slotBytes());
  live_--;
  if (--chunk->live > 0) {
    if (!chunk->roomy) {
      chunk->next = roomy_;
      chunk->previous = nullptr;
      if (roomy_ != nullptr) roomy_->previous = chunk;
      roomy_ = chunk;
      chunk->roomy = true;
    }
    return;
  }
  // An emptied chunk: kept while the spares stay few, else given back.
  if (chunk->roomy) unlinkRoomy(chunk);
  if (spareCount_ < kMaxSpareChunks) {
    chunk->next = spare_;
    spare_ = chunk;
    spareCount_++;
    return;
  }
  QD_UNPOISON(chunk->slots(), size_t(chunk->capacity) * slotBytes());
  free(chunk);
  chunks_--;
}
