// The memory functions through which every foundation allocation goes: each failure becomes
// the pending out-of-memory error, every new byte is zero but those a caller asks to fill
// itself, and 0-byte requests still succeed.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"

namespace {

// A successful allocation never returns null, so an empty request still takes a few bytes.
constexpr size_t kQdMemoryMinimumSize = 4;

size_t QdMemoryEffectiveSize(size_t size) {
  return size == 0 ? kQdMemoryMinimumSize : size;
}

bool QdMemoryArrayByteCount(uint32_t count, size_t element_size, size_t *r_bytes) {
  size_t bytes;
  if (__builtin_mul_overflow(static_cast<size_t>(count), element_size, &bytes))
    return QdErrorThrowOutOfMemory();
  *r_bytes = bytes;
  return true;
}

// Copies the first and the last piece of type T of count bytes (from one to two pieces' worth,
// the two overlapping when fewer); all their bits together.
template <typename T>
uint64_t CopyEnds(uint8_t *to, const uint8_t *from, size_t count) {
  T first, last;
  memcpy(&first, from, sizeof(T));
  memcpy(&last, from + count - sizeof(T), sizeof(T));
  memcpy(to, &first, sizeof(T));
  memcpy(to + count - sizeof(T), &last, sizeof(T));
  return uint64_t(first | last);
}

}  // namespace

extern "C" {

bool QdMemoryAllocate(size_t size, void **r_block) {
  void *block = calloc(1, QdMemoryEffectiveSize(size));
  if (block == nullptr) return QdErrorThrowOutOfMemory();
  *r_block = block;
  return true;
}

bool QdMemoryAllocateUncleared(size_t size, void **r_block) {
  size = QdMemoryEffectiveSize(size);
  void *block = malloc(size);
  if (block == nullptr) return QdErrorThrowOutOfMemory();
  size_t usable = malloc_usable_size(block);
  if (usable > size) memset(static_cast<char *>(block) + size, 0, usable - size);
  *r_block = block;
  return true;
}

bool QdMemoryAllocateCopy(const void *source, size_t size, void **r_block) {
  void *block;
  if (!QdMemoryAllocate(size, &block)) return false;
  if (size != 0) memcpy(block, source, size);
  *r_block = block;
  return true;
}

// Keeps the invariant that every byte past the last requested size is zero: the bytes the
// heap adds when the block grows are cleared, and so is the slack a shrink leaves behind.
bool QdMemoryReallocate(void *block, size_t new_size, void **r_block) {
  size_t old_usable = block == nullptr ? 0 : malloc_usable_size(block);
  new_size = QdMemoryEffectiveSize(new_size);
  void *resized = realloc(block, new_size);
  if (resized == nullptr) return QdErrorThrowOutOfMemory();
  size_t new_usable = malloc_usable_size(resized);
  size_t clear_from = old_usable < new_size ? old_usable : new_size;
  if (new_usable > clear_from)
    memset(static_cast<char *>(resized) + clear_from, 0, new_usable - clear_from);
  *r_block = resized;
  return true;
}

void QdMemoryDeallocate(void *block) {
  free(block);
}

bool QdMemoryNew(size_t size, void **r_block) {
  return QdMemoryAllocate(size, r_block);
}

void QdMemoryDelete(void *block) {
  free(block);
}

void QdMemoryClearSecure(void *block, size_t size) {
  explicit_bzero(block, size);
}

bool QdMemoryCopyAscii(void *target, const void *source, size_t count) {
  auto *to = static_cast<uint8_t *>(target);
  const auto *from = static_cast<const uint8_t *>(source);
  // Sixteen bytes at a time, or two pieces of the widest size that fits; a last part shorter
  // than a piece is done by a piece that overlaps the one before it, which copies some bytes
  // twice but checks them the same.
  typedef uint64_t Piece __attribute__((vector_size(16)));
  uint64_t high = 0;
  if (count >= 16) {
    Piece any = {0, 0}, piece;
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
      memcpy(&piece, from + i, 16);
      memcpy(to + i, &piece, 16);
      any |= piece;
    }
    if (i < count) {
      memcpy(&piece, from + count - 16, 16);
      memcpy(to + count - 16, &piece, 16);
      any |= piece;
    }
    high = any[0] | any[1];
  } else if (count >= 8) {
    high = CopyEnds<uint64_t>(to, from, count);
  } else if (count >= 4) {
    high = CopyEnds<uint32_t>(to, from, count);
  } else {
    for (size_t i = 0; i < count; i++) {
      to[i] = from[i];
      high |= from[i];
    }
  }
  return (high & 0x8080808080808080ull) == 0;
}

bool QdMemoryNewCountedArray(uint32_t count, size_t element_size, void **r_array,
                             uint32_t *r_count) {
  size_t bytes = 0;
  void *array = nullptr;
  if (!QdMemoryArrayByteCount(count, element_size, &bytes) || !QdMemoryNew(bytes, &array))
    return false;
  *r_array = array;
  *r_count = count;
  return true;
}

bool QdMemoryNewZeroedArray(uint32_t count, size_t element_size, void **r_array) {
  size_t bytes = 0;
  return QdMemoryArrayByteCount(count, element_size, &bytes) && QdMemoryNew(bytes, r_array);
}

bool QdMemoryResizeCountedArray(uint32_t new_count, size_t element_size, void **x_array,
                                uint32_t *x_count) {
  size_t old_bytes = 0, new_bytes = 0;
  void *array = nullptr;
  if (!QdMemoryArrayByteCount(*x_count, element_size, &old_bytes) ||
      !QdMemoryArrayByteCount(new_count, element_size, &new_bytes) ||
      !QdMemoryReallocate(*x_array, new_bytes, &array))
    return false;
  if (new_bytes > old_bytes)
    memset(static_cast<char *>(array) + old_bytes, 0, new_bytes - old_bytes);
  *x_array = array;
  *x_count = new_count;
  return true;
}

void QdMemoryFreeArray(void *array) {
  free(array);
}

}  // extern "C"
