// Images on the context: unfiltered placement at whole pixels and whole sizes, A8 rasters as
// coverage of the fill, nine slices and the state's opacity.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "graphics/graphics.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

// A two-colour checkerboard with its image: pixels whose column and row add up to an odd number
// are red, the others blue, so pixels[0] is blue and pixels[1] red. The destructor releases the
// image while the pixel array still exists, since members are destroyed after its body.
struct Checker {
  std::vector<uint32_t> pixels;
  QdGImageRef image = nullptr;
  explicit Checker(int size) : pixels(size * size) {
    for (int i = 0; i < size * size; i++)
      pixels[i] = ((i % size + i / size) & 1) ? 0xffff0000 : 0xff0000ff;
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, uint32_t(size), uint32_t(size),
                        uint32_t(size * 4), pixels.data()};
    EXPECT_TRUE(QdGImageCreateWithRaster(&raster, &image));
  }
  ~Checker() { QdGImageRelease(image); }
};

// Whether every pixel of the area holds one of the image's two colours.
bool Unfiltered(const Context &c, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) {
      uint32_t p = c.pixel(x, y);
      if (p != 0xffff0000 && p != 0xff0000ff) return false;
    }
  return true;
}

TEST(ContextImage, WholePixelsAndWholeSizesDrawUnfiltered) {
  Checker checker(10);
  // The cases are a whole position and size, a whole size at a fractional position, and a width of
  // 10.4 that is to be drawn as 10.
  struct Case {
    QdGRectangle destination;
    int filter;
  } cases[] = {{{{5, 5}, {10, 10}}, 3}, {{{5.5f, 5}, {10, 10}}, 3}, {{{0, 0}, {10.4f, 10}}, 2}};
  for (const Case &c : cases) {
    Context target(30, 30);
    QdGContextDrawImage(target.ctx, checker.image, c.destination, c.filter);
    // The expected left edge is rounded to the nearest pixel: 5.5 gives 6. Only the eight inner
    // columns are examined, so the outermost ones are left out.
    int x0 = int(c.destination.origin.x + 0.5f), y0 = int(c.destination.origin.y);
    EXPECT_TRUE(Unfiltered(target, x0 + 1, y0, 8, 10)) << c.destination.origin.x;
  }
  Context exact(20, 20);
  QdGContextDrawImage(exact.ctx, checker.image, {{5, 5}, {10, 10}}, 3);
  for (int i = 0; i < 100; i++)
    EXPECT_EQ(exact.pixel(5 + i % 10, 5 + i / 10), checker.pixels[i]);
  EXPECT_EQ(exact.pixel(4, 5), 0u);
}

TEST(ContextImage, DoublingWithoutFilterIsNearestNeighbour) {
  Checker checker(4);
  Context target(8, 8);
  QdGContextDrawImage(target.ctx, checker.image, {{0, 0}, {8, 8}}, 0);
  EXPECT_EQ(target.pixel(0, 0), target.pixel(1, 1));
  EXPECT_EQ(target.pixel(0, 0), checker.pixels[0]);
  // At twice the size each source pixel covers a 2 × 2 block, so target column 2 shows source
  // column 1.
  EXPECT_EQ(target.pixel(2, 0), checker.pixels[1]);
}

TEST(ContextImage, AlphaRasterPaintsTheFill) {
  // The stride is 4 for a width of 2, so the last two bytes of each row are padding. Both rows
  // read 255, 0, which paints the left column and leaves the right one empty.
  std::vector<uint8_t> coverage = {255, 0, 0, 0, 255, 0, 0, 0};
  QdGRaster raster = {kQdGRasterFormatA8, 2, 2, 4, coverage.data()};
  Context target(4, 4);
  QdGContextSetFillRGBAColor(target.ctx, 1, 0, 0, 1);
  QdGContextDrawPixels(target.ctx, &raster, {{0, 0}, {2, 2}}, 0);
  EXPECT_EQ(target.pixel(0, 0), 0xffff0000u);
  EXPECT_EQ(target.pixel(1, 0), 0u);
  EXPECT_EQ(target.pixel(0, 1), 0xffff0000u);
  Context none(4, 4);
  // Without a fill there is no colour for the coverage to carry, so nothing is drawn, and that is
  // not an error.
  QdGContextSetFillNone(none.ctx);
  QdGContextDrawPixels(none.ctx, &raster, {{0, 0}, {2, 2}}, 0);
  EXPECT_EQ(none.pixel(0, 0), 0u);
  EXPECT_TRUE(QdGContextIsValid(none.ctx));
}

TEST(ContextImage, NineSliceKeepsCorners) {
  std::vector<uint32_t> pixels(9 * 9, 0xff0000ff);
  pixels[0] = 0xffff0000;   // top-left corner pixel
  pixels[80] = 0xff00ff00;  // bottom-right corner pixel
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 9, 9, 36, pixels.data()};
  QdGImageRef image = nullptr;
  ASSERT_TRUE(QdGImageCreateWithRaster(&raster, &image));
  Context target(30, 30);
  // Centre (3.5, 3.5, 2, 2) rounds inwards to (4, 4)-(5, 5).
  QdGContextDrawImageWithCenter(target.ctx, image, {{3.5f, 3.5f}, {2, 2}}, {{0, 0}, {30, 20}}, 0);
  // The corners are 4 × 4 pixels and keep their size. Stretching the whole image to 30 × 20 would
  // spread the marked pixels over (1, 1) and (28, 18), which must stay blue.
  EXPECT_EQ(target.pixel(0, 0), 0xffff0000u);
  EXPECT_EQ(target.pixel(1, 1), 0xff0000ffu);
  EXPECT_EQ(target.pixel(29, 19), 0xff00ff00u);
  EXPECT_EQ(target.pixel(28, 18), 0xff0000ffu);
  QdGImageRelease(image);
}

TEST(ContextImage, StateOpacityHalvesTheImage) {
  Checker checker(2);
  Context target(4, 4);
  QdGContextSetOpacity(target.ctx, 0.5f);
  QdGContextDrawImage(target.ctx, checker.image, {{0, 0}, {2, 2}}, 0);
  // Half of 255 is 127.5, so the tolerance of 1 leaves room for rounding either way.
  EXPECT_NEAR(double(target.pixel(0, 0) >> 24), 127, 1);
}

TEST(ContextImage, CopyImageSharesThePixels) {
  Context target(3, 3);
  QdGContextSetFillRGBAColor(target.ctx, 0, 1, 0, 1);
  QdGContextBeginPath(target.ctx);
  QdGContextAddRectangle(target.ctx, {{0, 0}, {3, 3}});
  QdGContextFill(target.ctx);
  QdGImageRef copy = nullptr;
  ASSERT_TRUE(QdGContextCopyImage(target.ctx, &copy));
  uint32_t pixel = 0;
  EXPECT_TRUE(QdGImageGetPixel(copy, 1, 1, &pixel));
  EXPECT_EQ(pixel, 0xff00ff00u);
  QdGImageRelease(copy);
}

}  // namespace
