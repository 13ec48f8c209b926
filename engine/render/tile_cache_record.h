// Private to the tile cache: its records and the list, budget and grid helpers that the
// structure and the frame files share.
#pragma once

#include <stdint.h>

#include "engine/render/tile_cache.h"

struct QdTileCacheTile {
  uint16_t firstLayer;  // a sprite tile: the sprite id
  uint16_t lastLayer;   // 0 marks a sprite tile
  uint16_t next, previous;
  uint8_t column, row;
  uint8_t alphaClass;  // 0 nothing to composite, 127 translucent, 255 opaque
  uint8_t solid;
  uint64_t content;  // the compositor's handle, or a solid tile's pixel
  // Unique to this allocation of the record: a tile rendered anew never has an old serial.
  uint64_t serial;
};

struct QdTileCacheTileList {
  uint16_t first, last;
};

// lowLayer .. highLayer hold the layer numbers of every tile in the cell while it has any; a
// tile that leaves may leave them wider than needed.
struct QdTileCacheCell {
  uint16_t *tiles;
  uint32_t count;
  uint16_t lowLayer, highLayer;
};

struct QdTileCacheSprite {
  QdTileCacheRenderCallback callback;
  void *context;
  int32_t originX, originY;
  uint8_t left, top, right, bottom;
  uint16_t *grid;
};

struct QdTileIdList {
  uint16_t *ids = nullptr;
  uint32_t count = 0, capacity = 0;
  bool append(uint16_t id);
  void release();
};

// What a frame composites in one cell: its scenery tiles top-down, and whether a sprite section
// reaches it. A cell with the same trace in two frames, no sprite in either and no new tile
// composites the same steps in both.
constexpr uint32_t kQdTileCacheTraceTiles = 5;
struct QdTileCacheTrace {
  uint16_t tiles[kQdTileCacheTraceTiles];
  uint8_t count;  // past kQdTileCacheTraceTiles, too many to compare
  uint8_t sprite;
};

struct QdTileCacheFrameCell {
  uint16_t first, last, firstBefore, lastBefore;
};

constexpr uint16_t kQdTileCacheOccluded = 65535;

// What a frame was handed: a scenery layer, a sprite, or a break of the runs (region only).
enum QdTileCacheHandOverKind : uint8_t {
  kQdTileCacheHandOverScenery = 0,
  kQdTileCacheHandOverSprite = 1,
  kQdTileCacheHandOverBreak = 2,
};

// One layer as it was handed to a frame, before the frame wrote its number back.
struct QdTileCacheHandOver {
  QdTileCacheLayer layer;
  QdTileCacheHandOverKind kind;
};

struct QdTileCache {
  uint8_t flags;
  uint32_t tileSize;
  uint32_t bytesInUse;
  uint32_t byteLimit;
  uint32_t compositorType;
  QdTileCacheCompositor compositor;
  QdRectangle viewport;
  int32_t columns, rows;
  QdTileCacheCell *cells;
  QdTileCacheSprite *sprites;
  uint32_t spriteCount;
  QdTileCacheTile *tiles;
  uint32_t tileCount;
  uint32_t tilesTouched;
  uint32_t tileMaximum;
  uint32_t tileCapacity;
  QdTileCacheTileList used, pending, free;
  uint16_t cursor;
  uint16_t *commands;
  uint32_t commandCount, commandCapacity;
  uint16_t *renumbering;
  uint32_t renumberingCount;
  // Per layer number l, how many numbers below l the frame changes; sized renumberingCount + 1.
  uint32_t *renumberedBelow;
  uint32_t renumberedBelowCapacity;
  struct LayerEntry {
    QdTileCacheRenderCallback callback;
    void *context;
  } *layers;
  uint32_t layerCount, layerCapacity;
  // The layer count of the last frame, which the renumbering table is sized for.
  uint32_t lastLayerCount;
  QdTileIdList newSceneryTiles, newSpriteTiles;
  // The frame's cells, pointing into frameCellStorage between the start and the end of a frame
  // and null outside one; the storage stays from frame to frame.
  QdTileCacheFrameCell *frameCells, *frameCellStorage;
  size_t frameCellStorageCount;
  // The pixels of the last bitmap new tiles were drawn into, kept for the next one; null while a
  // bitmap holds them.
  uint32_t *tileScratch;
  size_t tileScratchCount;
  uint32_t tilesRendered, layerDraws;
  // The hand-overs of the last frame and of this one. When the last frame was steady (it
  // allocated, dropped, refitted and renumbered nothing, and nothing has changed the cache
  // since), a frame that hands over the same layers would rebuild the same command list and
  // touch the same tiles in the same order: such a frame only compares its hand-overs with
  // the last frame's and keeps everything as it stands. Its frame work is deferred while the
  // hand-overs match, and caught up from the log at the first difference.
  QdTileCacheHandOver *lastFrame, *thisFrame;
  uint32_t lastFrameCount, thisFrameCount, handOverCapacity;
  bool lastFrameSteady, frameSteady, replaying, handOversLogged;
  uint64_t nextSerial;
  // Per cell of the grid, this frame's trace and the last frame's, and a mark on the cells whose
  // steps may have changed since the last composite of the changes; every cell's when
  // cellsAllChanged.
  QdTileCacheTrace *traces, *lastTraces;
  uint8_t *changedCells;
  uint32_t traceCells;
  bool tracing, cellsAllChanged;
  // What each cell of the surface shows after the last composite of the changes; null until
  // the first.
  struct QdTileCacheShown *shown;
};

enum : uint8_t { kQdTileCacheValid = 1, kQdTileCacheFlushed = 2 };

inline bool QdTileCacheIsUsable(const QdTileCache *cache) {
  return cache != nullptr && (cache->flags & kQdTileCacheValid) != 0;
}

// Every change to the cache's tiles, sprites, grid or settings goes through here, so that no
// frame is replayed over a cache the last frame did not leave. A change in the middle of a
// replayed frame first catches the frame up, as its hand-overs so far came before the change.
void QdTileCacheNoteChange(QdTileCache *cache);

// Floor and ceiling of a / b for b > 0, also for negative a.
inline int64_t QdFloorDivide(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t QdCeilDivide(int64_t a, int64_t b) { return -QdFloorDivide(-a, b); }

struct QdCellRange {
  int32_t left, top, right, bottom;  // columns left .. right - 1, rows top .. bottom - 1
};
QdCellRange QdTileCacheGetTouchedCells(const QdTileCache *cache, QdTileCacheRectangle rect);
QdCellRange QdTileCacheGetCoveredCells(const QdTileCache *cache, QdTileCacheRectangle rect);

// In line: a frame touches every tile it composites, one cell after another.
inline void QdTileListPushFront(QdTileCache *cache, QdTileCacheTileList &list, uint16_t id) {
  QdTileCacheTile &tile = cache->tiles[id];
  tile.previous = 0;
  tile.next = list.first;
  if (list.first != 0)
    cache->tiles[list.first].previous = id;
  else
    list.last = id;
  list.first = id;
}

inline void QdTileListUnlink(QdTileCache *cache, QdTileCacheTileList &list, uint16_t id) {
  QdTileCacheTile &tile = cache->tiles[id];
  if (tile.previous != 0)
    cache->tiles[tile.previous].next = tile.next;
  else
    list.first = tile.next;
  if (tile.next != 0)
    cache->tiles[tile.next].previous = tile.previous;
  else
    list.last = tile.previous;
  tile.next = tile.previous = 0;
}

// A new tile at the front of the used list; 0 (and the cache invalid) when none can be had.
uint16_t QdTileCacheAllocateTile(QdTileCache *cache);

inline void QdTileCacheTouchTile(QdTileCache *cache, uint16_t id) {
  if (cache->cursor == id) cache->cursor = cache->tiles[id].next;
  QdTileListUnlink(cache, cache->used, id);
  QdTileListPushFront(cache, cache->used, id);
  cache->tilesTouched++;
}
void QdTileCacheDropTile(QdTileCache *cache, uint16_t id);
void QdTileCacheReleaseStorage(QdTileCache *cache, QdTileCacheTile &tile);
// Makes room for one stored tile by evicting tiles the current frame has not used.
bool QdTileCacheEnsureSpace(QdTileCache *cache);
uint32_t QdTileCacheAllocateSprite(QdTileCache *cache, QdTileCacheRenderCallback callback,
                                   void *context);
// Frees the cells' traces and marks; every cell counts as changed until a frame traces anew.
void QdTileCacheReleaseTraces(QdTileCache *cache);
// Makes the list hold room for count more commands; false invalidates the cache.
bool QdTileCacheReserveCommands(QdTileCache *cache, uint32_t count);
