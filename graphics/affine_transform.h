// Affine transforms: the Make operations, concatenation (T × U applies U first), the post- and
// pre-forms of rotate, translate, scale and skew, inversion, solving a transform from three
// point pairs, and the conversion to and from Cairo matrices.
#pragma once

#include "graphics/float_geometry.h"

typedef struct _cairo_matrix cairo_matrix_t;

extern "C" {

QdGAffineTransform QdGAffineTransformMakeIdentity();
QdGAffineTransform QdGAffineTransformMakeRotation(float degrees);
QdGAffineTransform QdGAffineTransformMakeTranslation(float dx, float dy);
QdGAffineTransform QdGAffineTransformMakeScale(float sx, float sy);
QdGAffineTransform QdGAffineTransformMakeSkew(float kx, float ky);
QdGAffineTransform QdGAffineTransformMakeRectangleToRectangle(QdGRectangle from, QdGRectangle to);
QdGAffineTransform QdGAffineTransformConcat(QdGAffineTransform t, QdGAffineTransform u);
QdGAffineTransform QdGAffineTransformRotate(QdGAffineTransform t, float degrees);
QdGAffineTransform QdGAffineTransformPreRotate(QdGAffineTransform t, float degrees);
QdGAffineTransform QdGAffineTransformTranslate(QdGAffineTransform t, float dx, float dy);
QdGAffineTransform QdGAffineTransformPreTranslate(QdGAffineTransform t, float dx, float dy);
QdGAffineTransform QdGAffineTransformScale(QdGAffineTransform t, float sx, float sy);
QdGAffineTransform QdGAffineTransformPreScale(QdGAffineTransform t, float sx, float sy);
QdGAffineTransform QdGAffineTransformSkew(QdGAffineTransform t, float kx, float ky);
QdGAffineTransform QdGAffineTransformPreSkew(QdGAffineTransform t, float kx, float ky);
// No test for a zero determinant: a singular transform gives non-finite coefficients.
QdGAffineTransform QdGAffineTransformInvert(QdGAffineTransform t);
// The transform mapping source[i] onto destination[i]; false (output untouched) when none is
// exact.
bool QdGAffineTransformMakeFromPoints(const QdGPoint source[3], const QdGPoint destination[3],
                                      QdGAffineTransform *r_transform);
// Solves x1·u + y1·v + z1 = 0 and x2·u + y2·v + z2 = 0; each equation is {x, y, z}.
bool QdGSolveLinear2(const float e1[3], const float e2[3], float *r_u, float *r_v);

bool QdGAffineTransformIsIdentity(QdGAffineTransform t);

// Cairo's matrix {xx = a, yx = b, xy = c, yy = d, x0 = tx, y0 = ty}.
void QdGAffineTransformToCairoMatrix(QdGAffineTransform t, cairo_matrix_t *r_matrix);
QdGAffineTransform QdGAffineTransformFromCairoMatrix(const cairo_matrix_t *matrix);
// T × U computed by Cairo: cairo_matrix_multiply(r, A, B) applies A first, so this passes U, T.
QdGAffineTransform QdGAffineTransformConcatWithCairo(QdGAffineTransform t, QdGAffineTransform u);

}  // extern "C"
