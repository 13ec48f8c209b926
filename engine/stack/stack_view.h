// The drawing side of a stack: its tile cache, the dirty region of its window, and the
// in-memory window surface a frame is composited into (the window platform shows the same
// pixels). Controls reach the tile cache through the layer tiles, which map card rectangles to
// device pixels with the stack's device transform.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/stack_window.h"

class QdCard;
class QdStack;

// The stack's tile cache as the controls' layer steps use it.
class QdStackLayerTiles : public QdLayerTiles {
 public:
  explicit QdStackLayerTiles(QdStack *stack) : stack_(stack) {}
  void updateScenery(uint32_t layer, const QdRectangle &rect) override;
  void insertScenery(uint32_t layer, const QdRectangle &rect) override;
  void removeScenery(uint32_t layer, const QdRectangle &rect) override;
  void repositionScenery(uint32_t layer, const QdRectangle &from, const QdRectangle &to) override;
  void updateSprite(uint32_t sprite, const QdRectangle &rect) override;
  void flushSprite(uint32_t sprite) override;
  void scrollSprite(uint32_t sprite, int32_t dx, int32_t dy) override;
  bool deferMove(QdControl *control, const QdRectangle &from) override;

 private:
  QdTileCache *cache() const;
  QdStack *stack_;
};

// A static control's move held until the next update: the control, its layer when it moved
// and its visible rectangle before the first move.
struct QdStackPendingMove {
  QdObjectHandle control;
  uint32_t layer;
  QdRectangle from;
};

class QdStackView {
 public:
  explicit QdStackView(QdStack *stack) : tiles(stack) {}
  ~QdStackView();
  QdStackView(const QdStackView &) = delete;
  QdStackView &operator=(const QdStackView &) = delete;

  // Null while the stack draws straight into its surface.
  QdTileCache *tileCache = nullptr;
  uint32_t sceneryId = 0;
  // Window areas to show at the next update, in window pixels; null while clean.
  QdGRegionRef dirtyRegion = nullptr;
  // The window surface: premultiplied ARGB, window-sized.
  std::vector<uint32_t> pixels;
  uint32_t width = 0, height = 0;
  // The stack's old look, taken before a card change for the visual effects.
  QdGImageRef effectSnapshot = nullptr;
  // The opacity (percent) the window showed last.
  uint8_t shownOpacity = 100;
  float deviceScale = 1;
  QdStackLayerTiles tiles;
  std::vector<QdStackPendingMove> pendingMoves;
  // The window's alpha (0-255) while an effect fades its opacity.
  uint8_t windowAlpha = 255;
  // Frames rendered, updates shown and effect frames drawn, for tests and benchmarks.
  uint32_t frames = 0;
  uint32_t updates = 0;
  uint32_t effectFrames = 0;
};

// The view, made on first use; null when memory runs out.
QdStackView *QdStackGetView(QdStack *stack);
// Starts (type 1, the software compositor) or stops (0) rendering through a tile cache; false
// for a type this platform has no compositor for.
bool QdStackSetCompositorType(QdStack *stack, uint32_t type, uint32_t tileSize,
                              uint32_t cacheLimit);
QdTileCache *QdStackGetTileCache(QdStack *stack);
// The tile cache's viewport follows the window's size in device pixels.
void QdStackUpdateTileCacheViewport(QdStack *stack);
// The window surface as a raster, sized to the stack's window (made or resized as needed).
bool QdStackGetSurfaceRaster(QdStack *stack, QdGRaster *r_raster);
// The card's look in the rectangle (card coordinates) as a new image, from the tile cache or
// drawn directly; false when the stack cannot draw.
bool QdStackCreateSnapshot(QdStack *stack, const QdRectangle &rect, QdGImageRef *r_image);
// Takes the stack's look before a card change, for the visual effects to start from.
void QdStackTakeEffectSnapshot(QdStack *stack);
// Draws the stack's content (its current card, through QdStack::render) straight into the
// context (no tile cache), for the rectangle in card coordinates.
void QdStackDrawCard(QdStack *stack, QdDrawContext *context, const QdRectangle &dirty);
// After the current card changed from the old one (may be null): the controls the old card did
// not show forget their layers from earlier frames, the backgrounds both show keep theirs, and
// the whole card is dirtied.
void QdStackViewCardChanged(QdStack *stack, QdCard *old);
// Applies the held moves: each control's tiles and window area at its first place and where
// it stands now are made stale and dirty, once.
void QdStackViewApplyMoves(QdStack *stack);
// Installs the redraw services: the update pass over the open stacks, redrawing them all, and
// the visual effects of a card change.
void QdStackViewInstallRedrawServices();

