// Byte-order loads, stores and rotations shared by the digest implementations. Loads go
// through memcpy, so blocks may be read straight from caller bytes at any alignment.
#pragma once

#include <stdint.h>
#include <string.h>

namespace qd_digest {

inline uint32_t LoadLE32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;  // x86-64 is little-endian
}

inline uint64_t LoadLE64(const uint8_t *p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}

inline uint32_t LoadBE32(const uint8_t *p) {
  return __builtin_bswap32(LoadLE32(p));
}
inline uint64_t LoadBE64(const uint8_t *p) {
  return __builtin_bswap64(LoadLE64(p));
}

inline void StoreLE32(uint8_t *p, uint32_t v) {
  memcpy(p, &v, 4);
}
inline void StoreLE64(uint8_t *p, uint64_t v) {
  memcpy(p, &v, 8);
}
inline void StoreBE32(uint8_t *p, uint32_t v) {
  StoreLE32(p, __builtin_bswap32(v));
}
inline void StoreBE64(uint8_t *p, uint64_t v) {
  StoreLE64(p, __builtin_bswap64(v));
}

inline uint32_t Rotl32(uint32_t v, int n) {
  return (v << n) | (v >> (32 - n));
}
inline uint32_t Rotr32(uint32_t v, int n) {
  return (v >> n) | (v << (32 - n));
}
inline uint64_t Rotl64(uint64_t v, int n) {
  return (v << n) | (v >> (64 - n));
}
inline uint64_t Rotr64(uint64_t v, int n) {
  return (v >> n) | (v << (64 - n));
}

// Clears a finished context so no message state lingers on the caller's stack.
inline void Wipe(void *p, size_t n) {
  explicit_bzero(p, n);
}

}  // namespace qd_digest
