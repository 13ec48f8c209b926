// MD5 (RFC 1321): little-endian words, a 64-bit little-endian bit count, 64-byte blocks.
#include "foundation/api/digest.h"
#include "foundation/digest_bytes.h"

using namespace qd_digest;

namespace {

// Each step overwrites only the word named first. The calls below pass the four names rotated by
// one place (a b c d, then d a b c), so values never have to be moved between steps. The sum wraps
// modulo 2^32, and b is added only after the rotation. This expands to two bare statements, so it
// cannot be the body of an unbraced if or loop.
#define QD_MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);              \
  a = Rotl32(a, s) + b;

// Bitwise choice: where a bit of x is set the result takes y's bit, elsewhere z's. With x = 0xF0,
// y = 0xAA and z = 0x55, y ^ z is 0xFF, the mask leaves 0xF0, and the last xor gives 0xA5.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
  return z ^ (x & (y ^ z));
}
// The same choice as F with z as the selector: x's bit where z is set, y's where it is clear.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
  return y ^ (z & (x ^ y));
}
// Parity: a result bit is set when an odd number of the three inputs have it set.
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
  return x ^ y ^ z;
}
// Where z is set this is x ^ y; where z is clear ~z forces the right side to one, so the result is
// ~y.
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
  return y ^ (x | ~z);
}

// Mixes one 64-byte block into the state. The old state is left alone until the end, because the
// worked words are added to it rather than replacing it.
void Md5Compress(uint32_t state[4], const uint8_t *block) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = QdReadLE32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // Four groups of sixteen steps, each group using every message word once. For i from 0 to 15 the
  // word index is i, then (5i + 1) % 16, then (3i + 5) % 16, then 7i % 16. After every fourth step
  // the names are back in place, so a to d line up with state[0] to state[3] at the end.
  QD_MD5_STEP(F, a, b, c, d, x[0], 0xd76aa478, 7)
  QD_MD5_STEP(F, d, a, b, c, x[1], 0xe8c7b756, 12)
  QD_MD5_STEP(F, c, d, a, b, x[2], 0x242070db, 17)
  QD_MD5_STEP(F, b, c, d, a, x[3], 0xc1bdceee, 22)
  QD_MD5_STEP(F, a, b, c, d, x[4], 0xf57c0faf, 7)
  QD_MD5_STEP(F, d, a, b, c, x[5], 0x4787c62a, 12)
  QD_MD5_STEP(F, c, d, a, b, x[6], 0xa8304613, 17)
  QD_MD5_STEP(F, b, c, d, a, x[7], 0xfd469501, 22)
  QD_MD5_STEP(F, a, b, c, d, x[8], 0x698098d8, 7)
  QD_MD5_STEP(F, d, a, b, c, x[9], 0x8b44f7af, 12)
  QD_MD5_STEP(F, c, d, a, b, x[10], 0xffff5bb1, 17)
  QD_MD5_STEP(F, b, c, d, a, x[11], 0x895cd7be, 22)
  QD_MD5_STEP(F, a, b, c, d, x[12], 0x6b901122, 7)
  QD_MD5_STEP(F, d, a, b, c, x[13], 0xfd987193, 12)
  QD_MD5_STEP(F, c, d, a, b, x[14], 0xa679438e, 17)
  QD_MD5_STEP(F, b, c, d, a, x[15], 0x49b40821, 22)

  QD_MD5_STEP(G, a, b, c, d, x[1], 0xf61e2562, 5)
  QD_MD5_STEP(G, d, a, b, c, x[6], 0xc040b340, 9)
  QD_MD5_STEP(G, c, d, a, b, x[11], 0x265e5a51, 14)
  QD_MD5_STEP(G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
  QD_MD5_STEP(G, a, b, c, d, x[5], 0xd62f105d, 5)
  QD_MD5_STEP(G, d, a, b, c, x[10], 0x02441453, 9)
  QD_MD5_STEP(G, c, d, a, b, x[15], 0xd8a1e681, 14)
  QD_MD5_STEP(G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
  QD_MD5_STEP(G, a, b, c, d, x[9], 0x21e1cde6, 5)
  QD_MD5_STEP(G, d, a, b, c, x[14], 0xc33707d6, 9)
  QD_MD5_STEP(G, c, d, a, b, x[3], 0xf4d50d87, 14)
  QD_MD5_STEP(G, b, c, d, a, x[8], 0x455a14ed, 20)
  QD_MD5_STEP(G, a, b, c, d, x[13], 0xa9e3e905, 5)
  QD_MD5_STEP(G, d, a, b, c, x[2], 0xfcefa3f8, 9)
  QD_MD5_STEP(G, c, d, a, b, x[7], 0x676f02d9, 14)
  QD_MD5_STEP(G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

  QD_MD5_STEP(H, a, b, c, d, x[5], 0xfffa3942, 4)
  QD_MD5_STEP(H, d, a, b, c, x[8], 0x8771f681, 11)
  QD_MD5_STEP(H, c, d, a, b, x[11], 0x6d9d6122, 16)
  QD_MD5_STEP(H, b, c, d, a, x[14], 0xfde5380c, 23)
  QD_MD5_STEP(H, a, b, c, d, x[1], 0xa4beea44, 4)
  QD_MD5_STEP(H, d, a, b, c, x[4], 0x4bdecfa9, 11)
  QD_MD5_STEP(H, c, d, a, b, x[7], 0xf6bb4b60, 16)
  QD_MD5_STEP(H, b, c, d, a, x[10], 0xbebfbc70, 23)
  QD_MD5_STEP(H, a, b, c, d, x[13], 0x289b7ec6, 4)
  QD_MD5_STEP(H, d, a, b, c, x[0], 0xeaa127fa, 11)
  QD_MD5_STEP(H, c, d, a, b, x[3], 0xd4ef3085, 16)
  QD_MD5_STEP(H, b, c, d, a, x[6], 0x04881d05, 23)
  QD_MD5_STEP(H, a, b, c, d, x[9], 0xd9d4d039, 4)
  QD_MD5_STEP(H, d, a, b, c, x[12], 0xe6db99e5, 11)
  QD_MD5_STEP(H, c, d, a, b, x[15], 0x1fa27cf8, 16)
  QD_MD5_STEP(H, b, c, d, a, x[2], 0xc4ac5665, 23)

  QD_MD5_STEP(I, a, b, c, d, x[0], 0xf4292244, 6)
  QD_MD5_STEP(I, d, a, b, c, x[7], 0x432aff97, 10)
  QD_MD5_STEP(I, c, d, a, b, x[14], 0xab9423a7, 15)
  QD_MD5_STEP(I, b, c, d, a, x[5], 0xfc93a039, 21)
  QD_MD5_STEP(I, a, b, c, d, x[12], 0x655b59c3, 6)
  QD_MD5_STEP(I, d, a, b, c, x[3], 0x8f0ccc92, 10)
  QD_MD5_STEP(I, c, d, a, b, x[10], 0xffeff47d, 15)
  QD_MD5_STEP(I, b, c, d, a, x[1], 0x85845dd1, 21)
  QD_MD5_STEP(I, a, b, c, d, x[8], 0x6fa87e4f, 6)
  QD_MD5_STEP(I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
  QD_MD5_STEP(I, c, d, a, b, x[6], 0xa3014314, 15)
  QD_MD5_STEP(I, b, c, d, a, x[13], 0x4e0811a1, 21)
  QD_MD5_STEP(I, a, b, c, d, x[4], 0xf7537e82, 6)
  QD_MD5_STEP(I, d, a, b, c, x[11], 0xbd3af235, 10)
  QD_MD5_STEP(I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
  QD_MD5_STEP(I, b, c, d, a, x[9], 0xeb86d391, 21)

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef QD_MD5_STEP

// Pads the message and appends its bit count, then writes the digest. Changes the context.
void Md5Finish(QdMd5Context *context, uint8_t *r_digest) {
  Pad64<QdMd5Update, false>(context);

  // Read only after padding, since the last block enters the state there. Writes 16 bytes.
  for (int i = 0; i < 4; ++i) QdWriteLE32(r_digest + 4 * i, context->state[i]);
}

}  // namespace

void QdMd5Init(QdMd5Context *context) {
  context->bit_count[0] = context->bit_count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void QdMd5Update(QdMd5Context *context, const void *bytes, int32_t length) {
  // A zero or negative length adds nothing; the check must precede the cast, which would turn -1
  // into 4294967295.
  if (length <= 0) return;
  Absorb64<CompressEach<64, Md5Compress, uint32_t>>(context, static_cast<const uint8_t *>(bytes),
                                                    static_cast<uint32_t>(length));
}

void QdMd5Final(QdMd5Context *context, uint8_t *r_digest) {
  Md5Finish(context, r_digest);
  // The wiped context needs QdMd5Init before it can take another message.
  Wipe(context, sizeof *context);
}

void QdMd5DigestSoFar(const QdMd5Context *context, uint8_t *r_digest) {
  // Finishing pads and changes a context, so it works on a copy and the caller can go on adding
  // bytes. After "a" this gives the digest of "a", and adding "b" afterwards still leads to the
  // digest of "ab".
  QdMd5Context copy = *context;
  Md5Finish(&copy, r_digest);
  Wipe(&copy, sizeof copy);
}

void QdMd5Digest(const void *bytes, int32_t length, uint8_t *r_digest) {
  QdMd5Context context;
  QdMd5Init(&context);
  // A length of zero or less gives the digest of the empty message.
  QdMd5Update(&context, bytes, length);
  QdMd5Final(&context, r_digest);
}
