// Reads and writes of 16-, 32- and 64-bit integers in big- and little-endian order over byte
// buffers at any alignment: the one set every file format, stream and digest uses. The caller
// checks that the bytes are there.
#pragma once

#include <stdint.h>
#include <string.h>

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define QD_BYTE_ORDER_LE(width, v) (v)
#define QD_BYTE_ORDER_BE(width, v) __builtin_bswap##width(v)
#else
#define QD_BYTE_ORDER_LE(width, v) __builtin_bswap##width(v)
#define QD_BYTE_ORDER_BE(width, v) (v)
#endif

// QdReadBE16/32/64, QdReadLE16/32/64, QdWriteBE16/32/64 and QdWriteLE16/32/64 differ only in
// width and order: they go through memcpy, so any alignment is fine, and swap the bytes when the
// order is not the machine's.
#define QD_BYTE_ORDER_DEFINE(width, order)                                      \
  static inline uint##width##_t QdRead##order##width(const uint8_t *p) {        \
    uint##width##_t v;                                                          \
    memcpy(&v, p, sizeof v);                                                    \
    return QD_BYTE_ORDER_##order(width, v);                                     \
  }                                                                             \
  static inline void QdWrite##order##width(uint8_t *p, uint##width##_t value) { \
    uint##width##_t v = QD_BYTE_ORDER_##order(width, value);                    \
    memcpy(p, &v, sizeof v);                                                    \
  }

QD_BYTE_ORDER_DEFINE(16, BE)
QD_BYTE_ORDER_DEFINE(32, BE)
QD_BYTE_ORDER_DEFINE(64, BE)
QD_BYTE_ORDER_DEFINE(16, LE)
QD_BYTE_ORDER_DEFINE(32, LE)
QD_BYTE_ORDER_DEFINE(64, LE)

#undef QD_BYTE_ORDER_DEFINE

#ifdef __cplusplus

#include <type_traits>

// The same, chosen by the size of an integer type (signed or not, 1 to 8 bytes), for readers
// and writers generic over the width of what they carry.
template <typename T>
inline T QdReadBigEndian(const uint8_t *p) {
  static_assert(std::is_integral_v<T>);
  if constexpr (sizeof(T) == 1) return static_cast<T>(p[0]);
  if constexpr (sizeof(T) == 2) return static_cast<T>(QdReadBE16(p));
  if constexpr (sizeof(T) == 4) return static_cast<T>(QdReadBE32(p));
  if constexpr (sizeof(T) == 8) return static_cast<T>(QdReadBE64(p));
}

template <typename T>
inline void QdWriteBigEndian(uint8_t *p, T value) {
  static_assert(std::is_integral_v<T>);
  if constexpr (sizeof(T) == 1) p[0] = static_cast<uint8_t>(value);
  if constexpr (sizeof(T) == 2) QdWriteBE16(p, static_cast<uint16_t>(value));
  if constexpr (sizeof(T) == 4) QdWriteBE32(p, static_cast<uint32_t>(value));
  if constexpr (sizeof(T) == 8) QdWriteBE64(p, static_cast<uint64_t>(value));
}

#endif
