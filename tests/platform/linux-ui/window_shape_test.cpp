// Window shapes from bitmaps: none for an opaque picture, a region for full and zero alpha, an
// alpha mask with a padded stride for partial alpha, and the region a window takes from each.
#include "platform/linux-ui/linux_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QdGRaster Raster(std::vector<uint32_t> &pixels, uint32_t width,
                 uint32_t format = kQdGRasterFormatPremultipliedARGB) {
  return QdGRaster{format, width, uint32_t(pixels.size() / width), width * 4, pixels.data()};
}

TEST(WindowShapeTest, OpaquePicturesGiveNoShape) {
  std::vector<uint32_t> opaque(6, 0xFF336699);
  EXPECT_EQ(QdUiWindowShapeCreateFromBitmap(Raster(opaque, 3)), nullptr);
  // A picture without alpha is opaque whatever its top bytes hold.
  std::vector<uint32_t> unused_alpha(6, 0x00336699);
  EXPECT_EQ(QdUiWindowShapeCreateFromBitmap(Raster(unused_alpha, 3, kQdGRasterFormatXRGB)),
            nullptr);
}

TEST(WindowShapeTest, FullAndZeroAlphaGiveARegionOfTheOpaquePixels) {
  std::vector<uint32_t> pixels = {0,          0xFF000000, 0xFFFFFFFF, 0,  //
                                  0xFF000000, 0,          0,          0};
  QdUiWindowShape *shape = QdUiWindowShapeCreateFromBitmap(Raster(pixels, 4));
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->isRegion());
  EXPECT_EQ(shape->width, 4u);
  EXPECT_EQ(shape->height, 2u);
  EXPECT_EQ(shape->stride, 0u);
  EXPECT_EQ(shape->mask, nullptr);
  ASSERT_NE(shape->region, nullptr);
  QdGRegionRef region = nullptr;
  ASSERT_TRUE(QdUiWindowShapeCopyRegion(*shape, &region));
  QdUiWindowShapeDestroy(shape);
  // The copy outlives the shape.
  const std::vector<std::pair<int32_t, int32_t>> inside = {{1, 0}, {2, 0}, {0, 1}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const bool expected =
          std::find(inside.begin(), inside.end(), std::make_pair(x, y)) != inside.end();
      EXPECT_EQ(QdGRegionContainsPoint(region, x, y), expected) << x << "," << y;
    }
  QdGRegionDestroy(region);
}

TEST(WindowShapeTest, PartialAlphaGivesAMaskWithRowsPaddedToFourBytes) {
  // 5 × 2 pixels: rows of 8 mask bytes, the padding zero.
  std::vector<uint32_t> pixels = {0x80404040, 0xFF000000, 0, 0x01010101, 0xFEFEFEFE,
                                  0,          0,          0, 0,          0x40404040};
  QdUiWindowShape *shape = QdUiWindowShapeCreateFromBitmap(Raster(pixels, 5));
  ASSERT_NE(shape, nullptr);
  EXPECT_FALSE(shape->isRegion());
  EXPECT_EQ(shape->region, nullptr);
  ASSERT_EQ(shape->stride, 8u);
  ASSERT_NE(shape->mask, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(shape->mask, shape->mask + 16),
            (std::vector<uint8_t>{0x80, 0xFF, 0, 0x01, 0xFE, 0, 0, 0,  //
                                  0, 0, 0, 0, 0x40, 0, 0, 0}));
  // The window takes the pixels whose alpha is not zero.
  QdGRegionRef region = nullptr;
  ASSERT_TRUE(QdUiWindowShapeCopyRegion(*shape, &region));
  EXPECT_TRUE(QdGRegionContainsPoint(region, 0, 0));
  EXPECT_FALSE(QdGRegionContainsPoint(region, 2, 0));
  EXPECT_TRUE(QdGRegionContainsPoint(region, 3, 0));
  EXPECT_TRUE(QdGRegionContainsPoint(region, 4, 1));
  EXPECT_FALSE(QdGRegionContainsPoint(region, 5, 0));
  EXPECT_FALSE(QdGRegionContainsPoint(region, 0, 1));
  QdGRegionDestroy(region);
  QdUiWindowShapeDestroy(shape);
}

TEST(WindowShapeTest, RowStridesWiderThanThePixelsAreFollowed) {
  // Two rows of one pixel, each row 8 bytes apart; the second word of each row is not a pixel.
  std::vector<uint32_t> words = {0x80000000, 0xFFFFFFFF, 0xFF000000, 0x00000000};
  const QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 1, 2, 8, words.data()};
  QdUiWindowShape *shape = QdUiWindowShapeCreateFromBitmap(raster);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->stride, 4u);
  EXPECT_EQ(shape->mask[0], 0x80);
  EXPECT_EQ(shape->mask[4], 0xFF);
  QdUiWindowShapeDestroy(shape);
}

}  // namespace
