// Writing a picture as rows of bytes: a header, then each row filled into one buffer and
// written, with the byte total; every writer of uncompressed rows goes through it.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/stream/stream.h"

bool QdImageWriteBytes(QdFileHandle *stream, const void *bytes, uint64_t count, uint64_t *x_total);

// fill(row index, zeroed row buffer) for each of count rows of row_size bytes. The total,
// header included, must fit in 32 bits.
template <typename Fill>
bool QdImageWriteRows(QdFileHandle *stream, const void *header, uint64_t header_size,
                      uint64_t row_size, uint32_t count, Fill fill, uint32_t *r_byte_count) {
  if (header_size + row_size * count > UINT32_MAX) return false;
  uint64_t total = 0;
  if (!QdImageWriteBytes(stream, header, header_size, &total)) return false;
  void *block;
  if (!QdMemoryAllocate(size_t(row_size), &block)) return false;
  auto *row = static_cast<uint8_t *>(block);
  bool ok = true;
  for (uint32_t i = 0; ok && i < count; ++i) {
    memset(row, 0, size_t(row_size));
    fill(i, row);
    ok = QdImageWriteBytes(stream, row, row_size, &total);
  }
  QdMemoryDeallocate(block);
  if (ok) *r_byte_count = uint32_t(total);
  return ok;
}
