// The pixel combiners against a plain per-channel model of every ink, and their frame: opacity,
// strides and the straight-alpha source-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/render/render.h"

namespace {

// Division by 255 rounded to nearest, in floating point.
int Rf(int t) { return int(std::floor(t / 255.0 + 0.5)); }

// Channels are held as int, not bytes, so that sums and differences can leave 0 to 255 before Join
// brings them back.
struct Px {
  int c[4];  // blue, green, red, alpha
};

Px Split(uint32_t w) { return {{int(w & 255), int(w >> 8 & 255), int(w >> 16 & 255), int(w >> 24)}}; }
// Keeps only the low eight bits of a channel, so a value out of range wraps instead of being
// pinned: 260 becomes 4 and −16 becomes 240.
uint32_t Join(const Px &p) {
  uint32_t w = 0;
  for (int i = 0; i < 4; i++) w |= uint32_t(p.c[i] & 255) << (8 * i);
  return w;
}

// Takes a premultiplied source channel and an opaque destination channel, and returns the blend
// multiplied by 255 × sa, so that the caller can add its own term and round only once. A clear
// source returns 0 early, which also avoids dividing by sa.
int SoftLight(int s, int d, int sa) {
  if (sa == 0) return 0;
  double cs = std::min(1.0, double(s) / sa), cb = d / 255.0, b;
  if (cs <= 0.5) {
    b = cb - (1 - 2 * cs) * cb * (1 - cb);
  } else {
    // The two curves meet at 0.25, where both give 0.5, so there is no step between them.
    double dc = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
    b = cb + (2 * cs - 1) * (dc - cb);
  }
  return std::clamp(int(std::floor(255.0 * sa * b + 0.5)), 0, 255 * sa);
}

// The colour function of a raster ink on one 8-bit channel.
int RasterColour(int ink, int cs, int cd) {
  // Results may lie outside a byte: complements are negative, and inks 20 and 24 can run over or
  // under. The caller masks with 255, so 0x10 − 0x20 becomes 0xf0. Inks 3 and 22 have no case
  // because Model handles them itself.
  switch (ink) {
    case 0: return 0;
    case 1: case 17: return cs & cd;
    case 2: case 16: return cs & ~cd;
    case 4: return ~cs & cd;
    case 5: return cd;
    case 6: return cs ^ cd;
    case 7: return cs | cd;
    case 8: return ~(cs | cd);
    case 9: return ~(cs ^ cd);
    case 10: return ~cd;
    case 11: return cs | ~cd;
    case 12: return ~cs;
    case 13: return ~cs | cd;
    case 14: return ~(cs & cd);
    case 15: return 255;
    case 18: return (cs + cd) >> 1;
    case 19: return std::min(cs + cd, 255);
    case 20: return cs + cd;
    case 21: return std::max(cs - cd, 0);
    case 23: return std::max(cs, cd);
    case 24: return cs - cd;
    case 25: return std::min(cs, cd);
  }
  return 0;
}

int SeparableColour(int ink, int s, int d, int sa) {
  // The share of the destination that shows through the source, scaled by 255. Most cases add a
  // blend term on the same scale and divide once with Rf, since rounding the two parts separately
  // could be off by one.
  int base = d * (255 - sa);
  switch (ink) {
    // The choice between darkening and lightening rests on the destination here; ink 46 uses the
    // same two formulas but chooses by the source, with 2 × s < sa.
    case 41: return Rf(base + (d < 128 ? 2 * s * d : 255 * sa - 2 * (255 - d) * (sa - s)));
    case 42: return Rf(base + std::min(d * sa, 255 * s));
    case 43: return Rf(base + std::max(d * sa, 255 * s));
    case 44: {
      // The first test asks whether the quotient stays below full; otherwise the term is pinned at
      // 255 × sa. With sa = 255, s = 128 and d = 64 it holds, and 64 / (1 − 128/255) gives about
      // 128.5. The integer division truncates before Rf rounds, and the order matters for an exact
      // match.
      int a = 255 * s + d * sa < 255 * sa ? (sa == s ? 0 : sa * d * sa / (sa - s)) : 255 * sa;
      return Rf(base + a);
    }
    case 45: {
      // This mirrors ink 44: the term is 0 until source and destination together exceed full. With
      // sa = 255, s = 128 and d = 192 the excess is 65, and 255 × 65 / 128 gives about 129.
      int a = 255 * sa < 255 * s + d * sa && s != 0 ? sa * (255 * s + d * sa - 255 * sa) / s : 0;
      return Rf(base + a);
    }
    case 46: return Rf(base + (2 * s < sa ? 2 * s * d : 255 * sa - 2 * (255 - d) * (sa - s)));
    case 47: return Rf(base + SoftLight(s, d, sa));
    // Already on the 0 to 255 scale, so neither base nor an outer Rf applies.
    case 48: return s + d - 2 * Rf(std::min(d * sa, 255 * s));
    case 49: return Rf(s * (255 - d) + d * (sa - s) + base);
  }
  return 0;
}

// X of the ink before the opacity, or the final pixel for source-over.
uint32_t Model(int ink, uint32_t sw, uint32_t dw, int o) {
  // x starts as the destination, so a raster ink with a clear source leaves the pixel as it was.
  Px s = Split(sw), d = Split(dw), x = d;
  int sa = s.c[3], da = d.c[3];
  // Source-over fades the source by the opacity before combining and returns here, whereas the
  // other inks mix the finished result with the destination at the end. White at opacity 128 over
  // opaque black becomes 128 in every channel, and alpha is 128 + 127 = 255.
  if (ink == 3 || ink == 29) {
    if (sw == 0) return dw;
    if (o < 255)
      for (int &c : s.c) c = Rf(c * o);
    for (int i = 0; i < 4; i++) x.c[i] = s.c[i] + Rf(d.c[i] * (255 - s.c[3]));
    return Join(x);
  }
  if (ink <= 25) {
    if (sa != 0) {
      Px u = s;
      if (sa != 255) {
        // Raster inks work on straight colour, so the premultiplication is undone with truncation:
        // 64 at alpha 128 gives 64 × 255 / 128 = 127.
        for (int i = 0; i < 3; i++) u.c[i] = (s.c[i] * 255 / sa) & 255;
        // Clearing alpha lets the key test below look at colour alone for a translucent source. An
        // opaque source keeps its 255, so opaque black is never the key and is painted, while
        // black at alpha 128 is skipped.
        u.c[3] = 0;
      }
      bool key = Join(u) == 0;
      for (int i = 0; i < 3; i++) {
        int b = ink == 22 ? (key ? d.c[i] : u.c[i]) : RasterColour(ink, u.c[i], d.c[i]) & 255;
        // The ink's colour is weighted by the source alpha against the old destination, so a
        // translucent source applies the ink only in part.
        x.c[i] = Rf(b * sa + d.c[i] * (255 - sa));
      }
      x.c[3] = Rf(255 * sa + da * (255 - sa));
    }
  } else {
    // These inks run over alpha as well as colour. The formulas leave out the destination alpha as
    // if it were 255, and the combiners are held to that even where the test gives them a
    // destination that is not opaque.
    for (int i = 0; i < 4; i++) {
      int sc = s.c[i], dc = d.c[i];
      switch (ink) {
        case 26: case 33: x.c[i] = 0; break;
        case 27: case 31: x.c[i] = sc; break;
        case 28: case 30: x.c[i] = dc; break;
        case 32: case 36: x.c[i] = Rf(dc * sa); break;
        case 34: case 37: x.c[i] = Rf(dc * (255 - sa)); break;
        case 35: x.c[i] = sc + Rf(dc * (255 - sa)); break;
        case 38: x.c[i] = std::min(sc + dc, 255); break;
        case 39: x.c[i] = Rf(sc * dc) + Rf(dc * (255 - sa)); break;
        case 40: x.c[i] = dc + Rf((255 - dc) * sc); break;
        // For the remaining inks alpha is the usual union of the two coverages, and only the
        // colours go through the ink's own function.
        default: x.c[i] = i == 3 ? sa + da - Rf(sa * da) : SeparableColour(ink, sc, dc, sa);
      }
    }
  }
  if (o == 255) return Join(x);
  // Joining and splitting first wraps the channels to bytes, so the fade starts from the pixel
  // that would have been stored at full opacity.
  Px r = Split(Join(x));
  for (int i = 0; i < 4; i++) r.c[i] = Rf(r.c[i] * o + d.c[i] * (255 - o));
  return Join(r);
}

// Colours are drawn from 0 to a, which keeps the pixel validly premultiplied. Unless opaque is
// asked for, one pick in eight is fully clear and one is fully opaque, so both extremes turn up
// often.
uint32_t RandomPixel(std::mt19937 &rng, bool opaque) {
  int pick = int(rng() % 8);
  int a = opaque ? 255 : pick == 0 ? 0 : pick == 1 ? 255 : int(rng() % 256);
  Px p{{int(rng() % (a + 1)), int(rng() % (a + 1)), int(rng() % (a + 1)), a}};
  return Join(p);
}

TEST(PixelCombiners, EveryInkMatchesThePerChannelModel) {
  std::mt19937 rng(1234);
  const int kPixels = 4096;
  for (int ink = 0; ink < int(kQdInkCount); ink++) {
    for (int o : {255, 128, 1, 77}) {
      std::vector<uint32_t> src(kPixels), dst(kPixels), before;
      for (int i = 0; i < kPixels; i++) {
        src[i] = RandomPixel(rng, false);
        // Three destinations in four are opaque; every fourth has a random alpha.
        dst[i] = RandomPixel(rng, i % 4 != 0);
      }
      // The combiner writes over dst, so the model needs this copy of the old pixels.
      before = dst;
      kQdOpaqueDestinationCombiners[ink](dst.data(), 64 * 4, src.data(), 64 * 4, 64, 64,
                                         uint8_t(o));
      for (int i = 0; i < kPixels; i++) {
        ASSERT_EQ(dst[i], Model(ink, src[i], before[i], o))
            << "ink " << ink << " opacity " << o << " source " << std::hex << src[i]
            << " destination " << before[i];
      }
    }
  }
}

// Source-over takes runs of clear and of opaque sources in wide steps: rows of runs, runs cut
// by one other pixel, and a width that leaves tails must still match the model.
TEST(PixelCombiners, SourceOverRunsMatchTheModel) {
  std::mt19937 rng(99);
  // A width of 53 is 3 × 16 + 5, so a step of 4, 8 or 16 pixels leaves a remainder at the end of
  // each row.
  const int kWidth = 53, kHeight = 7;
  std::vector<uint32_t> src(kWidth * kHeight), dst(kWidth * kHeight);
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      uint32_t &p = src[y * kWidth + x];
      switch (y) {
        case 0: p = 0; break;
        case 1: p = RandomPixel(rng, true); break;
        case 2: p = x == 20 ? 0x80402010u : 0; break;
        case 3: p = x == 40 ? 0 : RandomPixel(rng, true); break;
        case 4: p = x < 16 ? 0 : x < 32 ? RandomPixel(rng, true) : RandomPixel(rng, false); break;
        // Clear and opaque pixels side by side, and one translucent pixel among opaque ones.
        case 6: p = x % 8 < 4 ? (x % 2 == 0 ? 0 : RandomPixel(rng, true))
                              : (x % 8 == 5 ? 0x80402010u : RandomPixel(rng, true)); break;
        default: p = RandomPixel(rng, false);
      }
      dst[y * kWidth + x] = RandomPixel(rng, true);
    }
  for (int ink : {int(kQdInkSrcCopy), 29})
    for (int o : {255, 128}) {
      std::vector<uint32_t> out = dst;
      kQdOpaqueDestinationCombiners[ink](out.data(), kWidth * 4, src.data(), kWidth * 4, kWidth,
                                         kHeight, uint8_t(o));
      for (int i = 0; i < kWidth * kHeight; i++)
        ASSERT_EQ(out[i], Model(ink, src[i], dst[i], o)) << "ink " << ink << " opacity " << o
                                                         << " pixel " << i;
    }
}

// Both pixels are passed by value, so the combiner overwrites a local copy and the caller's
// destination is left alone.
uint32_t CombineOne(int ink, uint32_t s, uint32_t d, uint8_t o = 255) {
  kQdOpaqueDestinationCombiners[ink](&d, 4, &s, 4, 1, 1, o);
  return d;
}

TEST(PixelCombiners, NamedCases) {
  struct Case {
    int ink;
    uint32_t source, destination, expected;
    uint8_t opacity;
  } cases[] = {
      {kQdInkSrcCopy, 0xffffffff, 0xff000000, 0xff808080, 128},
      {kQdInkSrcCopy, 0x00102030, 0xff000000, 0xff102030, 255},  // alpha 0, colour added
      {kQdInkTransparent, 0x80000000, 0xff405060, 0xff405060, 255},
      {kQdInkTransparent, 0xff000000, 0xff405060, 0xff000000, 255},
      {kQdInkAddPin, 0xffffffff, 0xffffffff, 0xffffffff, 255},
      {kQdInkSubPin, 0xff102030, 0xff203040, 0xff000000, 255},
      {kQdInkSubOver, 0xff102030, 0xff203040, 0xfff0f0f0, 255},
      {kQdInkBlendClear, 0xff123456, 0xff654321, 0x00000000, 255},
      {kQdInkBlendDstOver, 0xff123456, 0xff654321, 0xff654321, 255},
      {kQdInkBlendPlus, 0x80808080, 0xc0c0c0c0, 0xffffffff, 255},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CombineOne(c.ink, c.source, c.destination, c.opacity), c.expected) << c.ink;
  // At opacity 0 every ink must give back the destination exactly, even those that would clear it.
  for (int ink = 0; ink < int(kQdInkCount); ink++)
    EXPECT_EQ(CombineOne(ink, 0xff123456, 0xff654321, 0), 0xff654321u) << ink;
}

TEST(PixelCombiners, NegativeDestinationStrideWalksUpwards) {
  uint32_t dst[3] = {0xff000000, 0xff000000, 0xff000000};
  uint32_t src[3] = {0xff111111, 0xff222222, 0xff333333};
  // The destination starts at its last pixel and steps back four bytes a row while the source
  // moves forward, so the rows come out in reverse order.
  kQdOpaqueDestinationCombiners[kQdInkSrcCopy](&dst[2], -4, src, 4, 1, 3, 255);
  EXPECT_EQ(dst[2], 0xff111111u);
  EXPECT_EQ(dst[1], 0xff222222u);
  EXPECT_EQ(dst[0], 0xff333333u);
}

TEST(PixelCombiners, StraightSourceOver) {
  uint32_t d = 0xff000000, s = 0x80ffffff;
  // The source colour is not premultiplied, so white at alpha 128 adds 128 over black; taken as
  // premultiplied it would add 255.
  QdCombineSourceOverStraight(&d, 4, &s, 4, 1, 1, 255);
  EXPECT_EQ(d, 0xff808080u);
  d = 0x00000000, s = 0xff336699;
  QdCombineSourceOverStraight(&d, 4, &s, 4, 1, 1, 255);
  EXPECT_EQ(d, 0xff336699u);
  // The destination is still the last result. White with alpha 0 leaves it unchanged, unlike the
  // premultiplied source-over, which adds the colour of such a pixel.
  s = 0x00ffffff;
  QdCombineSourceOverStraight(&d, 4, &s, 4, 1, 1, 255);
  EXPECT_EQ(d, 0xff336699u);
}

}  // namespace
