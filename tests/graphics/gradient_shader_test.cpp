// The generalized gradient shader: interpolation weights, tiling, the gradient functions, the
// 2×2 filter, singular transforms and transforms too large for 32-bit arithmetic.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "graphics/gradient_shader.h"

namespace {

struct Ramp {
  QdGGradientRampRef ramp = nullptr;
  Ramp(std::vector<float> offsets, std::vector<QdGColor> colors) {
    QdGGradientRampCreate(offsets.data(), colors.data(), uint32_t(offsets.size()), &ramp);
  }
  ~Ramp() { QdGGradientRampRelease(ramp); }
};

struct Context {
  QdGGradientShaderContext context;
  Context(const QdGGradientShaderSettings &settings, QdGAffineTransform device) {
    context.create(settings, device);
  }
  ~Context() { context.destroy(); }
  uint32_t colorAt(int64_t p) {
    uint64_t segment = 0;
    return QdGGradientColorAt(context.stops, context.stopCount, p, &segment);
  }
};

const QdGAffineTransform kIdentity = {1, 0, 0, 1, 0, 0};

TEST(GradientShader, WeightsComeFromThePrecomputedScale) {
  Ramp ramp({0, 1}, {0xFF000000, 0xFF0000FF});
  QdGGradientShaderSettings settings;
  settings.ramp = ramp.ramp;
  Context g(settings, kIdentity);
  EXPECT_EQ(g.context.stops[0].scale, 65280u);
  EXPECT_EQ(g.colorAt(32767) & 255, 127u);
  EXPECT_EQ(g.colorAt(65534) & 255, 254u);
  EXPECT_EQ(g.colorAt(65535), 0xFF0000FFu);
  EXPECT_EQ(g.colorAt(70000), 0xFF0000FFu);
}

TEST(GradientShader, StopsSharingAPositionSplitThere) {
  Ramp ramp({0.5f, 0.5f}, {0xFFFF0000, 0xFF00FF00});
  QdGGradientShaderSettings settings;
  settings.ramp = ramp.ramp;
  Context g(settings, kIdentity);
  EXPECT_EQ(g.context.stops[0].position, 32767);
  EXPECT_EQ(g.colorAt(32767), 0xFFFF0000u);
  EXPECT_EQ(g.colorAt(32768), 0xFF00FF00u);
}

TEST(GradientShader, TilingFoldsRepeatsAndWraps) {
  struct Case {
    int64_t p;
    uint32_t repeats;
    uint8_t flags;
    int64_t expected;
  } cases[] = {
      // Mirror without wrap: plain, reflected, plain, then the last colour.
      {10000, 3, kQdGGradientMirror, 30000},
      {30000, 3, kQdGGradientMirror, 65535 - (90000 % 65536)},
      {70000, 3, kQdGGradientMirror, 70000},
      {70000, 2, kQdGGradientMirror, -70000},
      // Repeats 0 behaves as 1.
      {1234, 1, kQdGGradientMirror, 1234},
      // Wrap without mirror.
      {65536 + 100, 1, kQdGGradientWrap, 100},
      {-1, 1, kQdGGradientWrap, 65535},
      // Mirror and wrap reflect on both sides of 0 (about -1/2).
      {-100, 1, kQdGGradientMirror | kQdGGradientWrap, 99},
      {65536 + 100, 1, kQdGGradientMirror | kQdGGradientWrap, 65535 - 100},
      // No mirror, no wrap: copies of the ramp inside [0, 1].
      {20000, 4, 0, 80000 % 65536},
      {-5, 4, 0, -5},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(QdGGradientTiledPosition(c.p, c.repeats, c.flags), c.expected)
        << c.p << " " << c.repeats << " " << int(c.flags);
  }
}

TEST(GradientShader, FunctionsGiveTheirPositions) {
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionSweep, 0, 100, false), 16383);
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionSweep, 100, 0, false), 0);
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionRadial, 3, 4, false), 5);
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionRadial, 65535, 1, false), 65536);
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionDiamond, -7, 5, false), 7);
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionXY, 65535, 100, false), 100);
  EXPECT_EQ(QdGGradientRawPosition(kQdGGradientFunctionSqrtXY, 4, -9, false), 6);
  int64_t spiral = QdGGradientRawPosition(kQdGGradientFunctionSpiral, 0, 1000, false);
  EXPECT_GE(spiral, 0);
  EXPECT_LT(spiral, 65535);
}

TEST(GradientShader, FilteringAveragesStraightColoursBeforePremultiplying) {
  // A linear gradient whose colour changes in the middle of each pixel: a hard edge between
  // opaque white and transparent black every half pixel, so each pixel sees two of each.
  Ramp ramp({0.5f, 0.5f}, {0xFFFFFFFF, 0x00000000});
  QdGGradientShaderSettings settings;
  settings.ramp = ramp.ramp;
  settings.filtered = true;
  settings.wrap = true;
  // One gradient length is one device pixel.
  Context g(settings, {1, 0, 0, 1, 0, 0});
  uint32_t span[4];
  g.context.shadeSpan(0, 0, span, 4);
  for (uint32_t pixel : span) {
    EXPECT_EQ(pixel >> 24, 127u);
    EXPECT_EQ(pixel & 255, 63u);
  }
}

TEST(GradientShader, ASingularTransformPaintsOneColour) {
  Ramp ramp({0, 1}, {0xFFFF0000, 0xFF0000FF});
  for (QdGAffineTransform t :
       {QdGAffineTransform{0, 0, 0, 0, 0, 0}, QdGAffineTransform{0.5f, 0, 0, 0.5f, 3, 3}}) {
    QdGGradientShaderSettings settings;
    settings.ramp = ramp.ramp;
    settings.transform = t;
    Context g(settings, kIdentity);
    uint32_t span[16];
    g.context.shadeSpan(-5, 7, span, 16);
    for (uint32_t pixel : span) EXPECT_EQ(pixel, span[0]);
  }
}

TEST(GradientShader, RowsInAnyOrderAndHugeTransformsAreSafe) {
  Ramp ramp({0, 0.3f, 1}, {0xFFFF0000, 0x8000FF00, 0xFF0000FF});
  for (int function = 0; function <= 6; function++) {
    QdGGradientShaderSettings settings;
    settings.ramp = ramp.ramp;
    settings.function = function;
    settings.transform = {40, 10, -5, 30, 20, 20};
    settings.repeats = 3;
    settings.mirror = function & 1;
    Context g(settings, kIdentity);
    uint32_t forward[3][8], backward[3][8];
    for (int y = 0; y < 3; y++) g.context.shadeSpan(0, y, forward[y], 8);
    for (int y = 2; y >= 0; y--) g.context.shadeSpan(0, y, backward[y], 8);
    EXPECT_EQ(memcmp(forward, backward, sizeof forward), 0) << function;

    settings.transform = {3e9f, -2e9f, 1e9f, 5e4f, 1e9f, -1e9f};
    settings.filtered = true;
    Context huge(settings, {1e6f, 0, 0, -1e6f, 1e8f, 1e8f});
    huge.context.shadeSpan(-1000000, 1000000, forward[0], 8);
  }
}

// The span procedures against the shader's pieces taken one point at a time, with the
// division by 255 written out: every function, plain and filtered, under tilings and
// transforms whose angles and roots land on many rounding boundaries.
uint32_t Reference(const QdGGradientShaderContext &g, int64_t u, int64_t v, uint64_t *segment) {
  u = std::clamp<int64_t>(u, INT32_MIN, INT32_MAX);
  v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
  int64_t p = QdGGradientRawPosition(g.function, u, v, g.flags & kQdGGradientWrap);
  p = QdGGradientTiledPosition(p, g.repeatCount, g.flags);
  return QdGGradientColorAt(g.stops, g.stopCount, p, segment);
}

uint32_t PremultiplyInTest(uint32_t c) {
  uint32_t a = c >> 24, result = a << 24;
  for (int shift = 0; shift < 24; shift += 8)
    result |= uint32_t(lround(((c >> shift) & 255) * a / 255.0)) << shift;
  return result;
}

TEST(GradientShader, InterpolationRoundsEachChannel) {
  const QdGColor low = 0x80FF7F01, high = 0xFF00FE40;
  Ramp ramp({0, 1}, {low, high});
  QdGGradientShaderSettings settings;
  settings.ramp = ramp.ramp;
  Context g(settings, kIdentity);
  for (int64_t p = 1; p < 65535; p += 97) {
    uint32_t w = (uint32_t(p) * g.context.stops[0].scale) >> 24, expected = 0;
    for (int shift = 0; shift < 32; shift += 8)
      expected |= uint32_t(lround(
                      (((high >> shift) & 255) * w + ((low >> shift) & 255) * (255 - w)) / 255.0))
                  << shift;
    ASSERT_EQ(g.colorAt(p), expected) << p;
  }
}

// One span of the context against the point-by-point definition.
void ExpectSpanAsDefined(const QdGGradientShaderContext &c, int32_t x, int32_t y, uint32_t count) {
  std::vector<uint32_t> span(count);
  const_cast<QdGGradientShaderContext &>(c).shadeSpan(x, y, span.data(), count);
  int64_t u_row = c.u0 + c.dudy * y, v_row = c.v0 + c.dvdy * y;
  uint64_t segment = 0;
  std::vector<uint32_t> expected(count);
  if (!(c.flags & kQdGGradientFiltered)) {
    for (uint32_t i = 0; i < count; i++)
      expected[i] = PremultiplyInTest(Reference(c, u_row + (int64_t(x) + i) * c.dudx,
                                                v_row + (int64_t(x) + i) * c.dvdx, &segment));
  } else {
    std::vector<uint32_t> rows[2];
    for (int s = 0; s < 2; s++)
      for (int64_t k = 2 * int64_t(x); k < 2 * (int64_t(x) + count); k++)
        rows[s].push_back(Reference(c, u_row + s * (c.dudy / 2) + k * (c.dudx / 2),
                                    v_row + s * (c.dvdy / 2) + k * (c.dvdx / 2), &segment));
    for (uint32_t i = 0; i < count; i++) {
      uint32_t average = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int s = 0; s < 2; s++)
          sum += ((rows[s][2 * i] >> shift) & 255) + ((rows[s][2 * i + 1] >> shift) & 255);
        average |= (sum / 4) << shift;
      }
      expected[i] = PremultiplyInTest(average);
    }
  }
  for (uint32_t i = 0; i < count; i++) ASSERT_EQ(span[i], expected[i]) << "pixel " << i;
}

TEST(GradientShader, SpansMatchThePointByPointDefinition) {
  // Inner stops that positions land on exactly (one shared by two stops), where the colour
  // depends on the direction the stop walk comes from; the first ramp is short enough for
  // per-segment tables, the second has too many stops and two of them close together.
  Ramp few({0, 0.25f, 0.25f, 0.6f, 1},
           {0xFFFF0000, 0x80FFFF00, 0x4000FF00, 0xFF00FFFF, 0x00102030});
  Ramp many({0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.501f, 0.7f, 0.8f, 1},
            {0xFFFF0000, 0x80FFFF00, 0x4000FF00, 0xFF00FFFF, 0x00102030, 0xFF000000, 0xFFFFFFFF,
             0x20406080, 0xC0123456, 0xFF00FF00});
  const QdGAffineTransform transforms[] = {{37.3f, 5.1f, -3.7f, 41.9f, 20.5f, 17.25f},
                                           {300, 0, 0, 300, 100, 80},
                                           {3000, 0, 0, 3000, 40, 40},
                                           {65535, 0, 0, 65535, 0, 0},
                                           {-3.5f, 2, 1.25f, 4, -2, 3}};
  for (const Ramp *ramp : {&few, &many})
    for (int function = 0; function <= 6; function++)
      for (uint8_t flags = 0; flags < 8; flags++)
        for (const QdGAffineTransform &t : transforms)
          for (bool table : {false, true}) {
            QdGGradientShaderSettings settings;
            settings.ramp = ramp->ramp;
            settings.function = function;
            settings.transform = t;
            settings.repeats = 1 + (flags & 1) * 2;
            settings.mirror = flags & 1;
            settings.wrap = flags & 2;
            settings.filtered = flags & 4;
            Context g(settings, kIdentity);
            if (table) {
              ASSERT_TRUE(g.context.prepareColorTable());
            }
            for (int32_t x : {-60, 5400, 16320})
              for (int32_t y = -70; y < 90; y += 37) {
                SCOPED_TRACE(testing::Message() << "stops " << ramp->ramp->count << " function "
                                                << function << " flags " << int(flags) << " table "
                                                << table << " at " << x << "," << y);
                // The short span leaves pixels over from the filter's groups of four.
                for (uint32_t count : {160u, 7u}) ExpectSpanAsDefined(g.context, x, y, count);
                if (HasFatalFailure()) return;
              }
          }
}

TEST(GradientShader, SpiralRowsCrossingManyAngleBinsMatchTheDefinition) {
  // Rows through and beside the centre step across one angle bin or several per point, both
  // ways round, and stay long in the far ones; the spans pass the 256-point blocks.
  Ramp ramp({0, 0.5f, 1}, {0xFFFF0000, 0x8000FF00, 0xFF0000FF});
  for (float scale : {0.7f, 13.0f, 250.0f, 4096.0f})
    for (bool filtered : {false, true}) {
      QdGGradientShaderSettings settings;
      settings.ramp = ramp.ramp;
      settings.function = kQdGGradientFunctionSpiral;
      settings.transform = {scale, 0, 0, -scale, 3.5f, 2.25f};
      settings.wrap = true;
      settings.filtered = filtered;
      Context g(settings, kIdentity);
      ASSERT_TRUE(g.context.prepareColorTable());
      for (int32_t y : {-300, -1, 0, 2, 3, 40})
        for (int32_t x : {-400, -3}) {
          SCOPED_TRACE(testing::Message()
                       << "scale " << scale << " filtered " << filtered << " at " << x << "," << y);
          ExpectSpanAsDefined(g.context, x, y, 333);
          if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
