// Colour management: the calibrated matrix and lcms2 transforms into sRGB.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <vector>

#include "platform/linux-ui/color_transform.h"

namespace {

// Checks the RGB-to-XYZ matrix on its own, then the transform that QdColorTransformCreate builds
// from a colour space description. The description's kind decides which fields matter:
// chromaticities for a calibrated space, profile bytes for an ICC profile, neither for a standard
// space. Pixels are four bytes each and are converted in place, so the tests copy them first and
// compare afterwards.
const QdChromaticity kWhite = {0.3127, 0.3290}, kRed = {0.64, 0.33}, kGreen = {0.30, 0.60},
                     kBlue = {0.15, 0.06};

TEST(ColorMatrix, SrgbPrimariesGiveTheKnownMatrix) {
  QdMatrix3 matrix;
  QdVector3 white;
  ASSERT_TRUE(QdRgbToXyzMatrix(kWhite, kRed, kGreen, kBlue, &matrix, &white));
  // The middle row yields Y, and white has Y = 1, so its three entries must sum to 1.
  EXPECT_NEAR(matrix.m[1][0] + matrix.m[1][1] + matrix.m[1][2], 1.0f, 1e-5);
  QdVector3 ones = QdMatrix3Apply(matrix, {{1, 1, 1}});
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ones.v[i], white.v[i], 1e-5);
  EXPECT_NEAR(matrix.m[0][0], 0.4124f, 1e-3);
  EXPECT_NEAR(matrix.m[1][1], 0.7152f, 1e-3);
  // Collinear primaries have no matrix, and so no transform.
  const QdChromaticity a = {0.5, 0.25}, b = {0.375, 0.1875}, c = {0.25, 0.125};
  // All three points lie on y = x / 2 (0.375 gives 0.1875), and the values are exact in binary, so
  // rounding cannot lift them off the line.
  EXPECT_FALSE(QdRgbToXyzMatrix(kWhite, a, b, c, &matrix, &white));
  QdColorSpaceDescription collinear = {kQdColorSpaceCalibrated, kWhite, a, b, c, 0.45455, 0,
                                       nullptr, 0};
  EXPECT_EQ(QdColorTransformCreate(collinear), nullptr);
}

std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64; ++i) {
    // At i = 63 the bytes are 252, 66 and 126, so no channel wraps; the fourth stays at 0x7F
    // throughout.
    pixels.insert(pixels.end(), {uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 2), 0x7F});
  }
  return pixels;
}

TEST(ColorTransform, AnSrgbProfileIsNearIdentity) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // With a null buffer lcms2 only reports the size needed; the second call fills the buffer.
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, nullptr, &size));
  std::vector<uint8_t> bytes(size);
  ASSERT_TRUE(cmsSaveProfileToMem(srgb, bytes.data(), &size));
  cmsCloseProfile(srgb);
  QdColorSpaceDescription profile = {kQdColorSpaceProfile, {}, {}, {}, {}, 0, 0, bytes.data(),
                                     uint32_t(bytes.size())};
  QdColorTransform *transform = QdColorTransformCreate(profile);
  ASSERT_NE(transform, nullptr);
  EXPECT_FALSE(QdColorTransformIsCmyk(transform));
  std::vector<uint8_t> pixels = Pixels(), original = pixels;
  ASSERT_TRUE(QdColorTransformApply(transform, 8, 8, 32, pixels.data()));
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(pixels[i], original[i], 1) << i;
  QdColorTransformDestroy(transform);

  // Calibrated sRGB chromaticities keep the extremes exact.
  QdColorSpaceDescription calibrated = {kQdColorSpaceCalibrated, kWhite, kRed, kGreen, kBlue,
                                        0.45455, 0, nullptr, 0};
  transform = QdColorTransformCreate(calibrated);
  ASSERT_NE(transform, nullptr);
  // Two pixels of four bytes fill the 8-byte row. Bytes 3 and 7 are left out of the checks below.
  uint8_t extremes[] = {0, 0, 0, 255, 255, 255, 255, 255};
  ASSERT_TRUE(QdColorTransformApply(transform, 2, 1, 8, extremes));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(extremes[i], 0, 1);
  for (int i = 4; i < 7; ++i) EXPECT_NEAR(extremes[i], 255, 1);
  QdColorTransformDestroy(transform);
}

TEST(ColorTransform, StandardRequestsAndBadProfilesMakeNoTransform) {
  QdColorSpaceDescription standard = {kQdColorSpaceStandard, {}, {}, {}, {}, 0, 0, nullptr, 0};
  QdColorTransform *none = QdColorTransformCreate(standard);
  ASSERT_NE(none, nullptr);
  std::vector<uint8_t> pixels = Pixels(), original = pixels;
  // A standard space still gives an object to destroy, but applying it answers false and leaves
  // the pixels alone.
  EXPECT_FALSE(QdColorTransformApply(none, 8, 8, 32, pixels.data()));
  EXPECT_EQ(pixels, original);
  QdColorTransformDestroy(none);
  const uint8_t junk[] = {1, 2, 3, 4};
  QdColorSpaceDescription bad = {kQdColorSpaceProfile, {}, {}, {}, {}, 0, 0, junk, sizeof junk};
  EXPECT_EQ(QdColorTransformCreate(bad), nullptr);
}

}  // namespace
