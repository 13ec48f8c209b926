// What the memory tests share: whether a block reads as zero throughout.
#pragma once

#include <stddef.h>

inline bool AllZero(const void *block, size_t size) {
  const unsigned char *bytes = static_cast<const unsigned char *>(block);
  for (size_t i = 0; i < size; i++)
    if (bytes[i] != 0) return false;
  return true;
}
