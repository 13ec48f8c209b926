// Affine transform arithmetic in single precision, with angles converted from degrees through
// double precision, and the boundary to Cairo's double-precision matrices.
#include "graphics/affine_transform.h"

#include <cairo.h>
#include <math.h>

namespace {

// The product is formed in double and rounded to float once. The angle is still inexact, so 90
// degrees gives a cosine near -4.4e-8, not 0.
float DegreesToRadians(float degrees) {
  return float(double(degrees) * 3.141592653589793 / 180.0);
}

}  // namespace

// The order is a, b, c, d, tx, ty. A point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
QdGAffineTransform QdGAffineTransformMakeIdentity() {
  return {1, 0, 0, 1, 0, 0};
}

QdGAffineTransform QdGAffineTransformMakeRotation(float degrees) {
  float theta = DegreesToRadians(degrees);
  float c = cosf(theta), s = sinf(theta);
  return {c, s, s * -1.0f, c, 0, 0};
}

QdGAffineTransform QdGAffineTransformMakeTranslation(float dx, float dy) {
  return {1, 0, 0, 1, dx, dy};
}

QdGAffineTransform QdGAffineTransformMakeScale(float sx, float sy) {
  return {sx, 0, 0, sy, 0, 0};
}

// The arguments are plain factors, not angles: x gains kx·y and y gains ky·x.
QdGAffineTransform QdGAffineTransformMakeSkew(float kx, float ky) {
  return {1, ky, kx, 1, 0, 0};
}

// Scales first, then shifts so that the origins meet. Mapping x from 10..30 to 0..40 gives sx = 2
// and tx = 0 - 2·10 = -20. The source needs a nonzero width and height, or the divisions give
// non-finite values.
QdGAffineTransform QdGAffineTransformMakeRectangleToRectangle(QdGRectangle from, QdGRectangle to) {
  float sx = to.size.width / from.size.width, sy = to.size.height / from.size.height;
  return {sx, 0, 0, sy, to.origin.x - sx * from.origin.x, to.origin.y - sy * from.origin.y};
}

// The offset of u passes through the linear part of t: scaling by 2 after moving by 3 gives tx =
// 6.
QdGAffineTransform QdGAffineTransformConcat(QdGAffineTransform t, QdGAffineTransform u) {
  return {t.a * u.a + t.c * u.b,         t.b * u.a + t.d * u.b,
          t.a * u.c + t.c * u.d,         t.b * u.c + t.d * u.d,
          t.a * u.tx + t.c * u.ty + t.tx, t.b * u.tx + t.d * u.ty + t.ty};
}

// Applied after t, so the translation of t turns about the origin too.
QdGAffineTransform QdGAffineTransformRotate(QdGAffineTransform t, float degrees) {
  return QdGAffineTransformConcat(QdGAffineTransformMakeRotation(degrees), t);
}

// Applied before t, so tx and ty stay as they are.
QdGAffineTransform QdGAffineTransformPreRotate(QdGAffineTransform t, float degrees) {
  return QdGAffineTransformConcat(t, QdGAffineTransformMakeRotation(degrees));
}

QdGAffineTransform QdGAffineTransformTranslate(QdGAffineTransform t, float dx, float dy) {
  return {t.a, t.b, t.c, t.d, t.tx + dx, t.ty + dy};
}

// The offset is in the coordinates t takes in: under a scale of 2, dx = 3 adds 6 to tx.
QdGAffineTransform QdGAffineTransformPreTranslate(QdGAffineTransform t, float dx, float dy) {
  return {t.a, t.b, t.c, t.d, t.a * dx + t.c * dy + t.tx, t.b * dx + t.d * dy + t.ty};
}

// Scales the results of t: sx goes to a, c and tx, which make up x, and sy to b, d and ty.
QdGAffineTransform QdGAffineTransformScale(QdGAffineTransform t, float sx, float sy) {
  return {t.a * sx, t.b * sy, t.c * sx, t.d * sy, t.tx * sx, t.ty * sy};
}

// Scales the input of t: sx goes to the x column (a, b) and sy to the y column (c, d).
QdGAffineTransform QdGAffineTransformPreScale(QdGAffineTransform t, float sx, float sy) {
  return {t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

QdGAffineTransform QdGAffineTransformSkew(QdGAffineTransform t, float kx, float ky) {
  return {t.a + kx * t.b, t.b + ky * t.a,   t.c + kx * t.d,
          t.d + ky * t.c, t.tx + kx * t.ty, t.ty + ky * t.tx};
}

QdGAffineTransform QdGAffineTransformPreSkew(QdGAffineTransform t, float kx, float ky) {
  return {t.a + t.c * ky, t.b + t.d * ky, t.a * kx + t.c, t.b * kx + t.d, t.tx, t.ty};
}

// The linear part is the adjugate over the determinant, and the translation is the old one sent
// through it and negated. Scale 2 with tx = 6 gives a = 0.5 and tx = -3.
QdGAffineTransform QdGAffineTransformInvert(QdGAffineTransform t) {
  float det = t.a * t.d - t.b * t.c;
  float a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
  return {a, b, c, d, (t.c / det) * t.ty - (t.d / det) * t.tx,
          (t.b / det) * t.tx - (t.a / det) * t.ty};
}

// Cramer's rule gives v, then substitution gives u. For {1, 1, -3} and {1, -1, -1}, det = 2, v = 1
// and u = 2. The outputs are written only on success.
bool QdGSolveLinear2(const float e1[3], const float e2[3], float *r_u, float *r_v) {
  float x1 = e1[0], y1 = e1[1], z1 = e1[2];
  float x2 = e2[0], y2 = e2[1], z2 = e2[2];
  float det = x2 * y1 - x1 * y2;
  if (det == 0) return false;
  float v = -((z1 * x2 - z2 * x1) / det);
  float u;
  // u comes from an equation whose x coefficient is nonzero, and the other one must then hold
  // exactly, with no tolerance for rounding.
  if (x1 != 0) {
    u = -((y1 * v + z1) / x1);
    if (x2 * u + y2 * v + z2 != 0) return false;
  } else {
    if (x2 == 0) return false;
    u = -((y2 * v + z2) / x2);
    if (x1 * u + y1 * v + z1 != 0) return false;
  }
  *r_u = u;
  *r_v = v;
  return true;
}

namespace {

// Solves for (p, q) with value_i = p·x_i + q·y_i + t for the three points, through the
// differences against point 0, and checks that the three translations agree exactly.
bool SolveRow(const QdGPoint source[3], const float values[3], float *r_p, float *r_q,
              float *r_t) {
  // Subtracting point 0 cancels t. The points are taken as 0 minus i but the values as i minus 0,
  // which gives the solver its "sum equals zero" form. Points on one line give a zero determinant
  // and fail.
  float e1[3] = {source[0].x - source[1].x, source[0].y - source[1].y, values[1] - values[0]};
  float e2[3] = {source[0].x - source[2].x, source[0].y - source[2].y, values[2] - values[0]};
  float p, q;
  if (!QdGSolveLinear2(e1, e2, &p, &q)) return false;
  float t0 = values[0] - p * source[0].x - q * source[0].y;
  float t1 = values[1] - p * source[1].x - q * source[1].y;
  float t2 = values[2] - p * source[2].x - q * source[2].y;
  if (t0 != t1 || t0 != t2) return false;
  *r_p = p, *r_q = q, *r_t = t0;
  return true;
}

}  // namespace

bool QdGAffineTransformMakeFromPoints(const QdGPoint source[3], const QdGPoint destination[3],
                                      QdGAffineTransform *r_transform) {
  float xs[3] = {destination[0].x, destination[1].x, destination[2].x};
  float ys[3] = {destination[0].y, destination[1].y, destination[2].y};
  QdGAffineTransform t;
  // x results depend on a, c and tx alone and y results on b, d and ty, so each row is solved by
  // itself. Working in a local keeps a failure in the second row from leaving half a transform in
  // the output.
  if (!SolveRow(source, xs, &t.a, &t.c, &t.tx)) return false;
  if (!SolveRow(source, ys, &t.b, &t.d, &t.ty)) return false;
  *r_transform = t;
  return true;
}

// Exact comparison: a rotation by 360 degrees fails it, as its sine is about 1.7e-7.
bool QdGAffineTransformIsIdentity(QdGAffineTransform t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

void QdGAffineTransformToCairoMatrix(QdGAffineTransform t, cairo_matrix_t *r_matrix) {
  cairo_matrix_init(r_matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
}

QdGAffineTransform QdGAffineTransformFromCairoMatrix(const cairo_matrix_t *m) {
  return {float(m->xx), float(m->yx), float(m->xy), float(m->yy), float(m->x0), float(m->y0)};
}

// Sums and products are done in double and rounded to float at the end, so the last bits can
// differ from those of QdGAffineTransformConcat.
QdGAffineTransform QdGAffineTransformConcatWithCairo(QdGAffineTransform t, QdGAffineTransform u) {
  cairo_matrix_t mt, mu, product;
  QdGAffineTransformToCairoMatrix(t, &mt);
  QdGAffineTransformToCairoMatrix(u, &mu);
  cairo_matrix_multiply(&product, &mu, &mt);
  return QdGAffineTransformFromCairoMatrix(&product);
}
