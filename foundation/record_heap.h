// The small-record heap beneath the value pools: value records of up to 256 bytes come from
// 64 KiB chunks of one reserved address range, each chunk cut into blocks of one size class.
// Freeing a block pushes it on its chunk's free list (nothing is merged); a chunk whose blocks
// are all free is kept, pages and all, for the next chunk taken, up to a number of such chunks,
// and past it goes back to the system in one piece. Larger records, and every record when the
// range cannot be reserved or is used up, come from the C heap; the free and size functions
// tell the two apart by address.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kQdRecordHeapLargestBlock = 256;
// The most empty chunks kept with their pages: 64 MiB.
constexpr uint32_t kQdRecordHeapKeptChunks = 1024;

extern "C" {
// A zero-filled block of at least the size from the heap, or null (no error pending) when the
// size is too large or the heap has no room; the caller then uses the C heap.
void *QdRecordHeapTryAllocate(size_t size);
// Whether the block lies in the heap's range.
bool QdRecordHeapOwns(const void *block);
// The bytes a heap block can hold: the size of its class.
size_t QdRecordHeapBlockSize(const void *block);
void QdRecordHeapFree(void *block);

// Chunks handed out and not yet returned, empty chunks kept with their pages for the next
// ones, and blocks in use.
struct QdRecordHeapStatistics {
  uint32_t chunks;
  uint32_t kept_chunks;
  uint64_t blocks;
};
void QdRecordHeapGetStatistics(QdRecordHeapStatistics *r_statistics);

// What value records use: the heap where it serves (never in sanitizer builds, so that the
// sanitizer's leak and use-after-free checks see every record), else the foundation memory
// functions. A failure leaves the out-of-memory error pending.
bool QdRecordAllocate(size_t size, void **r_block);
// The same without clearing the block, for a record whose maker writes every byte it reads.
bool QdRecordAllocateUncleared(size_t size, void **r_block);
void QdRecordFree(void *block);
size_t QdRecordUsableSize(const void *block);
}
