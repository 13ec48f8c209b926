// Rectangle, point and transform arithmetic of the graphics library, and the Cairo boundary.
#include <cairo.h>
#include <gtest/gtest.h>
#include <math.h>

#include "graphics/graphics.h"

namespace {

// Compares results of the geometry and affine functions with small hand-worked values, then
// round-trips a transform through cairo_matrix_t. The tests share no state beyond this helper,
// which uses EXPECT so that a mismatch reports all four fields. Comparisons are exact where the
// inputs are exact in binary, and tolerances appear where rotation or inversion can round.
void ExpectRect(QdGIntegerRectangle r, int32_t x, int32_t y, uint32_t w, uint32_t h) {
  EXPECT_EQ(r.x, x);
  EXPECT_EQ(r.y, y);
  EXPECT_EQ(r.width, w);
  EXPECT_EQ(r.height, h);
}

TEST(FloatGeometry, IntegerBoundFloorsNearEdgesAndCeilsFarOnes) {
  // The third case spans -0.5 to 0.5 and -1.5 to -0.5, which grow to -1..1 and -2..0, hence 2 by
  // 2. Zero width empties both sizes, NaN becomes 0, and 1e30 clamps to INT32_MAX.
  struct Case {
    QdGRectangle r;
    QdGIntegerRectangle expected;
  } cases[] = {
      {{{0.5f, 0.5f}, {1, 1}}, {0, 0, 2, 2}},
      {{{0.5f, 0.5f}, {0, 3}}, {0, 0, 0, 0}},
      {{{-0.5f, -1.5f}, {1, 1}}, {-1, -2, 2, 2}},
      {{{NAN, 1e30f}, {1, 1}}, {0, INT32_MAX, 0, 0}},
  };
  for (const Case &c : cases) {
    QdGIntegerRectangle r = QdGRectangleGetIntegerBound(c.r);
    ExpectRect(r, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
  }
}

TEST(FloatGeometry, UnionLetsEmptyRectanglesLose) {
  QdGRectangle empty = {{5, 5}, {0, 10}}, other_empty = {{1, 2}, {3, 0}};
  QdGRectangle full = {{1, 1}, {2, 2}}, more = {{4, 0}, {1, 1}};
  // With both empty the second argument comes back. With one empty the other is returned
  // unchanged, so the empty one's origin cannot stretch the result.
  QdGRectangle u = QdGRectangleUnion(empty, other_empty);
  EXPECT_EQ(u.origin.x, 1);
  EXPECT_EQ(u.size.height, 0);
  u = QdGRectangleUnion(full, empty);
  EXPECT_EQ(u.origin.x, 1);
  EXPECT_EQ(u.size.width, 2);
  // The spans 1..3 and 4..5 join to 1..5 in x, and 1..3 with 0..1 to 0..3 in y.
  u = QdGRectangleUnion(full, more);
  EXPECT_EQ(u.origin.x, 1);
  EXPECT_EQ(u.origin.y, 0);
  EXPECT_EQ(u.size.width, 4);
  EXPECT_EQ(u.size.height, 3);
}

TEST(FloatGeometry, DisjointRectanglesIntersectToNothingAtTheLargerOrigin) {
  // The sizes clamp at 0 where plain subtraction would give 2 - 5 = -3.
  QdGRectangle r = QdGRectangleIntersection({{0, 0}, {2, 2}}, {{5, 6}, {1, 1}});
  EXPECT_EQ(r.origin.x, 5);
  EXPECT_EQ(r.origin.y, 6);
  EXPECT_EQ(r.size.width, 0);
  EXPECT_EQ(r.size.height, 0);
  ExpectRect(QdGIntegerRectangleIntersection({0, 0, 2, 2}, {5, 6, 1, 1}), 5, 6, 0, 0);
  // Both right edges lie beyond INT32_MAX, so adding x and width in int32_t would overflow.
  ExpectRect(QdGIntegerRectangleIntersection({INT32_MAX - 1, 0, 100, 2}, {0, 0, UINT32_MAX, 1}),
             INT32_MAX - 1, 0, 100, 1);
}

TEST(FloatGeometry, MappedRectangleIsTheBoxOfItsCorners) {
  // Here x maps to 100 - x, so the edges 10 and 30 become 90 and 70 and swap roles. The origin
  // must come from the smaller one.
  QdGRectangle r = QdGRectangleApplyAffineTransform({{10, 0}, {20, 5}}, {-1, 0, 0, 1, 100, 0});
  EXPECT_EQ(r.origin.x, 70);
  EXPECT_EQ(r.origin.y, 0);
  EXPECT_EQ(r.size.width, 20);
  EXPECT_EQ(r.size.height, 5);
  // A size has no position, so the translation of 50 is ignored.
  QdGSize s = QdGSizeApplyAffineTransform({2, 3}, {1, 0, 0, 1, 50, 50});
  EXPECT_EQ(s.width, 2);
  EXPECT_EQ(s.height, 3);
}

TEST(AffineTransform, RotationTurnsClockwiseOnScreen) {
  QdGAffineTransform r = QdGAffineTransformMakeRotation(90);
  // The cosine of 90 degrees keeps its rounding residue and is not snapped to zero.
  EXPECT_NE(r.a, 0);
  EXPECT_NEAR(r.a, 0, 1e-7);
  EXPECT_EQ(r.b, 1);
  EXPECT_EQ(r.c, -1);
  QdGAffineTransform move = QdGAffineTransformMakeTranslation(10, 0);
  // Rotate acts after the existing move and carries (10, 0) to (0, 10). PreRotate acts before it,
  // so the move survives exactly.
  QdGAffineTransform post = QdGAffineTransformRotate(move, 90);
  EXPECT_NEAR(post.tx, 0, 1e-5);
  EXPECT_NEAR(post.ty, 10, 1e-5);
  QdGAffineTransform pre = QdGAffineTransformPreRotate(move, 90);
  EXPECT_EQ(pre.tx, 10);
  EXPECT_EQ(pre.ty, 0);
}

TEST(AffineTransform, PostAndPreFormsComposeOnTheirSides) {
  QdGAffineTransform t = {2, 0, 0, 3, 5, 7};
  QdGAffineTransform s = QdGAffineTransformScale(t, 2, 2);
  EXPECT_EQ(s.tx, 10);
  EXPECT_EQ(s.ty, 14);
  // The new offset passes through t first: 1 * 2 + 5 = 7 and 1 * 3 + 7 = 10.
  QdGAffineTransform p = QdGAffineTransformPreTranslate(t, 1, 1);
  EXPECT_EQ(p.tx, 7);
  EXPECT_EQ(p.ty, 10);
  // The skew arguments are plain factors, not angles: x = 2 + 0.5 * 4 and y = 4 + 0.25 * 2.
  QdGAffineTransform k = QdGAffineTransformPreSkew({1, 0, 0, 1, 0, 0}, 0.5f, 0.25f);
  QdGPoint q = QdGPointApplyAffineTransform({2, 4}, k);
  EXPECT_EQ(q.x, 4);
  EXPECT_EQ(q.y, 4.5f);
}

TEST(AffineTransform, InvertUndoesAndSingularGivesNonFinite) {
  QdGAffineTransform t = {2, 1, 0, 4, 3, -2};
  QdGAffineTransform i = QdGAffineTransformConcat(t, QdGAffineTransformInvert(t));
  EXPECT_NEAR(i.a, 1, 1e-6);
  EXPECT_NEAR(i.b, 0, 1e-6);
  EXPECT_NEAR(i.tx, 0, 1e-6);
  // Inversion has no failure result, so callers detect a zero determinant through non-finite
  // members.
  QdGAffineTransform bad = QdGAffineTransformInvert({0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(isfinite(bad.a));
}

TEST(AffineTransform, MakeFromPointsSolvesExactlyOrFails) {
  QdGPoint source[3] = {{0, 0}, {1, 0}, {0, 1}};
  QdGPoint destination[3] = {{10, 20}, {12, 20}, {10, 23}};
  QdGAffineTransform t = {9, 9, 9, 9, 9, 9};
  ASSERT_TRUE(QdGAffineTransformMakeFromPoints(source, destination, &t));
  EXPECT_EQ(t.a, 2);
  EXPECT_EQ(t.d, 3);
  EXPECT_EQ(t.tx, 10);
  EXPECT_EQ(t.ty, 20);
  QdGPoint collinear[3] = {{0, 0}, {1, 1}, {2, 2}};
  // The nines are sentinels showing that a failed solve leaves the output alone.
  QdGAffineTransform untouched = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(QdGAffineTransformMakeFromPoints(collinear, destination, &untouched));
  EXPECT_EQ(untouched.a, 9);
  float u, v;
  // The third coefficient sits on the same side as the others: u + v - 3 = 0 and u - v - 1 = 0.
  const float e1[3] = {1, 1, -3}, e2[3] = {1, -1, -1};
  ASSERT_TRUE(QdGSolveLinear2(e1, e2, &u, &v));
  EXPECT_EQ(u, 2);
  EXPECT_EQ(v, 1);
  const float p1[3] = {1, 2, 3}, p2[3] = {2, 4, 6};
  EXPECT_FALSE(QdGSolveLinear2(p1, p2, &u, &v));
}

// Cairo's multiply applies its first argument first: the helper passes U before T.
TEST(AffineTransform, CairoConcatenationMatchesOurs) {
  QdGAffineTransform t = QdGAffineTransformMakeRotation(30);
  QdGAffineTransform u = {2, 0, 0.5f, 1, 3, 4};
  // These two do not commute: tx is about 0.6 with u applied first but 3 with t first, so swapped
  // arguments would show.
  QdGAffineTransform ours = QdGAffineTransformConcat(t, u);
  QdGAffineTransform cairos = QdGAffineTransformConcatWithCairo(t, u);
  EXPECT_NEAR(ours.a, cairos.a, 1e-6);
  EXPECT_NEAR(ours.b, cairos.b, 1e-6);
  EXPECT_NEAR(ours.c, cairos.c, 1e-6);
  EXPECT_NEAR(ours.d, cairos.d, 1e-6);
  EXPECT_NEAR(ours.tx, cairos.tx, 1e-5);
  EXPECT_NEAR(ours.ty, cairos.ty, 1e-5);
  cairo_matrix_t m;
  QdGAffineTransformToCairoMatrix(u, &m);
  EXPECT_EQ(m.xx, 2);
  EXPECT_EQ(m.xy, 0.5);
  EXPECT_EQ(m.x0, 3);
  QdGAffineTransform back = QdGAffineTransformFromCairoMatrix(&m);
  EXPECT_EQ(back.c, 0.5f);
  EXPECT_EQ(back.ty, 4);
}

}  // namespace
