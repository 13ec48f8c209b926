// Rectangle and point values: an axis-aligned rectangle (origin and size) and a point, in
// single precision, made, read and replaced edge by edge.
#pragma once

#include "vm/canvas/canvas_values.h"

extern "C" {

// Declares the operations on rectangle and point values with C linkage. Setters take the address
// of the caller's slot and put a new value there, while makers and getters write through their
// result parameter. Of all these, only the two Create functions report success; the others return
// nothing and, when no value can be made, leave their output as it was.
QD_EXPORT void QdCanvasRectangleMakeWithLTRB(float left, float top, float right, float bottom,
                                             QdValueRef *r_rectangle);
QD_EXPORT void QdCanvasRectangleMakeWithList(QdProperListRef list, QdValueRef *r_rectangle);
QD_EXPORT void QdCanvasRectangleGetLeft(QdValueRef rectangle, float *r_value);
QD_EXPORT void QdCanvasRectangleGetTop(QdValueRef rectangle, float *r_value);
QD_EXPORT void QdCanvasRectangleGetRight(QdValueRef rectangle, float *r_value);
QD_EXPORT void QdCanvasRectangleGetBottom(QdValueRef rectangle, float *r_value);
QD_EXPORT void QdCanvasRectangleGetWidth(QdValueRef rectangle, float *r_value);
QD_EXPORT void QdCanvasRectangleGetHeight(QdValueRef rectangle, float *r_value);
// The edge setters keep the size: left set to 5 on a rectangle from 10 to 40 gives 5 to 35. To
// move one edge alone, the width or height has to be set as well.
QD_EXPORT void QdCanvasRectangleSetLeft(float value, QdValueRef *x_rectangle);
QD_EXPORT void QdCanvasRectangleSetTop(float value, QdValueRef *x_rectangle);
QD_EXPORT void QdCanvasRectangleSetRight(float value, QdValueRef *x_rectangle);
QD_EXPORT void QdCanvasRectangleSetBottom(float value, QdValueRef *x_rectangle);
QD_EXPORT void QdCanvasRectangleSetWidth(float value, QdValueRef *x_rectangle);
QD_EXPORT void QdCanvasRectangleSetHeight(float value, QdValueRef *x_rectangle);

QD_EXPORT void QdCanvasPointMake(float x, float y, QdValueRef *r_point);
QD_EXPORT void QdCanvasPointMakeWithList(QdProperListRef list, QdValueRef *r_point);
QD_EXPORT void QdCanvasPointGetX(QdValueRef point, float *r_value);
QD_EXPORT void QdCanvasPointGetY(QdValueRef point, float *r_value);
QD_EXPORT void QdCanvasPointSetX(float value, QdValueRef *x_point);
QD_EXPORT void QdCanvasPointSetY(float value, QdValueRef *x_point);

QD_EXPORT bool QdCanvasRectangleCreateWithGRectangle(QdGRectangle rectangle, QdValueRef *r_value);
// Copies the struct out, so the result does not depend on the value staying alive.
QD_EXPORT void QdCanvasRectangleGetGRectangle(QdValueRef rectangle, QdGRectangle *r_rectangle);
QD_EXPORT bool QdCanvasPointCreateWithGPoint(QdGPoint point, QdValueRef *r_value);
QD_EXPORT void QdCanvasPointGetGPoint(QdValueRef point, QdGPoint *r_point);

}  // extern "C"
