// SHA-1 (FIPS 180-4): big-endian words, a 64-bit big-endian bit count, 64-byte blocks.
#include "foundation/api/digest.h"
#include "foundation/digest_bytes.h"
#include "foundation/digest_sha_blocks.h"

using namespace qd_digest;

namespace {

void Sha1Compress(uint32_t state[5], const uint8_t *block) {
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = QdReadBE32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

  // The schedule is kept as a 16-word ring, each word replaced as it is consumed.
  auto next = [&w](int t) {
    // The offsets 13, 8, 2 and 0 modulo 16 stand for the words 3, 8, 14 and 16 places back. For t
    // = 16 they read w[13], w[8], w[2] and w[0], and the result then replaces w[0].
    uint32_t v = Rotl32(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
    w[t & 15] = v;
    return v;
  };
  // The argument f is worked out from b, c and d before the body shifts the words along, so it
  // sees the values from before the round.
  auto round = [&](uint32_t f, uint32_t k, uint32_t x) {
    uint32_t temp = Rotl32(a, 5) + f + e + k + x;
    e = d;
    d = c;
    c = Rotl32(b, 30);
    b = a;
    a = temp;
  };

#pragma GCC unroll 16
  for (int t = 0; t < 16; ++t) round(d ^ (b & (c ^ d)), 0x5a827999, w[t]);
#pragma GCC unroll 4
  // From here each call of next changes the ring, so it must run exactly once per round, with t
  // ascending.
  for (int t = 16; t < 20; ++t) round(d ^ (b & (c ^ d)), 0x5a827999, next(t));
#pragma GCC unroll 20
  for (int t = 20; t < 40; ++t) round(b ^ c ^ d, 0x6ed9eba1, next(t));
#pragma GCC unroll 20
  // Bitwise majority: a bit is set when at least two of b, c and d have it.
  for (int t = 40; t < 60; ++t) round((b & c) | (d & (b | c)), 0x8f1bbcdc, next(t));
#pragma GCC unroll 20
  for (int t = 60; t < 80; ++t) round(b ^ c ^ d, 0xca62c1d6, next(t));

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

void qd_digest::Sha1Blocks(uint32_t state[5], const uint8_t *blocks, size_t count) {
  // Zero blocks leave the state untouched on either path.
  if (count == 0) return;
  if (ShaExtensionsInUse()) return Sha1BlocksWithShaExtensions(state, blocks, count);
  CompressEach<64, Sha1Compress, uint32_t>(state, blocks, count);
}

void QdSha1Init(QdSha1Context *context) {
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  context->state[4] = 0xc3d2e1f0;
  context->bit_count[0] = context->bit_count[1] = 0;
}

void QdSha1Update(QdSha1Context *context, const void *bytes, uint32_t length) {
  if (length == 0) return;
  Absorb64<Sha1Blocks>(context, static_cast<const uint8_t *>(bytes), length);
}

void QdSha1Final(QdSha1Context *context, uint8_t *r_digest) {
  Pad64<QdSha1Update, true>(context);

  // Five big-endian words, so r_digest needs room for 20 bytes. They must be written before the
  // wipe clears the state.
  for (int i = 0; i < 5; ++i) QdWriteBE32(r_digest + 4 * i, context->state[i]);
  Wipe(context, sizeof *context);
}
