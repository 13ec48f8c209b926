// The bitmap effects a control carries (drop shadow, inner shadow, outer glow, inner glow and
// colour overlay): the record the control owns and its copy and free. Drawing the effects and
// their script properties belong to the renderer; the stack file reads and writes the record.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kQdBitmapEffectDropShadow = 0,
  kQdBitmapEffectInnerShadow = 1,
  kQdBitmapEffectOuterGlow = 2,
  kQdBitmapEffectInnerGlow = 3,
  kQdBitmapEffectColorOverlay = 4,
  kQdBitmapEffectCount = 5,
};

// colour: bits 24-31 opacity, 16-23 red, 8-15 green, 0-7 blue. attributes: bits 0-3 blend mode,
// 4-6 filter, 7-14 size, 15-22 spread, then 23-31 the angle of a shadow, or 23-30 the range
// and 31 the source of a glow.
struct QdBitmapEffect {
  uint32_t color;
  uint32_t attributes;
  uint16_t distance;  // 0..32767
  bool knockout;
};

// Exists only while some effect is on: bit i of present for effect i.
struct QdBitmapEffects {
  uint32_t present;
  QdBitmapEffect effects[kQdBitmapEffectCount];
};

// Replaces *x_field with a copy of source (or with nothing when source is null or has no
// effect on); false, field unchanged, when memory runs out.
bool QdBitmapEffectsCopy(QdBitmapEffects **x_field, const QdBitmapEffects *source);
void QdBitmapEffectsFree(QdBitmapEffects *effects);
