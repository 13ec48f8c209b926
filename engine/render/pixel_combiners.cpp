// The 50 combiners over opaque destinations. Each ink is a per-pixel function X(S, D); one frame
// walks the rows and lerps X towards D by the opacity. Word-wide helpers work on two channels at
// once (red with blue, alpha with green) in 16-bit lanes.
#include "engine/render/pixel_combiners.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr uint32_t kLanes = 0x00ff00ff;

// R applied to both 16-bit lanes of t; each lane must hold at most 65407.
inline uint32_t Divide255Lanes(uint32_t t) {
  uint32_t u = t + 0x00800080;
  return ((u + ((u >> 8) & kLanes)) >> 8) & kLanes;
}

// Every channel c of the word becomes R(c * f), f in 0..255.
inline uint32_t ScaleWord(uint32_t word, uint32_t f) {
  return Divide255Lanes((word & kLanes) * f) | (Divide255Lanes(((word >> 8) & kLanes) * f) << 8);
}

// Every channel becomes R(x * o + d * (255 - o)).
inline uint32_t LerpWord(uint32_t x, uint32_t d, uint32_t o) {
  uint32_t p = 255 - o;
  uint32_t low = (x & kLanes) * o + (d & kLanes) * p;
  uint32_t high = ((x >> 8) & kLanes) * o + ((d >> 8) & kLanes) * p;
  return Divide255Lanes(low) | (Divide255Lanes(high) << 8);
}

inline uint32_t Channel(uint32_t word, int shift) { return (word >> shift) & 0xff; }
inline uint32_t Alpha(uint32_t word) { return word >> 24; }

// The word whose channels are f(channel of a, channel of b), colour channels only.
template <typename F>
inline uint32_t MapColour(uint32_t a, uint32_t b, F f) {
  uint32_t r = 0;
  for (int shift = 0; shift < 24; shift += 8)
    r |= (uint32_t(f(Channel(a, shift), Channel(b, shift))) & 0xff) << shift;
  return r;
}

// The un-premultiplied source: S itself when opaque, otherwise each colour c * 255 / Sa
// truncated to 8 bits with the alpha byte 0. Sa is not 0.
inline uint32_t Unpremultiply(uint32_t s) {
  uint32_t sa = Alpha(s);
  if (sa == 255) return s;
  return MapColour(s, 0, [sa](uint32_t c, uint32_t) { return c * 255 / sa; });
}

// The combining frame: rows by stride, opacity 0 returns, opacity 255 stores X as it is.
template <uint32_t (*Ink)(uint32_t, uint32_t)>
void Combine(uint32_t *dst, int32_t dst_stride, const uint32_t *src, uint32_t src_stride,
             uint32_t width, uint32_t height, uint8_t opacity) {
  if (opacity == 0) return;
  const ptrdiff_t dst_step = dst_stride / 4;
  const ptrdiff_t src_step = src_stride / 4;
  for (uint32_t y = 0; y < height; y++, dst += dst_step, src += src_step) {
    if (opacity == 255) {
      for (uint32_t x = 0; x < width; x++) dst[x] = Ink(src[x], dst[x]);
    } else {
      for (uint32_t x = 0; x < width; x++) dst[x] = LerpWord(Ink(src[x], dst[x]), dst[x], opacity);
    }
  }
}

// Four pixels at a time in 16-bit lanes, with the same rounding as the word-wide helpers.
inline __m128i Divide255Lanes16(__m128i t) {
  __m128i u = _mm_add_epi16(t, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
}

// Every channel of the two pixels in 16-bit lanes times its factor lane, rounded.
inline __m128i ScaleLanes(__m128i pixels, __m128i factors) {
  return Divide255Lanes16(_mm_mullo_epi16(pixels, factors));
}

// Each pixel's alpha lane copied into its four lanes.
inline __m128i SpreadAlpha(__m128i lanes) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xff), 0xff);
}

// S + R(D * (255 - Sa)) for four pixels, with S first scaled by the opacity when it is not 255.
// The final add is a 32-bit add, as the one-pixel form does.
inline __m128i SourceOverFour(__m128i s, __m128i d, __m128i opacity, bool scaled) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  __m128i s_low = _mm_unpacklo_epi8(s, zero), s_high = _mm_unpackhi_epi8(s, zero);
  if (scaled) {
    s_low = ScaleLanes(s_low, opacity);
    s_high = ScaleLanes(s_high, opacity);
    s = _mm_packus_epi16(s_low, s_high);
  }
  __m128i d_low = ScaleLanes(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, SpreadAlpha(s_low)));
  __m128i d_high =
      ScaleLanes(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, SpreadAlpha(s_high)));
  return _mm_add_epi32(s, _mm_packus_epi16(d_low, d_high));
}

inline uint32_t SourceOverOne(uint32_t s, uint32_t d, uint8_t opacity) {
  if (opacity != 255) s = ScaleWord(s, opacity);
  return s + ScaleWord(d, 255 - Alpha(s));
}

// Source-over: opacity scales the source. A run of clear sources leaves D as it is and a run of
// opaque ones replaces it, which is what the formula gives for them too; runs of sixteen are
// tested first, as tiles of controls are mostly one or the other.
void CombineSourceOver(uint32_t *dst, int32_t dst_stride, const uint32_t *src,
                       uint32_t src_stride, uint32_t width, uint32_t height, uint8_t opacity) {
  if (opacity == 0) return;
  const ptrdiff_t dst_step = dst_stride / 4;
  const ptrdiff_t src_step = src_stride / 4;
  const bool scaled = opacity != 255;
  const __m128i factor = _mm_set1_epi16(opacity), alphas = _mm_set1_epi32(int32_t(0xff000000));
  // Four pixels: clear ones are skipped, opaque ones stored, the others blended. Clear and
  // opaque ones side by side, as at the edge of a control, keep D or replace it lane by lane.
  auto four = [&](uint32_t *to, const uint32_t *from) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    const __m128i clear = _mm_cmpeq_epi32(s, _mm_setzero_si128());
    const int clear_mask = _mm_movemask_epi8(clear);
    if (clear_mask == 0xffff) return;
    __m128i *d = reinterpret_cast<__m128i *>(to);
    if (!scaled) {
      const __m128i opaque = _mm_cmpeq_epi32(_mm_and_si128(s, alphas), alphas);
      const int opaque_mask = _mm_movemask_epi8(opaque);
      if (opaque_mask == 0xffff) return _mm_storeu_si128(d, s);
      if ((opaque_mask | clear_mask) == 0xffff)
        return _mm_storeu_si128(
            d, _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, _mm_loadu_si128(d))));
    }
    _mm_storeu_si128(d, SourceOverFour(s, _mm_loadu_si128(d), factor, scaled));
  };
  for (uint32_t y = 0; y < height; y++, dst += dst_step, src += src_step) {
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
      const __m128i *from = reinterpret_cast<const __m128i *>(src + x);
      const __m128i a = _mm_loadu_si128(from), b = _mm_loadu_si128(from + 1);
      const __m128i c = _mm_loadu_si128(from + 2), d = _mm_loadu_si128(from + 3);
      const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff) continue;
      const __m128i all = _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d));
      if (!scaled &&
          _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphas), alphas)) == 0xffff) {
        __m128i *to = reinterpret_cast<__m128i *>(dst + x);
        _mm_storeu_si128(to, a), _mm_storeu_si128(to + 1, b);
        _mm_storeu_si128(to + 2, c), _mm_storeu_si128(to + 3, d);
        continue;
      }
      for (uint32_t k = 0; k < 16; k += 4) four(dst + x + k, src + x + k);
    }
    for (; x + 4 <= width; x += 4) four(dst + x, src + x);
    for (; x < width; x++)
      if (src[x] != 0) dst[x] = SourceOverOne(src[x], dst[x], opacity);
  }
}

// Raster inks: the colour function B(Cs, Cd) over the un-premultiplied source, laid over D by
// the source's coverage.
template <uint32_t (*Colour)(uint32_t, uint32_t, uint32_t)>
uint32_t RasterInk(uint32_t s, uint32_t d) {
  uint32_t sa = Alpha(s);
  if (sa == 0) return d;
  uint32_t u = Unpremultiply(s);
  uint32_t b = (Colour(u & 0xffffff, d & 0xffffff, u) & 0xffffff) | 0xff000000;
  return sa == 255 ? b : LerpWord(b, d, sa);
}

uint32_t ColourClear(uint32_t, uint32_t, uint32_t) { return 0; }
uint32_t ColourAnd(uint32_t s, uint32_t d, uint32_t) { return s & d; }
uint32_t ColourAndReverse(uint32_t s, uint32_t d, uint32_t) { return s & ~d; }
uint32_t ColourNotAnd(uint32_t s, uint32_t d, uint32_t) { return ~s & d; }
uint32_t ColourNoop(uint32_t, uint32_t d, uint32_t) { return d; }
uint32_t ColourXor(uint32_t s, uint32_t d, uint32_t) { return s ^ d; }
uint32_t ColourOr(uint32_t s, uint32_t d, uint32_t) { return s | d; }
uint32_t ColourNotOr(uint32_t s, uint32_t d, uint32_t) { return ~(s | d); }
uint32_t ColourNotXor(uint32_t s, uint32_t d, uint32_t) { return ~(s ^ d); }
uint32_t ColourReverse(uint32_t, uint32_t d, uint32_t) { return ~d; }
uint32_t ColourOrReverse(uint32_t s, uint32_t d, uint32_t) { return s | ~d; }
uint32_t ColourNotCopy(uint32_t s, uint32_t, uint32_t) { return ~s; }
uint32_t ColourNotSrcOr(uint32_t s, uint32_t d, uint32_t) { return ~s | d; }
uint32_t ColourNotAndBoth(uint32_t s, uint32_t d, uint32_t) { return ~(s & d); }
uint32_t ColourSet(uint32_t, uint32_t, uint32_t) { return 0xffffff; }
uint32_t ColourBlend(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return (a + b) >> 1; });
}
uint32_t ColourAddPin(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return std::min(a + b, 255u); });
}
uint32_t ColourAddOver(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return a + b; });
}
uint32_t ColourSubPin(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return a > b ? a - b : 0; });
}
// The transparent key is the word 0: only a translucent black source matches it.
uint32_t ColourTransparent(uint32_t s, uint32_t d, uint32_t unpremultiplied) {
  return unpremultiplied == 0 ? d : s;
}
uint32_t ColourAddMax(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return std::max(a, b); });
}
uint32_t ColourSubOver(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return a - b; });
}
uint32_t ColourAdMin(uint32_t s, uint32_t d, uint32_t) {
  return MapColour(s, d, [](uint32_t a, uint32_t b) { return std::min(a, b); });
}

// Porter-Duff operators.
uint32_t InkBlendClear(uint32_t, uint32_t) { return 0; }
uint32_t InkBlendSrc(uint32_t s, uint32_t) { return s; }
uint32_t InkBlendDst(uint32_t, uint32_t d) { return d; }
uint32_t InkBlendDstIn(uint32_t s, uint32_t d) { return ScaleWord(d, Alpha(s)); }
uint32_t InkBlendDstOut(uint32_t s, uint32_t d) { return ScaleWord(d, 255 - Alpha(s)); }
uint32_t InkBlendSrcAtop(uint32_t s, uint32_t d) { return s + ScaleWord(d, 255 - Alpha(s)); }
uint32_t InkBlendPlus(uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8)
    r |= std::min(Channel(s, shift) + Channel(d, shift), 255u) << shift;
  return r;
}

// Separable blend modes: the colour channel from s, d and Sa; alpha Sa + Da - R(Sa * Da).
template <int32_t (*Blend)(int32_t, int32_t, int32_t)>
uint32_t SeparableInk(uint32_t s, uint32_t d) {
  int32_t sa = int32_t(Alpha(s));
  uint32_t r = 0;
  for (int shift = 0; shift < 24; shift += 8)
    r |= (uint32_t(Blend(int32_t(Channel(s, shift)), int32_t(Channel(d, shift)), sa)) & 0xff)
         << shift;
  uint32_t da = Alpha(d);
  uint32_t alpha = uint32_t(sa) + da - QdDivide255(uint32_t(sa) * da);
  return r | ((alpha & 0xff) << 24);
}

// R of a sum kept in 16 bits, as the word-wide forms hold it.
inline int32_t Round16(int32_t t) { return int32_t(QdDivide255(uint32_t(t) & 0xffff)); }

int32_t BlendOverlay(int32_t s, int32_t d, int32_t sa) {
  int32_t v = d < 128 ? 2 * s * d : 255 * sa - 2 * (255 - d) * (sa - s);
  return Round16(d * (255 - sa) + v);
}
int32_t BlendDarken(int32_t s, int32_t d, int32_t sa) {
  return Round16(d * (255 - sa) + std::min(d * sa, 255 * s));
}
int32_t BlendLighten(int32_t s, int32_t d, int32_t sa) {
  return Round16(d * (255 - sa) + std::max(d * sa, 255 * s));
}
int32_t BlendDodge(int32_t s, int32_t d, int32_t sa) {
  int32_t a;
  if (255 * s + d * sa < 255 * sa)
    a = sa == s ? 0 : sa * (d * sa) / (sa - s);
  else
    a = 255 * sa;
  return Round16(d * (255 - sa) + a);
}
int32_t BlendBurn(int32_t s, int32_t d, int32_t sa) {
  int32_t a = 0;
  if (255 * sa < 255 * s + d * sa && s != 0) a = sa * (255 * s + d * sa - 255 * sa) / s;
  return Round16(d * (255 - sa) + a);
}
int32_t BlendHardLight(int32_t s, int32_t d, int32_t sa) {
  int32_t v = 2 * s < sa ? 2 * s * d : 255 * sa - 2 * (255 - d) * (sa - s);
  return Round16(d * (255 - sa) + v);
}
// Soft light in its usual form on the un-premultiplied source colour cs = s / Sa and the
// opaque destination cb = d / 255: v = 255 * Sa * B(cs, cb), which keeps the sum in 0..65025.
int32_t BlendSoftLight(int32_t s, int32_t d, int32_t sa) {
  int32_t v = 0;
  if (sa != 0) {
    double cs = std::min(1.0, double(s) / sa), cb = d / 255.0;
    double b;
    if (cs <= 0.5) {
      b = cb - (1 - 2 * cs) * cb * (1 - cb);
    } else {
      double dc = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
      b = cb + (2 * cs - 1) * (dc - cb);
    }
    v = std::clamp(int32_t(std::floor(255.0 * sa * b + 0.5)), 0, 255 * sa);
  }
  return Round16(d * (255 - sa) + v);
}
int32_t BlendDifference(int32_t s, int32_t d, int32_t sa) {
  return s + d - 2 * Round16(std::min(d * sa, 255 * s));
}
int32_t BlendExclusion(int32_t s, int32_t d, int32_t sa) {
  return Round16(s * (255 - d) + d * (sa - s) + d * (255 - sa));
}

uint32_t InkBlendMultiply(uint32_t s, uint32_t d) {
  uint32_t sa = Alpha(s), da = Alpha(d);
  uint32_t r = MapColour(s, d, [sa](uint32_t a, uint32_t b) {
    return QdDivide255(a * b) + QdDivide255(b * (255 - sa));
  });
  uint32_t alpha = QdDivide255(sa * da) + QdDivide255(da * (255 - sa));
  return r | ((alpha & 0xff) << 24);
}
uint32_t InkBlendScreen(uint32_t s, uint32_t d) {
  uint32_t sa = Alpha(s), da = Alpha(d);
  uint32_t r = MapColour(s, d, [](uint32_t a, uint32_t b) { return b + QdDivide255((255 - b) * a); });
  uint32_t alpha = da + QdDivide255((255 - da) * sa);
  return r | ((alpha & 0xff) << 24);
}

template <uint32_t (*Colour)(uint32_t, uint32_t, uint32_t)>
constexpr QdPixelCombiner kRaster = Combine<RasterInk<Colour>>;
template <int32_t (*Blend)(int32_t, int32_t, int32_t)>
constexpr QdPixelCombiner kSeparable = Combine<SeparableInk<Blend>>;

}  // namespace

const QdPixelCombiner kQdOpaqueDestinationCombiners[kQdInkCount] = {
    kRaster<ColourClear>,           // 0 clear
    kRaster<ColourAnd>,             // 1 srcAnd
    kRaster<ColourAndReverse>,      // 2 srcAndReverse
    CombineSourceOver,              // 3 srcCopy
    kRaster<ColourNotAnd>,          // 4 notSrcAnd
    kRaster<ColourNoop>,            // 5 noop
    kRaster<ColourXor>,             // 6 srcXor
    kRaster<ColourOr>,              // 7 srcOr
    kRaster<ColourNotOr>,           // 8 notSrcAndReverse
    kRaster<ColourNotXor>,          // 9 notSrcXor
    kRaster<ColourReverse>,         // 10 reverse
    kRaster<ColourOrReverse>,       // 11 srcOrReverse
    kRaster<ColourNotCopy>,         // 12 notSrcCopy
    kRaster<ColourNotSrcOr>,        // 13 notSrcOr
    kRaster<ColourNotAndBoth>,      // 14 notSrcOrReverse
    kRaster<ColourSet>,             // 15 set
    kRaster<ColourAndReverse>,      // 16 srcBic
    kRaster<ColourAnd>,             // 17 notSrcBic
    kRaster<ColourBlend>,           // 18 blend
    kRaster<ColourAddPin>,          // 19 addpin
    kRaster<ColourAddOver>,         // 20 addOver
    kRaster<ColourSubPin>,          // 21 subPin
    kRaster<ColourTransparent>,     // 22 transparent
    kRaster<ColourAddMax>,          // 23 addMax
    kRaster<ColourSubOver>,         // 24 subOver
    kRaster<ColourAdMin>,           // 25 adMin
    Combine<InkBlendClear>,         // 26 blendClear
    Combine<InkBlendSrc>,           // 27 blendSrc
    Combine<InkBlendDst>,           // 28 blendDst
    CombineSourceOver,              // 29 blendSrcOver
    Combine<InkBlendDst>,           // 30 blendDstOver
    Combine<InkBlendSrc>,           // 31 blendSrcIn
    Combine<InkBlendDstIn>,         // 32 blendDstIn
    Combine<InkBlendClear>,         // 33 blendSrcOut
    Combine<InkBlendDstOut>,        // 34 blendDstOut
    Combine<InkBlendSrcAtop>,       // 35 blendSrcAtop
    Combine<InkBlendDstIn>,         // 36 blendDstAtop
    Combine<InkBlendDstOut>,        // 37 blendXor
    Combine<InkBlendPlus>,          // 38 blendPlus
    Combine<InkBlendMultiply>,      // 39 blendMultiply
    Combine<InkBlendScreen>,        // 40 blendScreen
    kSeparable<BlendOverlay>,       // 41 blendOverlay
    kSeparable<BlendDarken>,        // 42 blendDarken
    kSeparable<BlendLighten>,       // 43 blendLighten
    kSeparable<BlendDodge>,         // 44 blendDodge
    kSeparable<BlendBurn>,          // 45 blendBurn
    kSeparable<BlendHardLight>,     // 46 blendHardLight
    kSeparable<BlendSoftLight>,     // 47 blendSoftLight
    kSeparable<BlendDifference>,    // 48 blendDifference
    kSeparable<BlendExclusion>,     // 49 blendExclusion
};

void QdCombineSourceOverStraight(uint32_t *dst, int32_t dst_stride, const uint32_t *src,
                                 uint32_t src_stride, uint32_t width, uint32_t height,
                                 uint8_t opacity) {
  if (opacity == 0) return;
  const ptrdiff_t dst_step = dst_stride / 4;
  const ptrdiff_t src_step = src_stride / 4;
  for (uint32_t y = 0; y < height; y++, dst += dst_step, src += src_step) {
    for (uint32_t x = 0; x < width; x++) {
      uint32_t s = src[x], d = dst[x];
      uint32_t sa = Alpha(s);
      if (sa == 0) continue;
      uint32_t l = opacity == 255 ? sa : QdDivide255(sa * opacity);
      uint32_t colour = LerpWord(s, d, l) & 0xffffff;
      uint32_t alpha = QdDivide255(Alpha(d) * (255 - l) + 255 * l);
      dst[x] = colour | (alpha << 24);
    }
  }
}
