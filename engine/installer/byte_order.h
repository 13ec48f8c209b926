// Reads of little- and big-endian integers from byte buffers, for the installer's file formats
// (ELF headers, ZIP records, capsule headers, patches).
#pragma once

#include <stdint.h>

inline uint16_t QdReadLE16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t QdReadLE32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t QdReadLE64(const uint8_t *p) {
  return static_cast<uint64_t>(QdReadLE32(p)) | static_cast<uint64_t>(QdReadLE32(p + 4)) << 32;
}
inline uint32_t QdReadBE32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}
