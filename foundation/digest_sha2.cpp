// SHA-224/256 and SHA-384/512 (FIPS 180-4). The 32-bit family has 64-byte blocks and a 64-bit
// bit count; the 64-bit family has 128-byte blocks and a 128-bit bit count.
#include "foundation/api/digest.h"

#include <type_traits>

#include "foundation/digest_bytes.h"
#include "foundation/digest_sha_blocks.h"

using namespace qd_digest;

// Shared by the portable rounds and the SHA-extension code. The latter reads four constants at a
// time with an aligned load, which faults on an address that is not a multiple of 16.
alignas(16) const uint32_t qd_digest::kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

namespace {

const uint64_t kSha512K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// One round on the eight working words named in rotated order, so no words are shuffled.
#define QD_SHA2_ROUND(S0, S1, a, b, c, d, e, f, g, h, k, x) \
  {                                                         \
    auto t1 = h + S1(e) + (g ^ (e & (f ^ g))) + (k) + (x);  \
    auto t2 = S0(a) + ((a & b) | (c & (a | b)));            \
    d += t1;                                                \
    h = t1 + t2;                                            \
  }

// Eight rounds bring the names a to h back to their own places, so these groups can follow one
// another without moving words. W may have a side effect (QD_W_NEXT updates the ring), so the
// round macro must go on using its x argument exactly once.
#define QD_SHA2_EIGHT(S0, S1, K, i, W)                                  \
  QD_SHA2_ROUND(S0, S1, a, b, c, d, e, f, g, h, K[(i) + 0], W((i) + 0)) \
  QD_SHA2_ROUND(S0, S1, h, a, b, c, d, e, f, g, K[(i) + 1], W((i) + 1)) \
  QD_SHA2_ROUND(S0, S1, g, h, a, b, c, d, e, f, K[(i) + 2], W((i) + 2)) \
  QD_SHA2_ROUND(S0, S1, f, g, h, a, b, c, d, e, K[(i) + 3], W((i) + 3)) \
  QD_SHA2_ROUND(S0, S1, e, f, g, h, a, b, c, d, K[(i) + 4], W((i) + 4)) \
  QD_SHA2_ROUND(S0, S1, d, e, f, g, h, a, b, c, K[(i) + 5], W((i) + 5)) \
  QD_SHA2_ROUND(S0, S1, c, d, e, f, g, h, a, b, K[(i) + 6], W((i) + 6)) \
  QD_SHA2_ROUND(S0, S1, b, c, d, e, f, g, h, a, K[(i) + 7], W((i) + 7))

// What the two families differ in besides the word size: the rotations of the big sigmas, the
// rotations and the shift (last) of the small ones, the round count and the round constants.
template <typename W>
struct Sha2Family {
  // In the compression, big0 is applied to a and big1 to e, while the small ones serve only the
  // message schedule.
  int big0[3], big1[3], small0[3], small1[3];
  // Must be a multiple of 16, because the schedule loop starts at 16 and does sixteen rounds a
  // pass: 64 gives three passes, 80 gives four.
  int rounds;
  // Its element type also tells Sha2Compress which word type to work in.
  const W *k;
};

constexpr Sha2Family<uint32_t> kSha256Family = {{2, 13, 22},  {6, 11, 25}, {7, 18, 3},
                                                {17, 19, 10}, 64,          kSha256K};
constexpr Sha2Family<uint64_t> kSha512Family = {{28, 34, 39}, {14, 18, 41}, {1, 8, 7},
                                                {19, 61, 6},  80,           kSha512K};

template <typename W>
constexpr W Rotr(W v, int n) {
  // n must lie between 1 and the word width minus 1, since n = 0 would shift left by the full
  // width, which is undefined. For a 32-bit v = 1 and n = 2 the right shift gives 0 and the left
  // shift by 30 gives 0x40000000.
  return (v >> n) | (v << (8 * sizeof(W) - n));
}

// One compression body for both families. The family is a template argument, so its rotations and
// round count are constants here, and the block size follows from the word: 16 words of 4 or 8
// bytes.
template <const auto &F>
void Sha2Compress(std::remove_cvref_t<decltype(*F.k)> state[8], const uint8_t *block) {
  using Word = std::remove_cvref_t<decltype(*F.k)>;
  const auto big0 = [](Word x) {
    return Rotr(x, F.big0[0]) ^ Rotr(x, F.big0[1]) ^ Rotr(x, F.big0[2]);
  };
  const auto big1 = [](Word x) {
    return Rotr(x, F.big1[0]) ^ Rotr(x, F.big1[1]) ^ Rotr(x, F.big1[2]);
  };
  const auto small0 = [](Word x) {
    return Rotr(x, F.small0[0]) ^ Rotr(x, F.small0[1]) ^ (x >> F.small0[2]);
  };
  const auto small1 = [](Word x) {
    return Rotr(x, F.small1[0]) ^ Rotr(x, F.small1[1]) ^ (x >> F.small1[2]);
  };
  // Only the last sixteen schedule words are needed at any time, so this array is reused as a ring
  // instead of holding all 64 or 80.
  Word w[16];
  for (int i = 0; i < 16; ++i) w[i] = QdReadBigEndian<Word>(block + sizeof(Word) * i);
  Word a = state[0], b = state[1], c = state[2], d = state[3];
  Word e = state[4], f = state[5], g = state[6], h = state[7];

#define QD_W_FIRST(t) w[t]
// Before the update w[t & 15] still holds the word from 16 places back, which is why adding in
// place is enough. The offsets 14, 9 and 1 are the words 2, 7 and 15 places back: for t = 16, w[0]
// += small1(w[14]) + w[9] + small0(w[1]).
#define QD_W_NEXT(t) \
  (w[(t)&15] += small1(w[((t) + 14) & 15]) + w[((t) + 9) & 15] + small0(w[((t) + 1) & 15]))
  QD_SHA2_EIGHT(big0, big1, F.k, 0, QD_W_FIRST)
  QD_SHA2_EIGHT(big0, big1, F.k, 8, QD_W_FIRST)
  for (int i = 16; i < F.rounds; i += 16) {
    // Rounds have to run in ascending order, as each one overwrites a ring word that later ones
    // read.
    QD_SHA2_EIGHT(big0, big1, F.k, i, QD_W_NEXT)
    QD_SHA2_EIGHT(big0, big1, F.k, i + 8, QD_W_NEXT)
  }
#undef QD_W_NEXT
#undef QD_W_FIRST

  // The block's result is added to the state it started from, so state must stay unchanged until
  // here.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

// Constant function pointers, so they can be called directly or passed to CompressEach as template
// arguments.
constexpr auto Sha256Compress = Sha2Compress<kSha256Family>;
constexpr auto Sha512Compress = Sha2Compress<kSha512Family>;

#undef QD_SHA2_EIGHT
#undef QD_SHA2_ROUND

// Shared absorbing step: fill the buffer, compress whole blocks from the caller's bytes, keep
// the rest.
template <size_t kBlock, typename Word>
void Absorb(uint8_t *buffer, uint64_t *x_length, Word *state, const uint8_t *input, uint64_t count,
            void (*blocks)(Word *, const uint8_t *, size_t)) {
  // Taken before the length grows, because it is the number of bytes already waiting in the
  // buffer. With 100 bytes absorbed and 64-byte blocks, 36 are waiting. A further 100 bytes then
  // give 28 to fill the buffer, one whole block straight from the input and 8 left to keep.
  size_t used = static_cast<size_t>(*x_length % kBlock);
  *x_length += count;
  if (used != 0) {
    size_t room = kBlock - used;
    // Strictly less: input that exactly fills the buffer is compressed at once. So a full block
    // never waits between calls, and the final step can count on room for its marker byte.
    if (count < room) {
      memcpy(buffer + used, input, count);
      return;
    }
    memcpy(buffer + used, input, room);
    blocks(state, buffer, 1);
    input += room;
    count -= room;
  }
  // The count can be zero here, when fewer bytes than a block remain.
  blocks(state, input, static_cast<size_t>(count / kBlock));
  // The pointer moves past the whole blocks first, since the next line cuts count down to the
  // remainder.
  input += count - count % kBlock;
  count %= kBlock;
  if (count != 0) memcpy(buffer, input, count);
}

// A context at the start of a message, with the family's initial state for that digest size.
template <typename Context, typename Word>
void Start(Context *context, const Word (&initial)[8], uint32_t digest_length) {
  // The parameter is a reference to an array, so sizeof covers all eight words rather than a
  // pointer. The buffer is not cleared, since a length of zero already marks it as empty.
  memcpy(context->state, initial, sizeof initial);
  context->length = 0;
  // Decides how many state words the final step writes, which lets the two digest sizes of a
  // family share the update and final code.
  context->digest_length = digest_length;
}

}  // namespace

// The one place where SHA-224 and SHA-256 choose between the two block versions. The choice is
// made anew on each call, and both work on the same state layout.
void qd_digest::Sha256Blocks(uint32_t state[8], const uint8_t *blocks, size_t count) {
  if (count == 0) return;
  if (ShaExtensionsInUse()) return Sha256BlocksWithShaExtensions(state, blocks, count);
  CompressEach<64, Sha256Compress, uint32_t>(state, blocks, count);
}

void QdSha224Init(QdSha256Context *context) {
  static const uint32_t kInitial[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                       0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
  Start(context, kInitial, kQdSha224DigestSize);
}

void QdSha256Init(QdSha256Context *context) {
  static const uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  Start(context, kInitial, kQdSha256DigestSize);
}

void QdSha256Update(QdSha256Context *context, const void *bytes, uint64_t length) {
  // Returns before the pointer is used, so bytes may be null when length is zero.
  if (length == 0) return;
  Absorb<64>(context->buffer, &context->length, context->state, static_cast<const uint8_t *>(bytes),
             length, Sha256Blocks);
}

void QdSha256Final(QdSha256Context *context, uint8_t *r_digest) {
  size_t used = static_cast<size_t>(context->length % 64);
  // The length counts bytes, and the shift turns it into bits modulo 2^64. It must be read before
  // the wipe.
  uint64_t bits = context->length << 3;
  context->buffer[used++] = 0x80;
  // The bit count takes the last 8 bytes, so marker and data may use at most 56. A 55-byte message
  // has used = 56 after the marker and fits in one block; with 56 bytes used is 57, so this block
  // is filled with zeros and the count goes into a second one.
  if (used > 56) {
    memset(context->buffer + used, 0, 64 - used);
    Sha256Blocks(context->state, context->buffer, 1);
    used = 0;
  }
  memset(context->buffer + used, 0, 56 - used);
  QdWriteBE64(context->buffer + 56, bits);
  Sha256Blocks(context->state, context->buffer, 1);

  // With a null r_digest nothing is written, but the context is still finished and wiped.
  if (r_digest != nullptr) {
    // Truncation happens by whole words: SHA-224 writes seven of the eight, SHA-256 all of them.
    for (uint32_t i = 0; i < context->digest_length / 4; ++i)
      QdWriteBE32(r_digest + 4 * i, context->state[i]);
  }
  Wipe(context, sizeof *context);
}

void QdSha384Init(QdSha512Context *context) {
  static const uint64_t kInitial[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                       0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                       0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
  Start(context, kInitial, kQdSha384DigestSize);
}

void QdSha512Init(QdSha512Context *context) {
  static const uint64_t kInitial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                       0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                       0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
  Start(context, kInitial, kQdSha512DigestSize);
}

void QdSha512Update(QdSha512Context *context, const void *bytes, uint64_t length) {
  // Unlike the 32-bit family, this one has no SHA-extension path, so its blocks go through the
  // portable compression.
  if (length == 0) return;
  Absorb<128>(context->buffer, &context->length, context->state,
              static_cast<const uint8_t *>(bytes), length,
              CompressEach<128, Sha512Compress, uint64_t>);
}

void QdSha512Final(QdSha512Context *context, uint8_t *r_digest) {
  size_t used = static_cast<size_t>(context->length % 128);
  // Multiplying the byte length by 8 can need 67 bits, so the three that the low word loses are
  // kept here. A length of 2^61 bytes gives bits_high = 1 and bits_low = 0.
  uint64_t bits_high = context->length >> 61;
  uint64_t bits_low = context->length << 3;
  context->buffer[used++] = 0x80;
  // The bit count is 16 bytes here, which leaves 112 for data and marker: 111 message bytes still
  // fit in one block, 112 need a second.
  if (used > 112) {
    memset(context->buffer + used, 0, 128 - used);
    Sha512Compress(context->state, context->buffer);
    used = 0;
  }
  memset(context->buffer + used, 0, 112 - used);
  // Big-endian order puts the high half first.
  QdWriteBE64(context->buffer + 112, bits_high);
  QdWriteBE64(context->buffer + 120, bits_low);
  Sha512Compress(context->state, context->buffer);

  if (r_digest != nullptr) {
    // SHA-384 writes six of the eight words, SHA-512 all eight.
    for (uint32_t i = 0; i < context->digest_length / 8; ++i)
      QdWriteBE64(r_digest + 8 * i, context->state[i]);
  }
  Wipe(context, sizeof *context);
}
