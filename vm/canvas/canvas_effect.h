// Effect values: the one bitmap effect (a colour overlay, an inner or outer shadow, an inner or
// outer glow) that a canvas layer composites with, and the layer record the graphics library
// takes for it.
#pragma once

#include "vm/canvas/canvas_values.h"

enum QdCanvasEffectType : uint32_t {
  kQdCanvasEffectTypeColorOverlay,
  kQdCanvasEffectTypeInnerShadow,
  kQdCanvasEffectTypeOuterShadow,
  kQdCanvasEffectTypeInnerGlow,
  kQdCanvasEffectTypeOuterGlow,
};

// Fields a type does not use are zero, so they never tell two effects apart.
struct QdCanvasEffect {
  uint32_t type;
  uint32_t blend_mode;
  QdValueRef color;
  float size, spread, distance, angle;
  bool knockout;
  uint32_t source;  // 0 "edge", 1 "center"
};

extern "C" {

QD_EXPORT void QdCanvasEffectEvaluateType(uint32_t type, uint32_t *r_type);
QD_EXPORT void QdCanvasEffectMake(uint32_t type, QdValueRef *r_effect);
QD_EXPORT void QdCanvasEffectMakeWithPropertyArray(uint32_t type, QdArrayRef properties,
                                                   QdValueRef *r_effect);
QD_EXPORT void QdCanvasEffectGetTypeAsString(QdValueRef effect, QdStringRef *r_type);
QD_EXPORT void QdCanvasEffectGetColor(QdValueRef effect, QdValueRef *r_color);
QD_EXPORT void QdCanvasEffectSetColor(QdValueRef color, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetBlendModeAsString(QdValueRef effect, QdStringRef *r_mode);
QD_EXPORT void QdCanvasEffectSetBlendModeAsString(QdStringRef mode, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetSize(QdValueRef effect, float *r_size);
QD_EXPORT void QdCanvasEffectSetSize(float size, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetSpread(QdValueRef effect, float *r_spread);
QD_EXPORT void QdCanvasEffectSetSpread(float spread, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetDistance(QdValueRef effect, float *r_distance);
QD_EXPORT void QdCanvasEffectSetDistance(float distance, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetAngle(QdValueRef effect, float *r_angle);
QD_EXPORT void QdCanvasEffectSetAngle(float angle, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetKnockOut(QdValueRef effect, bool *r_knockout);
QD_EXPORT void QdCanvasEffectSetKnockOut(bool knockout, QdValueRef *x_effect);
QD_EXPORT void QdCanvasEffectGetSourceAsString(QdValueRef effect, QdStringRef *r_source);
QD_EXPORT void QdCanvasEffectSetSourceAsString(QdStringRef source, QdValueRef *x_effect);

}  // extern "C"

// The largest blur size a layer applies: the graphics library's blur grows with it.
constexpr float kQdCanvasEffectMaxSize = 1024;

// Packs a colour value as an ARGB word: each component times 255, clamped to 0..255 and
// truncated; a not-a-number component counts as 0.
uint32_t QdCanvasColorPackARGB(QdValueRef color);

// The layer record for the effect; only the effect's own member is filled and marked present.
// Non-finite sizes and offsets count as 0 and the size is capped.
void QdCanvasEffectFillLayerEffects(QdValueRef effect, bool effect_only, QdGLayerEffects *r_record);
