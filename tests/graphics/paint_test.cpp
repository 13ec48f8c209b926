// Paints: colour words, the expansion of repeated and mirrored gradient stops, dash intervals
// and the blend-mode table.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include "graphics/graphics.h"
#include "graphics/paint_source.h"

namespace {

// Releases the paint when the test leaves its scope, also after a failed ASSERT.
struct Paint {
  QdGPaintRef paint = nullptr;
  ~Paint() { QdGPaintRelease(paint); }
};

TEST(Paint, SolidComponentsAreClampedAndTruncated) {
  Paint solid;
  // 1.5 clamps to 1 and gives 255, -0.2 clamps to 0, and 0.5 × 255 = 127.5 is cut to 127, where
  // rounding would give 128.
  ASSERT_TRUE(QdGSolidPaintCreate(1.5f, -0.2f, 0.5f, 1, &solid.paint));
  QdGColor color;
  ASSERT_TRUE(solid.paint->isSolid(&color));
  EXPECT_EQ(color >> 24, 255u);
  EXPECT_EQ((color >> 16) & 255, 255u);
  EXPECT_EQ((color >> 8) & 255, 0u);
  EXPECT_EQ(color & 255, 127u);
  // NaN compares false with both limits, so a plain clamp could let it through to the integer
  // conversion; it has to come out as 0.
  EXPECT_EQ(QdGColorMakeWithRGBA(NAN, 0, 0, 0), 0u);
}

// The cast is unchecked: pass gradient paints only, never a solid one.
const QdGGradientRamp *RampOf(QdGPaintRef paint) {
  return static_cast<const QdGGradientPaint *>(paint)->ramp;
}

TEST(Paint, MirroredRepeatsExpandTheStops) {
  const float offsets[2] = {0, 1};
  const QdGColor colors[2] = {0xFFFF0000, 0xFF0000FF};
  QdGAffineTransform identity = QdGAffineTransformMakeIdentity();
  Paint twice;
  // The arguments after the stop count are mirror, wrap and the number of repeats, in that order.
  ASSERT_TRUE(QdGGradientPaintCreate(kQdGGradientFunctionLinear, offsets, colors, 2, true, false, 2,
                                     identity, 0, &twice.paint));
  const QdGGradientRamp *ramp = RampOf(twice.paint);
  ASSERT_EQ(ramp->count, 4u);
  // Two copies of two stops share the range 0 to 1, half each. The second copy runs backwards, so
  // the end colour meets itself at 0.5 and the ramp returns to its first colour.
  const float expected_offsets[4] = {0, 0.5f, 0.5f, 1};
  const QdGColor expected_colors[4] = {colors[0], colors[1], colors[1], colors[0]};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(ramp->offsets[i], expected_offsets[i]);
    EXPECT_EQ(ramp->colors[i], expected_colors[i]);
  }
  Paint plain;
  ASSERT_TRUE(QdGGradientPaintCreate(kQdGGradientFunctionLinear, offsets, colors, 2, false, false,
                                     0, identity, 0, &plain.paint));
  EXPECT_EQ(RampOf(plain.paint)->count, 2u);
  EXPECT_EQ(static_cast<const QdGLinearGradientPaint *>(plain.paint)->end.x, 1);
}

// A mirrored ramp repeats after two copies, forward and back. Linear gradients can store just that
// period and let the tile mode repeat it, while sweeps get each copy written out.
TEST(Paint, WrappedMirrorsMakeOnePeriodExceptForSweeps) {
  const float offsets[2] = {0, 1};
  const QdGColor colors[2] = {0xFFFF0000, 0xFF0000FF};
  QdGAffineTransform identity = QdGAffineTransformMakeIdentity();
  Paint linear, sweep, filtered;
  ASSERT_TRUE(QdGGradientPaintCreate(kQdGGradientFunctionLinear, offsets, colors, 2, true, true, 4,
                                     identity, 0, &linear.paint));
  EXPECT_EQ(RampOf(linear.paint)->count, 4u);
  // Two of the four repeats make one period, so the gradient line ends at 2 / 4 = 0.5.
  EXPECT_EQ(static_cast<const QdGLinearGradientPaint *>(linear.paint)->end.x, 0.5f);
  EXPECT_EQ(static_cast<const QdGGradientPaint *>(linear.paint)->tileMode,
            kQdGGradientTileModeRepeat);
  ASSERT_TRUE(QdGGradientPaintCreate(kQdGGradientFunctionSweep, offsets, colors, 2, true, true, 4,
                                     identity, 0, &sweep.paint));
  // Four copies of two stops.
  EXPECT_EQ(RampOf(sweep.paint)->count, 8u);
  // Filtering goes to the generalized shader, which repeats by itself.
  ASSERT_TRUE(QdGGradientPaintCreate(kQdGGradientFunctionLinear, offsets, colors, 2, true, true, 4,
                                     identity, 1, &filtered.paint));
  // The cast gives null for any other paint class, so it doubles as the test of which class was
  // chosen.
  auto *generalized = dynamic_cast<const QdGGeneralizedGradientPaint *>(filtered.paint);
  ASSERT_NE(generalized, nullptr);
  // The ramp keeps its two stops because the repeat count travels beside it; expanding it too
  // would repeat the gradient twice over.
  EXPECT_EQ(RampOf(filtered.paint)->count, 2u);
  EXPECT_EQ(generalized->repeats, 4);
}

// Expanding the stops of a huge repeat count would take minutes in Cairo or all the memory;
// the generalized shader repeats such a ramp by itself.
TEST(Paint, HugeRepeatCountsAreNotExpanded) {
  const float offsets[2] = {0, 1};
  const QdGColor colors[2] = {0xFFFF0000, 0xFF0000FF};
  QdGAffineTransform identity = QdGAffineTransformMakeIdentity();
  // The cases cover linear, radial and sweep functions, with and without mirror and wrap. In the
  // last one, two stops times INT32_MAX would be 4,294,967,294 stops.
  struct Case {
    int32_t function;
    bool mirror, wrap;
    int32_t repeats;
  } cases[] = {
      {kQdGGradientFunctionLinear, false, false, 1000000},
      {kQdGGradientFunctionRadial, true, false, 100000},
      {kQdGGradientFunctionSweep, true, true, 2000000000},
      {kQdGGradientFunctionLinear, true, false, INT32_MAX},
  };
  for (const Case &c : cases) {
    Paint paint;
    ASSERT_TRUE(QdGGradientPaintCreate(c.function, offsets, colors, 2, c.mirror, c.wrap, c.repeats,
                                       identity, 0, &paint.paint))
        << c.repeats;
    auto *generalized = dynamic_cast<const QdGGeneralizedGradientPaint *>(paint.paint);
    ASSERT_NE(generalized, nullptr) << c.repeats;
    // Two stops show that nothing was expanded; the checks below show that the function, count and
    // both flags reached the generalized paint unchanged.
    EXPECT_EQ(RampOf(paint.paint)->count, 2u);
    EXPECT_EQ(generalized->function, c.function);
    EXPECT_EQ(generalized->repeats, c.repeats);
    EXPECT_EQ(generalized->mirror, c.mirror);
    EXPECT_EQ(generalized->wrap, c.wrap);
  }
  // A wrapped mirror is one period of two copies whatever the count, so it is still expanded.
  Paint period;
  // Two copies of two stops give four, so the cost does not grow with the count, even at
  // INT32_MAX.
  ASSERT_TRUE(QdGGradientPaintCreate(kQdGGradientFunctionLinear, offsets, colors, 2, true, true,
                                     INT32_MAX, identity, 0, &period.paint));
  EXPECT_EQ(RampOf(period.paint)->count, 4u);
}

// On and off lengths alternate, so an odd list swaps their roles on its second pass. Writing 4 2 1
// twice makes this explicit: 4 on, 2 off, 1 on, 4 off, 2 on, 1 off.
TEST(Paint, OddDashListsAreDoubledAndBadOnesRefused) {
  const float lengths[3] = {4, 2, 1};
  QdGDashes *dashes;
  ASSERT_TRUE(QdGDashesCreate(0.5f, lengths, 3, &dashes));
  double *intervals;
  uint32_t count;
  ASSERT_TRUE(QdGDashesGetIntervals(dashes, &intervals, &count));
  ASSERT_EQ(count, 6u);
  const double expected[6] = {4, 2, 1, 4, 2, 1};
  for (int i = 0; i < 6; i++) EXPECT_EQ(intervals[i], expected[i]);
  // The intervals are a separate malloc'd array that belongs to the caller, apart from the
  // reference on the dashes.
  free(intervals);
  QdGDashesRelease(dashes);

  // A negative length, a list that sums to zero, NaN and infinity. Creation accepts them all; they
  // are refused only when the intervals are asked for, so callers must check that result.
  struct Bad {
    float lengths[2];
    uint32_t count;
  } bad[] = {{{-1, 2}, 2}, {{0, 0}, 2}, {{NAN, 1}, 2}, {{INFINITY, 1}, 2}};
  for (const Bad &b : bad) {
    ASSERT_TRUE(QdGDashesCreate(0, b.lengths, b.count, &dashes));
    EXPECT_FALSE(QdGDashesGetIntervals(dashes, &intervals, &count));
    QdGDashesRelease(dashes);
  }
  // An empty list differs from a bad one: the call succeeds with no intervals.
  ASSERT_TRUE(QdGDashesCreate(0, nullptr, 0, &dashes));
  ASSERT_TRUE(QdGDashesGetIntervals(dashes, &intervals, &count));
  EXPECT_EQ(count, 0u);
  QdGDashesRelease(dashes);
}

// The table is not one to one: copy shares the operator of source over, and plus darker that of
// plus lighter. The operator alone therefore does not tell which mode was set.
TEST(Paint, BlendModesMapOntoCairoOperators) {
  EXPECT_EQ(QdGBlendModeToCairo(kQdGBlendModeCopy), QdGBlendModeToCairo(kQdGBlendModeSourceOver));
  EXPECT_EQ(QdGBlendModeToCairo(kQdGBlendModePlusDarker),
            QdGBlendModeToCairo(kQdGBlendModePlusLighter));
  // A raw number instead of a named mode; it must fall back to OVER.
  EXPECT_EQ(QdGBlendModeToCairo(40), CAIRO_OPERATOR_OVER);
  EXPECT_EQ(QdGBlendModeToCairo(kQdGBlendModeLuminosity), CAIRO_OPERATOR_HSL_LUMINOSITY);
  EXPECT_EQ(QdGBlendModeToCairo(kQdGBlendModeDestinationAtop), CAIRO_OPERATOR_DEST_ATOP);
}

}  // namespace
