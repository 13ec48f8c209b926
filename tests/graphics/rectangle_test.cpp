// Rectangle arithmetic, point lists, the oval outline, grid snapping and regions.
#include <gtest/gtest.h>

#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Uses EXPECT for each field, so one failure still shows the other three values.
void ExpectRect(QdRectangle rect, int x, int y, int width, int height) {
  EXPECT_EQ(rect.x, x);
  EXPECT_EQ(rect.y, y);
  EXPECT_EQ(rect.width, width);
  EXPECT_EQ(rect.height, height);
}

TEST(RectangleTest, IntersectKeepsAnEmptyOperandAndClampsDisjointOnes) {
  QdRectangle a = {0, 0, 10, 10}, b = {5, 5, 10, 10};
  // The later left edge 5 and the earlier right edge 10 leave a width of 5, and the same holds for
  // the height.
  ExpectRect(QdRectangleIntersect(a, b), 5, 5, 5, 5);
  // The empty operand is returned itself, position included.
  ExpectRect(QdRectangleIntersect({7, 8, 0, 4}, a), 7, 8, 0, 4);
  // The rule holds for the second operand too, and one zero side is enough to make a rectangle
  // empty.
  ExpectRect(QdRectangleIntersect(a, {30, 40, 5, 0}), 30, 40, 5, 0);
  // Disjoint rectangles give a zero size at the later corner.
  ExpectRect(QdRectangleIntersect(a, {20, 30, 5, 5}), 20, 30, 0, 0);
}

TEST(RectangleTest, UnionSkipsEmptyOperandsAndBoundsTheRest) {
  QdRectangle a = {0, 0, 10, 10};
  // Left -5 to right 10 is 15 wide, and top 0 to bottom 20 + 5 is 25 high.
  ExpectRect(QdRectangleUnion(a, {-5, 20, 5, 5}), -5, 0, 15, 25);
  ExpectRect(QdRectangleUnion({100, 100, 0, 0}, a), 0, 0, 10, 10);
  // Counting the empty operand would stretch the result to x 100.
  ExpectRect(QdRectangleUnion(a, {100, 100, 0, 3}), 0, 0, 10, 10);
}

TEST(RectangleTest, TouchesCountsLinesOnTheEdge) {
  QdRectangle a = {10, 10, 10, 10};
  // A vertical line on the left edge touches once widened outwards.
  EXPECT_TRUE(QdRectangleTouches(a, {10, 12, 0, 5}));
  // The rectangle covers x 10 to 19. A line at 19 still touches it; one at 20 stands on the
  // excluded right edge and does not.
  EXPECT_TRUE(QdRectangleTouches(a, {19, 12, 0, 5}));
  EXPECT_FALSE(QdRectangleTouches(a, {20, 12, 0, 5}));
  EXPECT_FALSE(QdRectangleTouches(a, {30, 30, 2, 2}));
}

TEST(RectangleTest, InsetScaleAndCorners) {
  // 5 - 2 × 3 would be -1, so the size stops at 0 while the corner still moves. A negative inset
  // grows the rectangle: 5 + 2 × 3 = 11.
  ExpectRect(QdRectangleInset({0, 0, 5, 5}, 3), 3, 3, 0, 0);
  ExpectRect(QdRectangleInset({0, 0, 5, 5}, -3), -3, -3, 11, 11);
  ExpectRect(QdRectangleScale({2, -4, 6, 8}, 3), 6, -12, 18, 24);
  // A negative factor divides, and the quotient is cut towards zero: 7 / 2 gives 3 and -7 / 2
  // gives -3, not -4.
  ExpectRect(QdRectangleScale({7, -7, 9, 5}, -2), 3, -3, 4, 2);
  ExpectRect(QdRectangleFromPoints(4, 4, 4, 4), 4, 4, 1, 1);
  // Both corner points belong to the rectangle, so the width is 10 - 4 + 1 = 7, and a single point
  // gives 1 × 1. The points may come in any order.
  ExpectRect(QdRectangleFromPoints(10, 2, 4, 8), 4, 2, 7, 7);
  ExpectRect(QdRectangleOffset({1, 2, 3, 4}, -5, 5), -4, 7, 3, 4);
  EXPECT_TRUE(QdRectangleContainsPoint({0, 0, 10, 10}, 9, 0));
  EXPECT_FALSE(QdRectangleContainsPoint({0, 0, 10, 10}, 10, 5));
  // An inner rectangle may share the outer edge: 2 + 8 = 10 fits, 2 + 9 = 11 does not.
  EXPECT_TRUE(QdRectangleIsInside({2, 2, 8, 8}, {0, 0, 10, 10}));
  EXPECT_FALSE(QdRectangleIsInside({2, 2, 9, 8}, {0, 0, 10, 10}));
}

TEST(RectangleTest, CenterConstrainAndClip) {
  // The difference is halved by flooring, also when it is negative.
  ExpectRect(QdRectangleCenterSize({0, 0, 11, 10}, {0, 0, 4, 4}), 3, 3, 4, 4);
  // (3 - 6) / 2 floors to -2; cutting towards zero would give -1.
  ExpectRect(QdRectangleCenterSize({0, 0, 3, 3}, {0, 0, 6, 6}), -2, -2, 6, 6);
  // Constraining moves a rectangle and keeps its size: 95 + 10 passes 100, so x drops to 90.
  // Clipping, further down, cuts the size instead.
  ExpectRect(QdRectangleConstrain({95, -5, 10, 10}, 0, 0, 100, 100), 90, 0, 10, 10);
  // Too big to fit: the top-left corner wins.
  ExpectRect(QdRectangleConstrain({50, 50, 200, 10}, 0, 0, 100, 100), 0, 50, 200, 10);
  // 5 of the 20 columns lie left of 0, which leaves 15, and rows 90 to 110 are cut to 10.
  ExpectRect(QdRectangleClipTo({-5, 90, 20, 20}, 0, 0, 100, 100), 0, 90, 15, 10);
  ExpectRect(QdRectangleClipTo({-50, 0, 20, 20}, 0, 0, 100, 100), 0, 0, 0, 20);
  // Entirely past the right edge the width becomes 0 but x stays at 150, whereas past the left
  // edge x is moved to 0.
  ExpectRect(QdRectangleClipTo({150, 0, 20, 20}, 0, 0, 100, 100), 150, 0, 0, 20);
}

TEST(PointListTest, OffsetLeavesBreakMarkers) {
  QdPoint points[] = {{1, 1}, {kQdPointBreak, 5}, {2, 3}};
  QdPointsOffset(points, 3, 10, 20);
  EXPECT_EQ(points[0].x, 11);
  EXPECT_EQ(points[0].y, 21);
  EXPECT_EQ(points[1].x, kQdPointBreak);
  // The marker's y stays as well; a moved marker x would no longer be recognised as a break.
  EXPECT_EQ(points[1].y, 5);
  EXPECT_EQ(points[2].y, 23);
}

TEST(PointListTest, PolygonContainment) {
  // The first point is repeated at the end, and the count includes it.
  QdPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  EXPECT_TRUE(QdPolygonContainsPoint(square, 5, 5, 5));
  EXPECT_FALSE(QdPolygonContainsPoint(square, 5, 15, 5));
  EXPECT_FALSE(QdPolygonContainsPoint(square, 5, -1, 5));
  EXPECT_FALSE(QdPolygonContainsPoint(square, 1, 5, 5));
  // The list is left as it was.
  EXPECT_EQ(square[2].x, 10);
  // A point on the horizontal line through a vertex: that vertex counts as above.
  QdPoint triangle[] = {{0, 0}, {10, 5}, {0, 10}, {0, 0}};
  // Counting the vertex at (10, 5) on one side makes just one of the two edges meeting there cross
  // the line. Counting both or neither would make the number of crossings even and put the point
  // outside.
  EXPECT_TRUE(QdPolygonContainsPoint(triangle, 4, 5, 5));
}

TEST(PointListTest, PolylineHitsWithinTheLineWidth) {
  QdPoint line[] = {{0, 0}, {100, 0}};
  // Width 0 still hits within 4 pixels (threshold 16, strictly below).
  EXPECT_TRUE(QdPolylineDistanceToPoint(line, 2, 50, 3, 0));
  EXPECT_FALSE(QdPolylineDistanceToPoint(line, 2, 50, 4, 0));
  EXPECT_TRUE(QdPolylineDistanceToPoint(line, 2, 50, 5, 8));
  // The distance is measured to the segment, not to the endless line through it: 3 before the
  // start hits, 10 past the end does not.
  EXPECT_TRUE(QdPolylineDistanceToPoint(line, 2, -3, 0, 0));
  EXPECT_FALSE(QdPolylineDistanceToPoint(line, 2, 110, 0, 0));
  // A single point has no segment to hit.
  EXPECT_FALSE(QdPolylineDistanceToPoint(line, 1, 0, 0, 0));
}

TEST(PointListTest, OvalOutlineRunsCounterClockwiseFromTheRight) {
  // The outline is computed from the sine table, so the table has to be filled first.
  QdSineTableInitialize();
  QdPoint *points;
  uint32_t count;
  // Start and extent both 0 stand for the whole oval. A box of 101 has pixels 0 to 100 and its
  // centre at 50, so the outline starts at (100, 50).
  ASSERT_TRUE(QdArcPoints(&points, &count, {0, 0, 101, 101}, 1000, 0, 0, 0));
  ASSERT_GT(count, 100u);
  EXPECT_LE(count, 360u);
  EXPECT_EQ(points[0].x, 100);
  EXPECT_EQ(points[0].y, 50);
  for (uint32_t i = 0; i < count; i++) {
    EXPECT_TRUE(QdRectangleContainsPoint({0, 0, 101, 101}, points[i].x, points[i].y));
    if (i > 0) {
      // Neighbouring points that round to the same pixel must have been merged.
      EXPECT_FALSE(points[i].x == points[i - 1].x && points[i].y == points[i - 1].y);
    }
  }
  // The top is reached before the left side.
  uint32_t top = 0, left = 0;
  for (uint32_t i = 0; i < count; i++) {
    // Index 0 doubles as "not found yet"; this works because the first point (100, 50) lies
    // neither at the top nor at the left.
    if (points[i].y == 0 && top == 0) top = i;
    if (points[i].x == 0 && left == 0) left = i;
  }
  EXPECT_LT(top, left);
  // The call allocates a new array each time, so each one is freed before the pointer is used
  // again.
  QdMemoryDeallocate(points);

  // A quarter arc keeps fewer points; a pie closes through the corner centre.
  uint32_t quarter;
  ASSERT_TRUE(QdArcPoints(&points, &quarter, {0, 0, 101, 101}, 1000, 0, 90, 0));
  EXPECT_LT(quarter, count / 3);
  QdMemoryDeallocate(points);
  uint32_t pie;
  ASSERT_TRUE(QdArcPoints(&points, &pie, {0, 0, 101, 101}, 1000, 0, 90, kQdArcFlagClosePie));
  // The pie is the same quarter with the centre added as its last point.
  EXPECT_EQ(pie, quarter + 1);
  EXPECT_EQ(points[pie - 1].x, 50);
  EXPECT_EQ(points[pie - 1].y, 50);
  QdMemoryDeallocate(points);
}

TEST(PointListTest, SnapToGrid) {
  gGrid = true;
  gGridSize = 8;
  // Half a cell is added before flooring, so ties go up: 4 + 4 = 8 gives 8, -4 + 4 = 0 gives 0,
  // and -12 + 4 = -8 gives -8.
  struct {
    int16_t in, out;
  } cases[] = {{3, 0}, {4, 8}, {-4, 0}, {12, 16}, {-12, -8}};
  for (auto c : cases) {
    int16_t v = c.in;
    QdSnapToGrid(&v);
    EXPECT_EQ(v, c.out) << c.in;
  }
  // A grid size of 0 must leave the value alone instead of dividing by it.
  gGridSize = 0;
  int16_t v = 5;
  QdSnapToGrid(&v);
  EXPECT_EQ(v, 5);
  // Puts the shared settings to off and 8, which also tests that a valid size does nothing while
  // the grid is off.
  gGrid = false;
  gGridSize = 8;
  QdSnapToGrid(&v);
  EXPECT_EQ(v, 5);
}

// Returns the points as pairs that gtest can compare and print. The parsed array is freed here
// also when the parse was not whole, since the points read are delivered either way.
std::vector<std::pair<int, int>> ParsePoints(const char *text, bool *r_whole) {
  QdPoint *points = nullptr;
  uint32_t count = 0;
  *r_whole = QdStringParsePoints(&points, &count, QdTestString(text));
  std::vector<std::pair<int, int>> result;
  for (uint32_t i = 0; i < count; i++) result.push_back({points[i].x, points[i].y});
  QdMemoryDeallocate(points);
  return result;
}

TEST(PointListTest, ParsePointsWithBlankLineBreaks) {
  bool whole;
  using P = std::vector<std::pair<int, int>>;
  // The blank line becomes a break marker, with both coordinates at the lowest 16-bit value, and
  // it makes the result count as not whole.
  EXPECT_EQ(ParsePoints("10,20\n\n30,40", &whole), (P{{10, 20}, {-32768, -32768}, {30, 40}}));
  EXPECT_FALSE(whole);
  // Fractions are rounded, so 5.6 becomes 6.
  EXPECT_EQ(ParsePoints("1,2\n3,4\n5.6,7", &whole), (P{{1, 2}, {3, 4}, {6, 7}}));
  EXPECT_TRUE(whole);
  EXPECT_EQ(ParsePoints("", &whole), P{});
  EXPECT_TRUE(whole);
  // A line that does not parse also turns into a break, and reading goes on with the next line.
  EXPECT_EQ(ParsePoints("1,x\n3,4", &whole), (P{{-32768, -32768}, {3, 4}}));
  EXPECT_FALSE(whole);
}

TEST(RegionTest, RectanglesWidenAndTransform) {
  QdRegionRef region, copy;
  ASSERT_TRUE(QdRegionCreate(&region));
  EXPECT_TRUE(QdGRegionIsEmpty(region));
  // The width 65535 does not fit a signed 16-bit number, so the region has to keep wider values to
  // report it unchanged.
  ASSERT_TRUE(QdRegionSetRect(region, {-10, -10, 65535, 20}));
  QdGIntegerRectangle bounds = QdGRegionGetBounds(region);
  EXPECT_EQ(bounds.x, -10);
  EXPECT_EQ(bounds.width, 65535u);
  ASSERT_TRUE(QdRegionAddRect(region, {0, 100, 5, 5}));
  // From -10 down to 100 + 5 = 105 is 115; the bounds include the gap between the rectangles.
  EXPECT_EQ(QdGRegionGetBounds(region).height, 115u);
  ASSERT_TRUE(QdRegionCopyWithTransform(region, {2, 0, 0, 2, 1, 1}, &copy));
  bounds = QdGRegionGetBounds(copy);
  // Scaled by 2 and moved by 1: -10 × 2 + 1 = -19. The height only scales, 115 × 2 = 230.
  EXPECT_EQ(bounds.x, -19);
  EXPECT_EQ(bounds.height, 230u);
  // The copy is a region of its own and is destroyed separately; the source is still used below.
  QdRegionDestroy(copy);
  ASSERT_TRUE(QdRegionSetEmpty(region));
  EXPECT_TRUE(QdGRegionIsEmpty(region));
  QdRegionDestroy(region);
}

}  // namespace
