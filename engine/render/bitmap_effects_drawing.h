// Drawing a control's bitmap effects: the area they paint around it, the part of the shape
// they need, and their conversion into the graphics library's layer effects.
#pragma once

#include "engine/object/object.h"
#include "graphics/graphics.h"

// The fields of an effect's attributes word.
inline uint32_t QdBitmapEffectGetBlendMode(const QdBitmapEffect &e) { return e.attributes & 0xf; }
inline uint32_t QdBitmapEffectGetFilter(const QdBitmapEffect &e) { return (e.attributes >> 4) & 7; }
inline uint32_t QdBitmapEffectGetSize(const QdBitmapEffect &e) { return (e.attributes >> 7) & 0xff; }
inline uint32_t QdBitmapEffectGetSpread(const QdBitmapEffect &e) { return (e.attributes >> 15) & 0xff; }
inline uint32_t QdBitmapEffectGetAngle(const QdBitmapEffect &e) { return e.attributes >> 23; }
inline uint32_t QdBitmapEffectGetRange(const QdBitmapEffect &e) { return (e.attributes >> 23) & 0xff; }
inline uint32_t QdBitmapEffectGetSource(const QdBitmapEffect &e) { return e.attributes >> 31; }

inline bool QdBitmapEffectsHas(const QdBitmapEffects *effects, uint32_t index) {
  return effects != nullptr && (effects->present & (1u << index)) != 0;
}

// The graphics blend mode of the 4-bit field.
uint32_t QdBitmapEffectBlendModeToGraphics(uint32_t mode);
// The whole-pixel offset of a shadow: floor(cos(angle) × distance + 0.5) and likewise with sin.
void QdBitmapEffectGetOffset(const QdBitmapEffect &effect, int32_t &r_dx, int32_t &r_dy);

// True with no record, or when neither a drop shadow nor an outer glow is on.
bool QdBitmapEffectsDrawsOnlyInside(const QdBitmapEffects *effects);
// The area the control and its effects can paint.
QdRectangle QdBitmapEffectsComputeClip(const QdBitmapEffects *effects, QdRectangle rect);
// The part of the shape whose pixels the effects need to draw within the clip.
QdRectangle QdBitmapEffectsComputeSourceRect(const QdBitmapEffects *effects, QdRectangle shape,
                                             QdRectangle clip);
void QdBitmapEffectsToLayerEffects(const QdBitmapEffects *effects, QdGLayerEffects &r_effects);
