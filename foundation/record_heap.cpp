// The small-record heap: size classes of 16-byte steps up to 256 bytes, 64 KiB chunks of one
// class each carved from one address range reserved at first use, a free list per chunk and a
// list per class of the chunks that have room. Like the value pools above it, the heap is
// single-threaded.
#include "foundation/record_heap.h"

#include <malloc.h>
#include <string.h>
#include <sys/mman.h>

#include "foundation/api/memory.h"

#include "foundation/api/memory_poison.h"

namespace {

constexpr size_t kChunkShift = 16;
constexpr size_t kChunkBytes = size_t(1) << kChunkShift;
constexpr uint32_t kChunkCount = 65536;  // a 4 GiB range
constexpr size_t kRegionBytes = kChunkBytes * kChunkCount;
constexpr size_t kClassStep = 16;
constexpr uint32_t kClassCount = kQdRecordHeapLargestBlock / kClassStep;
constexpr uint32_t kNoChunk = UINT32_MAX;

struct Chunk {
  void *free_list;  // freed blocks, linked through their first word
  uint32_t carved;  // blocks handed out from the untouched end so far
  uint32_t live;
  uint32_t previous, next;  // the class's list of chunks with room
  uint8_t size_class;
  bool has_room;  // on that list
  bool reused;    // used before, so its untouched end may still hold old bytes
};

// The range is reserved without committing memory: pages are committed as blocks touch them.
// A chunk that empties keeps its pages, up to kQdRecordHeapKeptChunks such chunks; past that
// it gives them back, lazily, so that a chunk used again before the system needs its pages
// costs no page faults. Pages given back even lazily cost a step each when they are written
// again, which adds up when many records are freed and as many made again, as closing a large
// stack and opening the next does; a kept chunk costs nothing.
uintptr_t gBase = 0;
size_t gRegionBytes = 0;  // 0 until the range is reserved, so that nothing lies in it
bool gReserveTried = false;
Chunk gChunks[kChunkCount];
uint32_t gRoomy[kClassCount];     // head of each class's list of chunks with room
uint32_t gFreshChunk = 0;         // chunks past this one were never used
uint32_t gReturned[kChunkCount];  // empty chunks, used again before fresh ones
uint32_t gReturnedCount = 0;
// Empty chunks whose pages are kept, used again first of all; the newest last.
uint32_t gKept[kQdRecordHeapKeptChunks];
uint32_t gKeptCount = 0;
uint64_t gLiveBlocks = 0;

bool Reserve() {
  if (gRegionBytes != 0) return true;
  if (gReserveTried) return false;
  gReserveTried = true;
  for (uint32_t c = 0; c < kClassCount; c++) gRoomy[c] = kNoChunk;
  void *region = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) return false;
  gBase = reinterpret_cast<uintptr_t>(region);
  gRegionBytes = kRegionBytes;
  return true;
}

inline size_t ClassBytes(uint32_t size_class) {
  return (size_class + 1) * kClassStep;
}

// Blocks are whole steps of 16 bytes: cleared sixteen bytes a store, since a string
// instruction takes longer to start than a small block takes to clear.
inline void ClearBlock(char *block, size_t bytes) {
  typedef uint64_t Piece __attribute__((vector_size(16)));
  const Piece zero = {0, 0};
  for (size_t at = 0; at < bytes; at += kClassStep) memcpy(block + at, &zero, sizeof zero);
}

// A chunk's block count per class, from a table: the division would stall every carve.
struct BlockCounts {
  constexpr BlockCounts() : of() {
    for (uint32_t c = 0; c < kClassCount; c++)
      of[c] = uint32_t(kChunkBytes / ((c + 1) * kClassStep));
  }
  uint32_t of[kClassCount];
};
constexpr BlockCounts kBlockCounts;

inline uint32_t BlocksPerChunk(uint32_t size_class) {
  return kBlockCounts.of[size_class];
}

inline char *ChunkStart(uint32_t chunk) {
  return reinterpret_cast<char *>(gBase + (size_t(chunk) << kChunkShift));
}

inline uint32_t ChunkOf(const void *block) {
  return uint32_t((reinterpret_cast<uintptr_t>(block) - gBase) >> kChunkShift);
}

// A fresh chunk is carved from its start, block after block, so all its pages are written
// soon: they are committed in one call, which costs far less than a fault for each. Only a
// hint: a kernel that refuses it leaves the pages to fault in as they are written.
void PrefaultChunk(uint32_t chunk) {
#ifdef MADV_POPULATE_WRITE
  madvise(ChunkStart(chunk), kChunkBytes, MADV_POPULATE_WRITE);
#endif
}

void PushRoomy(uint32_t chunk) {
  Chunk &entry = gChunks[chunk];
  uint32_t head = gRoomy[entry.size_class];
  entry.previous = kNoChunk;
  entry.next = head;
  if (head != kNoChunk) gChunks[head].previous = chunk;
  gRoomy[entry.size_class] = chunk;
  entry.has_room = true;
}

void RemoveRoomy(uint32_t chunk) {
  Chunk &entry = gChunks[chunk];
  if (entry.previous != kNoChunk)
    gChunks[entry.previous].next = entry.next;
  else
    gRoomy[entry.size_class] = entry.next;
  if (entry.next != kNoChunk) gChunks[entry.next].previous = entry.previous;
  entry.has_room = false;
}

uint32_t TakeChunk(uint32_t size_class) {
  uint32_t chunk;
  bool reused = gKeptCount > 0 || gReturnedCount > 0;
  if (gKeptCount > 0)
    chunk = gKept[--gKeptCount];
  else if (reused)
    chunk = gReturned[--gReturnedCount];
  else if (gFreshChunk < kChunkCount) {
    chunk = gFreshChunk++;
    PrefaultChunk(chunk);
  } else
    return kNoChunk;
  gChunks[chunk] = Chunk{nullptr, 0, 0, kNoChunk, kNoChunk, uint8_t(size_class), false, reused};
  PushRoomy(chunk);
  return chunk;
}

// Keeps an empty chunk for the next one taken while fewer than kQdRecordHeapKeptChunks are
// kept; else gives its pages back in one call. The system takes those when it needs memory;
// until then they keep their bytes, and touching them again costs no fault.
void ReturnChunk(uint32_t chunk) {
  RemoveRoomy(chunk);
  char *start = ChunkStart(chunk);
  QD_UNPOISON(start, kChunkBytes);
  if (gKeptCount < kQdRecordHeapKeptChunks) {
    gKept[gKeptCount++] = chunk;
    return;
  }
#ifdef MADV_FREE
  if (madvise(start, kChunkBytes, MADV_FREE) != 0)
#endif
    madvise(start, kChunkBytes, MADV_DONTNEED);
  gReturned[gReturnedCount++] = chunk;
}

// Hands out the next block of a chunk with room: a freed one, or the next of its untouched
// end. Always true. Without kClear the block's bytes are whatever they were, for a caller that
// writes every byte it reads; else they are zero.
template <bool kClear>
inline bool Carve(uint32_t chunk, uint32_t size_class, void **r_block);

// The rarer steps of an allocation stay out of line, so that the common one, from a chunk
// with room, makes no call and saves few registers.
__attribute__((noinline)) bool ReserveOnce() {
  return Reserve();
}

template <bool kClear>
__attribute__((noinline)) void *CarveFromNewChunk(uint32_t size_class) {
  const uint32_t chunk = TakeChunk(size_class);
  if (chunk == kNoChunk) return nullptr;
  void *block;
  Carve<kClear>(chunk, size_class, &block);
  return block;
}

// A chunk whose last block went: it leaves its class's list of chunks with room.
__attribute__((noinline)) bool Filled(uint32_t chunk) {
  RemoveRoomy(chunk);
  return true;
}

template <bool kClear>
inline bool Carve(uint32_t chunk, uint32_t size_class, void **r_block) {
  const size_t bytes = ClassBytes(size_class);
  Chunk &entry = gChunks[chunk];
  char *block;
  if (entry.free_list != nullptr) {
    block = static_cast<char *>(entry.free_list);
    QD_UNPOISON(block, bytes);
    memcpy(&entry.free_list, block, sizeof(void *));
    if (kClear) ClearBlock(block, bytes);
  } else {
    // The untouched end of a fresh chunk is still zero from the system.
    block = ChunkStart(chunk) + size_t(entry.carved++) * bytes;
    QD_UNPOISON(block, bytes);
    // Blocks carved one after another are mostly written at once: the memory a few blocks on
    // starts coming in for writing now.
    __builtin_prefetch(block + 4 * bytes, 1);
    if (kClear && entry.reused) ClearBlock(block, bytes);
  }
  entry.live++;
  gLiveBlocks++;
  *r_block = block;
  if (entry.free_list == nullptr && entry.carved == BlocksPerChunk(size_class))
    return Filled(chunk);
  return true;
}

inline uint32_t ClassOf(size_t size) {
  return size == 0 ? 0 : uint32_t((size - 1) / kClassStep);
}

// The heap's allocation, which QdRecordAllocate makes without a further call.
template <bool kClear = true>
inline void *TryAllocate(size_t size) {
  if (size > kQdRecordHeapLargestBlock) return nullptr;
  // Until the range is reserved no chunk list is set up.
  if (gRegionBytes == 0 && !ReserveOnce()) return nullptr;
  const uint32_t size_class = ClassOf(size);
  const uint32_t chunk = gRoomy[size_class];
  if (chunk == kNoChunk) return CarveFromNewChunk<kClear>(size_class);
  void *block;
  Carve<kClear>(chunk, size_class, &block);
  return block;
}

#ifndef QD_MEMORY_POISONING
// What QdRecordAllocate leaves to calls: the heap's setting up, a new chunk, a block too large.
// A block too large falls to the foundation memory, cleared only when kClear asks.
template <bool kClear>
__attribute__((noinline)) bool AllocateSlowly(size_t size, void **r_block) {
  void *block = TryAllocate<kClear>(size);
  if (block == nullptr)
    return kClear ? QdMemoryNew(size, r_block) : QdMemoryAllocate(size, r_block);
  *r_block = block;
  return true;
}

template <bool kClear>
inline bool Allocate(size_t size, void **r_block) {
  // Most allocations come from a chunk with room, with no call.
  if (size <= kQdRecordHeapLargestBlock && gRegionBytes != 0) {
    const uint32_t size_class = ClassOf(size);
    const uint32_t chunk = gRoomy[size_class];
    if (chunk != kNoChunk) return Carve<kClear>(chunk, size_class, r_block);
  }
  return AllocateSlowly<kClear>(size, r_block);
}
#endif

}  // namespace

extern "C" {

void *QdRecordHeapTryAllocate(size_t size) {
  return TryAllocate(size);
}

bool QdRecordHeapOwns(const void *block) {
  return reinterpret_cast<uintptr_t>(block) - gBase < gRegionBytes;
}

size_t QdRecordHeapBlockSize(const void *block) {
  return ClassBytes(gChunks[ChunkOf(block)].size_class);
}

void QdRecordHeapFree(void *block) {
  uint32_t chunk = ChunkOf(block);
  Chunk &entry = gChunks[chunk];
  memcpy(block, &entry.free_list, sizeof(void *));
  QD_POISON(block, ClassBytes(entry.size_class));
  entry.free_list = block;
  entry.live--;
  gLiveBlocks--;
  if (!entry.has_room) PushRoomy(chunk);
  // The last chunk with room of its class stays, so that one record made and freed over and
  // over does not fetch and return a chunk each time.
  bool only_roomy = gRoomy[entry.size_class] == chunk && entry.next == kNoChunk;
  if (entry.live == 0 && !only_roomy) ReturnChunk(chunk);
}

void QdRecordHeapGetStatistics(QdRecordHeapStatistics *r_statistics) {
  *r_statistics = {gFreshChunk - gReturnedCount - gKeptCount, gKeptCount, gLiveBlocks};
}

bool QdRecordAllocate(size_t size, void **r_block) {
#ifndef QD_MEMORY_POISONING
  return Allocate<true>(size, r_block);
#else
  return QdMemoryNew(size, r_block);
#endif
}

bool QdRecordAllocateUncleared(size_t size, void **r_block) {
#ifndef QD_MEMORY_POISONING
  return Allocate<false>(size, r_block);
#else
  return QdMemoryAllocate(size, r_block);
#endif
}

void QdRecordFree(void *block) {
  if (QdRecordHeapOwns(block))
    QdRecordHeapFree(block);
  else
    QdMemoryDelete(block);
}

size_t QdRecordUsableSize(const void *block) {
  return QdRecordHeapOwns(block) ? QdRecordHeapBlockSize(block)
                                 : malloc_usable_size(const_cast<void *>(block));
}

}  // extern "C"
