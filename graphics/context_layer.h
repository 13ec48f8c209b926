// Layers of the drawing context: a Begin redirects drawing into a fresh transparent buffer and
// the matching End composites it onto the layer below with the opacity and blend mode current
// at the Begin. An effect layer also draws shadows, glows and a colour overlay computed from its
// alpha. Begins that need no buffer only count, so callers may bracket every shape.
#pragma once

#include <stdint.h>

#include "graphics/context.h"

extern "C" {

// Colours are ARGB words, blend modes QdGBlendMode, sizes and offsets in user units, spreads
// fractions 0..1. An effect whose presence flag is false is ignored.
struct QdGLayerEffects {
  struct {
    uint32_t color, blendMode;
  } colorOverlay;
  struct {
    uint32_t color, blendMode;
    float size, spread;
    bool fromEdge;
  } innerGlow;
  struct {
    uint32_t color, blendMode;
    float size, spread, offsetX, offsetY;
  } innerShadow;
  struct {
    uint32_t color, blendMode;
    float size, spread;
  } outerGlow;
  struct {
    uint32_t color, blendMode;
    float size, spread, offsetX, offsetY;
    bool knockout;
  } dropShadow;
  bool hasColorOverlay, hasInnerGlow, hasInnerShadow, hasOuterGlow, hasDropShadow;
  // Draws only the effects, not the layer's own content.
  bool effectOnly;
};

void QdGContextBegin(QdGContextRef ctx, bool isolated);
// rect: the user-space area the content occupies.
void QdGContextBeginWithEffects(QdGContextRef ctx, QdGRectangle rect,
                                const QdGLayerEffects *effects);
void QdGContextEnd(QdGContextRef ctx);

}  // extern "C"
