// SHA-1 and SHA-256 blocks through the x86 SHA extensions, chosen at start-up when CPUID says
// the processor has them (with SSSE3 and SSE4.1, which the byte shuffles and blends need).
// Other processors, and x86 ones without them, keep the portable block functions.
#include "foundation/digest_sha_blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace qd_digest {

#if defined(__x86_64__) || defined(__i386__)

namespace {

bool ProcessorHasShaExtensions() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  bool ssse3 = (ecx & bit_SSSE3) != 0, sse41 = (ecx & bit_SSE4_1) != 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return ssse3 && sse41 && (ebx & bit_SHA) != 0;
}

const bool kProcessorHasShaExtensions = ProcessorHasShaExtensions();

#define QD_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// A state vector of four words, and the 64-byte block as four vectors of big-endian words in
// the lane order that the shuffle mask gives.
QD_SHA_TARGET inline __m128i LoadState(const uint32_t *words, int order) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(words));
  return order == 0x1B ? _mm_shuffle_epi32(v, 0x1B) : _mm_shuffle_epi32(v, 0xB1);
}

QD_SHA_TARGET inline void LoadBlock(const uint8_t *block, __m128i mask, __m128i w[4]) {
  for (int i = 0; i < 4; ++i)
    w[i] =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + 16 * i)), mask);
}

// Four SHA-1 rounds; the round function and constant are chosen by the group of twenty.
template <int kGroup>
QD_SHA_TARGET inline __m128i Sha1Rounds(__m128i abcd, __m128i e_and_words) {
  return _mm_sha1rnds4_epu32(abcd, e_and_words, kGroup);
}

}  // namespace

bool gShaExtensionsInUse = kProcessorHasShaExtensions;

bool UseShaExtensions(bool enabled) {
  gShaExtensionsInUse = enabled && kProcessorHasShaExtensions;
  return gShaExtensionsInUse;
}

// The message words are kept four to a vector in a ring of four; each new vector of the
// schedule replaces the oldest as the rounds reach it.
QD_SHA_TARGET void Sha1BlocksWithShaExtensions(uint32_t state[5], const uint8_t *blocks,
                                               size_t count) {
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = LoadState(state, 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (; count != 0; --count, blocks += 64) {
    const __m128i abcd_before = abcd;
    const __m128i e_before = e;
    __m128i w[4];
    LoadBlock(blocks, reverse, w);
    __m128i previous = abcd;
    __m128i next = _mm_add_epi32(e, w[0]);
#pragma GCC unroll 20
    for (int g = 0; g < 20; ++g) {
      if (g > 0) next = _mm_sha1nexte_epu32(previous, w[g & 3]);
      previous = abcd;
      switch (g / 5) {
        case 0:
          abcd = Sha1Rounds<0>(abcd, next);
          break;
        case 1:
          abcd = Sha1Rounds<1>(abcd, next);
          break;
        case 2:
          abcd = Sha1Rounds<2>(abcd, next);
          break;
        default:
          abcd = Sha1Rounds<3>(abcd, next);
          break;
      }
      // Words 4(g + 4) .. 4(g + 4) + 3 from the four vectors before them.
      if (g < 16) {
        __m128i mixed = _mm_xor_si128(_mm_sha1msg1_epu32(w[g & 3], w[(g + 1) & 3]), w[(g + 2) & 3]);
        w[g & 3] = _mm_sha1msg2_epu32(mixed, w[(g + 3) & 3]);
      }
    }
    e = _mm_sha1nexte_epu32(previous, e_before);
    abcd = _mm_add_epi32(abcd, abcd_before);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

QD_SHA_TARGET void Sha256BlocksWithShaExtensions(uint32_t state[8], const uint8_t *blocks,
                                                 size_t count) {
  const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // The instructions keep the working words as {a, b, e, f} and {c, d, g, h}.
  __m128i dcba = LoadState(state, 0xB1);
  __m128i hgfe = LoadState(state + 4, 0x1B);
  __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);
  for (; count != 0; --count, blocks += 64) {
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    __m128i w[4];
    LoadBlock(blocks, swap, w);
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      if (g >= 4) {
        // Words 4g .. 4g + 3 from the four vectors before them, replacing the oldest.
        __m128i mixed = _mm_add_epi32(_mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]),
                                      _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4));
        w[g & 3] = _mm_sha256msg2_epu32(mixed, w[(g + 3) & 3]);
      }
      __m128i words = _mm_add_epi32(
          w[g & 3], _mm_load_si128(reinterpret_cast<const __m128i *>(kSha256K + 4 * g)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(words, 0x0E));
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

#else

bool gShaExtensionsInUse = false;

bool UseShaExtensions(bool enabled) {
  return false;
}

void Sha1BlocksWithShaExtensions(uint32_t state[5], const uint8_t *blocks, size_t count) {}
void Sha256BlocksWithShaExtensions(uint32_t state[8], const uint8_t *blocks, size_t count) {}

#endif

}  // namespace qd_digest
