// Colour values: four single-precision components, neither range-checked nor clamped.
#pragma once

#include "vm/canvas/canvas_values.h"

// The payload that colour values carry, with the functions that make, read and change them. Its
// bytes serve for comparing and hashing, so a field that brings in padding would break both.
struct QdCanvasColor {
  float red, green, blue, alpha;
};

extern "C" {

// Returns no status: on failure r_color is simply not written.
QD_EXPORT void QdCanvasColorMakeRGBA(float red, float green, float blue, float alpha,
                                     QdValueRef *r_color);
QD_EXPORT void QdCanvasColorMakeWithList(QdProperListRef list, QdValueRef *r_color);
QD_EXPORT void QdCanvasColorGetRed(QdValueRef color, float *r_value);
QD_EXPORT void QdCanvasColorGetGreen(QdValueRef color, float *r_value);
QD_EXPORT void QdCanvasColorGetBlue(QdValueRef color, float *r_value);
QD_EXPORT void QdCanvasColorGetAlpha(QdValueRef color, float *r_value);
// The setters take the slot's address because they may replace the value in it; the old payload is
// not edited.
QD_EXPORT void QdCanvasColorSetRed(float value, QdValueRef *x_color);
QD_EXPORT void QdCanvasColorSetGreen(float value, QdValueRef *x_color);
QD_EXPORT void QdCanvasColorSetBlue(float value, QdValueRef *x_color);
QD_EXPORT void QdCanvasColorSetAlpha(float value, QdValueRef *x_color);

// Unlike the Make functions, this one reports failure to its caller.
QD_EXPORT bool QdCanvasColorCreateWithRGBA(float red, float green, float blue, float alpha,
                                           QdValueRef *r_color);

}  // extern "C"
