// Rasters into images: premultiplication, the three buffer modes, and the image queries.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "graphics/graphics.h"

namespace {

TEST(Raster, PremultiplyRoundsEachChannel) {
  // Each channel becomes channel × alpha / 255, rounded: under alpha 0x80 red FF gives 128 (80),
  // and green 80 gives 128 × 128 / 255 = 64.25, so 40. Alpha 0 clears the colour as well, and
  // alpha FF changes nothing.
  struct Case {
    uint32_t straight, premultiplied;
  } cases[] = {
      {0x80FF8000, 0x80804000},
      {0x00FFFFFF, 0x00000000},
      {0xFF123456, 0xFF123456},
  };
  for (const Case &c : cases) EXPECT_EQ(QdGPixelPremultiply(c.straight), c.premultiplied);
}

// Holds the one reference a create call hands out. A failing ASSERT returns from the test at once,
// so the release has to sit in the destructor.
struct Image {
  QdGImageRef image = nullptr;
  ~Image() { QdGImageRelease(image); }
};

TEST(Raster, WholeRowsPremultiplyAsSinglePixelsDo) {
  // Eleven pixels a row: two runs of four and a tail, over every alpha class.
  uint32_t pixels[11 * 3];
  uint32_t seed = 99;
  // Unsigned wrap-around is defined, so the fixed seed gives the same pixels on every run.
  for (uint32_t &p : pixels) p = seed = seed * 1103515245 + 12345;
  pixels[0] = 0xFFFFFFFF, pixels[1] = 0x00FFFFFF, pixels[2] = 0x01FF00FF;
  QdGRaster raster = {kQdGRasterFormatARGB, 11, 3, 44, pixels};
  Image image;
  ASSERT_TRUE(QdGImageCreateWithRaster(&raster, &image.image));
  for (uint32_t y = 0; y < 3; y++)
    for (uint32_t x = 0; x < 11; x++) {
      uint32_t pixel = 0;
      ASSERT_TRUE(QdGImageGetPixel(image.image, x, y, &pixel));
      // QdGPixelPremultiply is the yardstick here, so this only shows that rows and single pixels
      // agree; the absolute values are pinned by the test above.
      EXPECT_EQ(pixel, QdGPixelPremultiply(pixels[y * 11 + x])) << x << "," << y;
    }
}

TEST(Raster, StraightPixelsAreCopiedEvenWithoutCopyMode) {
  uint32_t pixels[4] = {0x80FF8000, 0xFF000000, 0, 0x40404040};
  QdGRaster raster = {kQdGRasterFormatARGB, 2, 2, 8, pixels};
  Image image;
  ASSERT_TRUE(QdGImageCreateWithRasterNoCopy(&raster, &image.image));
  // Written after the image exists: the pixel read below must still come from the old value, since
  // straight pixels were converted into a buffer of the image's own.
  pixels[0] = 0;
  uint32_t pixel;
  ASSERT_TRUE(QdGImageGetPixel(image.image, 0, 0, &pixel));
  EXPECT_EQ(pixel, 0x80804000u);
  QdGRaster out;
  ASSERT_TRUE(QdGImageGetRaster(image.image, &out));
  EXPECT_EQ(out.format, uint32_t(kQdGRasterFormatPremultipliedARGB));
}

// Pixels already in the stored format need no conversion, so the image reads the caller's array.
// That array must outlive the image; here it is declared first and so destroyed last.
TEST(Raster, PremultipliedPixelsInPlaceFollowTheBuffer) {
  uint32_t pixels[2] = {0xFF000000, 0xFF000000};
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 2, 1, 8, pixels};
  Image image;
  ASSERT_TRUE(QdGImageCreateWithRasterNoCopy(&raster, &image.image));
  pixels[1] = 0xFFFFFFFF;
  uint32_t pixel;
  ASSERT_TRUE(QdGImageGetPixel(image.image, 1, 0, &pixel));
  EXPECT_EQ(pixel, 0xFFFFFFFFu);
  // Valid columns are 0 and 1; a pixel outside is reported by the result.
  EXPECT_FALSE(QdGImageGetPixel(image.image, 2, 0, &pixel));
  // The two queries are not opposites: both pixels have alpha 255, yet a format that carries alpha
  // is not called opaque.
  EXPECT_FALSE(QdGImageHasPartialTransparency(image.image));
  EXPECT_FALSE(QdGImageIsOpaque(image.image));
}

TEST(Raster, AnA8RasterWithAnOddStrideIsCopied) {
  uint8_t bytes[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  QdGRaster raster = {kQdGRasterFormatA8, 2, 3, 3, bytes};
  Image image;
  ASSERT_TRUE(QdGImageCreateWithRasterNoCopy(&raster, &image.image));
  uint32_t pixel;
  ASSERT_TRUE(QdGImageGetPixel(image.image, 1, 2, &pixel));
  // Row 2, column 1 is byte 2 × 3 + 1 = 7, which holds 8; the third byte of each row is padding.
  EXPECT_EQ(pixel, 8u);
  EXPECT_TRUE(QdGImageHasPartialTransparency(image.image));
  QdGRaster out;
  ASSERT_TRUE(QdGImageGetRaster(image.image, &out));
  EXPECT_EQ(out.format, uint32_t(kQdGRasterFormatA8));
  EXPECT_NE(out.pixels, static_cast<void *>(bytes));
}

TEST(Raster, TakenOverBuffersBelongToTheImage) {
  // From malloc because the image takes the buffer over, so the test never frees it.
  uint32_t *pixels = static_cast<uint32_t *>(malloc(16));
  for (int i = 0; i < 4; i++) pixels[i] = 0x80FFFFFF;
  QdGRaster raster = {kQdGRasterFormatXRGB, 2, 2, 8, pixels};
  Image image;
  ASSERT_TRUE(QdGImageCreateWithRasterAndRelease(&raster, &image.image));
  // The top byte 80 counts for nothing in XRGB; read as alpha it would make the image partly
  // transparent.
  EXPECT_TRUE(QdGImageIsOpaque(image.image));
  EXPECT_FALSE(QdGImageHasPartialTransparency(image.image));
  QdGSize size = QdGImageGetSize(image.image);
  EXPECT_EQ(size.width, 2);
  // Retain and release cancel out, which leaves the reference that the Image destructor drops.
  QdGImageRetain(image.image);
  QdGImageRelease(image.image);
  EXPECT_TRUE(QdGImageIsValid(image.image));
}

TEST(Raster, UnaddressableRastersAreRefused) {
  uint32_t pixel = 0;
  QdGRaster empty = {kQdGRasterFormatXRGB, 0, 1, 4, &pixel};
  // Only one pixel stands behind this description, so it must be refused before any row is read.
  QdGRaster huge = {kQdGRasterFormatXRGB, 100000, 1, 400000, &pixel};
  QdGImageRef image = nullptr;
  EXPECT_FALSE(QdGImageCreateWithRaster(&empty, &image));
  EXPECT_FALSE(QdGImageCreateWithRaster(&huge, &image));
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(QdGImageGetSize(nullptr).width, 0);
}

TEST(Mask, KeepsItsBoundsAndOwnsItsPixels) {
  // Origin (-2, 3) and size 4 × 5 need 20 bytes at 4 a row. The mask owns them from here on, so
  // the test destroys only the mask.
  QdGMaskDescription description = {0, -2, 3, 4, 5, malloc(20)};
  QdGMask *mask;
  ASSERT_TRUE(QdGMaskCreate(&description, &mask));
  QdGRectangle bounds = QdGMaskGetBounds(mask);
  EXPECT_EQ(bounds.origin.x, -2);
  EXPECT_EQ(bounds.size.height, 5);
  EXPECT_EQ(mask->rowBytes, 4u);
  QdGMaskDestroy(mask);
}

}  // namespace
