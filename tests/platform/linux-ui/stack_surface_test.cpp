// Stack surfaces over a headless window: pixel locks inside and outside, the paint
// surface's copy of what was drawn, masks on unlock, and the device's scroll.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives each test its own device with an 8 x 4 window. The raster in pixels is the window's own
// memory, so a test fills it to set the old content and reads it after unlock to see what reached
// the window.
class StackSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QdUiWindowConfig config;
    config.width = 8;
    config.height = 4;
    window = device.createWindow(config);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(device.getWindowRaster(window, &pixels));
  }
  // Steps by width, which relies on window rows without padding, and does not check the range.
  uint32_t At(int32_t x, int32_t y) {
    return static_cast<uint32_t *>(pixels.pixels)[y * int32_t(pixels.width) + x];
  }
  // Steps by stride in bytes, since a locked raster can be a part of wider rows.
  void Fill(const QdGRaster &raster, uint32_t value) {
    for (uint32_t y = 0; y < raster.height; ++y)
      for (uint32_t x = 0; x < raster.width; ++x)
        reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(raster.pixels) + y * raster.stride)[x] =
            value;
  }

  QdUiHeadlessDevice device;
  uint32_t window = 0;
  QdGRaster pixels = {};
};

TEST_F(StackSurfaceTest, LockOutsideFailsAndAddsNothing) {
  QdBitmapSurface surface(pixels, QdGIntegerRectangle{0, 0, 8, 4}, kQdGRasterFormatXRGB);
  ASSERT_TRUE(surface.lock());
  QdGRaster raster;
  QdGIntegerRectangle locked;
  EXPECT_FALSE(surface.lockPixels(QdGIntegerRectangle{20, 20, 5, 5}, &raster, &locked));
  EXPECT_TRUE(QdGRegionIsEmpty(surface.getDrawnRegion()));
  // Clipped to the 8 x 4 surface: 8 - 6 leaves 2 columns and 4 - 2 leaves 2 rows. Drawing must go
  // by the returned size, not the requested 5 x 5.
  ASSERT_TRUE(surface.lockPixels(QdGIntegerRectangle{6, 2, 5, 5}, &raster, &locked));
  EXPECT_EQ(locked.width, 2u);
  EXPECT_EQ(locked.height, 2u);
  Fill(raster, 0xFF00FF00);
  surface.unlock();
  EXPECT_EQ(At(7, 3), 0xFF00FF00u);
  EXPECT_EQ(At(5, 3), 0u);
}

TEST_F(StackSurfaceTest, PaintSurfaceCopiesOnlyWhatWasDrawnInTheUpdate) {
  QdGRegionRef update = nullptr;
  ASSERT_TRUE(QdGRegionCreate(&update));
  QdGRegionAddRect(update, QdGIntegerRectangle{0, 0, 4, 4});
  {
    QdPaintSurface surface(update, pixels, kQdGRasterFormatPremultipliedARGB);
    ASSERT_TRUE(surface.lock());
    EXPECT_FALSE(surface.lock());
    QdGRaster raster;
    QdGIntegerRectangle locked;
    ASSERT_TRUE(surface.lockPixels(QdGIntegerRectangle{0, 0, 2, 4}, &raster, &locked));
    Fill(raster, 0xFFFF0000);
    surface.unlock();
  }
  EXPECT_EQ(At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(1, 3), 0xFFFF0000u);
  EXPECT_EQ(At(2, 0), 0u);
  // The inner scope ends the surface before the region it was made from is destroyed.
  QdGRegionDestroy(update);

  // An empty update draws nothing.
  QdGRegionRef empty = nullptr;
  ASSERT_TRUE(QdGRegionCreate(&empty));
  QdPaintSurface nothing(empty, pixels, kQdGRasterFormatPremultipliedARGB);
  EXPECT_FALSE(nothing.lock());
  QdGRegionDestroy(empty);
}

// One rectangle is drawn in the window's pixels, two through the offscreen raster; both show
// the same: a lock starts transparent over the old pixels, a later lock keeps what an earlier
// one drew, and what no lock handed out keeps the window's old pixels.
TEST_F(StackSurfaceTest, PaintSurfaceStartsEachFrameClearWhetherInPlaceOrNot) {
  const std::vector<std::vector<QdGIntegerRectangle>> updates = {
      {{0, 0, 6, 4}},
      // An L of two rectangles.
      {{0, 0, 3, 4}, {3, 0, 3, 2}},
      // Partly outside the window.
      {{-2, 0, 8, 6}},
  };
  for (const auto &rects : updates) {
    SCOPED_TRACE(rects.size());
    // Opaque blue as old content is neither the clear 0 nor the red drawn below, so each pixel
    // shows which rule it followed.
    Fill(pixels, 0xFF0000FF);
    QdGRegionRef update = nullptr;
    ASSERT_TRUE(QdGRegionCreate(&update));
    for (const QdGIntegerRectangle &rect : rects) QdGRegionAddRect(update, rect);
    QdPaintSurface surface(update, pixels, kQdGRasterFormatPremultipliedARGB);
    ASSERT_TRUE(surface.lock());
    QdGRaster raster;
    QdGIntegerRectangle locked;
    ASSERT_TRUE(surface.lockPixels(QdGIntegerRectangle{0, 0, 2, 2}, &raster, &locked));
    EXPECT_EQ(static_cast<uint32_t *>(raster.pixels)[0], 0u);
    Fill(raster, 0xFFFF0000);
    // Overlaps the first lock in column 1 only: that pixel is still red, while column 2 is handed
    // out for the first time and starts at 0.
    ASSERT_TRUE(surface.lockPixels(QdGIntegerRectangle{1, 0, 2, 1}, &raster, &locked));
    EXPECT_EQ(static_cast<uint32_t *>(raster.pixels)[0], 0xFFFF0000u);
    EXPECT_EQ(static_cast<uint32_t *>(raster.pixels)[1], 0u);
    surface.unlock();
    EXPECT_EQ(At(1, 1), 0xFFFF0000u);
    // Locked but not drawn, so its transparent 0 replaces the blue; (2, 1) is in the update but
    // was in no lock, and (7, 0) is outside the update.
    EXPECT_EQ(At(2, 0), 0u);
    EXPECT_EQ(At(2, 1), 0xFF0000FFu);
    EXPECT_EQ(At(7, 0), 0xFF0000FFu);
    // The bounds enclose both locks, 2 x 2 at (0, 0) and 2 x 1 at (1, 0): columns 0 to 2 and rows
    // 0 to 1, with (2, 1) inside although it kept its old pixel.
    const QdGIntegerRectangle flushed = surface.getFlushedBounds();
    EXPECT_EQ(flushed.width, 3u);
    EXPECT_EQ(flushed.height, 2u);
    QdGRegionDestroy(update);
  }
}

TEST_F(StackSurfaceTest, GraphicsContextDrawsIntoTheLockedPixels) {
  QdBitmapSurface surface(pixels, QdGIntegerRectangle{0, 0, 8, 4}, kQdGRasterFormatXRGB);
  ASSERT_TRUE(surface.lock());
  QdGContextRef context = nullptr;
  QdGRaster raster;
  ASSERT_TRUE(surface.lockGraphics(QdGIntegerRectangle{2, 1, 3, 2}, &context, &raster));
  QdGContextSetFillRGBAColor(context, 1, 0, 0, 1);
  // Larger than the locked area, so only the lock keeps the fill to columns 2 to 4 and rows 1 to
  // 2.
  QdGContextAddRectangle(context, QdGRectangle{0, 0, 8, 4});
  QdGContextFill(context);
  surface.unlockGraphics(QdGIntegerRectangle{2, 1, 3, 2}, context, raster);
  surface.unlock();
  EXPECT_EQ(At(2, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(At(4, 2) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(At(1, 1), 0u);
  EXPECT_EQ(At(5, 1), 0u);
}

TEST_F(StackSurfaceTest, MaskOutsideTheSurfaceClearsIt) {
  Fill(pixels, 0xFFFFFFFF);
  uint8_t opaque[] = {255};
  QdBitmapSurface surface(pixels, QdGIntegerRectangle{0, 0, 8, 4}, kQdGRasterFormatXRGB);
  // The mask covers only pixel (0, 0) and is applied on unlock even though no pixels were locked
  // for drawing; those beyond it count as masked out.
  surface.attachMask(QdGRaster{kQdGRasterFormatA8, 1, 1, 1, opaque});
  ASSERT_TRUE(surface.lock());
  surface.unlock();
  EXPECT_EQ(At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(1, 0), 0u);
  EXPECT_EQ(At(7, 3), 0u);
}

TEST_F(StackSurfaceTest, ScrollWithinOneWindowMovesItsPixels) {
  static_cast<uint32_t *>(pixels.pixels)[0] = 0xFF123456;
  // The offset is (2, 1), so pixel (0, 0) lands on (2, 1), and the scroll presents the window once
  // by itself.
  device.scrollWindow(window, QdGIntegerRectangle{0, 0, 4, 2}, 2, 1);
  EXPECT_EQ(At(2, 1), 0xFF123456u);
  EXPECT_EQ(device.getPresentCount(window), 1u);
}

}  // namespace
