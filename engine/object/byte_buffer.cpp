// The growable byte buffer. Capacity grows geometrically, so a run of appends costs linear time
// rather than one reallocation and copy per append.
#include "engine/object/byte_buffer.h"

#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"

namespace {

// Room for `count` more bytes: at least double the capacity, at least what is needed.
bool Reserve(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t used, uint32_t count) {
  // The sum below must not wrap: with 0xFFFFFFF0 bytes used and 32 more it would come to 16 and
  // pass as fitting.
  if (count > UINT32_MAX - used) return QdErrorThrowOutOfMemory();
  uint32_t needed = used + count;
  if (needed <= *x_capacity) return true;
  // Worked out in 64 bits so that doubling a large capacity cannot wrap. A capacity of 100 that
  // needs 110 grows to 200; an empty buffer that needs 5 grows to 64.
  uint64_t grown = uint64_t(*x_capacity) * 2;
  if (grown < 64) grown = 64;
  if (grown < needed) grown = needed;
  if (grown > UINT32_MAX) grown = UINT32_MAX;
  uint8_t *buffer;
  if (!QdMemoryReallocate(*x_buffer, size_t(grown), (void **)&buffer)) return false;
  *x_buffer = buffer;
  *x_capacity = uint32_t(grown);
  return true;
}

}  // namespace

bool QdBufferWriteBytes(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t *x_used,
                        const void *bytes, uint32_t count) {
  // Writing nothing succeeds before bytes is looked at, so it may be null here.
  if (count == 0) return true;
  if (!Reserve(x_buffer, x_capacity, *x_used, count)) return false;
  memcpy(*x_buffer + *x_used, bytes, count);
  *x_used += count;
  return true;
}

bool QdBufferWriteUInt32(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t *x_used,
                         uint32_t value) {
  return QdBufferWriteBytes(x_buffer, x_capacity, x_used, &value, sizeof(value));
}

bool QdBufferWriteBlock(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t *x_used,
                        const void *bytes, uint32_t count) {
  return QdBufferWriteUInt32(x_buffer, x_capacity, x_used, count) &&
         QdBufferWriteBytes(x_buffer, x_capacity, x_used, bytes, count);
}

bool QdBufferReadBytes(const uint8_t *bytes, uint32_t size, uint32_t *x_offset, void *r_bytes,
                       uint32_t count) {
  // Subtracts rather than adds, since offset plus count could wrap; the first test keeps the
  // subtraction from going below zero. With size 10 and offset 8, a count of 2 passes and 3 fails.
  if (*x_offset > size || count > size - *x_offset) return false;
  memcpy(r_bytes, bytes + *x_offset, count);
  *x_offset += count;
  return true;
}

bool QdBufferReadUInt32(const uint8_t *bytes, uint32_t size, uint32_t *x_offset,
                        uint32_t *r_value) {
  return QdBufferReadBytes(bytes, size, x_offset, r_value, sizeof(*r_value));
}

bool QdBufferReadBlock(const uint8_t *bytes, uint32_t size, uint32_t *x_offset, void **x_block,
                       uint32_t *x_blockSize) {
  // Reads through a local offset, so on failure the caller's offset still stands before the count.
  uint32_t offset = *x_offset, count;
  if (!QdBufferReadUInt32(bytes, size, &offset, &count)) return false;
  // An empty block leaves *x_block as it was, and the size becomes 0 even for a caller's own
  // block.
  if (count == 0) {
    *x_offset = offset;
    *x_blockSize = 0;
    return true;
  }
  if (count > size - offset) return false;
  if (*x_block != nullptr) {
    if (*x_blockSize < count) return false;
    memcpy(*x_block, bytes + offset, count);
  } else {
    if (!QdMemoryAllocateCopy(bytes + offset, count, x_block)) return false;
    *x_blockSize = count;
  }
  *x_offset = offset + count;
  return true;
}
