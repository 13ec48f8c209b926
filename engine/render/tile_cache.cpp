// The tile cache's storage: configuration, the tile lists threaded through the tile array, the
// byte budget with its eviction of tiles the current frame has not used, the grid, flush and
// compaction, and the invalidation operations run between frames.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/render/software_compositor.h"
#include "engine/render/tile_cache_record.h"
#include "graphics/graphics.h"

// Keeps the tiles in one array and moves them by 16-bit id between three lists: used, pending
// (dropped, pixels kept until the next frame starts) and free. Cells and sprite grids hold ids
// that point into that array, while the byte count covers just the tiles whose pixels the
// compositor stores. Functions that change tiles or settings call QdTileCacheNoteChange, which
// turns a frame being replayed into a real one and keeps the next from being replayed. A failed
// allocation marks the cache invalid, and a flush or an activation makes it usable again.
bool QdTileIdList::append(uint16_t id) {
  if (count == capacity) {
    uint32_t grown = capacity == 0 ? 2 : capacity * 2;
    uint16_t *more = static_cast<uint16_t *>(realloc(ids, sizeof(uint16_t) * grown));
    // The old array stays in place when realloc fails, so the list keeps the ids it already has.
    if (more == nullptr) return false;
    ids = more, capacity = grown;
  }
  ids[count++] = id;
  return true;
}

void QdTileIdList::release() {
  free(ids);
  *this = QdTileIdList();
}

namespace {

// The cells from the low edges rounded by low to the high edges rounded by high, limited to
// the grid.
QdCellRange CellRange(const QdTileCache *cache, QdTileCacheRectangle r,
                      int64_t (*low)(int64_t, int64_t), int64_t (*high)(int64_t, int64_t)) {
  // The sums run in 64 bits so that a far edge cannot overflow. With 32-pixel tiles, a viewport at
  // 0 and a rectangle from 10 to 70, the touched cells are 0 to 3 (end excluded) and the covered
  // cells 1 to 2. A rectangle off the grid gives a range whose low end is not below its high end,
  // so loops over it do nothing.
  int64_t t = cache->tileSize, vx = cache->viewport.x, vy = cache->viewport.y;
  QdCellRange range;
  range.left = int32_t(std::max<int64_t>(0, low(r.x - vx, t)));
  range.top = int32_t(std::max<int64_t>(0, low(r.y - vy, t)));
  range.right = int32_t(std::clamp<int64_t>(high(int64_t(r.x) + r.width - vx, t), 0, cache->columns));
  range.bottom = int32_t(std::clamp<int64_t>(high(int64_t(r.y) + r.height - vy, t), 0, cache->rows));
  return range;
}

}  // namespace

QdCellRange QdTileCacheGetTouchedCells(const QdTileCache *cache, QdTileCacheRectangle r) {
  return CellRange(cache, r, QdFloorDivide, QdCeilDivide);
}

QdCellRange QdTileCacheGetCoveredCells(const QdTileCache *cache, QdTileCacheRectangle r) {
  return CellRange(cache, r, QdCeilDivide, QdFloorDivide);
}

// Returns 0 on failure, which is why no tile has that id. Growth may move the tile array, so a
// reference to a tile must not be held across this call.
uint16_t QdTileCacheAllocateTile(QdTileCache *cache) {
  QdTileCacheNoteChange(cache);
  uint16_t id;
  if (cache->free.last != 0) {
    // Freed tiles enter at the front and leave from the back, so the id that has been free longest
    // is reused first.
    id = cache->free.last;
    QdTileListUnlink(cache, cache->free, id);
  } else if (cache->tileCount < cache->tileCapacity) {
    id = uint16_t(cache->tileCount++);
  } else {
    uint32_t grown = cache->tileCapacity == 0 ? 4 : cache->tileCapacity * 2;
    // Capacity goes 4, 8, 16 up to tileMaximum; at the maximum the size no longer grows and the
    // request counts as a failure.
    grown = std::min(grown, cache->tileMaximum);
    QdTileCacheTile *more = grown <= cache->tileCapacity
                                ? nullptr
                                : static_cast<QdTileCacheTile *>(
                                      realloc(cache->tiles, sizeof(QdTileCacheTile) * grown));
    if (more == nullptr) {
      QdTileCacheInvalidate(cache);
      return 0;
    }
    memset(more + cache->tileCapacity, 0, sizeof(QdTileCacheTile) * (grown - cache->tileCapacity));
    cache->tiles = more, cache->tileCapacity = grown;
    // Slot 0 is set aside for "no tile", so a first array of 4 gives the ids 1, 2 and 3.
    if (cache->tileCount == 0) cache->tileCount = 1;
    id = uint16_t(cache->tileCount++);
  }
  cache->tiles[id] = {};
  // Ids are reused but serials are not, and a flush does not reset them: the comparison of what
  // the surface shows can thus tell a new tile from an earlier one with the same id.
  cache->tiles[id].serial = ++cache->nextSerial;
  // The cursor is set to the front of the used list when a frame starts, so a tile pushed here
  // lies before it and is not evicted during this frame.
  QdTileListPushFront(cache, cache->used, id);
  cache->tilesTouched++;
  return id;
}

// Leaves the id in its cell or grid, which the caller must clear. The pixels stay until the next
// frame starts, so the last command list can still composite them.
void QdTileCacheDropTile(QdTileCache *cache, uint16_t id) {
  if (id == 0) return;
  QdTileCacheNoteChange(cache);
  // The cursor must step on before the unlinking, while the tile's next link still leads through
  // the used list.
  if (cache->cursor == id) cache->cursor = cache->tiles[id].next;
  QdTileListUnlink(cache, cache->used, id);
  QdTileListPushFront(cache, cache->pending, id);
}

void QdTileCacheReleaseStorage(QdTileCache *cache, QdTileCacheTile &tile) {
  // A solid tile keeps its pixel value in content instead of a compositor handle, so it has no
  // stored bytes to give back.
  if (tile.content != 0 && !tile.solid) {
    cache->bytesInUse -= cache->tileSize * cache->tileSize * 4;
    if (cache->compositor.deallocateTile != nullptr)
      cache->compositor.deallocateTile(cache->compositor.user, tile.content);
  }
  // A zero content makes a second release do nothing, which lets the flush walk over tiles that
  // were released before.
  tile.content = 0;
}

namespace {

// Takes the tile out of its cell's tile array, or out of its sprite's grid.
void DetachTile(QdTileCache *cache, uint16_t id) {
  QdTileCacheTile &tile = cache->tiles[id];
  // A last layer of 0 marks a sprite's tile, whose firstLayer then holds the sprite id; scenery
  // tiles have both numbers set.
  if (tile.lastLayer == 0) {
    uint32_t sprite = tile.firstLayer;
    if (sprite == 0 || sprite > cache->spriteCount) return;
    QdTileCacheSprite &s = cache->sprites[sprite - 1];
    if (s.grid == nullptr || tile.column < s.left || tile.column >= s.right || tile.row < s.top ||
        tile.row >= s.bottom)
      return;
    uint16_t &slot = s.grid[(tile.row - s.top) * (s.right - s.left) + (tile.column - s.left)];
    // The slot is cleared only while it still names this tile, as another may have taken its
    // place.
    if (slot == id) slot = 0;
    return;
  }
  if (tile.column >= cache->columns || tile.row >= cache->rows) return;
  QdTileCacheCell &cell = cache->cells[tile.row * cache->columns + tile.column];
  uint16_t *end = std::remove(cell.tiles, cell.tiles + cell.count, id);
  cell.count = uint32_t(end - cell.tiles);
  if (cell.count == 0) {
    free(cell.tiles);
    cell.tiles = nullptr;
  }
}

// Evicts or compacts one tile of the used list: out of its cell, storage released, to the
// front of the free list.
void FreeUsedTile(QdTileCache *cache, uint16_t id) {
  // The tile skips the pending list and loses its pixels at once, so this is only for tiles from
  // the cursor on, which the current command list does not use.
  DetachTile(cache, id);
  QdTileCacheReleaseStorage(cache, cache->tiles[id]);
  if (cache->cursor == id) cache->cursor = cache->tiles[id].next;
  QdTileListUnlink(cache, cache->used, id);
  QdTileListPushFront(cache, cache->free, id);
}

}  // namespace

bool QdTileCacheEnsureSpace(QdTileCache *cache) {
  const uint64_t tile_bytes = uint64_t(cache->tileSize) * cache->tileSize * 4;
  // With 64-pixel tiles a stored tile takes 16384 bytes, so a limit of 65536 holds four and a
  // fifth needs an eviction. Evicting a solid tile frees no bytes, hence the loop.
  while (cache->bytesInUse + tile_bytes > cache->byteLimit) {
    // No cursor means that the tiles left are all in use by this frame, so nothing can be evicted
    // and the frame fails.
    if (cache->cursor == 0) {
      QdTileCacheInvalidate(cache);
      return false;
    }
    // While the cursor is set, the last tile is the cursor's or lies behind it, so this frame has
    // not used it.
    FreeUsedTile(cache, cache->used.last);
  }
  return true;
}

uint32_t QdTileCacheAllocateSprite(QdTileCache *cache, QdTileCacheRenderCallback callback,
                                   void *context) {
  QdTileCacheNoteChange(cache);
  uint32_t slot = 0;
  while (slot < cache->spriteCount && cache->sprites[slot].callback != nullptr) slot++;
  // spriteCount counts slots, not live sprites: a slot without a callback is empty, and the zeroed
  // slots added here are found by the same test.
  if (slot == cache->spriteCount) {
    uint32_t grown = cache->spriteCount == 0 ? 4 : cache->spriteCount * 2;
    QdTileCacheSprite *more =
        cache->spriteCount >= 65536
            ? nullptr
            : static_cast<QdTileCacheSprite *>(realloc(cache->sprites, sizeof(QdTileCacheSprite) * grown));
    if (more == nullptr) {
      QdTileCacheInvalidate(cache);
      return 0;
    }
    memset(more + cache->spriteCount, 0, sizeof(QdTileCacheSprite) * (grown - cache->spriteCount));
    cache->sprites = more, cache->spriteCount = grown;
  }
  // Grid columns and rows are small unsigned numbers, so the content starts well inside the grid
  // and can grow to either side. With 64-pixel tiles the origin is 8192, which is column 128.
  int32_t origin = int32_t((cache->tileSize < 256 ? 128 : 64) * cache->tileSize);
  cache->sprites[slot] = {callback, context, origin, origin, 0, 0, 0, 0, nullptr};
  return slot + 1;
}

void QdTileCacheReleaseTraces(QdTileCache *cache) {
  free(cache->traces), free(cache->lastTraces), free(cache->changedCells);
  cache->traces = cache->lastTraces = nullptr;
  cache->changedCells = nullptr;
  // A cell count of 0 makes the next real frame allocate traces for its grid, and the flag below
  // makes the next comparison collect every cell.
  cache->traceCells = 0;
  cache->cellsAllChanged = true;
}

// Makes room for count more words. With 10 of 16 words used, a 14-word header needs 24 and the
// list grows to 32. The list may move, so pointers into it must be taken afterwards.
bool QdTileCacheReserveCommands(QdTileCache *cache, uint32_t count) {
  if (cache->commandCount + count <= cache->commandCapacity) return true;
  uint32_t grown = cache->commandCapacity == 0 ? 16 : cache->commandCapacity;
  while (grown < cache->commandCount + count) grown *= 2;
  uint16_t *more = static_cast<uint16_t *>(realloc(cache->commands, sizeof(uint16_t) * grown));
  if (more == nullptr) {
    QdTileCacheInvalidate(cache);
    return false;
  }
  cache->commands = more, cache->commandCapacity = grown;
  return true;
}

// Configuration.

bool QdTileCacheCreate(uint32_t tile_size, uint32_t byte_limit, QdTileCache **r_cache) {
  if (tile_size == 0 || tile_size > 256) return false;
  // Zeroed memory is the valid empty state: empty lists, no grid and no compositor callbacks until
  // a type is set.
  QdTileCache *cache = static_cast<QdTileCache *>(calloc(1, sizeof(QdTileCache)));
  if (cache == nullptr) return false;
  cache->flags = kQdTileCacheValid;
  cache->tileSize = tile_size;
  cache->byteLimit = byte_limit;
  cache->tileMaximum = 65536;
  *r_cache = cache;
  return true;
}

namespace {

void DestroyCompositor(QdTileCache *cache) {
  if (cache->compositor.destroy != nullptr) cache->compositor.destroy(cache->compositor.user);
  // Callers test the callbacks for null before use, so an emptied block stands for having no
  // compositor.
  cache->compositor = {};
}

void ConfigureCompositor(QdTileCache *cache) {
  if (cache->compositorType == kQdCompositorTypeSoftware &&
      !QdSoftwareCompositorConfigure(cache, cache->compositor))
    cache->compositor = {};
}

void FreeCells(QdTileCacheCell *cells, int64_t count) {
  for (int64_t i = 0; i < count; i++) free(cells[i].tiles);
  free(cells);
}

}  // namespace

void QdTileCacheDestroy(QdTileCache *cache) {
  if (cache == nullptr) return;
  // The flush comes first because the stored tiles can only be given back while their compositor
  // exists.
  QdTileCacheFlush(cache);
  DestroyCompositor(cache);
  FreeCells(cache->cells, int64_t(cache->columns) * cache->rows);
  for (uint32_t i = 0; i < cache->spriteCount; i++) free(cache->sprites[i].grid);
  free(cache->sprites);
  free(cache->tiles);
  free(cache->commands);
  free(cache->renumbering);
  free(cache->renumberedBelow);
  free(cache->layers);
  cache->newSceneryTiles.release();
  cache->newSpriteTiles.release();
  free(cache->frameCellStorage);
  free(cache->tileScratch);
  free(cache->lastFrame);
  free(cache->thisFrame);
  QdTileCacheReleaseTraces(cache);
  QdTileCacheForgetShown(cache);
  free(cache);
}

void QdTileCacheSetCompositorType(QdTileCache *cache, uint32_t type) {
  QdTileCacheNoteChange(cache);
  // Tile handles belong to the old compositor, so they are released before it is destroyed.
  QdTileCacheFlush(cache);
  DestroyCompositor(cache);
  cache->compositorType = type;
  ConfigureCompositor(cache);
}

uint32_t QdTileCacheGetCompositorType(const QdTileCache *cache) { return cache->compositorType; }

bool QdTileCacheSupportsCompositorType(uint32_t type) {
  return type == kQdCompositorTypeNone || type == kQdCompositorTypeSoftware;
}

void QdTileCacheActivate(QdTileCache *cache) {
  QdTileCacheNoteChange(cache);
  DestroyCompositor(cache);
  ConfigureCompositor(cache);
  cache->flags |= kQdTileCacheValid;
}

void QdTileCacheDeactivate(QdTileCache *cache) {
  QdTileCacheNoteChange(cache);
  QdTileCacheFlush(cache);
  DestroyCompositor(cache);
  // Cleared last, since the flush above sets the valid flag.
  cache->flags &= ~kQdTileCacheValid;
}

bool QdTileCacheIsValid(const QdTileCache *cache) { return QdTileCacheIsUsable(cache); }
void QdTileCacheInvalidate(QdTileCache *cache) {
  // Tiles and settings stay as they are; frames and invalidations just return early until a flush
  // or an activation.
  QdTileCacheNoteChange(cache);
  cache->flags &= ~kQdTileCacheValid;
}
bool QdTileCacheIsFlushed(const QdTileCache *cache) {
  return (cache->flags & kQdTileCacheFlushed) != 0;
}

void QdTileCacheSetCacheLimit(QdTileCache *cache, uint32_t limit) {
  QdTileCacheNoteChange(cache);
  // A limit below the bytes in use empties the whole cache instead of evicting tile by tile.
  if (limit < cache->bytesInUse) QdTileCacheFlush(cache);
  cache->byteLimit = limit;
}

uint32_t QdTileCacheGetCacheLimit(const QdTileCache *cache) { return cache->byteLimit; }
uint32_t QdTileCacheGetBytesInUse(const QdTileCache *cache) { return cache->bytesInUse; }
uint32_t QdTileCacheGetTileSize(const QdTileCache *cache) { return cache->tileSize; }

void QdTileCacheSetTileSize(QdTileCache *cache, uint32_t size) {
  if (size == 0 || size > 256) return;
  QdTileCacheNoteChange(cache);
  // The flush must see the old size, from which the bytes of each stored tile are computed.
  if (size != cache->tileSize) QdTileCacheFlush(cache);
  cache->tileSize = size;
  QdRectangle old = cache->viewport;
  // Setting an unchanged viewport returns early, so it is emptied and then restored to have the
  // grid built anew for the tile size.
  QdTileCacheSetViewport(cache, {0, 0, 0, 0});
  QdTileCacheSetViewport(cache, old);
}

void QdTileCacheSetViewport(QdTileCache *cache, QdRectangle v) {
  // An unusable cache is flushed, and so made usable, even when the viewport stays the same.
  if (!QdTileCacheIsUsable(cache)) QdTileCacheFlush(cache);
  const QdRectangle old = cache->viewport;
  if (v.x == old.x && v.y == old.y && v.width == old.width && v.height == old.height) return;
  QdTileCacheNoteChange(cache);
  const int64_t t = cache->tileSize;
  int32_t columns = int32_t(QdCeilDivide(v.width, t)), rows = int32_t(QdCeilDivide(v.height, t));
  QdTileCacheCell *cells = nullptr;
  if (int64_t(columns) * rows > 0) {
    cells = static_cast<QdTileCacheCell *>(calloc(size_t(columns) * rows, sizeof(QdTileCacheCell)));
    if (cells == nullptr) {
      QdTileCacheInvalidate(cache);
      return;
    }
  }
  // Cells count from the viewport's corner, so tiles can stay only if that corner does. Of an old
  // width of 500 with 64-pixel tiles, the 7 whole columns are kept and the eighth, with 52 pixels
  // inside, is dropped.
  if (v.x == old.x && v.y == old.y) {
    int32_t whole_columns = int32_t(old.width / t), whole_rows = int32_t(old.height / t);
    for (int32_t r = 0; r < std::min(whole_rows, rows); r++)
      for (int32_t c = 0; c < std::min(whole_columns, columns); c++) {
        QdTileCacheCell &from = cache->cells[r * cache->columns + c];
        cells[r * columns + c] = from;
        // Emptying the old cell hands its id array over, so the loops below neither drop its tiles
        // nor free the array.
        from = {};
      }
  }
  for (int64_t i = 0; i < int64_t(cache->columns) * cache->rows; i++)
    for (uint32_t j = 0; j < cache->cells[i].count; j++)
      QdTileCacheDropTile(cache, cache->cells[i].tiles[j]);
  FreeCells(cache->cells, int64_t(cache->columns) * cache->rows);
  cache->cells = cells, cache->columns = columns, cache->rows = rows, cache->viewport = v;
  // The traces were made for the old grid: the next frame starts them afresh.
  QdTileCacheReleaseTraces(cache);
}

QdRectangle QdTileCacheGetViewport(const QdTileCache *cache) { return cache->viewport; }

void QdTileCacheFlush(QdTileCache *cache) {
  QdTileCacheNoteChange(cache);
  for (int64_t i = 0; i < int64_t(cache->columns) * cache->rows; i++) {
    free(cache->cells[i].tiles);
    cache->cells[i] = {};
  }
  for (uint32_t i = 0; i < cache->spriteCount; i++) {
    free(cache->sprites[i].grid);
    // Emptied slots make the earlier sprite ids meaningless, which is why sprite calls do nothing
    // on a flushed cache.
    cache->sprites[i] = {};
  }
  // Handles are released before the tile array is zeroed, as it holds the only record of them.
  for (uint32_t i = 1; i < cache->tileCount; i++) QdTileCacheReleaseStorage(cache, cache->tiles[i]);
  if (cache->compositor.flushHook != nullptr) cache->compositor.flushHook(cache->compositor.user);
  if (cache->tiles != nullptr) memset(cache->tiles, 0, sizeof(QdTileCacheTile) * cache->tileCapacity);
  // A flush also repairs an invalid cache. The flushed flag tells the next frame to disregard the
  // layer numbers it is given.
  cache->flags |= kQdTileCacheValid | kQdTileCacheFlushed;
  cache->used = cache->pending = cache->free = {0, 0};
  cache->cursor = 0;
  cache->commandCount = 0;
  cache->tileCount = cache->tileCapacity > 0 ? 1 : 0;
  cache->bytesInUse = 0;
  cache->cellsAllChanged = true;
}

// Evicts from the cursor to the end of the used list, the tiles the last frame did not use; those
// in its command list stay, so it can still be composited.
void QdTileCacheCompact(QdTileCache *cache) {
  QdTileCacheNoteChange(cache);
  while (cache->cursor != 0) FreeUsedTile(cache, cache->cursor);
  free(cache->tileScratch);
  cache->tileScratch = nullptr, cache->tileScratchCount = 0;
  if (cache->compositor.flushHook != nullptr) cache->compositor.flushHook(cache->compositor.user);
}

// Invalidation.

namespace {

QdTileCacheRectangle FromRectangle(QdRectangle r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

void QdTileCacheInvalidateScenery(QdTileCache *cache, uint32_t a, uint32_t b, QdRectangle rect) {
  if (!QdTileCacheIsUsable(cache)) return;
  QdCellRange range = QdTileCacheGetTouchedCells(cache, FromRectangle(rect));
  for (int32_t r = range.top; r < range.bottom; r++)
    for (int32_t c = range.left; c < range.right; c++) {
      QdTileCacheCell &cell = cache->cells[r * cache->columns + c];
      uint32_t kept = 0;
      for (uint32_t i = 0; i < cell.count; i++) {
        const QdTileCacheTile &tile = cache->tiles[cell.tiles[i]];
        // Drops a tile only if its run of layers holds both a and b. For a = b = 3 a run of 2 to 5
        // goes, while 4 to 5 stays. Kept ids move up in place, in their old order.
        if (a < tile.firstLayer || tile.lastLayer < b)
          cell.tiles[kept++] = cell.tiles[i];
        else
          QdTileCacheDropTile(cache, cell.tiles[i]);
      }
      cell.count = kept;
      if (kept == 0) {
        free(cell.tiles);
        cell.tiles = nullptr;
      }
    }
}

void QdTileCacheUpdateScenery(QdTileCache *cache, uint32_t layer, QdRectangle rect) {
  QdTileCacheInvalidateScenery(cache, layer, layer, rect);
}

void QdTileCacheRemoveScenery(QdTileCache *cache, uint32_t layer, QdRectangle rect) {
  QdTileCacheInvalidateScenery(cache, layer, layer, rect);
}

void QdTileCacheInsertScenery(QdTileCache *cache, uint32_t layer, QdRectangle rect) {
  // Only runs that span the seam between the two numbers are cut by the new layer: at layer 3 a
  // run of 2 to 4 goes and one of 1 to 2 stays. Nothing lies above layer 1, so no run is split
  // there.
  if (layer > 1) QdTileCacheInvalidateScenery(cache, layer - 1, layer, rect);
}

void QdTileCacheRepositionScenery(QdTileCache *cache, uint32_t layer, QdRectangle from,
                                  QdRectangle to) {
  QdTileCacheInvalidateScenery(cache, layer, layer, from);
  // At the target the seam lies between this number and the next: for layer 3 a run of 2 to 5
  // goes, while 2 to 3 and 4 to 5 stay.
  if (layer != 0) QdTileCacheInvalidateScenery(cache, layer, layer + 1, to);
}

namespace {

QdTileCacheSprite *UsableSprite(QdTileCache *cache, uint32_t sprite) {
  if (!QdTileCacheIsUsable(cache) || QdTileCacheIsFlushed(cache) || sprite == 0 ||
      sprite > cache->spriteCount)
    return nullptr;
  return &cache->sprites[sprite - 1];
}

}  // namespace

void QdTileCacheFlushSprite(QdTileCache *cache, uint32_t sprite) {
  QdTileCacheSprite *s = UsableSprite(cache, sprite);
  if (s == nullptr || s->grid == nullptr) return;
  // The grid forgets the dropped tiles, whose storage goes at the next frame: that frame
  // renders the sprite's tiles again.
  for (int32_t i = 0; i < (s->right - s->left) * (s->bottom - s->top); i++) {
    QdTileCacheDropTile(cache, s->grid[i]);
    s->grid[i] = 0;
  }
}

void QdTileCacheUpdateSprite(QdTileCache *cache, uint32_t sprite, QdRectangle rect) {
  QdTileCacheSprite *s = UsableSprite(cache, sprite);
  if (s == nullptr || s->grid == nullptr) return;
  const int64_t t = cache->tileSize;
  // Adding the origin turns content coordinates into grid pixels. With 64-pixel tiles and an
  // origin of 8192, a rectangle at 10 of width 100 spans 8202 to 8302, so columns 128 and 129 are
  // dropped.
  int64_t x = int64_t(rect.x) + s->originX, y = int64_t(rect.y) + s->originY;
  int64_t left = std::max<int64_t>(s->left, QdFloorDivide(x, t));
  int64_t top = std::max<int64_t>(s->top, QdFloorDivide(y, t));
  int64_t right = std::min<int64_t>(s->right, QdCeilDivide(x + rect.width, t));
  int64_t bottom = std::min<int64_t>(s->bottom, QdCeilDivide(y + rect.height, t));
  for (int64_t r = top; r < bottom; r++)
    for (int64_t c = left; c < right; c++) {
      uint16_t &slot = s->grid[(r - s->top) * (s->right - s->left) + (c - s->left)];
      QdTileCacheDropTile(cache, slot);
      slot = 0;
    }
}

void QdTileCacheScrollSprite(QdTileCache *cache, uint32_t sprite, int32_t dx, int32_t dy) {
  QdTileCacheSprite *s = UsableSprite(cache, sprite);
  if (s == nullptr) return;
  QdTileCacheNoteChange(cache);
  // Tiles are placed at their grid position less the origin, so lowering the origin by 10 moves
  // them 10 pixels right without rendering them again.
  s->originX -= dx;
  s->originY -= dy;
}

QdTileCacheStatistics QdTileCacheGetStatistics(const QdTileCache *cache) {
  // The first three counters restart when a frame is built for real, so a replayed frame leaves
  // them as they were. tileCount includes slot 0 and the freed tiles.
  return {cache->tilesTouched, cache->tilesRendered, cache->layerDraws, cache->commandCount,
          cache->tileCount};
}
