// Gradient stops and gradients, the third kind of canvas paint: a ramp of stops blended along
// one of seven functions, laid into the canvas by a transform, with mirror, wrap and repeat.
#pragma once

#include "vm/canvas/canvas_values.h"

struct QdCanvasGradientStop {
  float offset;  // meant to lie in 0..1; not checked when the stop is made
  QdValueRef color;
};

constexpr uint8_t kQdCanvasGradientMirror = 1;
constexpr uint8_t kQdCanvasGradientWrap = 2;

// The function is not range-checked: 9 or -1 can be made and has no name, so whoever hands a
// gradient to the graphics library checks it against the seven functions first.
struct QdCanvasGradient {
  int32_t function;
  QdProperListRef ramp;
  uint8_t flags;
  int32_t repeat;
  QdValueRef transform;
  uint32_t filter;
};

extern "C" {

QD_EXPORT void QdCanvasGradientStopMake(float offset, QdValueRef color, QdValueRef *r_stop);
QD_EXPORT void QdCanvasGradientStopGetOffset(QdValueRef stop, float *r_offset);
QD_EXPORT void QdCanvasGradientStopSetOffset(float offset, QdValueRef *x_stop);
QD_EXPORT void QdCanvasGradientStopGetColor(QdValueRef stop, QdValueRef *r_color);
QD_EXPORT void QdCanvasGradientStopSetColor(QdValueRef color, QdValueRef *x_stop);

QD_EXPORT void QdCanvasGradientEvaluateType(int32_t type, int32_t *r_type);
QD_EXPORT void QdCanvasGradientMakeWithRamp(int32_t type, QdProperListRef ramp,
                                            QdValueRef *r_gradient);
QD_EXPORT void QdCanvasGradientGetRamp(QdValueRef gradient, QdProperListRef *r_ramp);
QD_EXPORT void QdCanvasGradientSetRamp(QdProperListRef ramp, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientGetTypeAsString(QdValueRef gradient, QdStringRef *r_type);
QD_EXPORT void QdCanvasGradientSetTypeAsString(QdStringRef type, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientGetRepeat(QdValueRef gradient, int32_t *r_repeat);
QD_EXPORT void QdCanvasGradientSetRepeat(int32_t repeat, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientGetWrap(QdValueRef gradient, bool *r_wrap);
QD_EXPORT void QdCanvasGradientSetWrap(bool wrap, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientGetMirror(QdValueRef gradient, bool *r_mirror);
QD_EXPORT void QdCanvasGradientSetMirror(bool mirror, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientGetFrom(QdValueRef gradient, QdValueRef *r_point);
QD_EXPORT void QdCanvasGradientGetTo(QdValueRef gradient, QdValueRef *r_point);
QD_EXPORT void QdCanvasGradientGetVia(QdValueRef gradient, QdValueRef *r_point);
QD_EXPORT void QdCanvasGradientSetFrom(QdValueRef point, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientSetTo(QdValueRef point, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientSetVia(QdValueRef point, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientGetTransform(QdValueRef gradient, QdValueRef *r_transform);
QD_EXPORT void QdCanvasGradientSetTransform(QdValueRef transform, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientAddStop(QdValueRef stop, QdValueRef *x_gradient);
QD_EXPORT void QdCanvasGradientTransform(QdValueRef *x_gradient, QdValueRef transform);
QD_EXPORT void QdCanvasGradientScale(QdValueRef *x_gradient, float sx, float sy);
QD_EXPORT void QdCanvasGradientScaleWithList(QdValueRef *x_gradient, QdProperListRef list);
QD_EXPORT void QdCanvasGradientRotate(QdValueRef *x_gradient, float angle);
QD_EXPORT void QdCanvasGradientTranslate(QdValueRef *x_gradient, float dx, float dy);
QD_EXPORT void QdCanvasGradientTranslateWithList(QdValueRef *x_gradient, QdProperListRef list);

QD_EXPORT bool QdCanvasGradientStopCreate(float offset, QdValueRef color, QdValueRef *r_stop);
QD_EXPORT bool QdCanvasGradientCheckRamp(QdProperListRef ramp);

}  // extern "C"

const QdCanvasGradient &QdCanvasGradientGetPayload(QdValueRef gradient);
