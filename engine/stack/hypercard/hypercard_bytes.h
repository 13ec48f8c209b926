// Bounded big-endian reads of a HyperCard file's blocks and forks: every offset is checked in 64
// bits against the bytes there are, and a read outside them gives false or the fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct QdHcBytes {
  const uint8_t *bytes = nullptr;
  size_t length = 0;

  bool has(uint64_t offset, uint64_t count) const {
    return offset <= length && count <= length - offset;
  }
  uint8_t u8(uint64_t offset, uint8_t fallback = 0) const {
    return has(offset, 1) ? bytes[offset] : fallback;
  }
  uint16_t u16(uint64_t offset, uint16_t fallback = 0) const {
    return has(offset, 2) ? static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1])
                          : fallback;
  }
  uint32_t u32(uint64_t offset, uint32_t fallback = 0) const {
    if (!has(offset, 4)) return fallback;
    return static_cast<uint32_t>(bytes[offset]) << 24 | bytes[offset + 1] << 16 |
           bytes[offset + 2] << 8 | bytes[offset + 3];
  }
  // The 0-terminated bytes from offset (to the end when there is no 0); empty outside.
  std::string cString(uint64_t offset, uint64_t *r_end = nullptr) const {
    std::string text;
    uint64_t at = offset;
    for (; at < length && bytes[at] != 0; at++) text.push_back(static_cast<char>(bytes[at]));
    if (r_end != nullptr) *r_end = at;
    return text;
  }
  QdHcBytes sub(uint64_t offset, uint64_t count) const {
    if (offset > length) return QdHcBytes{};
    if (count > length - offset) count = length - offset;
    return QdHcBytes{bytes + offset, static_cast<size_t>(count)};
  }
};
