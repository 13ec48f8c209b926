// Table memory: the C heap for small tables, a mapping of whole huge pages for large ones.
#include "foundation/table_memory.h"

#include <stdlib.h>
#include <sys/mman.h>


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

}  // namespace

extern "C" {

void *QdTableMemoryAllocate(uint32_t count, size_t element_size) {
  size_t bytes = BytesOf(count, element_size);
  if (bytes == 0 && count != 0 && element_size != 0) return nullptr;
  if (bytes < kMappedTableBytes) return calloc(bytes == 0 ? 1 : bytes, 1);
  size_t length = MappedLength(bytes);
  // A huge page must start on a huge-page boundary: map one page more and trim the ends.
  size_t span = length + kHugePageBytes;
  void *mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  size_t tail = (start + span) - (aligned + length);
  if (tail != 0) munmap(reinterpret_cast<void *>(aligned + length), tail);
  // Only advice: without huge pages the table works the same on small ones.
  madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void *>(aligned);
}

void QdTableMemoryFree(void *block, uint32_t count, size_t element_size) {
  if (block == nullptr) return;
  size_t bytes = BytesOf(count, element_size);
  if (bytes < kMappedTableBytes)
    free(block);
  else
    munmap(block, MappedLength(bytes));
}

}  // extern "C"
