// Rotations shared by the digest implementations, and the block buffering and padding of the
// two with 64-byte blocks and a 32-bit word bit count (MD5, SHA-1). Words are loaded through the
// foundation's byte-order reads, so blocks may be read straight from caller bytes at any
// alignment.
#pragma once

#include <stdint.h>
#include <string.h>

#include "foundation/api/byte_order.h"

namespace qd_digest {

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

// A function that compresses a run of whole blocks, from one that compresses a single block.
template <size_t kBlock, auto Compress, typename Word>
inline void CompressEach(Word *state, const uint8_t *blocks, size_t count) {
  for (size_t i = 0; i < count; ++i) Compress(state, blocks + kBlock * i);
}

// The block buffering of MD5 and SHA-1, which differ only in their block function and in the
// byte order of the length that ends the padding. A context holds state, a 64-bit message
// length in bits as two words (low first) and a 64-byte buffer of the bytes not yet compressed.
// Blocks(state, bytes, count) compresses count whole blocks.
template <auto Blocks, typename Context>
inline void Absorb64(Context *context, const uint8_t *input, uint32_t count) {
  uint32_t used = (context->bit_count[0] >> 3) & 63;
  uint32_t low = context->bit_count[0] + (count << 3);
  if (low < context->bit_count[0]) context->bit_count[1] += 1;
  context->bit_count[0] = low;
  context->bit_count[1] += count >> 29;

  if (used != 0) {
    uint32_t room = 64 - used;
    if (count < room) {
      memcpy(context->buffer + used, input, count);
      return;
    }
    memcpy(context->buffer + used, input, room);
    Blocks(context->state, context->buffer, 1);
    input += room;
    count -= room;
  }
  Blocks(context->state, input, count / 64);
  input += count & ~63u;
  count &= 63;
  if (count != 0) memcpy(context->buffer, input, count);
}

// Pads the message to 56 bytes past a block boundary through the digest's update step, then
// appends its bit count (taken before the padding changes it) as a 64-bit word in the digest's
// byte order.
template <auto Update, bool kBigEndian, typename Context>
inline void Pad64(Context *context) {
  uint64_t bits = uint64_t{context->bit_count[1]} << 32 | context->bit_count[0];
  uint8_t length[8];
  if constexpr (kBigEndian)
    QdWriteBE64(length, bits);
  else
    QdWriteLE64(length, bits);

  static const uint8_t kPadding[64] = {0x80};
  uint32_t used = (context->bit_count[0] >> 3) & 63;
  Update(context, kPadding, used < 56 ? 56 - used : 120 - used);
  Update(context, length, 8);
}

// Clears a finished context so no message state lingers on the caller's stack.
inline void Wipe(void *p, size_t n) {
  explicit_bzero(p, n);
}

}  // namespace qd_digest
