// What the controls' layer steps need of the compositor: the modes and flags of a control's
// layer, and the tile cache of a stack as those steps use it. A change to a control drops
// exactly the cached tiles it makes stale and dirties its stack's window there; the stack
// library fills these interfaces (it owns the tile cache and its device transform).
#pragma once

#include <stdint.h>

#include "engine/object/bitmap_effects.h"
#include "graphics/graphics.h"

class QdControl;

enum QdLayerMode : uint32_t {
  kQdLayerModeStatic = 0,
  kQdLayerModeDynamic = 1,
  kQdLayerModeScrolling = 2,
  kQdLayerModeContainer = 3,
};

// Bits of QdControl::layerFlags; bits 0, 6 and 7 belong to others.
enum : uint8_t {
  kQdLayerFlagOpaque = 0x02,
  kQdLayerFlagDirect = 0x04,
  kQdLayerFlagUnadorned = 0x08,
  kQdLayerFlagSprite = 0x10,
  kQdLayerFlagHasClipRect = 0x20,
  kQdLayerFlagsComputed = kQdLayerFlagOpaque | kQdLayerFlagDirect | kQdLayerFlagUnadorned |
                          kQdLayerFlagSprite,
};

// The tile cache of one stack. Rectangles are in card coordinates, except a sprite's, which
// are in the sprite's own content coordinates; the implementation maps them to device pixels.
class QdLayerTiles {
 public:
  virtual ~QdLayerTiles() = default;
  virtual void updateScenery(uint32_t layer, const QdRectangle &rect) = 0;
  virtual void insertScenery(uint32_t layer, const QdRectangle &rect) = 0;
  virtual void removeScenery(uint32_t layer, const QdRectangle &rect) = 0;
  virtual void repositionScenery(uint32_t layer, const QdRectangle &from,
                                 const QdRectangle &to) = 0;
  // A static control moved away from `from`: the stack repositions its scenery and dirties
  // both places once, at its next update, from wherever the control stands by then, so
  // further moves before that cost nothing. Returns false when it cannot hold the move.
  virtual bool deferMove(QdControl *control, const QdRectangle &from) { return false; }
  virtual void updateSprite(uint32_t sprite, const QdRectangle &rect) = 0;
  virtual void flushSprite(uint32_t sprite) = 0;
  // The distance in card units; the cache moves the sprite's content origin back by it.
  virtual void scrollSprite(uint32_t sprite, int32_t dx, int32_t dy) = 0;
};

class QdLayerServices {
 public:
  virtual ~QdLayerServices() = default;
  // The rectangle grown by what the effects paint outside it (shadows, glows).
  virtual QdRectangle growByEffects(const QdBitmapEffects *effects, const QdRectangle &rect) {
    return rect;
  }
};

// Never null: without a renderer the effects paint nothing outside.
extern QdLayerServices *gLayerServices;
void QdLayerServicesReset();

// The integer scale of a blend level: percent × 255 / 100 (50 gives 127).
inline uint8_t QdLayerOpacityFromPercent(uint32_t percent) {
  return uint8_t((percent > 100 ? 100 : percent) * 255 / 100);
}
