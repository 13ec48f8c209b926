// Bump allocation in page-multiple blocks; a request that does not fit the newest block starts
// a new one and the rest of the old block stays unused.
#include "engine/print/meta_arena.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr size_t kPageSize = 4096;

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

QdMetaArena::~QdMetaArena() {
  while (newest != nullptr) {
    Block *next = newest->next;
    free(newest);
    newest = next;
  }
}

void *QdMetaArena::allocate(size_t size) {
  if (size > UINT32_MAX - kPageSize) return nullptr;
  // Eight, not four: marks hold pointers and doubles.
  size = RoundUp(size, 8);
  if (newest == nullptr || newest->left < size) {
    size_t bytes = RoundUp(size + sizeof(Block), kPageSize);
    Block *block = static_cast<Block *>(calloc(1, bytes));
    if (block == nullptr) return nullptr;
    block->next = newest;
    block->free = reinterpret_cast<uint8_t *>(block) + RoundUp(sizeof(Block), 8);
    block->left = uint32_t(bytes - RoundUp(sizeof(Block), 8));
    newest = block;
  }
  void *result = newest->free;
  newest->free += size;
  newest->left -= uint32_t(size);
  return result;
}

void *QdMetaArena::copy(const void *bytes, size_t size) {
  void *result = allocate(size);
  if (result != nullptr && size > 0) memcpy(result, bytes, size);
  return result;
}

size_t QdMetaArena::blockCount() const {
  size_t count = 0;
  for (Block *block = newest; block != nullptr; block = block->next) ++count;
  return count;
}
