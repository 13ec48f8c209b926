// Table memory: the C heap for small tables, a mapping of whole huge pages for large ones, and
// the mappings of freed large tables kept for the next ones.
#include "foundation/table_memory.h"

#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t kHugePageBytes = size_t(2) << 20;
// Below this a table lives on the C heap: it would not fill the huge pages a mapping of its own
// would take.
constexpr size_t kMappedTableBytes = 2 * kHugePageBytes;

// The bytes of the block, or 0 when the product overflows.
size_t BytesOf(uint32_t count, size_t element_size) {
  size_t bytes;
  if (__builtin_mul_overflow(size_t(count), element_size, &bytes)) return 0;
  return bytes;
}

// The mapped length of a large block: whole huge pages.
size_t MappedLength(size_t bytes) {
  return (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
}

// Mappings of freed tables kept for the next tables: a table that grows step by step frees
// each smaller block as it takes a larger one, and a program that builds large tables over and
// over would otherwise have the system find, clear and map fresh huge pages for every step. A
// kept mapping's pages are given back lazily, so the system can still take them when it needs
// memory; the oldest go first once the kept bytes would pass the budget.
constexpr size_t kKeptBytesBudget = size_t(128) << 20;
constexpr uint32_t kKeptLimit = 16;

struct Kept {
  void *block;
  size_t length;
};
Kept gKept[kKeptLimit];
uint32_t gKeptCount = 0;
size_t gKeptBytes = 0;

void DropKept(uint32_t index) {
  munmap(gKept[index].block, gKept[index].length);
  gKeptBytes -= gKept[index].length;
  for (uint32_t i = index + 1; i < gKeptCount; i++) gKept[i - 1] = gKept[i];
  gKeptCount--;
}

// A kept mapping of at least the length and at most twice it, cut to the length and cleared;
// null when none fits.
void *TakeKept(size_t length, size_t bytes) {
  uint32_t best = kKeptLimit;
  for (uint32_t i = 0; i < gKeptCount; i++) {
    size_t kept = gKept[i].length;
    if (kept >= length && kept / 2 <= length && (best == kKeptLimit || kept < gKept[best].length))
      best = i;
  }
  if (best == kKeptLimit) return nullptr;
  char *block = static_cast<char *>(gKept[best].block);
  size_t kept = gKept[best].length;
  gKeptBytes -= kept;
  for (uint32_t i = best + 1; i < gKeptCount; i++) gKept[i - 1] = gKept[i];
  gKeptCount--;
  if (kept > length) munmap(block + length, kept - length);
  memset(block, 0, bytes);
  return block;
}

void Keep(void *block, size_t length) {
  if (length > kKeptBytesBudget) {
    munmap(block, length);
    return;
  }
  while (gKeptCount == kKeptLimit || gKeptBytes + length > kKeptBytesBudget) DropKept(0);
#ifdef MADV_FREE
  madvise(block, length, MADV_FREE);
#endif
  gKept[gKeptCount++] = {block, length};
  gKeptBytes += length;
}

}  // namespace

extern "C" {

void *QdTableMemoryAllocate(uint32_t count, size_t element_size) {
  size_t bytes = BytesOf(count, element_size);
  if (bytes == 0 && count != 0 && element_size != 0) return nullptr;
  if (bytes < kMappedTableBytes) return calloc(bytes == 0 ? 1 : bytes, 1);
  size_t length = MappedLength(bytes);
  if (void *kept = TakeKept(length, bytes)) return kept;
  // Huge pages are not asked for: where the system grants them only on request it has them at
  // hand only when memory is plentiful, and otherwise reclaims and compacts memory on each fault,
  // which costs far more than the address translations they save. Where it backs every mapping
  // with them, they must start on a huge-page boundary: map one page more and trim the ends.
  size_t span = length + kHugePageBytes;
  void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  size_t tail = (start + span) - (aligned + length);
  if (tail != 0) munmap(reinterpret_cast<void *>(aligned + length), tail);
  return reinterpret_cast<void *>(aligned);
}

void *QdTableMemoryAllocateUncleared(uint32_t count, size_t element_size) {
  size_t bytes = BytesOf(count, element_size);
  if (bytes == 0 || bytes >= kMappedTableBytes) return QdTableMemoryAllocate(count, element_size);
  return malloc(bytes);
}

void QdTableMemoryPrefault(void *start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // Below this a part spans few pages, whose faults cost less than the call.
  constexpr size_t kPrefaultedBytes = size_t(64) << 10;
  if (bytes < kPrefaultedBytes) return;
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t first = (reinterpret_cast<uintptr_t>(start) + page - 1) & ~(page - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

void QdTableMemoryFree(void *block, uint32_t count, size_t element_size) {
  if (block == nullptr) return;
  size_t bytes = BytesOf(count, element_size);
  if (bytes < kMappedTableBytes)
    free(block);
  else
    Keep(block, MappedLength(bytes));
}

}  // extern "C"
