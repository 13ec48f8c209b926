// Transform values, compared and hashed by their six floats. The decomposition reads a transform
// as Translation × Rotation × Skew × Scale; the setters replace one of the four and multiply the
// steps back together in that order.
#include "vm/canvas/canvas_transform.h"

#include <math.h>
#include <string.h>

namespace {

// Makes, combines and takes apart affine transforms held as the payload of values. Makers build a
// matrix and store it, and the in-place operations multiply the slot's transform by a step through
// MultiplyBy. The component getters go through Decompose, and the component setters through
// Decompose and back through Recompose. The rotation getter and setter speak degrees, while
// Decomposition holds radians. Where a list cannot be read, a transform cannot be decomposed or a
// value cannot be made, the output stays as it was.
constexpr double kPi = 3.141592653589793;

// Bytes decide, so 0 and -0 make two transforms unequal, and so does a difference in the last bit
// after rounding. Hash reads the same bytes and has to follow any change made here.
bool Equal(QdValueRef left, QdValueRef right) {
  return left == right ||
         memcmp(&QdCanvasTransformGetGAffineTransform(left),
                &QdCanvasTransformGetGAffineTransform(right), sizeof(QdGAffineTransform)) == 0;
}

uint32_t Hash(QdValueRef value) {
  return QdCanvasHashPayload(&QdCanvasTransformGetGAffineTransform(value),
                             sizeof(QdGAffineTransform));
}

struct Decomposition {
  // The diagonal left once the rotation is undone. Decompose never yields a zero here, but a
  // setter may write one.
  float sx, sy;
  float theta;  // radians
  // Ratios rather than angles: c / d and b / a of the matrix with its rotation undone.
  float kx, ky;
  float tx, ty;
};

// Takes the direction of the transformed x axis as the rotation, turns the matrix back by it and
// reads scale and skew from what remains. The split is one of several that give the same matrix: a
// scale of (-2, 3) reads as a half turn with the scale (2, -3). A zero on the remaining diagonal,
// as a scale of (2, 0) leaves, is refused before the divisions by it.
bool Decompose(const QdGAffineTransform &t, Decomposition *r_parts) {
  // Without the translation the x axis is mapped as a direction; tx and ty are taken from t
  // unchanged, as Recompose applies them last.
  const QdGAffineTransform linear = {t.a, t.b, t.c, t.d, 0, 0};
  const QdGPoint x_axis = QdGPointApplyAffineTransform({1, 0}, linear);
  const float theta = atan2f(x_axis.y, x_axis.x);
  const QdGAffineTransform r =
      QdGAffineTransformRotate(linear, static_cast<float>(-double(theta) * 180 / kPi));
  // A not-a-number counts as non-zero here.
  if (r.a == 0 || r.d == 0) return QdCanvasThrow(kQdCanvasTransformDecomposeErrorTypeInfo);
  *r_parts = {r.a, r.d, theta, r.c / r.d, r.b / r.a, t.tx, t.ty};
  return true;
}

// The steps are applied from scale to translation, the reverse of how the product is written. The
// order matters: with the translation ahead of a scale by 2, a tx of 10 would end up as 20.
QdGAffineTransform Recompose(const Decomposition &p) {
  QdGAffineTransform t = QdGAffineTransformMakeScale(p.sx, p.sy);
  t = QdGAffineTransformSkew(t, p.kx, p.ky);
  t = QdGAffineTransformRotate(t, static_cast<float>(double(p.theta) * 180 / kPi));
  return QdGAffineTransformTranslate(t, p.tx, p.ty);
}

void Store(const QdGAffineTransform &transform, QdValueRef *r_transform) {
  QdValueRef made;
  if (QdCanvasTransformCreateWithGAffineTransform(transform, &made)) *r_transform = made;
}

void Replace(const QdGAffineTransform &transform, QdValueRef *x_transform) {
  QdValueRef made;
  if (QdCanvasTransformCreateWithGAffineTransform(transform, &made))
    QdCanvasReplaceValue(made, x_transform);
}

void StoreList(const double *reals, uint32_t count, QdProperListRef *r_list) {
  QdProperListRef list;
  if (QdCanvasListCreateWithReals(reals, count, &list)) *r_list = list;
}

void StorePair(float x, float y, QdProperListRef *r_list) {
  const double reals[2] = {x, y};
  StoreList(reals, 2, r_list);
}

// T := T × step.
void MultiplyBy(QdValueRef *x_transform, const QdGAffineTransform &step) {
  // The product is made in full before the slot is replaced, as it is computed from the value the
  // slot still holds.
  QdValueRef made;
  if (QdCanvasTransformCreateConcatenated(*x_transform, step, &made))
    QdCanvasReplaceValue(made, x_transform);
}

void MultiplyByList(QdValueRef *x_transform, QdCanvasTransformStep kind, QdProperListRef list) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(kind, list, &step)) MultiplyBy(x_transform, step);
}

// Stores the two components of the decomposition as a list.
void StoreDecomposedPair(QdValueRef transform, float Decomposition::*x, float Decomposition::*y,
                         QdProperListRef *r_list) {
  // The member pointers choose which pair is stored; the whole decomposition is computed in either
  // case.
  Decomposition parts;
  if (Decompose(QdCanvasTransformGetGAffineTransform(transform), &parts))
    StorePair(parts.*x, parts.*y, r_list);
}

// The setters decompose first, so a transform that cannot be decomposed raises that error
// whatever the list holds; change then writes the new component.
template <typename Change>
void Recomposed(QdValueRef *x_transform, Change change) {
  // change may fail after writing only part of its component. That does no harm, as parts is local
  // and reaches the slot only when both calls succeed.
  Decomposition parts;
  if (Decompose(QdCanvasTransformGetGAffineTransform(*x_transform), &parts) && change(parts))
    Replace(Recompose(parts), x_transform);
}

}  // namespace

// The place that holds the describing function in the rectangle and point tables is null here.
const QdValueCustomCallbacks kQdCanvasTransformCallbacks = {
    0, nullptr, QdCanvasCopyValue, Equal, Hash, nullptr, nullptr, nullptr};

// The reference points into the value's payload and is good only as long as that value lives.
const QdGAffineTransform &QdCanvasTransformGetGAffineTransform(QdValueRef transform) {
  return *QdCanvasPayloadOf<QdGAffineTransform>(transform);
}

bool QdCanvasTransformCreateConcatenated(QdValueRef transform, const QdGAffineTransform &step,
                                         QdValueRef *r_value) {
  return QdCanvasTransformCreateWithGAffineTransform(
      QdGAffineTransformConcat(QdCanvasTransformGetGAffineTransform(transform), step), r_value);
}

bool QdCanvasTransformStepFromList(QdCanvasTransformStep step, QdProperListRef list,
                                   QdGAffineTransform *r_step) {
  // Set by the list readers, and used only after one has returned true.
  float x, y;
  switch (step) {
    case QdCanvasTransformStep::kScale:
      if (!QdCanvasScaleFromList(list, &x, &y)) return false;
      *r_step = QdGAffineTransformMakeScale(x, y);
      return true;
    case QdCanvasTransformStep::kSkew:
      if (!QdCanvasSkewFromList(list, &x, &y)) return false;
      *r_step = QdGAffineTransformMakeSkew(x, y);
      return true;
    case QdCanvasTransformStep::kTranslation:
      if (!QdCanvasTranslationFromList(list, &x, &y)) return false;
      *r_step = QdGAffineTransformMakeTranslation(x, y);
      return true;
  }
  // Reached only when step matches none of the cases, as each of them returns.
  return false;
}

extern "C" {

bool QdCanvasTransformCreateWithGAffineTransform(QdGAffineTransform transform,
                                                 QdValueRef *r_value) {
  return QdCanvasValueCreate(kQdCanvasTransformTypeInfo, &transform, sizeof transform, nullptr,
                             r_value);
}

// Hands out the one shared identity with a further reference instead of making a value. Later
// changes build new values, so the shared one keeps its contents.
void QdCanvasTransformMakeIdentity(QdValueRef *r_transform) {
  *r_transform = QdValueRetain(kQdCanvasIdentityTransform);
}

void QdCanvasTransformMakeScale(float sx, float sy, QdValueRef *r_transform) {
  Store(QdGAffineTransformMakeScale(sx, sy), r_transform);
}

void QdCanvasTransformMakeScaleWithList(QdProperListRef list, QdValueRef *r_transform) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(QdCanvasTransformStep::kScale, list, &step))
    Store(step, r_transform);
}

void QdCanvasTransformMakeSkew(float kx, float ky, QdValueRef *r_transform) {
  Store(QdGAffineTransformMakeSkew(kx, ky), r_transform);
}

void QdCanvasTransformMakeSkewWithList(QdProperListRef list, QdValueRef *r_transform) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(QdCanvasTransformStep::kSkew, list, &step))
    Store(step, r_transform);
}

void QdCanvasTransformMakeRotation(float angle, QdValueRef *r_transform) {
  Store(QdGAffineTransformMakeRotation(angle), r_transform);
}

void QdCanvasTransformMakeTranslation(float dx, float dy, QdValueRef *r_transform) {
  Store(QdGAffineTransformMakeTranslation(dx, dy), r_transform);
}

void QdCanvasTransformMakeTranslationWithList(QdProperListRef list, QdValueRef *r_transform) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(QdCanvasTransformStep::kTranslation, list, &step))
    Store(step, r_transform);
}

void QdCanvasTransformMakeWithMatrixValues(float a, float b, float c, float d, float tx, float ty,
                                           QdValueRef *r_transform) {
  Store({a, b, c, d, tx, ty}, r_transform);
}

void QdCanvasTransformMakeWithMatrixAsList(QdProperListRef list, QdValueRef *r_transform) {
  QdGAffineTransform matrix;
  if (QdCanvasMatrixFromList(list, &matrix)) Store(matrix, r_transform);
}

void QdCanvasTransformGetMatrixAsList(QdValueRef transform, QdProperListRef *r_list) {
  const QdGAffineTransform &t = QdCanvasTransformGetGAffineTransform(transform);
  // The order is that of the arguments of QdCanvasTransformMakeWithMatrixValues. Widening float to
  // double is exact, so the list holds the stored numbers without rounding.
  const double reals[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
  StoreList(reals, 6, r_list);
}

// Nothing is decomposed here, so this also replaces a transform the component setters refuse.
void QdCanvasTransformSetMatrixAsList(QdProperListRef list, QdValueRef *x_transform) {
  QdGAffineTransform matrix;
  if (QdCanvasMatrixFromList(list, &matrix)) Replace(matrix, x_transform);
}

void QdCanvasTransformGetInverse(QdValueRef transform, QdValueRef *r_transform) {
  Store(QdGAffineTransformInvert(QdCanvasTransformGetGAffineTransform(transform)), r_transform);
}

void QdCanvasTransformGetScaleAsList(QdValueRef transform, QdProperListRef *r_list) {
  StoreDecomposedPair(transform, &Decomposition::sx, &Decomposition::sy, r_list);
}

// Rotation, skew and translation are kept as Decompose reads them, so setting (1, 1) on a scale of
// (-2, 3) leaves a half turn, not the identity.
void QdCanvasTransformSetScaleAsList(QdProperListRef list, QdValueRef *x_transform) {
  Recomposed(x_transform, [&](Decomposition &parts) {
    return QdCanvasScaleFromList(list, &parts.sx, &parts.sy);
  });
}

// The angle comes from atan2f and so lies between -180 and 180: a rotation set to 270 reads back
// as -90.
void QdCanvasTransformGetRotation(QdValueRef transform, float *r_angle) {
  Decomposition parts;
  if (Decompose(QdCanvasTransformGetGAffineTransform(transform), &parts))
    *r_angle = static_cast<float>(double(parts.theta) * 180 / kPi);
}

void QdCanvasTransformSetRotation(float angle, QdValueRef *x_transform) {
  Recomposed(x_transform, [&](Decomposition &parts) {
    // Recompose converts back to degrees, so a given angle passes through two roundings to float.
    parts.theta = static_cast<float>(double(angle) * kPi / 180);
    return true;
  });
}

void QdCanvasTransformGetSkewAsList(QdValueRef transform, QdProperListRef *r_list) {
  StoreDecomposedPair(transform, &Decomposition::kx, &Decomposition::ky, r_list);
}

void QdCanvasTransformSetSkewAsList(QdProperListRef list, QdValueRef *x_transform) {
  Recomposed(x_transform, [&](Decomposition &parts) {
    return QdCanvasSkewFromList(list, &parts.kx, &parts.ky);
  });
}

// Goes through the full decomposition although tx and ty are plain fields of the matrix, so a
// transform that cannot be decomposed raises the error here too and no list is stored.
void QdCanvasTransformGetTranslationAsList(QdValueRef transform, QdProperListRef *r_list) {
  StoreDecomposedPair(transform, &Decomposition::tx, &Decomposition::ty, r_list);
}

void QdCanvasTransformSetTranslationAsList(QdProperListRef list, QdValueRef *x_transform) {
  Recomposed(x_transform, [&](Decomposition &parts) {
    return QdCanvasTranslationFromList(list, &parts.tx, &parts.ty);
  });
}

// The step refers into the payload of other, which may be the very value in the slot; MultiplyBy
// has finished reading it before the slot is replaced.
void QdCanvasTransformConcat(QdValueRef *x_transform, QdValueRef other) {
  MultiplyBy(x_transform, QdCanvasTransformGetGAffineTransform(other));
}

void QdCanvasTransformScale(QdValueRef *x_transform, float sx, float sy) {
  MultiplyBy(x_transform, QdGAffineTransformMakeScale(sx, sy));
}

void QdCanvasTransformScaleWithList(QdValueRef *x_transform, QdProperListRef list) {
  MultiplyByList(x_transform, QdCanvasTransformStep::kScale, list);
}

void QdCanvasTransformSkew(QdValueRef *x_transform, float kx, float ky) {
  MultiplyBy(x_transform, QdGAffineTransformMakeSkew(kx, ky));
}

void QdCanvasTransformSkewWithList(QdValueRef *x_transform, QdProperListRef list) {
  MultiplyByList(x_transform, QdCanvasTransformStep::kSkew, list);
}

void QdCanvasTransformRotate(QdValueRef *x_transform, float angle) {
  MultiplyBy(x_transform, QdGAffineTransformMakeRotation(angle));
}

void QdCanvasTransformTranslate(QdValueRef *x_transform, float dx, float dy) {
  MultiplyBy(x_transform, QdGAffineTransformMakeTranslation(dx, dy));
}

void QdCanvasTransformTranslateWithList(QdValueRef *x_transform, QdProperListRef list) {
  MultiplyByList(x_transform, QdCanvasTransformStep::kTranslation, list);
}

// Unlike QdCanvasTransformConcat this leaves both operands as they are and stores the product as a
// separate value. Left goes in first, and swapping the operands generally gives another transform.
void QdCanvasTransformMultiply(QdValueRef left, QdValueRef right, QdValueRef *r_transform) {
  Store(QdGAffineTransformConcat(QdCanvasTransformGetGAffineTransform(left),
                                 QdCanvasTransformGetGAffineTransform(right)),
        r_transform);
}

}  // extern "C"
