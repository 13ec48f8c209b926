// What the pickle reader, writer and release share: field access inside a record,
// the variant case lookup and the nesting limit both directions keep.
#pragma once

#include "foundation/api/pickle.h"

// Values, type information and records nest at most this deep, so that a hostile pickle
// cannot exhaust the stack and whatever is written can be read back.
constexpr uint32_t kQdPickleMaxDepth = 256;

// The longest varint: five groups of seven bits cover 32 bits.
constexpr uint32_t kQdPickleMaxVarintLength = 5;

template <typename T>
inline T *QdPickleFieldAt(void *record, uint64_t offset) {
  return reinterpret_cast<T *>(static_cast<uint8_t *>(record) + offset);
}

template <typename T>
inline const T *QdPickleFieldAt(const void *record, uint64_t offset) {
  return reinterpret_cast<const T *>(static_cast<const uint8_t *>(record) + offset);
}

// The case of a variant kind, or null. Kinds of 0x7FFFFFFF and above, taken as unsigned,
// match no case.
const QdPickleVariantCase *QdPickleFindVariantCase(const QdPickleVariantInfo *variant,
                                                   int32_t kind);
