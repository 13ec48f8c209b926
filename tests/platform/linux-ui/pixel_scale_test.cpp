// Logical and screen pixels: truncated points, rectangles rounded down and back up, clamping
// to 16 bits, and a factor of 0 taken as 1.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

namespace {

bool Same(const QdRectangle &a, const QdRectangle &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(PixelScaleTest, RectangleRoundTripsAtOneAndAHalf) {
  const QdRectangle logical = {1, 1, 3, 3};
  const QdRectangle screen = QdUiLogicalToScreenRect(1.5f, logical);
  EXPECT_TRUE(Same(screen, QdRectangle{1, 1, 4, 4}));
  EXPECT_TRUE(Same(QdUiScreenToLogicalRect(1.5f, screen), logical));
  // Whole results stay whole on the way back.
  EXPECT_TRUE(Same(QdUiScreenToLogicalRect(1.5f, QdRectangle{15, 30, 150, 300}),
                   QdRectangle{10, 20, 100, 200}));
}

TEST(PixelScaleTest, PointsTruncateAndClamp) {
  QdPoint p = QdUiLogicalToScreenPoint(1.5f, 10, 11);
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 16);
  p = QdUiLogicalToScreenPoint(2, 30000, -30000);
  EXPECT_EQ(p.x, 32767);
  EXPECT_EQ(p.y, -32768);
  p = QdUiScreenToLogicalPoint(1, -7, 7);
  EXPECT_EQ(p.x, -7);
  EXPECT_EQ(p.y, 7);
}

TEST(PixelScaleTest, NoFactorCountsAsOne) {
  for (float scale : {0.0f, -2.0f, __builtin_nanf("")}) {
    EXPECT_EQ(QdUiPixelScaleSanitize(scale), 1.0f);
    EXPECT_TRUE(
        Same(QdUiScreenToLogicalRect(scale, QdRectangle{3, 4, 5, 6}), QdRectangle{3, 4, 5, 6}));
  }
  EXPECT_TRUE(
      Same(QdUiScreenToLogicalRectWide(1, -40000, 0, 70000, -5), QdRectangle{-32768, 0, 65535, 0}));
}

}  // namespace
