// Colour management: transforms from an image's colour space (calibrated primaries and gamma,
// or an embedded ICC profile) into the screen's sRGB, applied to decoded 32-bit pixels in
// place, over lcms2. The RGB-to-XYZ matrix of calibrated sources is computed here too.
#pragma once

#include <cstdint>

// The kinds of colour space an image names.
enum : uint32_t {
  kQdColorSpaceCalibrated = 1,
  kQdColorSpaceStandard = 2,
  kQdColorSpaceProfile = 3,
};

struct QdChromaticity {
  double x, y;
};

struct QdColorSpaceDescription {
  uint32_t kind;
  // Calibrated: the white point and primaries, and the file gamma (0.45455 for 2.2).
  QdChromaticity white, red, green, blue;
  double gamma;
  // Standard: the rendering intent (no transform is made).
  uint32_t intent;
  // Profile: the ICC bytes, borrowed for the call.
  const void *profile;
  uint32_t profile_size;
};

struct QdColorTransform;

// None when the system cannot make the transform.
QdColorTransform *QdColorTransformCreate(const QdColorSpaceDescription &description);
void QdColorTransformDestroy(QdColorTransform *transform);
bool QdColorTransformIsCmyk(const QdColorTransform *transform);
// Pixels of 4 bytes (blue, green, red, unused; or K, Y, M, C from a CMYK source), rows of
// stride bytes. False for a record that holds no transform; the pixels are then unchanged.
bool QdColorTransformApply(QdColorTransform *transform, uint32_t width, uint32_t height,
                           uint32_t stride, void *pixels);

// 3 x 3 matrices in row order (X, Y, Z rows) and 3-vectors.
struct QdMatrix3 {
  float m[3][3];
};
struct QdVector3 {
  float v[3];
};
bool QdMatrix3Invert(const QdMatrix3 &matrix, QdMatrix3 *r_inverse);
QdVector3 QdMatrix3Apply(const QdMatrix3 &matrix, const QdVector3 &vector);
QdVector3 QdVector3Scale(const QdVector3 &vector, float scale);
// (x, y, 1 - x - y).
QdVector3 QdChromaticityToVector(float x, float y);
// The matrix from linear RGB to XYZ of the primaries and white point, and the white point's
// XYZ with Y 1; false when the primaries are collinear.
bool QdRgbToXyzMatrix(const QdChromaticity &white, const QdChromaticity &red,
                      const QdChromaticity &green, const QdChromaticity &blue,
                      QdMatrix3 *r_matrix, QdVector3 *r_white);
