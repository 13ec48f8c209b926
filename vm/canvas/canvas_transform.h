// Transform values: two-dimensional affine transforms made from scale, rotation, skew,
// translation or a matrix, combined by multiplying on the right (the new step applies first),
// inverted, and read or replaced through their decomposition.
#pragma once

#include "vm/canvas/canvas_values.h"

extern "C" {

QD_EXPORT void QdCanvasTransformMakeIdentity(QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeScale(float sx, float sy, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeScaleWithList(QdProperListRef list, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeSkew(float kx, float ky, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeSkewWithList(QdProperListRef list, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeRotation(float angle, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeTranslation(float dx, float dy, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeTranslationWithList(QdProperListRef list,
                                                        QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeWithMatrixValues(float a, float b, float c, float d, float tx,
                                                     float ty, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformMakeWithMatrixAsList(QdProperListRef list, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformGetMatrixAsList(QdValueRef transform, QdProperListRef *r_list);
QD_EXPORT void QdCanvasTransformSetMatrixAsList(QdProperListRef list, QdValueRef *x_transform);
QD_EXPORT void QdCanvasTransformGetInverse(QdValueRef transform, QdValueRef *r_transform);
QD_EXPORT void QdCanvasTransformGetScaleAsList(QdValueRef transform, QdProperListRef *r_list);
QD_EXPORT void QdCanvasTransformSetScaleAsList(QdProperListRef list, QdValueRef *x_transform);
QD_EXPORT void QdCanvasTransformGetRotation(QdValueRef transform, float *r_angle);
QD_EXPORT void QdCanvasTransformSetRotation(float angle, QdValueRef *x_transform);
QD_EXPORT void QdCanvasTransformGetSkewAsList(QdValueRef transform, QdProperListRef *r_list);
QD_EXPORT void QdCanvasTransformSetSkewAsList(QdProperListRef list, QdValueRef *x_transform);
QD_EXPORT void QdCanvasTransformGetTranslationAsList(QdValueRef transform, QdProperListRef *r_list);
QD_EXPORT void QdCanvasTransformSetTranslationAsList(QdProperListRef list, QdValueRef *x_transform);
QD_EXPORT void QdCanvasTransformConcat(QdValueRef *x_transform, QdValueRef other);
QD_EXPORT void QdCanvasTransformScale(QdValueRef *x_transform, float sx, float sy);
QD_EXPORT void QdCanvasTransformScaleWithList(QdValueRef *x_transform, QdProperListRef list);
QD_EXPORT void QdCanvasTransformSkew(QdValueRef *x_transform, float kx, float ky);
QD_EXPORT void QdCanvasTransformSkewWithList(QdValueRef *x_transform, QdProperListRef list);
QD_EXPORT void QdCanvasTransformRotate(QdValueRef *x_transform, float angle);
QD_EXPORT void QdCanvasTransformTranslate(QdValueRef *x_transform, float dx, float dy);
QD_EXPORT void QdCanvasTransformTranslateWithList(QdValueRef *x_transform, QdProperListRef list);
QD_EXPORT void QdCanvasTransformMultiply(QdValueRef left, QdValueRef right,
                                         QdValueRef *r_transform);

QD_EXPORT bool QdCanvasTransformCreateWithGAffineTransform(QdGAffineTransform transform,
                                                           QdValueRef *r_value);

}  // extern "C"

// The matrix a transform value holds.
const QdGAffineTransform &QdCanvasTransformGetGAffineTransform(QdValueRef transform);

// The interned transform value transform × step, the step applying first; false with the error
// pending when it cannot be made.
bool QdCanvasTransformCreateConcatenated(QdValueRef transform, const QdGAffineTransform &step,
                                         QdValueRef *r_value);

// The parsed step of a list operation (scale, skew, translation), which raises the list's own
// error when the list is malformed.
enum class QdCanvasTransformStep { kScale, kSkew, kTranslation };
bool QdCanvasTransformStepFromList(QdCanvasTransformStep step, QdProperListRef list,
                                   QdGAffineTransform *r_step);
