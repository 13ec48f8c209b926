// Mask blur and spread: the split of the radius, the bounds of the result and the spread's
// ellipse, including a spread along one axis only.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "graphics/graphics.h"
#include "graphics/mask_blur.h"

namespace {

struct Blurred {
  QdGMask mask = {};
  ~Blurred() { free(mask.pixels); }
  int width() const { return mask.right - mask.left; }
  int height() const { return mask.bottom - mask.top; }
  uint8_t at(int x, int y) const {
    return static_cast<uint8_t *>(mask.pixels)[size_t(y) * mask.rowBytes + x];
  }
  int count() const {
    int n = 0;
    for (int y = 0; y < height(); y++)
      for (int x = 0; x < width(); x++) n += at(x, y) != 0;
    return n;
  }
};

QdGMask Source(std::vector<uint8_t> &bytes, int w, int h) {
  return {bytes.data(), 10, 20, 10 + w, 20 + h, uint32_t(w), kQdGMaskFormatA8};
}

TEST(MaskBlur, RadiusZeroKeepsTheMask) {
  std::vector<uint8_t> bytes = {0, 50, 100, 255, 7, 0};
  QdGMask m = Source(bytes, 3, 2);
  Blurred r;
  ASSERT_TRUE(QdGBlurMask(&m, 0, 0, 0, &r.mask));
  EXPECT_EQ(r.mask.left, 10);
  EXPECT_EQ(r.mask.bottom, 22);
  for (int i = 0; i < 6; i++) EXPECT_EQ(r.at(i % 3, i / 3), bytes[i]);
}

TEST(MaskBlur, BoundsGrowBySpreadAndBlur) {
  std::vector<uint8_t> bytes(4, 255);
  QdGMask m = Source(bytes, 2, 2);
  struct Case {
    float radius, spread;
    int grow;
  } cases[] = {{1, 0, 1}, {4.2f, 0, 5}, {600, 1, 254 + 346}};
  for (const Case &c : cases) {
    QdGMask bounds_only = m;
    bounds_only.pixels = nullptr;
    Blurred r;
    ASSERT_TRUE(QdGBlurMask(&bounds_only, c.radius, c.radius, c.spread, &r.mask));
    EXPECT_EQ(r.mask.pixels, nullptr);
    EXPECT_EQ(r.mask.left, 10 - c.grow) << c.radius;
    EXPECT_EQ(r.mask.right, 12 + c.grow) << c.radius;
  }
}

TEST(MaskBlur, RadiusFourPointTwoSplitsAsTwoTwoOne) {
  // One pixel blurred by boxes of radius 2, 2 and 1: a kernel 11 wide whose centre is
  // 255 × (sum of the triple convolution at 0).
  std::vector<uint8_t> bytes = {255};
  QdGMask m = Source(bytes, 1, 1);
  Blurred r;
  ASSERT_TRUE(QdGBlurMask(&m, 4.2f, 0, 0, &r.mask));
  ASSERT_EQ(r.width(), 11);
  ASSERT_EQ(r.height(), 1);
  std::vector<int> ref(11, 0);
  std::vector<int> row = {255};
  for (int radius : {2, 2, 1}) {
    int k = 2 * radius + 1, scale = (1 << 24) / k;
    std::vector<int> out(row.size() + 2 * radius, 0);
    for (size_t i = 0; i < out.size(); i++) {
      int sum = 0;
      for (int j = int(i) - 2 * radius; j <= int(i); j++)
        if (j >= 0 && j < int(row.size())) sum += row[j];
      out[i] = int((int64_t(sum) * scale) >> 24);
    }
    row = out;
  }
  for (int x = 0; x < 11; x++) EXPECT_EQ(r.at(x, 0), row[x]) << x;
  EXPECT_EQ(r.at(0, 0), r.at(10, 0));
}

TEST(MaskBlur, OnePixelSpreadsToThreeByThree) {
  std::vector<uint8_t> bytes = {255};
  std::vector<uint8_t> out(25);
  int32_t w, h;
  ASSERT_TRUE(QdGSpreadMask(bytes.data(), 1, out.data(), 2, 2, 1, 1, &w, &h));
  ASSERT_EQ(w, 5);
  ASSERT_EQ(h, 5);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 5; x++)
      EXPECT_EQ(out[y * 5 + x], (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 255 : 0) << x << "," << y;
}

TEST(MaskBlur, OneSpreadAxisAtZeroDilatesAlongTheOther) {
  std::vector<uint8_t> bytes = {255};
  // Spread 3 along x, none along y: the pixel becomes a row of five.
  std::vector<uint8_t> out(7);
  int32_t w, h;
  ASSERT_TRUE(QdGSpreadMask(bytes.data(), 1, out.data(), 3, 0, 1, 1, &w, &h));
  ASSERT_EQ(w, 7);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 0}));
  std::vector<uint8_t> column(7);
  ASSERT_TRUE(QdGSpreadMask(bytes.data(), 1, column.data(), 0, 3, 1, 1, &w, &h));
  ASSERT_EQ(h, 7);
  EXPECT_EQ(column, (std::vector<uint8_t>{0, 255, 255, 255, 255, 255, 0}));
  // Through the blur: spread 4 along x alone still widens the square.
  std::vector<uint8_t> square(4, 255);
  QdGMask m = Source(square, 2, 2);
  Blurred r;
  ASSERT_TRUE(QdGBlurMask(&m, 4, 0, 1, &r.mask));
  EXPECT_EQ(r.count(), 2 * (2 + 6));  // within distance 3 of a set pixel
}

}  // namespace
