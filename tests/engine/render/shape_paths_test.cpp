// Arcs, sectors and rounded rectangles on the half-pixel grid, and engine path records turned
// into graphics paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/render.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

// One step of a path with its own copy of the points, so it stays usable after the path is
// released.
struct Element {
  uint32_t command;
  std::vector<QdGPoint> points;
};

// The callback captures nothing, so the output list travels through the context pointer. The
// iteration also reports its end, which lands here as one last element: a move, a line and a close
// give four entries.
std::vector<Element> Elements(QdGPathRef path) {
  std::vector<Element> out;
  QdGPathIterate(
      path,
      [](void *context, uint32_t command, const QdGPoint *points, uint32_t count) {
        auto *list = static_cast<std::vector<Element> *>(context);
        list->push_back({command, std::vector<QdGPoint>(points, points + count)});
        return true;
      },
      &out);
  return out;
}

// The current path of a fresh context after the builder ran.
template <typename Build>
std::vector<Element> Built(Build build) {
  qd_graphics_test::Context c(4, 4);
  QdGContextBeginPath(c.ctx);
  build(c.ctx);
  // Stays null if no path is copied out; the builder's result is then an empty list.
  QdGPathRef path = nullptr;
  QdGContextCopyPath(c.ctx, &path);
  // The elements have to be collected before the release below, since they are read from the path
  // itself.
  std::vector<Element> elements = path != nullptr ? Elements(path) : std::vector<Element>{};
  QdGPathRelease(path);
  return elements;
}

size_t Count(const std::vector<Element> &elements, uint32_t command) {
  size_t n = 0;
  for (const Element &e : elements) n += e.command == command;
  return n;
}

const QdGRectangle kTen = {{0, 0}, {10, 10}};

TEST(ShapePaths, EmptyArcsAddNothing) {
  EXPECT_EQ(Count(Built([](QdGContextRef c) { QdGraphicsContextAddArc(c, kTen, 0, 0); }),
                  kQdGPathCommandCubicTo),
            0u);
  // Here the sweep is a real quarter, but the rectangle has no width, so there is still no curve.
  EXPECT_EQ(Count(Built([](QdGContextRef c) {
                    QdGraphicsContextAddArc(c, {{0, 0}, {0, 10}}, 0, 90);
                  }),
                  kQdGPathCommandCubicTo),
            0u);
}

TEST(ShapePaths, FullCircleIsFourQuartersClosed) {
  // A sweep of 400 degrees is limited to one full turn: without the limit a fifth curve would
  // cover the last 40.
  auto e = Built([](QdGContextRef c) { QdGraphicsContextAddArc(c, kTen, 0, 400); });
  ASSERT_EQ(Count(e, kQdGPathCommandCubicTo), 4u);
  EXPECT_EQ(Count(e, kQdGPathCommandCloseSubpath), 1u);
  // Centre (5, 5): the rightmost point is (10, 5); the quarter constant is 36195/65536.
  EXPECT_FLOAT_EQ(e[0].points[0].x, 10);
  EXPECT_FLOAT_EQ(e[0].points[0].y, 5);
  // Worked in half pixels, where the radius 5 is 10. The integer division truncates 5.52 to 5, so
  // the first control point lies at y = (10 - 5) * 0.5 = 2.5.
  int k = 10 * 36195 / 65536;
  EXPECT_FLOAT_EQ(e[1].points[0].y, (10 - k) * 0.5f);
}

TEST(ShapePaths, StartAngleWrapsAndPiecesCutAtQuarters) {
  // 450 - 360 = 90, so both calls must give the same elements.
  auto a = Built([](QdGContextRef c) { QdGraphicsContextAddArc(c, kTen, 450, 90); });
  auto b = Built([](QdGContextRef c) { QdGraphicsContextAddArc(c, kTen, 90, 90); });
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++)
    for (size_t j = 0; j < a[i].points.size(); j++) {
      EXPECT_FLOAT_EQ(a[i].points[j].x, b[i].points[j].x);
      EXPECT_FLOAT_EQ(a[i].points[j].y, b[i].points[j].y);
    }
  // 30 over 100 degrees: pieces of 60 and 40, ending at 90 and then 130 degrees.
  auto e = Built([](QdGContextRef c) {
    QdGraphicsContextAddArc(c, {{0, 0}, {100, 100}}, 30, 100);
  });
  ASSERT_EQ(Count(e, kQdGPathCommandCubicTo), 2u);
  // Element 0 is the move, so the curves start at 1; the third point of a cubic is its end.
  EXPECT_FLOAT_EQ(e[1].points[2].x, 50);  // top of the circle
  EXPECT_FLOAT_EQ(e[1].points[2].y, 0);
  // 100 + 100 * cos 130° is about 35.7 half pixels; truncated to 35, that gives x = 17.5.
  double x130 = std::trunc(100 + 100 * std::cos(130 * M_PI / 180)) * 0.5;
  EXPECT_FLOAT_EQ(e[2].points[2].x, float(x130));
}

TEST(ShapePaths, SectorEndsAtTheCentre) {
  // A quarter takes a single curve, so the order is move, cubic, line to the centre, close.
  auto e = Built([](QdGContextRef c) { QdGraphicsContextAddSector(c, kTen, 0, 90); });
  ASSERT_GE(e.size(), 4u);
  EXPECT_EQ(e[2].command, kQdGPathCommandLineTo);
  EXPECT_FLOAT_EQ(e[2].points[0].x, 5);
  EXPECT_FLOAT_EQ(e[2].points[0].y, 5);
  EXPECT_EQ(e[3].command, kQdGPathCommandCloseSubpath);
}

TEST(ShapePaths, RoundRectRadiusLimitedByHalfTheSide) {
  auto e = Built([](QdGContextRef c) {
    QdGraphicsContextAddRoundRect(c, {{0, 0}, {10, 40}}, 8);
  });
  ASSERT_FALSE(e.empty());
  // Horizontal corner radius 5 (half the width), vertical 8.
  EXPECT_FLOAT_EQ(e[0].points[0].x, 5);
  // Half the height is 20, which leaves the requested 8 alone; the first corner curve ends there.
  EXPECT_FLOAT_EQ(e[1].points[2].y, 8);
}

TEST(ShapePaths, EnginePathPointsTakeHalfPixels) {
  // The 9 yields no element and uses up no point: the close directly follows the line in the
  // result.
  const uint8_t commands[] = {kQdPathMoveTo, kQdPathLineTo, 9, kQdPathClose};
  // 256 units make a pixel, and values round down to a multiple of 128: 257 becomes 1.0, and -1
  // becomes -0.5 rather than 0.
  const QdPathPoint points[] = {{257, -1}, {512, 128}};
  QdGPathRef path = QdPathToGPath({commands, 4, points, 2});
  ASSERT_NE(path, nullptr);
  auto e = Elements(path);
  ASSERT_EQ(e.size(), 4u);  // move, line, close and the end of the iteration
  EXPECT_EQ(e[2].command, kQdGPathCommandCloseSubpath);
  EXPECT_FLOAT_EQ(e[0].points[0].x, 1.0f);
  EXPECT_FLOAT_EQ(e[0].points[0].y, -0.5f);
  EXPECT_FLOAT_EQ(e[1].points[0].x, 2.0f);
  EXPECT_FLOAT_EQ(e[1].points[0].y, 0.5f);
  QdGPathRelease(path);
  // A record whose commands ask for more points than it holds makes no path.
  const uint8_t cubic[] = {kQdPathCubicTo};
  // A cubic takes three points and the record has two.
  EXPECT_EQ(QdPathToGPath({cubic, 1, points, 2}), nullptr);
}

}  // namespace
