// Start-up and shutdown of the graphics library: the default fill paint, the width cache.
#include <gtest/gtest.h>
#include <string.h>

#include "graphics/graphics.h"
#include "graphics/library_state.h"

namespace {

TEST(LibraryStartup, NewContextsFillBlackBeforeAnyText) {
  ASSERT_TRUE(QdGInitialize());
  ASSERT_NE(gDefaultPaint, nullptr);
  ASSERT_NE(gTextWidthCache, nullptr);
  QdGContextRef ctx;
  ASSERT_TRUE(QdGContextCreate(2, 2, true, &ctx));
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, {{0, 0}, {2, 2}});
  QdGContextFill(ctx);
  uint32_t pixel;
  memcpy(&pixel, QdGContextGetPixelPtr(ctx), 4);
  EXPECT_EQ(pixel, 0xFF000000u);
  QdGContextRelease(ctx);
  QdGFinalize();
  EXPECT_EQ(gDefaultPaint, nullptr);
  EXPECT_EQ(gTextWidthCache, nullptr);
  // Shutting down twice, or without a paint, only stops what is there.
  QdGFinalize();
}

}  // namespace
