// Images through the drawing context's descriptor: placement at the offset, the clip for a
// part, density scales, the transform about the corner, and nine slices on whole pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/render/render.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

// Each of the nine parts of a 100 × 50 image cut around {10, 10, 80, 30} has its own colour.
constexpr uint32_t kPartColours[9] = {0xff100000, 0xff200000, 0xff300000, 0xff400000, 0xff500000,
                                      0xff600000, 0xff700000, 0xff800000, 0xff900000};

uint32_t PartAt(int x, int y) {
  int column = x < 10 ? 0 : x < 90 ? 1 : 2, row = y < 10 ? 0 : y < 40 ? 1 : 2;
  return kPartColours[row * 3 + column];
}

struct Image {
  std::vector<uint32_t> pixels;
  QdGImageRef image = nullptr;
  Image(int w, int h, uint32_t (*colour)(int, int)) : pixels(size_t(w) * h) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) pixels[size_t(y) * w + x] = colour(x, y);
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, uint32_t(w), uint32_t(h),
                        uint32_t(w * 4), pixels.data()};
    EXPECT_TRUE(QdGImageCreateWithRaster(&raster, &image));
  }
  ~Image() { QdGImageRelease(image); }
  QdImageDescriptor descriptor() const {
    QdImageDescriptor d = {};
    d.transform = QdGAffineTransformMakeIdentity();
    d.image = image;
    return d;
  }
};

uint32_t Red(int, int) { return 0xffff0000; }

// The extent of the non-transparent pixels of the target.
struct Extent {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Extent Covered(const Context &c, int w, int h) {
  Extent e;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (c.pixel(x, y) != 0) {
        e.left = std::min(e.left, x), e.top = std::min(e.top, y);
        e.right = std::max(e.right, x + 1), e.bottom = std::max(e.bottom, y + 1);
      }
  return e;
}

void ExpectExtent(const Extent &e, int left, int top, int right, int bottom) {
  EXPECT_EQ(e.left, left);
  EXPECT_EQ(e.top, top);
  EXPECT_EQ(e.right, right);
  EXPECT_EQ(e.bottom, bottom);
}

TEST(GraphicsContextImage, PlacementClipAndDensity) {
  Image red(20, 10, Red);
  struct Case {
    const char *name;
    float xScale, yScale;
    int16_t sx, sy;
    uint16_t sw, sh;
    int left, top, right, bottom;
  } cases[] = {
      // Scales of 0 mean 1; with no offset the part's size sets no clip.
      {"whole", 0, 0, 0, 0, 5, 5, 10, 10, 30, 20},
      {"offset clips to the part", 1, 1, 1, 0, 5, 5, 11, 10, 16, 15},
      {"double density covers half", 2, 2, 0, 0, 20, 10, 10, 10, 20, 15},
  };
  for (const Case &c : cases) {
    Context target(40, 30);
    QdGraphicsContext dc(target.ctx);
    QdImageDescriptor d = red.descriptor();
    d.xScale = c.xScale, d.yScale = c.yScale;
    dc.drawImage(d, c.sx, c.sy, c.sw, c.sh, 10 + c.sx, 10 + c.sy);
    SCOPED_TRACE(c.name);
    ExpectExtent(Covered(target, 40, 30), c.left, c.top, c.right, c.bottom);
  }
}

TEST(GraphicsContextImage, TransformTurnsAboutTheCorner) {
  Image red(20, 10, Red);
  Context target(60, 40);
  QdGraphicsContext dc(target.ctx);
  QdImageDescriptor d = red.descriptor();
  d.flags = kQdImageDescriptorHasTransform;
  d.transform = QdGAffineTransformMakeScale(2, 3);
  dc.drawImage(d, 0, 0, 20, 10, 5, 4);
  ExpectExtent(Covered(target, 60, 40), 5, 4, 45, 34);
}

TEST(GraphicsContextImage, NineSlicesKeepBordersOnWholeDevicePixels) {
  Image parts(100, 50, PartAt);
  // At 1.25 device pixels a unit the middle's edges fall at 12.5 and 237.5 and are snapped
  // outwards to 12 and 238.
  Context target(250, 63);
  QdGContextScaleCTM(target.ctx, 1.25f, 1.25f);
  QdGraphicsContext dc(target.ctx);
  QdImageDescriptor d = parts.descriptor();
  d.flags = kQdImageDescriptorHasTransform | kQdImageDescriptorHasCentre;
  d.transform = QdGAffineTransformMakeScale(2, 1);
  d.centre = {{10.5f, 10}, {79.5f, 30}};  // widened to the cut at 10 and 90
  dc.drawImage(d, 0, 0, 100, 50, 0, 0);
  struct Probe {
    int x, y, part;
  } probes[] = {{0, 0, 0},   {11, 11, 0}, {12, 0, 1},   {237, 0, 1},  {238, 0, 2},
                {249, 0, 2}, {0, 12, 3},  {120, 30, 4}, {249, 30, 5}, {0, 50, 6},
                {120, 61, 7}, {249, 61, 8}};
  for (const Probe &p : probes)
    EXPECT_EQ(target.pixel(p.x, p.y), kPartColours[p.part]) << p.x << "," << p.y;
}

TEST(GraphicsContextImage, NineSlicesUnderDensityAndOutsideCentres) {
  // A double-density image: the centre is in units, the borders stay 10 image pixels, 5 units.
  Image parts(100, 50, PartAt);
  Context target(100, 40);
  QdGraphicsContext dc(target.ctx);
  QdImageDescriptor d = parts.descriptor();
  d.flags = kQdImageDescriptorHasCentre;
  d.xScale = d.yScale = 2;
  d.centre = {{5, 5}, {40, 15}};
  dc.drawImage(d, 0, 0, 50, 25, 0, 0);
  EXPECT_EQ(target.pixel(4, 4), kPartColours[0]);
  EXPECT_EQ(target.pixel(5, 5), kPartColours[4]);
  EXPECT_EQ(target.pixel(45, 20), kPartColours[8]);
  EXPECT_EQ(target.pixel(50, 25), 0u);
  // A centre reaching past the image cuts at its edge and reads no pixel beyond it.
  Context wide(120, 60);
  QdGraphicsContext dw(wide.ctx);
  d = parts.descriptor();
  d.flags = kQdImageDescriptorHasCentre;
  d.centre = {{10, 10}, {200, 200}};
  dw.drawImage(d, 0, 0, 100, 50, 0, 0);
  EXPECT_EQ(wide.pixel(0, 0), kPartColours[0]);
  EXPECT_EQ(wide.pixel(99, 49), kPartColours[8]);
  EXPECT_EQ(wide.pixel(100, 49), 0u);
}

TEST(GraphicsContextImage, RotatingTransformIgnoresTheCentre) {
  Image parts(100, 50, PartAt);
  Context target(120, 120);
  QdGraphicsContext dc(target.ctx);
  QdImageDescriptor d = parts.descriptor();
  d.flags = kQdImageDescriptorHasTransform | kQdImageDescriptorHasCentre;
  d.transform = QdGAffineTransformMakeRotation(90);
  d.centre = {{10, 10}, {80, 30}};
  dc.drawImage(d, 0, 0, 100, 50, 60, 10);
  // Turned a quarter about (60, 10): the image now runs down from there, to the left.
  ExpectExtent(Covered(target, 120, 120), 10, 10, 60, 110);
}

}  // namespace
