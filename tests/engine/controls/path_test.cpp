// Engine paths: the fixed-point points of rectangles with and without the half-pixel
// adjustment, rounded rectangles, arcs cut at the quarter turns, sectors, polygons with breaks,
// and the reuse of the cached path objects.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/draw/path.h"

namespace {

// Builds shapes and compares their raw arrays with exact numbers, in units of 256 to the pixel.
// The two helpers copy points and commands into vectors, so that whole lists can be compared at
// once. As the expected lists show, command 1 starts a subpath and 2 adds a line, with one point
// each, 3 adds a curve with three, 5 closes and 0 ends the list. Each path created is released
// again, because the cache test depends on which objects are still held.
std::vector<std::pair<int32_t, int32_t>> Points(const QdPath *path) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (uint32_t i = 0; i < path->pointCount; ++i)
    points.emplace_back(path->points[i].x, path->points[i].y);
  return points;
}

// The count includes the final 0, so expected lists must end with it.
std::vector<uint8_t> Commands(const QdPath *path) {
  return std::vector<uint8_t>(path->commands, path->commands + path->commandCount);
}

TEST(PathTest, ARectangleLiesOnPixelEdgesOrWithTheAdjustmentOnPixelCentres) {
  QdPath *plain = QdPathCreateRect({0, 0, 10, 10}, false);
  EXPECT_EQ(Points(plain),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {2560, 0}, {2560, 2560}, {0, 2560}}));
  EXPECT_EQ(Commands(plain), (std::vector<uint8_t>{1, 2, 2, 2, 5, 0}));
  QdPathRelease(plain);
  // The adjustment moves each edge inwards by half a pixel, 128 units: the left edge goes from 0
  // to 128 and the right one from 2560 to 2432.
  QdPath *adjusted = QdPathCreateRect({0, 0, 10, 10}, true);
  EXPECT_EQ(Points(adjusted), (std::vector<std::pair<int32_t, int32_t>>{
                                  {128, 128}, {2432, 128}, {2432, 2432}, {128, 2432}}));
  uint32_t commands = 0, points = 0;
  QdPathGetCounts(adjusted, &commands, &points);
  EXPECT_EQ(commands, 6u);
  EXPECT_EQ(points, 4u);
  QdPathRelease(adjusted);
}

TEST(PathTest, ArcsAreCutAtQuarterTurns) {
  struct Case {
    // In degrees. A sweep above 360 is cut to a full turn, so 400 gives the same commands as 360,
    // and a start of 450 wraps to 90.
    uint16_t start, sweep;
    std::vector<uint8_t> commands;
    int32_t firstX, firstY;
  } cases[] = {
      // 45, 90, 90, 90 and 45 degrees, closed.
      {45, 360, {1, 3, 3, 3, 3, 3, 5, 0}, 0, 0},
      {45, 400, {1, 3, 3, 3, 3, 3, 5, 0}, 0, 0},
      // 450 starts at 90: the top of the ellipse.
      {450, 90, {1, 3, 0}, 10 * 256, 0},
      {0, 180, {1, 3, 3, 0}, 20 * 256, 10 * 256},
  };
  for (const Case &c : cases) {
    QdPath *arc = QdPathCreateArc({0, 0, 20, 20}, c.start, c.sweep, false);
    EXPECT_EQ(Commands(arc), c.commands) << c.start << " " << c.sweep;
    // A pair of zeros in the table means that the first point is not checked.
    if (c.firstX != 0 || c.firstY != 0) {
      EXPECT_EQ(arc->points[0].x, c.firstX) << c.start;
      EXPECT_EQ(arc->points[0].y, c.firstY) << c.start;
    }
    QdPathRelease(arc);
  }
}

TEST(PathTest, EmptyShapesShareTheEmptyPath) {
  QdPath *empty = QdPathCreateEmpty();
  QdPath *sector = QdPathCreateSector({0, 0, 20, 20}, 0, 0, false);
  QdPath *flat = QdPathCreateRect({0, 0, 0, 5}, false);
  // One pixel wide, the shape has no width left once the adjustment takes half a pixel from each
  // side.
  QdPath *thin = QdPathCreateRoundRect({0, 0, 1, 5}, 4, true);
  EXPECT_EQ(sector, empty);
  EXPECT_EQ(flat, empty);
  EXPECT_EQ(thin, empty);
  EXPECT_EQ(Commands(empty), std::vector<uint8_t>{0});
  // The four pointers are equal, but each create call is matched by its own release.
  for (QdPath *path : {empty, sector, flat, thin}) QdPathRelease(path);
}

TEST(PathTest, ASectorEndsAtTheCentre) {
  QdPath *sector = QdPathCreateSector({0, 0, 20, 20}, 0, 90, false);
  EXPECT_EQ(Commands(sector), (std::vector<uint8_t>{1, 3, 2, 5, 0}));
  // Index 4 follows the starting point and the three points of the curve. The centre is 10 pixels
  // in, which is 20 * 128 units.
  EXPECT_EQ(sector->points[4].x, 20 * 128);
  EXPECT_EQ(sector->points[4].y, 20 * 128);
  QdPathRelease(sector);
}

TEST(PathTest, ARoundRectangleKeepsItsRadiiInsideItsHalves) {
  QdPath *round = QdPathCreateRoundRect({0, 0, 10, 40}, 15, false);
  EXPECT_EQ(round->pointCount, 16u);
  // The horizontal radius is half the width: the first point is the top's middle.
  EXPECT_EQ(round->points[0].x, 5 * 256);
  EXPECT_EQ(round->points[0].y, 0);
  QdPathRelease(round);
}

TEST(PathTest, APolygonBreakStartsANewSubpath) {
  // The point with x -32768 is a break and adds no point of its own: five go in and four come out.
  // The point after it starts the second subpath.
  const QdPoint points[] = {{0, 0}, {10, 0}, {-32768, 0}, {5, 5}, {6, 6}};
  QdPath *polygon = QdPathCreatePolygon(points, 5, false);
  EXPECT_EQ(Commands(polygon), (std::vector<uint8_t>{1, 2, 1, 2, 5, 0}));
  EXPECT_EQ(polygon->pointCount, 4u);
  QdPathRelease(polygon);
}

TEST(PathTest, ACachedPathIsReusedOnlyOnceItsHolderReleasedIt) {
  QdPath *first = QdPathCreateRect({0, 0, 4, 4}, false);
  QdPath *second = QdPathCreateRect({1, 1, 4, 4}, false);
  // The first path is still held, so the second needs another object, and the first keeps its
  // points.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->points[0].x, 0);
  QdPathRelease(second);
  QdPath *third = QdPathCreateRect({2, 2, 4, 4}, false);
  // Compares addresses only: the released object now holds the third path.
  EXPECT_EQ(third, second);
  QdPathRelease(third);
  QdPathRelease(first);
  const uint8_t commands[] = {1, 2, 0};
  const QdPathPoint points[] = {{1, 2}, {3, 4}};
  // These points are already in path units and are stored unscaled. The command count of 3
  // includes the ending 0.
  QdPath *copy = QdPathCreateWithBytes(commands, 3, points, 2);
  EXPECT_EQ(Points(copy), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}}));
  QdPathRelease(copy);
}

}  // namespace
