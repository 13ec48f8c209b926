// Regions: unions in bands, intersections, iteration and transformed copies.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/graphics.h"

namespace {

// Checks regions built from integer rectangles by reading them back as a rectangle list, as
// bounds, or through emptiness and point tests. The struct owns one region handle and destroys it
// when its scope ends, so a test may leave early at a failed ASSERT; a handle that a copy call
// returns is given to an owner at once. Each handle needs exactly one owner, because every
// destructor destroys what it holds. Collect and Rects turn the callback iteration into a vector
// that the tests can index.
struct Region {
  QdGRegionRef region = nullptr;
  Region() { QdGRegionCreate(&region); }
  explicit Region(QdGRegionRef r) : region(r) {}
  ~Region() { QdGRegionDestroy(region); }
};

// The untyped context has to be the vector that Rects passes, since the cast is not checked.
bool Collect(void *context, const QdGIntegerRectangle &rect) {
  static_cast<std::vector<QdGIntegerRectangle> *>(context)->push_back(rect);
  return true;
}

// Rectangles come back in iteration order, which the tests index by. The check is an EXPECT
// because a gtest ASSERT cannot be used in a function that returns a value.
std::vector<QdGIntegerRectangle> Rects(QdGRegionRef region) {
  std::vector<QdGIntegerRectangle> rects;
  EXPECT_TRUE(QdGRegionIterate(region, Collect, &rects));
  return rects;
}

TEST(Region, AdjacentRectanglesMergeAndOverlappingOnesBand) {
  Region adjacent;
  QdGRegionAddRect(adjacent.region, {0, 0, 10, 10});
  // Right edges are exclusive: the first rectangle covers x 0 to 9, so one starting at 10 touches
  // it without a gap and both become a single 20 wide rectangle.
  QdGRegionAddRect(adjacent.region, {10, 0, 10, 10});
  EXPECT_EQ(Rects(adjacent.region).size(), 1u);
  QdGIntegerRectangle bounds = QdGRegionGetBounds(adjacent.region);
  EXPECT_EQ(bounds.width, 20u);
  EXPECT_EQ(bounds.height, 10u);

  Region overlapping;
  QdGRegionAddRect(overlapping.region, {0, 0, 10, 10});
  QdGRegionAddRect(overlapping.region, {5, 5, 10, 10});
  std::vector<QdGIntegerRectangle> rects = Rects(overlapping.region);
  // Rows 0 to 4 hold x 0 to 10, rows 5 to 9 hold the joined span 0 to 15, and rows 10 to 14 hold 5
  // to 15. The count must hold before the entries are indexed.
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0].y, 0);
  EXPECT_EQ(rects[1].y, 5);
  EXPECT_EQ(rects[2].y, 10);
}

// A rectangle added to a one-rectangle region gives the region that the union of the two as
// regions gives: one rectangle where they make one, bands otherwise.
TEST(Region, AddingToOneRectangleEqualsTheUnionOfRegions) {
  // Covers x 10 to 40 and y 20 to 60, both ends exclusive; the cases below are placed against
  // these edges.
  const QdGIntegerRectangle first = {10, 20, 30, 40};
  // The case shifted down by one row gives three bands: row 20 with x 10 to 40, rows 21 to 59 with
  // x 10 to 45, and row 60 with x 40 to 45.
  const struct {
    QdGIntegerRectangle added;
    size_t rects;
  } cases[] = {
      {{40, 20, 5, 40}, 1},   // touches on the right, same rows
      {{0, 20, 15, 40}, 1},   // overlaps on the left
      {{10, 60, 30, 8}, 1},   // touches below, same columns
      {{10, 0, 30, 25}, 1},   // overlaps above
      {{15, 25, 5, 5}, 1},    // inside
      {{0, 0, 100, 100}, 1},  // around
      {{41, 20, 5, 40}, 2},   // a column apart
      {{40, 21, 5, 40}, 3},   // beside, rows shifted by one
      {{40, 60, 5, 5}, 2},    // meets at a corner only
      {{10, 61, 30, 8}, 2},   // a row apart
      {{12, 60, 30, 8}, 2},   // below, columns shifted
  };
  for (const auto &k : cases) {
    Region added, united, other;
    QdGRegionAddRect(added.region, first);
    ASSERT_TRUE(QdGRegionAddRect(added.region, k.added));
    QdGRegionAddRect(united.region, first);
    QdGRegionAddRect(other.region, k.added);
    // Takes the other route to the same union, region with region, to compare with the rectangle
    // added directly.
    ASSERT_TRUE(QdGRegionAddRegion(united.region, other.region));
    std::vector<QdGIntegerRectangle> got = Rects(added.region), want = Rects(united.region);
    ASSERT_EQ(got.size(), want.size()) << k.added.x << "," << k.added.y;
    // The fixed count catches a mistake that both routes would share.
    EXPECT_EQ(got.size(), k.rects) << k.added.x << "," << k.added.y;
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].x, want[i].x);
      EXPECT_EQ(got[i].y, want[i].y);
      EXPECT_EQ(got[i].width, want[i].width);
      EXPECT_EQ(got[i].height, want[i].height);
    }
  }
}

// A region made after another was destroyed starts empty, whatever that one held.
TEST(Region, NewRegionHoldsNothingOfTheLastDestroyed) {
  {
    // The inner scope destroys this three-band region before the next one is created.
    Region used;
    QdGRegionAddRect(used.region, {0, 0, 10, 10});
    QdGRegionAddRect(used.region, {5, 5, 10, 10});
  }
  Region fresh;
  EXPECT_TRUE(QdGRegionIsEmpty(fresh.region));
  EXPECT_TRUE(Rects(fresh.region).empty());
  // The new rectangle must come back alone, so nothing left over may join it or add bands.
  QdGRegionAddRect(fresh.region, {20, 30, 4, 5});
  std::vector<QdGIntegerRectangle> rects = Rects(fresh.region);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x, 20);
  EXPECT_EQ(rects[0].width, 4u);
}

TEST(Region, NullAndEmptyAnswerEmpty) {
  EXPECT_TRUE(QdGRegionIsEmpty(nullptr));
  EXPECT_FALSE(QdGRegionAddRect(nullptr, {0, 0, 1, 1}));
  Region r;
  QdGRegionSetRect(r.region, {0, 0, 5, 5});
  EXPECT_FALSE(QdGRegionIsEmpty(r.region));
  // Setting replaces the 5 by 5 content, and a rectangle of zero width covers nothing, so the
  // region becomes empty.
  QdGRegionSetRect(r.region, {0, 0, 0, 5});
  EXPECT_TRUE(QdGRegionIsEmpty(r.region));
  EXPECT_FALSE(QdGRegionAddRegion(r.region, nullptr));
}

TEST(Region, IntersectTranslateAndCopy) {
  Region a, b;
  QdGRegionSetRect(a.region, {0, 0, 10, 10});
  QdGRegionSetRect(b.region, {5, 5, 10, 10});
  ASSERT_TRUE(QdGRegionIntersectRegion(a.region, b.region));
  // The intersection is the square from 5 to 10 on both axes; moved by -5 and 1 it starts at x 0
  // and y 6 and keeps its width of 5.
  QdGRegionTranslate(a.region, -5, 1);
  QdGIntegerRectangle bounds = QdGRegionGetBounds(a.region);
  EXPECT_EQ(bounds.x, 0);
  EXPECT_EQ(bounds.y, 6);
  EXPECT_EQ(bounds.width, 5u);
  QdGRegionRef copy;
  ASSERT_TRUE(QdGRegionCopy(a.region, &copy));
  Region owner(copy);
  // This rectangle shares nothing with the region, which becomes empty while the copy keeps its
  // content.
  QdGRegionIntersectRect(a.region, {100, 100, 1, 1});
  EXPECT_TRUE(QdGRegionIsEmpty(a.region));
  EXPECT_FALSE(QdGRegionIsEmpty(copy));
  ASSERT_TRUE(QdGRegionSetRegion(a.region, copy));
  EXPECT_EQ(QdGRegionGetBounds(a.region).width, 5u);
}

TEST(Region, ScaledCopiesTakeTheIntegerBound) {
  Region r;
  QdGRegionAddRect(r.region, {1, 1, 1, 1});
  QdGRegionRef copy;
  // The pixel from 1 to 2 scales to 1.5 to 3. Rounded outward that is 1 to 3, hence a width of 2.
  ASSERT_TRUE(QdGRegionCopyWithTransform(r.region, {1.5f, 0, 0, 1.5f, 0, 0}, &copy));
  Region owner(copy);
  QdGIntegerRectangle bounds = QdGRegionGetBounds(copy);
  EXPECT_EQ(bounds.x, 1);
  EXPECT_EQ(bounds.y, 1);
  EXPECT_EQ(bounds.width, 2u);
  EXPECT_EQ(bounds.height, 2u);
}

TEST(Region, RotatedCopiesAreDiamondsOfWholePixels) {
  Region r;
  QdGRegionAddRect(r.region, {-10, -10, 20, 20});
  QdGRegionRef copy;
  // The corners of the 20 by 20 square land about 14.14 from the centre on the axes. So (13, 0) is
  // inside and (15, 0) outside, and (9, 9) is outside because 9 + 9 exceeds 14.14.
  ASSERT_TRUE(QdGRegionCopyWithTransform(r.region, QdGAffineTransformMakeRotation(45), &copy));
  Region owner(copy);
  EXPECT_TRUE(QdGRegionContainsPoint(copy, 0, 0));
  EXPECT_TRUE(QdGRegionContainsPoint(copy, 13, 0));
  EXPECT_FALSE(QdGRegionContainsPoint(copy, 9, 9));
  EXPECT_FALSE(QdGRegionContainsPoint(copy, 15, 0));
  QdGIntegerRectangle bounds = QdGRegionGetBounds(copy);
  // Unlike the scaled copy, the bound is not rounded outward: -14.14 gives -14, and the width is
  // 28 rather than 30.
  EXPECT_EQ(bounds.x, -14);
  EXPECT_EQ(bounds.width, 28u);
  // A transform far beyond any surface still makes a bounded region.
  QdGRegionRef huge;
  // Corners would land near 2e10, beyond 32-bit integers, so the copy has to limit them before it
  // makes rectangles.
  ASSERT_TRUE(QdGRegionCopyWithTransform(r.region, {1e9f, 1e9f, -1e9f, 1e9f, 0, 0}, &huge));
  Region huge_owner(huge);
  EXPECT_LE(QdGRegionGetBounds(huge).width, 131072u);
  QdGRegionRef far;
  // 0.6 and 0.8 make a plain rotation, so the size stays 20 and only the shift is huge. The copy
  // still succeeds, but nothing of it is in range.
  ASSERT_TRUE(QdGRegionCopyWithTransform(r.region, {0.6f, 0.8f, -0.8f, 0.6f, 1e30f, 1e30f}, &far));
  Region far_owner(far);
  EXPECT_TRUE(QdGRegionIsEmpty(far));
}

}  // namespace
