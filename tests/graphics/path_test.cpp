// Paths: building, the immutable discipline, copies, arcs, subpaths and iteration.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "graphics/graphics.h"

namespace {

// Owns one reference: the default constructor makes a new mutable path, the other adopts a path
// that the caller already holds a reference to. Tests pass on the inner path, not the struct,
// since a copied struct would release the same reference again.
struct Path {
  QdGPathRef path = nullptr;
  Path() { QdGPathCreateMutable(&path); }
  explicit Path(QdGPathRef p) : path(p) {}
  ~Path() { QdGPathRelease(path); }
};

struct Element {
  uint32_t command;
  std::vector<QdGPoint> points;
};

bool Record(void *context, uint32_t command, const QdGPoint *points, uint32_t count) {
  // The points are copied into the element, so the list stays usable after the iteration.
  static_cast<std::vector<Element> *>(context)->push_back({command, {points, points + count}});
  return true;
}

std::vector<Element> Elements(QdGPathRef path) {
  std::vector<Element> elements;
  EXPECT_TRUE(QdGPathIterate(path, Record, &elements));
  return elements;
}

// Turns the command sequence into a string that one comparison can check. The digits are 1 for
// move, 2 for line, 3 for cubic, 5 for close and 0 for the end; a code above 9 would not give a
// digit.
std::string Commands(QdGPathRef path) {
  std::string commands;
  for (const Element &e : Elements(path)) commands += char('0' + e.command);
  return commands;
}

TEST(Path, ATriangleIteratesAsMoveLineLineClose) {
  Path p;
  const QdGPoint triangle[3] = {{0, 0}, {10, 0}, {5, 8}};
  QdGPathAddPolygon(p.path, triangle, 3);
  // Three points need only two lines, as the close draws the third side.
  EXPECT_EQ(Commands(p.path), "12250");
  QdGRectangle bounds;
  ASSERT_TRUE(QdGPathGetBoundingBox(p.path, &bounds));
  EXPECT_EQ(bounds.size.width, 10);
  EXPECT_EQ(bounds.size.height, 8);
}

TEST(Path, ChangingAnImmutablePathInvalidatesIt) {
  Path p;
  QdGPathAddLine(p.path, {0, 0}, {5, 5});
  QdGPathRef copy;
  QdGPathCopy(p.path, &copy);
  Path shared(copy);
  EXPECT_NE(copy, p.path);
  EXPECT_FALSE(QdGPathIsMutable(copy));
  QdGPathRef again;
  // Copying an immutable path hands back the same object with one more reference, hence the extra
  // release below.
  QdGPathCopy(copy, &again);
  EXPECT_EQ(again, copy);
  QdGPathRelease(again);

  // Not every change invalidates an immutable path: the tangent arc and the transform leave it
  // valid, and only the line does so here.
  QdGPathArcToTangent(copy, {9, 9}, {3, 3}, 2);
  EXPECT_TRUE(QdGPathIsValid(copy));
  EXPECT_FALSE(QdGPathTransform(copy, {2, 0, 0, 2, 0, 0}));
  EXPECT_TRUE(QdGPathIsValid(copy));
  QdGPathLineTo(copy, {7, 7});
  EXPECT_FALSE(QdGPathIsValid(copy));
  // The refused line added no points, so the invalid path still equals its source.
  EXPECT_TRUE(QdGPathIsEqualTo(copy, p.path));
  QdGPathRef none;
  QdGPathCopy(copy, &none);
  EXPECT_EQ(none, nullptr);
}

TEST(Path, CopyAndReleaseHandsTheOnlyReferenceOn) {
  QdGPathRef path;
  ASSERT_TRUE(QdGPathCreateMutable(&path));
  QdGPathMoveTo(path, {1, 1});
  QdGPathRef frozen;
  // The caller's reference is consumed. As it was the only one, the path is frozen in place and
  // the pointer stays the same.
  QdGPathCopyAndRelease(path, &frozen);
  EXPECT_EQ(frozen, path);
  EXPECT_FALSE(QdGPathIsMutable(frozen));
  QdGPathRef mutable_copy;
  QdGPathMutableCopyAndRelease(frozen, &mutable_copy);
  // Ownership is taken only after the last hand-over; an earlier owner would release a reference
  // already given away.
  Path owner(mutable_copy);
  EXPECT_TRUE(QdGPathIsMutable(mutable_copy));
  QdGPoint current;
  ASSERT_TRUE(QdGPathGetCurrentPoint(mutable_copy, &current));
  EXPECT_EQ(current.x, 1);
}

TEST(Path, ArcsOfSweepZeroAddNothing) {
  Path p;
  // Start and end angle are both 30, so not even a move may be added, whether the ellipse is
  // rotated or not.
  QdGPathAddArc(p.path, {10, 10}, {5, 5}, 0, 30, 30);
  QdGPathAddArc(p.path, {10, 10}, {5, 5}, 45, 30, 30);
  EXPECT_TRUE(QdGPathIsEmpty(p.path));
}

TEST(Path, ARotatedEllipseIsFourCubicsClosed) {
  Path p;
  QdGPathAddEllipse(p.path, {50, 50}, {20, 10}, 30);
  // One move, a cubic for each quarter, the close and the end.
  EXPECT_EQ(Commands(p.path), "1333350");
}

TEST(Path, SectorsAndArcsCoverTheSameQuarter) {
  Path sector, arc;
  QdGPathAddSector(sector.path, {50, 50}, {20, 10}, 0, 0, 90);
  QdGPathAddArc(arc.path, {50, 50}, {20, 10}, 0, 0, 90);
  std::vector<Element> s = Elements(sector.path), a = Elements(arc.path);
  // The sector moves to the centre, draws a line to the start of the arc at (50 + 20, 50), curves
  // to (50, 50 + 10) and closes. The plain arc starts on the curve itself and stays open.
  EXPECT_EQ(Commands(sector.path), "12350");
  ASSERT_EQ(Commands(arc.path), "130");
  EXPECT_EQ(s[1].points[0].x, 70);
  EXPECT_EQ(s[1].points[0].y, 50);
  EXPECT_NEAR(s[2].points[2].x, 50, 1e-4);
  EXPECT_NEAR(s[2].points[2].y, 60, 1e-4);
  EXPECT_NEAR(a[1].points[2].x, s[2].points[2].x, 1e-6);
}

TEST(Path, EndpointArcsEnlargeDegenerateAndSkip) {
  Path p;
  QdGPathMoveTo(p.path, {0, 0});
  // The chord is 10 long, so radius 1 cannot span it.
  QdGPathArcTo(p.path, {1, 1}, 0, false, true, {10, 0});
  QdGRectangle bounds;
  ASSERT_TRUE(QdGPathGetBoundingBox(p.path, &bounds));
  // Radius grown to 5, centred on (5, 0): the half circle runs through y = ±5.
  EXPECT_NEAR(fmaxf(fabsf(bounds.origin.y), fabsf(bounds.origin.y + bounds.size.height)), 5, 0.01);
  // The height is 5 and not 10 because the arc lies on one side of its chord.
  EXPECT_NEAR(bounds.size.height, 5, 0.01);
  QdGPoint end;
  ASSERT_TRUE(QdGPathGetCurrentPoint(p.path, &end));
  EXPECT_NEAR(end.x, 10, 1e-4);
  EXPECT_NEAR(end.y, 0, 1e-4);

  Path q;
  QdGPathMoveTo(q.path, {3, 3});
  // An arc that ends where it starts adds nothing, even with the large-arc flag set; a zero radius
  // below turns the arc into a straight line.
  QdGPathArcTo(q.path, {4, 4}, 0, true, true, {3, 3});
  EXPECT_EQ(Commands(q.path), "10");
  QdGPathArcTo(q.path, {0, 4}, 0, true, true, {8, 3});
  EXPECT_EQ(Commands(q.path), "120");
}

TEST(Path, TangentArcsRoundTheCorner) {
  Path p;
  QdGPathMoveTo(p.path, {0, 0});
  QdGPathArcToTangent(p.path, {10, 0}, {10, 10}, 2);
  std::vector<Element> e = Elements(p.path);
  ASSERT_GE(e.size(), 4u);
  // The tangent point lies one radius before the right-angled corner: 10 - 2 = 8.
  EXPECT_NEAR(e[1].points[0].x, 8, 1e-4);
  QdGPoint end;
  ASSERT_TRUE(QdGPathGetCurrentPoint(p.path, &end));
  EXPECT_EQ(end.x, 10);
  // The path runs on to the second tangent point (10, 10) and does not stop at the arc's end (10,
  // 2).
  EXPECT_EQ(end.y, 10);
}

TEST(Path, SubpathCopiesTakeTheRangeAsked) {
  Path p;
  QdGPathAddRectangle(p.path, {{0, 0}, {1, 1}});
  QdGPathAddLine(p.path, {5, 5}, {6, 6});
  QdGPathAddRectangle(p.path, {{9, 9}, {1, 1}});
  QdGPathRef second;
  // Subpaths count from 0, so 1 is the line between the two rectangles.
  ASSERT_TRUE(QdGPathMutableCopySubpaths(p.path, 1, 1, &second));
  Path owner(second);
  EXPECT_EQ(Commands(second), "120");
  QdGPathRef none;
  // A start past the last subpath is no failure: the result is an empty path that still has to be
  // released.
  ASSERT_TRUE(QdGPathMutableCopySubpaths(p.path, 5, 9, &none));
  Path empty(none);
  EXPECT_TRUE(QdGPathIsEmpty(none));
}

TEST(Path, LinesAfterACloseStartFromTheSubpathStart) {
  Path p;
  QdGPathMoveTo(p.path, {2, 3});
  QdGPathLineTo(p.path, {5, 3});
  QdGPathCloseSubpath(p.path);
  QdGPathLineTo(p.path, {9, 9});
  std::vector<Element> e = Elements(p.path);
  ASSERT_EQ(Commands(p.path), "1251" "20");
  // Element 3 is a move that the line after the close put in, back to the subpath's start (2, 3).
  EXPECT_EQ(e[3].points[0].x, 2);
  Path q;
  QdGPathAddPath(q.path, p.path);
  // Source and target are the same path, so the append must stop at the length the path had before
  // the call.
  QdGPathAddPath(q.path, q.path);
  EXPECT_EQ(Commands(q.path), "12512" "12512" "0");
  QdGPathAddPath(q.path, nullptr);
  EXPECT_FALSE(QdGPathIsValid(q.path));
}

}  // namespace
