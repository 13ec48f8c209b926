// Colour transforms over lcms2: calibrated sources with the graphics (relative colorimetric)
// intent, embedded profiles with relative colorimetric, CMYK profiles read as KYMC bytes.
#include "platform/linux-ui/color_transform.h"

#include <lcms2.h>

#include <new>

// Builds lcms2 transforms from an image's colour space into sRGB and runs them over 32-bit pixels
// in place. Creation branches on the description's kind: calibrated primaries are checked with the
// matrix helpers and turned into an in-memory profile, while embedded ICC bytes are opened as they
// are. Either way the result is a record the caller owns and must pass to the destroy function. A
// record without a transform is valid and means the pixels need no conversion.
struct QdColorTransform {
  cmsHTRANSFORM transform;  // null for a standard-RGB request
  // True only for an embedded profile in CMYK space; the pixels handed to the apply call must then
  // be ink bytes, not colours.
  bool source_is_cmyk;
};

// Cofactors over the determinant. Only an exact zero counts as singular, and the output is then
// left untouched. The result is built in a local, so the output may be the input matrix itself.
bool QdMatrix3Invert(const QdMatrix3 &a, QdMatrix3 *r_inverse) {
  const float(*m)[3] = a.m;
  float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  float determinant = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  if (determinant == 0) return false;
  float f = 1.0f / determinant;
  QdMatrix3 r;
  r.m[0][0] = c00 * f;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * f;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * f;
  r.m[1][0] = c01 * f;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * f;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * f;
  r.m[2][0] = c02 * f;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * f;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * f;
  *r_inverse = r;
  return true;
}

QdVector3 QdMatrix3Apply(const QdMatrix3 &matrix, const QdVector3 &vector) {
  QdVector3 result;
  for (int row = 0; row < 3; ++row)
    result.v[row] = matrix.m[row][0] * vector.v[0] + matrix.m[row][1] * vector.v[1] +
                    matrix.m[row][2] * vector.v[2];
  return result;
}

QdVector3 QdVector3Scale(const QdVector3 &vector, float scale) {
  return {{vector.v[0] * scale, vector.v[1] * scale, vector.v[2] * scale}};
}

QdVector3 QdChromaticityToVector(float x, float y) {
  return {{x, y, 1 - x - y}};
}

// The columns start as the primaries' chromaticities and are then scaled so that RGB (1, 1, 1)
// lands exactly on the white point.
bool QdRgbToXyzMatrix(const QdChromaticity &white, const QdChromaticity &red,
                      const QdChromaticity &green, const QdChromaticity &blue,
                      QdMatrix3 *r_matrix, QdVector3 *r_white) {
  QdVector3 columns[3] = {QdChromaticityToVector(float(red.x), float(red.y)),
                          QdChromaticityToVector(float(green.x), float(green.y)),
                          QdChromaticityToVector(float(blue.x), float(blue.y))};
  QdMatrix3 primaries, inverse;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) primaries.m[row][column] = columns[column].v[row];
  // Must come before the divisions by the white point's y below.
  if (!QdMatrix3Invert(primaries, &inverse) || white.y == 0) return false;
  float wx = float(white.x), wy = float(white.y);
  // The white point at Y 1: (0.3127, 0.3290) gives about (0.950, 1, 1.089).
  QdVector3 w = {{wx / wy, 1, (1 - wx - wy) / wy}};
  QdVector3 weights = QdMatrix3Apply(inverse, w);
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      primaries.m[row][column] *= weights.v[column];
  *r_matrix = primaries;
  *r_white = w;
  return true;
}

namespace {

cmsHTRANSFORM CalibratedTransform(const QdColorSpaceDescription &d, cmsHPROFILE target) {
  QdMatrix3 matrix;
  QdVector3 white;
  // The matrix and white are computed only to reject unusable primaries; lcms2 derives its own
  // below. Written as a negation, the gamma test also turns away NaN.
  if (!QdRgbToXyzMatrix(d.white, d.red, d.green, d.blue, &matrix, &white) || !(d.gamma > 0))
    return nullptr;
  cmsCIExyY white_point = {d.white.x, d.white.y, 1.0};
  cmsCIExyYTRIPLE primaries = {{d.red.x, d.red.y, 1.0},
                               {d.green.x, d.green.y, 1.0},
                               {d.blue.x, d.blue.y, 1.0}};
  // The description holds the encoding gamma, the curve needs the decoding exponent: 0.45455
  // becomes about 2.2.
  cmsToneCurve *curve = cmsBuildGamma(nullptr, 1.0 / d.gamma);
  cmsToneCurve *curves[3] = {curve, curve, curve};
  cmsHPROFILE source = curve != nullptr ? cmsCreateRGBProfile(&white_point, &primaries, curves)
                                        : nullptr;
  // The profile holds its own copy of the curve, so this one is freed whether or not the profile
  // was made.
  if (curve != nullptr) cmsFreeToneCurve(curve);
  if (source == nullptr) return nullptr;
  cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
  cmsCloseProfile(source);
  return transform;
}

cmsHTRANSFORM ProfileTransform(const QdColorSpaceDescription &d, cmsHPROFILE target,
                               bool *r_cmyk) {
  if (d.profile == nullptr || d.profile_size == 0) return nullptr;
  cmsHPROFILE source = cmsOpenProfileFromMem(d.profile, d.profile_size);
  if (source == nullptr) return nullptr;
  cmsColorSpaceSignature space = cmsGetColorSpace(source);
  *r_cmyk = space == cmsSigCmykData;
  // Stays null for a profile that is neither CMYK nor RGB, such as a grey one, and creation then
  // fails. The CMYK case copies no alpha because all four source bytes are inks.
  cmsHTRANSFORM transform = nullptr;
  if (*r_cmyk)
    transform = cmsCreateTransform(source, TYPE_KYMC_8, target, TYPE_BGRA_8,
                                   INTENT_RELATIVE_COLORIMETRIC, 0);
  else if (space == cmsSigRgbData)
    transform = cmsCreateTransform(source, TYPE_BGRA_8, target, TYPE_BGRA_8,
                                   INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
  cmsCloseProfile(source);
  return transform;
}

}  // namespace

// Null means failure. Any kind other than calibrated or profile yields a record with a null
// transform, which the apply call refuses.
QdColorTransform *QdColorTransformCreate(const QdColorSpaceDescription &description) {
  cmsHTRANSFORM transform = nullptr;
  bool cmyk = false;
  if (description.kind == kQdColorSpaceCalibrated || description.kind == kQdColorSpaceProfile) {
    cmsHPROFILE target = cmsCreate_sRGBProfile();
    if (target == nullptr) return nullptr;
    transform = description.kind == kQdColorSpaceCalibrated
                    ? CalibratedTransform(description, target)
                    : ProfileTransform(description, target, &cmyk);
    cmsCloseProfile(target);
    if (transform == nullptr) return nullptr;
  }
  QdColorTransform *record = new (std::nothrow) QdColorTransform{transform, cmyk};
  if (record == nullptr && transform != nullptr) cmsDeleteTransform(transform);
  return record;
}

void QdColorTransformDestroy(QdColorTransform *transform) {
  if (transform == nullptr) return;
  if (transform->transform != nullptr) cmsDeleteTransform(transform->transform);
  delete transform;
}

bool QdColorTransformIsCmyk(const QdColorTransform *transform) {
  return transform != nullptr && transform->source_is_cmyk;
}

bool QdColorTransformApply(QdColorTransform *transform, uint32_t width, uint32_t height,
                           uint32_t stride, void *pixels) {
  // Widened to 64 bits because a width of 0x40000000 times 4 would wrap to 0 and let any stride
  // pass.
  if (transform == nullptr || transform->transform == nullptr || pixels == nullptr ||
      stride < uint64_t(width) * 4)
    return false;
  // Source and result both take four bytes a pixel, so converting over the same buffer is
  // possible.
  cmsDoTransformLineStride(transform->transform, pixels, pixels, width, height, stride, stride, 0,
                           0);
  return true;
}
