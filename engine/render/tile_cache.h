// The tile cache of a stack: the card's layers cut into square tiles so that a frame renders
// only the tiles that changed. Scenery (static) layers share a grid fixed to the window, one
// tile per run of layers down to the first that covers the cell opaquely or to a break; sprites
// (dynamic layers) own a grid that moves with them and are blended with their ink and opacity.
// A compositor, reached through a block of callbacks, stores the pixels and blends them.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdStackSurface;

enum QdCompositorType : uint32_t {
  kQdCompositorTypeNone = 0,
  kQdCompositorTypeSoftware = 1,
  kQdCompositorTypeCoreGraphics = 2,
  kQdCompositorTypeOpenGL = 3,
  kQdCompositorTypeStaticOpenGL = 4,
  kQdCompositorTypeDynamicOpenGL = 5,
};

// Draws the layer into the context for the device rectangle; false fails the frame.
typedef bool (*QdTileCacheRenderCallback)(void *context, QdGContextRef gcontext,
                                          const QdRectangle &rect);

struct QdTileCacheCompositor {
  void *user;
  void (*destroy)(void *user);
  void (*flushHook)(void *user);
  bool (*renderBeginHook)(void *user);
  bool (*renderEndHook)(void *user);
  // opaque: every pixel of the tile has alpha 255.
  bool (*allocateTile)(void *user, uint32_t size, const void *pixels, uint32_t stride,
                       bool opaque, uint64_t *r_handle);
  void (*deallocateTile)(void *user, uint64_t handle);
  bool (*beginFrame)(void *user, QdStackSurface *surface, QdGRegionRef region);
  bool (*endFrame)(void *user, QdStackSurface *surface);
  bool (*beginLayer)(void *user, QdRectangle clip, uint8_t opacity, uint8_t ink);
  bool (*endLayer)(void *user);
  bool (*compositeTile)(void *user, int32_t x, int32_t y, uint64_t handle);
  bool (*compositeRect)(void *user, int32_t x, int32_t y, uint32_t pixel);
  bool (*beginSnapshot)(void *user, QdRectangle rect, QdGRaster &raster);
  bool (*endSnapshot)(void *user, QdRectangle rect, QdGRaster &raster);
};

struct QdTileCacheRectangle {
  int32_t x, y, width, height;
};

// A layer handed to a frame. id: in, the layer's number in the last frame (sprites: the sprite
// id, 0 for a new one); out, its number in this frame (the sprite id used).
struct QdTileCacheLayer {
  uint32_t id;
  QdTileCacheRectangle region;
  bool opaque;
  QdTileCacheRectangle clip;
  uint32_t opacity;
  uint32_t ink;
  QdTileCacheRenderCallback callback;
  void *context;
};

struct QdTileCache;

bool QdTileCacheCreate(uint32_t tile_size, uint32_t byte_limit, QdTileCache **r_cache);
void QdTileCacheDestroy(QdTileCache *cache);
void QdTileCacheSetCompositorType(QdTileCache *cache, uint32_t type);
uint32_t QdTileCacheGetCompositorType(const QdTileCache *cache);
bool QdTileCacheSupportsCompositorType(uint32_t type);
void QdTileCacheActivate(QdTileCache *cache);
void QdTileCacheDeactivate(QdTileCache *cache);
bool QdTileCacheIsValid(const QdTileCache *cache);
void QdTileCacheInvalidate(QdTileCache *cache);
bool QdTileCacheIsFlushed(const QdTileCache *cache);
void QdTileCacheSetCacheLimit(QdTileCache *cache, uint32_t limit);
uint32_t QdTileCacheGetCacheLimit(const QdTileCache *cache);
uint32_t QdTileCacheGetBytesInUse(const QdTileCache *cache);
uint32_t QdTileCacheGetTileSize(const QdTileCache *cache);
void QdTileCacheSetTileSize(QdTileCache *cache, uint32_t size);
void QdTileCacheSetViewport(QdTileCache *cache, QdRectangle viewport);
QdRectangle QdTileCacheGetViewport(const QdTileCache *cache);
void QdTileCacheFlush(QdTileCache *cache);
void QdTileCacheCompact(QdTileCache *cache);

// Between frames, in device rectangles.
void QdTileCacheInvalidateScenery(QdTileCache *cache, uint32_t first, uint32_t last,
                                  QdRectangle rect);
void QdTileCacheUpdateScenery(QdTileCache *cache, uint32_t layer, QdRectangle rect);
void QdTileCacheRemoveScenery(QdTileCache *cache, uint32_t layer, QdRectangle rect);
void QdTileCacheInsertScenery(QdTileCache *cache, uint32_t layer, QdRectangle rect);
void QdTileCacheRepositionScenery(QdTileCache *cache, uint32_t layer, QdRectangle from,
                                  QdRectangle to);
void QdTileCacheFlushSprite(QdTileCache *cache, uint32_t sprite);
// rect in the sprite's content coordinates.
void QdTileCacheUpdateSprite(QdTileCache *cache, uint32_t sprite, QdRectangle rect);
void QdTileCacheScrollSprite(QdTileCache *cache, uint32_t sprite, int32_t dx, int32_t dy);

// A frame: begin, the layers top-down, end; then composite as often as needed.
void QdTileCacheBeginFrame(QdTileCache *cache);
void QdTileCacheRenderScenery(QdTileCache *cache, QdTileCacheLayer &layer);
void QdTileCacheRenderSprite(QdTileCache *cache, QdTileCacheLayer &layer);
// Ends the runs of the layers handed over so far in the cells the device rectangle touches:
// they get tiles of their own, and the layers handed over next start runs below them. Layers
// that stay the same from card to card (a shared background) then keep their tiles while the
// layers above them change.
void QdTileCacheBreakRuns(QdTileCache *cache, QdTileCacheRectangle region);
void QdTileCacheEndFrame(QdTileCache *cache);
bool QdTileCacheComposite(QdTileCache *cache, QdStackSurface *surface, QdGRegionRef region);
// Composites the part of the region whose cells show something else than the last call left
// in the same surface: a card change over a shared background shows only the tiles that
// differ. The surface must keep what the last call composited; otherwise forget it first.
bool QdTileCacheCompositeChanges(QdTileCache *cache, QdStackSurface *surface, QdGRegionRef region);
void QdTileCacheForgetShown(QdTileCache *cache);
bool QdTileCacheSnapshot(QdTileCache *cache, QdRectangle rect, QdGImageRef *r_image);

// What a frame did, for tests and benchmarks: tiles allocated or reused, and layer draws.
struct QdTileCacheStatistics {
  uint32_t tilesTouched;
  uint32_t tilesRendered;
  uint32_t layerDraws;
  uint32_t commandCount;
  uint32_t tileCount;
};
QdTileCacheStatistics QdTileCacheGetStatistics(const QdTileCache *cache);
