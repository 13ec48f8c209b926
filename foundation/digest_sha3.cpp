// SHA3-224/256/384/512 (FIPS 202): the sponge over Keccak-f[1600] with the SHA-3 suffix.
#include "foundation/api/digest.h"
#include "foundation/digest_bytes.h"

using namespace qd_digest;

namespace {

// Kept in the context's position, which is otherwise below the rate (at most 144), so the top bit
// can never be part of a byte count.
constexpr uint32_t kFinishedFlag = 0x80000000u;

const uint64_t kRoundConstants[24] = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808a, 0x8000000080008000,
    0x000000000000808b, 0x0000000080000001, 0x8000000080008081, 0x8000000000008009,
    0x000000000000008a, 0x0000000000000088, 0x0000000080008009, 0x000000008000000a,
    0x000000008000808b, 0x800000000000008b, 0x8000000000008089, 0x8000000000008003,
    0x8000000000008002, 0x8000000000000080, 0x000000000000800a, 0x800000008000000a,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008};

// The rho rotation and pi destination of each lane along the pi cycle that starts at lane 1
// (lane index x + 5y).
const int kRhoOffsets[24] = {1,  3,  6,  10, 15, 21, 28, 36, 45, 55, 2,  14,
                             27, 41, 56, 8,  25, 43, 62, 18, 39, 61, 20, 44};
// Lane 0 is missing because it neither moves nor rotates. The two tables are read with the same
// index, so they must stay in step.
const int kPiLanes[24] = {10, 7,  11, 17, 18, 3, 5,  16, 8,  21, 24, 4,
                          15, 23, 19, 13, 12, 2, 20, 14, 22, 9,  6,  1};

void KeccakPermute(uint64_t a[25]) {
  for (int round = 0; round < 24; ++round) {
    uint64_t c[5];
#pragma GCC unroll 5
    // Column parities, taken in full before any lane changes, as each lane's update needs the old
    // parity of two neighbouring columns.
    for (int x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      uint64_t d = c[(x + 4) % 5] ^ Rotl64(c[(x + 1) % 5], 1);
#pragma GCC unroll 5
      for (int y = 0; y < 25; y += 5) a[y + x] ^= d;
    }

    // Moves the lanes along one cycle with a single spare value. Lane 10 gets old lane 1 rotated
    // by 1, then lane 7 gets old lane 10 rotated by 3, and so on until lane 1, saved here, is
    // overwritten last with old lane 6.
    uint64_t carried = a[1];
#pragma GCC unroll 24
    for (int i = 0; i < 24; ++i) {
      int lane = kPiLanes[i];
      uint64_t next = a[lane];
      a[lane] = Rotl64(carried, kRhoOffsets[i]);
      carried = next;
    }

#pragma GCC unroll 5
    for (int y = 0; y < 25; y += 5) {
      // A copy of the row, because each new lane depends on the old values of the two after it.
      uint64_t row[5] = {a[y], a[y + 1], a[y + 2], a[y + 3], a[y + 4]};
#pragma GCC unroll 5
      for (int x = 0; x < 5; ++x) a[y + x] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
    }

    // Without this the rounds would be identical; it is applied once the row step is done.
    a[0] ^= kRoundConstants[round];
  }
}

// Only the first rate / 8 lanes take input, 17 of 25 for a rate of 136. The rest change only
// through the permutation.
void AbsorbBlock(uint64_t state[25], const uint8_t *block, uint32_t rate) {
  for (uint32_t i = 0; i < rate / 8; ++i) state[i] ^= QdReadLE64(block + 8 * i);
  KeccakPermute(state);
}

void Sha3Init(QdSha3Context *context, uint32_t rate) {
  memset(context, 0, sizeof *context);
  context->rate = rate;
}

}  // namespace

void QdSha3Init224(QdSha3Context *context) {
  Sha3Init(context, 144);
}
void QdSha3Init256(QdSha3Context *context) {
  Sha3Init(context, 136);
}
void QdSha3Init384(QdSha3Context *context) {
  Sha3Init(context, 104);
}
void QdSha3Init512(QdSha3Context *context) {
  Sha3Init(context, 72);
}

void QdSha3Update(QdSha3Context *context, const void *bytes, uint64_t length) {
  // Once the digest has been taken, further bytes are ignored until the context is initialised
  // again.
  if ((context->position & kFinishedFlag) != 0 || length == 0) return;
  const uint8_t *input = static_cast<const uint8_t *>(bytes);
  uint32_t rate = context->rate;
  uint32_t used = context->position;

  if (used != 0) {
    uint32_t room = rate - used;
    if (length < room) {
      memcpy(context->buffer + used, input, length);
      context->position = used + static_cast<uint32_t>(length);
      return;
    }
    memcpy(context->buffer + used, input, room);
    AbsorbBlock(context->state, context->buffer, rate);
    input += room;
    length -= room;
  }
  // Whole blocks are absorbed straight from the input. What remains is shorter than the rate, so
  // position stays below it and the final step always has room for the suffix.
  for (; length >= rate; input += rate, length -= rate) AbsorbBlock(context->state, input, rate);
  if (length != 0) memcpy(context->buffer, input, length);
  context->position = static_cast<uint32_t>(length);
}

void QdSha3Final(QdSha3Context *context, uint8_t *r_digest) {
  uint32_t rate = context->rate;
  // Padding runs only once. A second call skips it and gives the same digest again, since the
  // state is kept rather than wiped.
  if ((context->position & kFinishedFlag) == 0) {
    uint32_t used = context->position;
    memset(context->buffer + used, 0, rate - used);
    context->buffer[used] = 0x06;
    // Combined with or, because the suffix may sit in the same byte: when used is rate - 1, that
    // byte becomes 0x86.
    context->buffer[rate - 1] |= 0x80;
    AbsorbBlock(context->state, context->buffer, rate);
    context->position = kFinishedFlag;
  }

  // Exactly the digest is written, so SHA3-224 needs no more than its 28 bytes of room.
  uint32_t digest_length = 100 - rate / 2;
  // Lanes are written whole and then cut. A rate of 144 gives a digest of 100 - 72 = 28 bytes, so
  // four lanes (32 bytes) are stored and 28 copied.
  uint8_t lanes[64];
  for (uint32_t i = 0; i < (digest_length + 7) / 8; ++i)
    QdWriteLE64(lanes + 8 * i, context->state[i]);
  memcpy(r_digest, lanes, digest_length);
}
