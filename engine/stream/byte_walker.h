// Reading stack-file primitives in place from bytes in memory: what a handle's memory view
// (QdFileHandle::readView) gives a reader that walks a record without a call per field. Every
// read is checked against the end of the bytes, and a failed read moves nothing.
#pragma once

#include <cstdint>

struct QdIoByteWalker {
  const uint8_t *next;
  const uint8_t *end;  // the end of the bytes, which every count is checked against

  uint64_t left() const { return uint64_t(end - next); }
  const uint8_t *take(uint64_t count) {
    if (count > left()) return nullptr;
    const uint8_t *taken = next;
    next += count;
    return taken;
  }
  bool readUInt8(uint8_t *r_value) {
    if (next == end) return false;
    *r_value = *next++;
    return true;
  }
  bool readUInt16(uint16_t *r_value) {
    const uint8_t *bytes = take(2);
    if (bytes == nullptr) return false;
    *r_value = uint16_t(bytes[0] << 8 | bytes[1]);
    return true;
  }
  bool readUInt32(uint32_t *r_value) {
    const uint8_t *bytes = take(4);
    if (bytes == nullptr) return false;
    *r_value =
        uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
  }
  // Two bytes, or four when the first two have their top bit set (QdIoReadCompactLength).
  bool readCompactLength(uint32_t *r_length) {
    uint16_t first, second;
    if (!readUInt16(&first)) return false;
    if ((first & 0x8000) == 0) {
      *r_length = first;
      return true;
    }
    if (!readUInt16(&second)) {
      next -= 2;
      return false;
    }
    *r_length = uint32_t(second) << 15 | (first & 0x7FFF);
    return true;
  }
};
