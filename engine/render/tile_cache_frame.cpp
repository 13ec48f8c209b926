// A frame of the tile cache: the layers handed over top-down become a command list of tiles
// and sprite sections; missing tiles are rendered at the end, each scenery layer drawn once
// into one bitmap over all new tiles; compositing replays the list bottom-up.
#include <emmintrin.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/render/tile_cache_record.h"

namespace {

constexpr uint32_t kSpriteHeaderWords = 14;

bool IsOccluded(const QdTileCacheFrameCell &f) { return f.first == 0 && f.last == kQdTileCacheOccluded; }
bool HasPendingRun(const QdTileCacheFrameCell &f) {
  return f.first != 0 || (f.last != 0 && f.last != kQdTileCacheOccluded);
}

void PushCommand(QdTileCache *cache, uint16_t word) {
  if (cache->commandCount < cache->commandCapacity || QdTileCacheReserveCommands(cache, 1))
    cache->commands[cache->commandCount++] = word;
}

// Notes the scenery tile composited next in the cell.
void TraceTile(QdTileCache *cache, int32_t c, int32_t r, uint16_t id) {
  if (cache->traces == nullptr) return;
  QdTileCacheTrace &trace = cache->traces[r * cache->columns + c];
  if (trace.count < kQdTileCacheTraceTiles) trace.tiles[trace.count] = id;
  if (trace.count < 255) trace.count++;
}

QdTileCacheRectangle Intersect(QdTileCacheRectangle a, QdTileCacheRectangle b) {
  int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  int64_t right = std::min(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  int64_t bottom = std::min(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  return {int32_t(left), int32_t(top), int32_t(std::max<int64_t>(0, right - left)),
          int32_t(std::max<int64_t>(0, bottom - top))};
}

// Settles the cell's pending run into a tile: the cached one of the same old layers, or a new
// one to render.
void SettleSceneryTile(QdTileCache *cache, int32_t c, int32_t r, QdTileCacheFrameCell &f,
                       bool opaque) {
  uint16_t id = 0;
  if (f.firstBefore != 0 && f.lastBefore != 0) {
    const QdTileCacheCell &cell = cache->cells[r * cache->columns + c];
    for (uint32_t i = 0; i < cell.count && id == 0; i++) {
      const QdTileCacheTile &t = cache->tiles[cell.tiles[i]];
      if (t.firstLayer == f.firstBefore && t.lastLayer == f.lastBefore) id = cell.tiles[i];
    }
    if (id != 0) QdTileCacheTouchTile(cache, id);
  }
  if (id == 0) {
    id = QdTileCacheAllocateTile(cache);
    if (id == 0) return;
    QdTileCacheTile &t = cache->tiles[id];
    t.firstLayer = f.first, t.lastLayer = f.last;
    t.column = uint8_t(c), t.row = uint8_t(r);
    t.alphaClass = opaque ? 255 : 127;
    if (!cache->newSceneryTiles.append(id)) return QdTileCacheInvalidate(cache);
  }
  uint8_t alpha = cache->tiles[id].alphaClass;
  if (alpha != 0) PushCommand(cache, id), TraceTile(cache, c, r, id);
  f.first = 0;
  f.last = alpha == 255 ? kQdTileCacheOccluded : 0;
}

}  // namespace

namespace {

void StartFrame(QdTileCache *cache) {
  cache->tracing = false;
  cache->frameSteady = !QdTileCacheIsFlushed(cache);
  if (!QdTileCacheIsFlushed(cache)) {
    uint32_t count = cache->layerCount + 1;
    uint16_t *table = static_cast<uint16_t *>(realloc(cache->renumbering, sizeof(uint16_t) * count));
    if (table == nullptr) return QdTileCacheInvalidate(cache);
    // A layer of the last frame that this one leaves out keeps no number.
    for (uint32_t i = 0; i < count; i++) table[i] = 0;
    cache->renumbering = table, cache->renumberingCount = count;
  }
  cache->frameCells = nullptr;
  size_t cells = size_t(cache->columns) * cache->rows;
  if (cells > cache->frameCellStorageCount) {
    free(cache->frameCellStorage);
    cache->frameCellStorageCount = 0;
    cache->frameCellStorage =
        static_cast<QdTileCacheFrameCell *>(malloc(cells * sizeof(QdTileCacheFrameCell)));
    if (cache->frameCellStorage == nullptr) return QdTileCacheInvalidate(cache);
    cache->frameCellStorageCount = cells;
  }
  if (cells > 0) {
    memset(cache->frameCellStorage, 0, cells * sizeof(QdTileCacheFrameCell));
    cache->frameCells = cache->frameCellStorage;
  }
  if (cells != cache->traceCells) {
    QdTileCacheReleaseTraces(cache);
    if (cells > 0) {
      cache->traces = static_cast<QdTileCacheTrace *>(calloc(cells, sizeof(QdTileCacheTrace)));
      cache->lastTraces = static_cast<QdTileCacheTrace *>(calloc(cells, sizeof(QdTileCacheTrace)));
      cache->changedCells = static_cast<uint8_t *>(calloc(cells, 1));
      if (cache->traces == nullptr || cache->lastTraces == nullptr || cache->changedCells == nullptr)
        return QdTileCacheInvalidate(cache);
      cache->traceCells = uint32_t(cells);
    }
  } else if (cells > 0) {
    memset(cache->traces, 0, cells * sizeof(QdTileCacheTrace));
  }
  cache->tracing = true;
  while (cache->pending.last != 0) {
    uint16_t id = cache->pending.last;
    QdTileCacheReleaseStorage(cache, cache->tiles[id]);
    QdTileListUnlink(cache, cache->pending, id);
    QdTileListPushFront(cache, cache->free, id);
  }
  cache->commandCount = 0;
  cache->layerCount = 0;
  cache->newSceneryTiles.count = 0;
  cache->newSpriteTiles.count = 0;
  cache->tilesTouched = cache->tilesRendered = cache->layerDraws = 0;
  cache->cursor = cache->used.first;
}

void HandOverScenery(QdTileCache *cache, QdTileCacheLayer &layer) {
  if (!QdTileCacheIsUsable(cache) || cache->frameCells == nullptr) return;
  uint32_t k = QdTileCacheIsFlushed(cache) || layer.id >= cache->renumberingCount ? 0 : layer.id;
  uint32_t n = cache->layerCount + 1;
  if (n >= 65535) return QdTileCacheInvalidate(cache);
  if (n >= cache->layerCapacity) {
    uint32_t grown = cache->layerCapacity == 0 ? 4 : cache->layerCapacity * 2;
    auto *more = static_cast<QdTileCache::LayerEntry *>(
        realloc(cache->layers, sizeof(QdTileCache::LayerEntry) * grown));
    if (more == nullptr) return QdTileCacheInvalidate(cache);
    cache->layers = more, cache->layerCapacity = grown;
  }
  cache->layerCount = n;
  cache->layers[n] = {layer.callback, layer.context};
  if (k != 0) cache->renumbering[k] = uint16_t(n);
  QdCellRange touched = QdTileCacheGetTouchedCells(cache, layer.region);
  QdCellRange covered = QdTileCacheGetCoveredCells(cache, layer.region);
  bool covers = layer.opaque && layer.opacity == 255;
  // Only settling a tile can make the cache unusable.
  for (int32_t r = touched.top; r < touched.bottom && QdTileCacheIsUsable(cache); r++) {
    QdTileCacheFrameCell *row = cache->frameCells + r * cache->columns;
    const bool row_covered = covers && r >= covered.top && r < covered.bottom;
    for (int32_t c = touched.left; c < touched.right; c++) {
      QdTileCacheFrameCell &f = row[c];
      if (IsOccluded(f)) continue;
      if (f.first == 0 && f.last == 0) f.first = uint16_t(n), f.firstBefore = uint16_t(k);
      f.last = uint16_t(n), f.lastBefore = uint16_t(k);
      if (row_covered && c >= covered.left && c < covered.right) {
        SettleSceneryTile(cache, c, r, f, true);
        if (!QdTileCacheIsUsable(cache)) break;
      }
    }
  }
  layer.id = n;
}

// Fits the sprite's grid to the tile range, widened to the tiles it holds and kept within
// 0..254 by shifting the content; the range is shifted with it.
bool FitSpriteGrid(QdTileCache *cache, QdTileCacheSprite &s, int64_t &c0, int64_t &c1,
                   int64_t &r0, int64_t &r1) {
  if (s.grid != nullptr) {
    c0 = std::min<int64_t>(c0, s.left), c1 = std::max<int64_t>(c1, s.right);
    r0 = std::min<int64_t>(r0, s.top), r1 = std::max<int64_t>(r1, s.bottom);
  }
  if (s.grid != nullptr && c0 == s.left && c1 == s.right && r0 == s.top && r1 == s.bottom)
    return true;
  QdTileCacheNoteChange(cache);
  auto shift = [](int64_t &low, int64_t &high) {
    int64_t d = 0;
    if (low < 0) {
      d = -low, high = std::min<int64_t>(high + d, 255), low = 0;
    } else if (high > 255) {
      d = 255 - high, high = 255, low = std::max<int64_t>(low + d, 0);
    }
    return d;
  };
  int64_t dx = shift(c0, c1), dy = shift(r0, r1);
  int64_t width = c1 - c0, height = r1 - r0;
  uint16_t *grid = static_cast<uint16_t *>(calloc(size_t(std::max<int64_t>(1, width * height)), 2));
  if (grid == nullptr) {
    QdTileCacheInvalidate(cache);
    return false;
  }
  int32_t old_width = s.right - s.left;
  for (int32_t r = s.top; s.grid != nullptr && r < s.bottom; r++)
    for (int32_t c = s.left; c < s.right; c++) {
      uint16_t id = s.grid[(r - s.top) * old_width + (c - s.left)];
      if (id == 0) continue;
      int64_t nc = c + dx, nr = r + dy;
      if (nc >= c0 && nc < c1 && nr >= r0 && nr < r1 && nc <= 254 && nr <= 254) {
        cache->tiles[id].column = uint8_t(nc), cache->tiles[id].row = uint8_t(nr);
        grid[(nr - r0) * width + (nc - c0)] = id;
      } else {
        QdTileCacheDropTile(cache, id);
      }
    }
  free(s.grid);
  s.grid = grid;
  s.left = uint8_t(c0), s.right = uint8_t(c1), s.top = uint8_t(r0), s.bottom = uint8_t(r1);
  s.originX += int32_t(dx * cache->tileSize);
  s.originY += int32_t(dy * cache->tileSize);
  return true;
}

void SettleSpriteTile(QdTileCache *cache, QdTileCacheSprite &s, uint32_t sprite, int64_t col,
                      int64_t row, bool opaque) {
  uint16_t id = 0;
  if (s.grid != nullptr && col >= s.left && col < s.right && row >= s.top && row < s.bottom)
    id = s.grid[(row - s.top) * (s.right - s.left) + (col - s.left)];
  if (id != 0) {
    QdTileCacheTouchTile(cache, id);
  } else {
    id = QdTileCacheAllocateTile(cache);
    if (id == 0) return;
    QdTileCacheTile &t = cache->tiles[id];
    t.firstLayer = uint16_t(sprite), t.lastLayer = 0;
    t.column = uint8_t(col), t.row = uint8_t(row);
    t.alphaClass = opaque ? 255 : 127;
    if (!cache->newSpriteTiles.append(id)) return QdTileCacheInvalidate(cache);
  }
  if (cache->tiles[id].alphaClass != 0) PushCommand(cache, id);
}

// Marks the cells of the viewport that a sprite section's tiles reach, from left, top to right,
// bottom in device pixels.
void TraceSprite(QdTileCache *cache, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (cache->traces == nullptr) return;
  const QdRectangle v = cache->viewport;
  left = std::max<int64_t>(left, v.x), top = std::max<int64_t>(top, v.y);
  right = std::min<int64_t>(right, int64_t(v.x) + v.width);
  bottom = std::min<int64_t>(bottom, int64_t(v.y) + v.height);
  if (right <= left || bottom <= top) return;
  const QdCellRange range = QdTileCacheGetTouchedCells(
      cache, {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)});
  for (int32_t r = range.top; r < range.bottom; r++)
    for (int32_t c = range.left; c < range.right; c++) cache->traces[r * cache->columns + c].sprite = 1;
}

void PushWide(uint16_t *&words, int64_t value) {
  *words++ = uint16_t(uint32_t(value) >> 16);
  *words++ = uint16_t(uint32_t(value) & 0xffff);
}

void PushSpriteHeader(QdTileCache *cache, const QdTileCacheLayer &layer, int32_t dx, int32_t dy) {
  if (!QdTileCacheReserveCommands(cache, kSpriteHeaderWords)) return;
  uint16_t *w = cache->commands + cache->commandCount;
  *w++ = uint16_t(std::min<uint32_t>(layer.opacity, 255) * 256 + (layer.ink & 0xff));
  PushWide(w, layer.clip.height);
  PushWide(w, layer.clip.width);
  PushWide(w, layer.clip.y);
  PushWide(w, layer.clip.x);
  PushWide(w, dy);
  PushWide(w, dx);
  *w++ = 0;
  cache->commandCount += kSpriteHeaderWords;
}

void HandOverSprite(QdTileCache *cache, QdTileCacheLayer &layer) {
  if (!QdTileCacheIsUsable(cache) || cache->frameCells == nullptr) return;
  uint32_t s = QdTileCacheIsFlushed(cache) ? 0 : layer.id;
  if (s > cache->spriteCount || (s != 0 && cache->sprites[s - 1].callback == nullptr)) s = 0;
  if (s == 0) s = QdTileCacheAllocateSprite(cache, layer.callback, layer.context);
  if (s == 0) return;
  layer.id = s;
  const QdRectangle v = cache->viewport;
  QdTileCacheRectangle w = Intersect(Intersect(layer.region, layer.clip), {v.x, v.y, v.width, v.height});
  if (w.width == 0 || w.height == 0) return;
  QdCellRange touched = QdTileCacheGetTouchedCells(cache, w);
  for (int32_t r = touched.top; r < touched.bottom; r++)
    for (int32_t c = touched.left; c < touched.right; c++) {
      QdTileCacheFrameCell &f = cache->frameCells[r * cache->columns + c];
      if (HasPendingRun(f)) SettleSceneryTile(cache, c, r, f, false);
    }
  if (!QdTileCacheIsUsable(cache)) return;
  QdTileCacheSprite &sprite = cache->sprites[s - 1];
  const int64_t t = cache->tileSize;
  int64_t x0 = int64_t(w.x) - layer.region.x + sprite.originX;
  int64_t y0 = int64_t(w.y) - layer.region.y + sprite.originY;
  int64_t c0 = QdFloorDivide(x0, t), c1 = QdCeilDivide(x0 + w.width, t);
  int64_t r0 = QdFloorDivide(y0, t), r1 = QdCeilDivide(y0 + w.height, t);
  if (!FitSpriteGrid(cache, sprite, c0, c1, r0, r1)) return;
  const int64_t dx = int32_t(int64_t(layer.region.x) - sprite.originX);
  const int64_t dy = int32_t(int64_t(layer.region.y) - sprite.originY);
  bool opened = false;
  // The device box of the tiles the section composites, for the trace of the cells it reaches.
  int64_t box_left = INT64_MAX, box_top = INT64_MAX, box_right = INT64_MIN, box_bottom = INT64_MIN;
  auto clamp_column = [&](int64_t x) { return std::clamp<int64_t>(QdFloorDivide(x, t), 0, cache->columns - 1); };
  auto clamp_row = [&](int64_t y) { return std::clamp<int64_t>(QdFloorDivide(y, t), 0, cache->rows - 1); };
  for (int64_t row = r0; row < r1 && QdTileCacheIsUsable(cache); row++)
    for (int64_t col = c0; col < c1 && QdTileCacheIsUsable(cache); col++) {
      int64_t px = col * t - sprite.originX + layer.region.x;
      int64_t py = row * t - sprite.originY + layer.region.y;
      int64_t ca = clamp_column(px), cb = clamp_column(px + t - 1);
      int64_t ra = clamp_row(py), rb = clamp_row(py + t - 1);
      auto occluded = [&](int64_t c, int64_t r) {
        return IsOccluded(cache->frameCells[r * cache->columns + c]);
      };
      if (occluded(ca, ra) && occluded(cb, ra) && occluded(ca, rb) && occluded(cb, rb)) continue;
      if (!opened) PushCommand(cache, 0), opened = true;
      SettleSpriteTile(cache, sprite, s, col, row, layer.opaque);
      // Where the walk of the commands places the tile.
      const int64_t x = int32_t(dx + col * t), y = int32_t(dy + row * t);
      box_left = std::min(box_left, x), box_top = std::min(box_top, y);
      box_right = std::max(box_right, x + t), box_bottom = std::max(box_bottom, y + t);
    }
  if (opened) {
    PushSpriteHeader(cache, layer, int32_t(dx), int32_t(dy));
    TraceSprite(cache, box_left, box_top, box_right, box_bottom);
  }
  if (layer.opaque && layer.opacity == 255) {
    QdCellRange covered = QdTileCacheGetCoveredCells(cache, w);
    for (int32_t r = covered.top; r < covered.bottom; r++)
      for (int32_t c = covered.left; c < covered.right; c++)
        cache->frameCells[r * cache->columns + c] = {0, kQdTileCacheOccluded, 0, 0};
  }
}

// Settles the pending runs of the cells the region touches as tiles of their own, as a sprite
// below them would: the layers handed over next start runs of their own there.
void HandOverBreak(QdTileCache *cache, const QdTileCacheLayer &layer) {
  if (!QdTileCacheIsUsable(cache) || cache->frameCells == nullptr) return;
  const QdRectangle v = cache->viewport;
  const QdTileCacheRectangle w = Intersect(layer.region, {v.x, v.y, v.width, v.height});
  if (w.width == 0 || w.height == 0) return;
  const QdCellRange touched = QdTileCacheGetTouchedCells(cache, w);
  for (int32_t r = touched.top; r < touched.bottom && QdTileCacheIsUsable(cache); r++)
    for (int32_t c = touched.left; c < touched.right && QdTileCacheIsUsable(cache); c++) {
      QdTileCacheFrameCell &f = cache->frameCells[r * cache->columns + c];
      if (HasPendingRun(f)) SettleSceneryTile(cache, c, r, f, false);
    }
}

void HandOver(QdTileCache *cache, QdTileCacheLayer &layer, QdTileCacheHandOverKind kind) {
  switch (kind) {
    case kQdTileCacheHandOverScenery: return HandOverScenery(cache, layer);
    case kQdTileCacheHandOverSprite: return HandOverSprite(cache, layer);
    case kQdTileCacheHandOverBreak: return HandOverBreak(cache, layer);
  }
}

bool SameRectangle(const QdTileCacheRectangle &a, const QdTileCacheRectangle &b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameLayer(const QdTileCacheLayer &a, const QdTileCacheLayer &b) {
  return a.id == b.id && SameRectangle(a.region, b.region) && a.opaque == b.opaque &&
         SameRectangle(a.clip, b.clip) && a.opacity == b.opacity && a.ink == b.ink &&
         a.callback == b.callback && a.context == b.context;
}

// Keeps the hand-over as it came in; a frame whose log is incomplete is never replayed over.
void LogHandOver(QdTileCache *cache, const QdTileCacheLayer &layer, QdTileCacheHandOverKind kind) {
  if (!cache->handOversLogged) return;
  if (cache->thisFrameCount == cache->handOverCapacity) {
    uint32_t grown = cache->handOverCapacity == 0 ? 64 : cache->handOverCapacity * 2;
    auto *last = static_cast<QdTileCacheHandOver *>(
        realloc(cache->lastFrame, sizeof(QdTileCacheHandOver) * grown));
    if (last != nullptr) cache->lastFrame = last;
    auto *now = static_cast<QdTileCacheHandOver *>(
        realloc(cache->thisFrame, sizeof(QdTileCacheHandOver) * grown));
    if (now != nullptr) cache->thisFrame = now;
    if (last == nullptr || now == nullptr) {
      cache->handOversLogged = false;
      return;
    }
    cache->handOverCapacity = grown;
  }
  cache->thisFrame[cache->thisFrameCount++] = {layer, kind};
}

// Ends a replay: the deferred start of the frame, then the hand-overs so far, for real.
void CatchUp(QdTileCache *cache) {
  cache->replaying = false;
  cache->lastFrameSteady = false;
  StartFrame(cache);
  for (uint32_t i = 0; i < cache->thisFrameCount && QdTileCacheIsUsable(cache); i++) {
    QdTileCacheLayer layer = cache->thisFrame[i].layer;
    HandOver(cache, layer, cache->thisFrame[i].kind);
  }
}

// While replaying, a hand-over equal to the last frame's at the same place changes nothing:
// its number (or sprite id) comes back as it went in.
bool Replayed(QdTileCache *cache, const QdTileCacheLayer &layer, QdTileCacheHandOverKind kind) {
  if (!cache->replaying) return false;
  uint32_t i = cache->thisFrameCount;
  if (i < cache->lastFrameCount && cache->lastFrame[i].kind == kind &&
      SameLayer(cache->lastFrame[i].layer, layer)) {
    cache->thisFrame[cache->thisFrameCount++] = {layer, kind};
    return true;
  }
  CatchUp(cache);
  return false;
}

}  // namespace

void QdTileCacheNoteChange(QdTileCache *cache) {
  if (cache->replaying) CatchUp(cache);
  cache->frameSteady = false;
  cache->lastFrameSteady = false;
}

void QdTileCacheBeginFrame(QdTileCache *cache) {
  if (!QdTileCacheIsUsable(cache)) return;
  cache->thisFrameCount = 0;
  cache->handOversLogged = true;
  cache->replaying = cache->lastFrameSteady;
  if (!cache->replaying) StartFrame(cache);
}

void QdTileCacheRenderScenery(QdTileCache *cache, QdTileCacheLayer &layer) {
  if (!QdTileCacheIsUsable(cache) || Replayed(cache, layer, kQdTileCacheHandOverScenery)) return;
  LogHandOver(cache, layer, kQdTileCacheHandOverScenery);
  HandOverScenery(cache, layer);
}

void QdTileCacheRenderSprite(QdTileCache *cache, QdTileCacheLayer &layer) {
  if (!QdTileCacheIsUsable(cache) || Replayed(cache, layer, kQdTileCacheHandOverSprite)) return;
  LogHandOver(cache, layer, kQdTileCacheHandOverSprite);
  HandOverSprite(cache, layer);
}

void QdTileCacheBreakRuns(QdTileCache *cache, QdTileCacheRectangle region) {
  QdTileCacheLayer layer = {};
  layer.region = region;
  if (!QdTileCacheIsUsable(cache) || Replayed(cache, layer, kQdTileCacheHandOverBreak)) return;
  LogHandOver(cache, layer, kQdTileCacheHandOverBreak);
  HandOverBreak(cache, layer);
}

namespace {

// A bitmap with a graphics context over it, translated so that the box's top-left is (0, 0)
// and clipped to the region. Its pixels are the cache's scratch pixels, grown when too small and
// handed back when it goes, so that drawing the new tiles of each frame allocates nothing.
struct TileBitmap {
  QdTileCache *cache;
  uint32_t *pixels = nullptr;
  size_t capacity = 0;
  QdGContextRef ctx = nullptr;
  int32_t width = 0, height = 0;
  explicit TileBitmap(QdTileCache *owner) : cache(owner) {}
  TileBitmap(const TileBitmap &) = delete;
  ~TileBitmap() {
    QdGContextRelease(ctx);
    // Pixels past what the whole grid's bitmap would need are not kept.
    const size_t grid = size_t(cache->columns) * cache->rows * cache->tileSize * cache->tileSize;
    if (cache->tileScratch == nullptr && capacity <= grid) {
      cache->tileScratch = pixels, cache->tileScratchCount = capacity;
    } else {
      free(pixels);
    }
  }
  // cleared: the pixels start transparent; otherwise the caller clears each tile before it
  // draws there (nothing is drawn or read outside the region). tiles: how many tiles the region
  // joins; when they are as many as the box holds, the bitmap's edges are clip enough, as no
  // pixel outside the tiles' cells is ever captured.
  bool create(QdGIntegerRectangle box, QdGRegionRef region, uint32_t tiles, uint32_t tile_size,
              bool cleared) {
    width = int32_t(box.width), height = int32_t(box.height);
    const size_t count = size_t(width) * height;
    pixels = cache->tileScratch, capacity = cache->tileScratchCount;
    cache->tileScratch = nullptr, cache->tileScratchCount = 0;
    if (capacity < count) {
      free(pixels);
      capacity = 0;
      pixels = static_cast<uint32_t *>(malloc(std::max<size_t>(count, 1) * 4));
      if (pixels == nullptr) return false;
      capacity = count;
    }
    if (cleared) memset(pixels, 0, count * 4);
    if (!QdGContextCreateWithPixels(width, height, uint32_t(width) * 4, pixels, true, &ctx))
      return false;
    if (uint64_t(tiles) * tile_size * tile_size == count) {
      QdGContextTranslateCTM(ctx, float(-box.x), float(-box.y));
      return QdGContextIsValid(ctx);
    }
    QdGRegionRef local = nullptr;
    if (!QdGRegionCopy(region, &local) || !QdGRegionTranslate(local, -box.x, -box.y)) {
      QdGRegionDestroy(local);
      return false;
    }
    QdGContextClipToDeviceRegion(ctx, local);
    QdGRegionDestroy(local);
    QdGContextTranslateCTM(ctx, float(-box.x), float(-box.y));
    return QdGContextIsValid(ctx);
  }
  // The pixels as the last drawing left them.
  uint32_t *flushed() { return static_cast<uint32_t *>(QdGContextGetPixelPtr(ctx)); }
};

QdRectangle ToRectangle(QdGIntegerRectangle r) {
  return {int16_t(std::clamp<int64_t>(r.x, -32768, 32767)), int16_t(std::clamp<int64_t>(r.y, -32768, 32767)),
          uint16_t(std::min<uint32_t>(r.width, 65535)), uint16_t(std::min<uint32_t>(r.height, 65535))};
}

// Solid when every pixel is equal; otherwise stored by the compositor within the budget. The
// scan stops at the first row that shows the tile both uneven and translucent: nothing after
// it can change what is stored. It takes the rows from both ends inwards, as a control's edge
// that crosses the tile mostly lies nearer one end than the middle.
void CaptureTile(QdTileCache *cache, QdTileCacheTile &tile, const uint32_t *pixels,
                 uint32_t stride_pixels) {
  const uint32_t t = cache->tileSize;
  const uint32_t first = pixels[0];
  const __m128i first_lanes = _mm_set1_epi32(int32_t(first));
  const __m128i alphas = _mm_set1_epi32(int32_t(0xff000000));
  __m128i same_lanes = _mm_set1_epi32(-1), all_lanes = _mm_set1_epi32(-1);
  bool same = true;
  uint32_t all = ~0u;
  for (uint32_t i = 0; i < t; i++) {
    const uint32_t y = (i & 1) == 0 ? i / 2 : t - 1 - i / 2;
    const uint32_t *row = pixels + size_t(y) * stride_pixels;
    uint32_t x = 0;
    for (; x + 8 <= t; x += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x + 4));
      same_lanes = _mm_and_si128(same_lanes, _mm_and_si128(_mm_cmpeq_epi32(a, first_lanes),
                                                           _mm_cmpeq_epi32(b, first_lanes)));
      all_lanes = _mm_and_si128(all_lanes, _mm_and_si128(a, b));
    }
    for (; x < t; x++) same = same && row[x] == first, all &= row[x];
    same = same && _mm_movemask_epi8(same_lanes) == 0xffff;
    const bool opaque = (all >> 24) == 255 &&
                        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all_lanes, alphas),
                                                          alphas)) == 0xffff;
    if (!same && !opaque) {
      all = 0;
      break;
    }
  }
  alignas(16) uint32_t all_words[4];
  _mm_store_si128(reinterpret_cast<__m128i *>(all_words), all_lanes);
  for (int i = 0; i < 4; i++) all &= all_words[i];
  cache->tilesRendered++;
  if (same) {
    tile.solid = 1;
    tile.alphaClass = uint8_t(first >> 24);
    tile.content = first;
    return;
  }
  if (!QdTileCacheEnsureSpace(cache)) return;
  tile.solid = 0;
  const bool opaque = (all >> 24) == 255;
  tile.alphaClass = opaque ? 255 : 127;
  uint64_t handle = 0;
  if (cache->compositor.allocateTile == nullptr ||
      !cache->compositor.allocateTile(cache->compositor.user, t, pixels, stride_pixels * 4, opaque,
                                      &handle))
    return QdTileCacheInvalidate(cache);
  tile.content = handle;
  cache->bytesInUse += t * t * 4;
}

// A memset per row: rows that lie end to end are cleared as one block.
void ClearTile(uint32_t *pixels, int32_t stride_pixels, int32_t t) {
  const size_t row_bytes = size_t(t) * 4;
  if (stride_pixels == t) {
    memset(pixels, 0, row_bytes * size_t(t));
    return;
  }
  for (int32_t y = 0; y < t; y++) memset(pixels + size_t(y) * stride_pixels, 0, row_bytes);
}

QdGIntegerRectangle TileRect(const QdTileCache *cache, const QdTileCacheTile &tile) {
  return {int32_t(tile.column * cache->tileSize), int32_t(tile.row * cache->tileSize),
          cache->tileSize, cache->tileSize};
}

bool UnionOfTiles(QdTileCache *cache, const uint16_t *ids, uint32_t count, int32_t dx,
                  int32_t dy, QdGRegionRef *r_region) {
  if (!QdGRegionCreate(r_region)) return false;
  for (uint32_t i = 0; i < count; i++) {
    QdGIntegerRectangle r = TileRect(cache, cache->tiles[ids[i]]);
    r.x += dx, r.y += dy;
    if (!QdGRegionAddRect(*r_region, r)) return false;
  }
  return true;
}

void RenderSpriteGroup(QdTileCache *cache, const uint16_t *ids, uint32_t count) {
  const uint32_t sprite_id = cache->tiles[ids[0]].firstLayer;
  QdTileCacheSprite &s = cache->sprites[sprite_id - 1];
  QdGRegionRef region = nullptr;
  bool ok = UnionOfTiles(cache, ids, count, -s.originX, -s.originY, &region);
  QdGIntegerRectangle box = QdGRegionGetBounds(region);
  TileBitmap bitmap(cache);
  ok = ok && bitmap.create(box, region, count, cache->tileSize, true) &&
       s.callback(s.context, bitmap.ctx, ToRectangle(box));
  cache->layerDraws++;
  QdGRegionDestroy(region);
  if (!ok) return QdTileCacheInvalidate(cache);
  const uint32_t *pixels = bitmap.flushed();
  for (uint32_t i = 0; i < count && QdTileCacheIsUsable(cache); i++) {
    QdTileCacheTile &tile = cache->tiles[ids[i]];
    if (tile.column >= s.left && tile.column < s.right && tile.row >= s.top && tile.row < s.bottom)
      s.grid[(tile.row - s.top) * (s.right - s.left) + (tile.column - s.left)] = ids[i];
    int64_t x = int64_t(tile.column) * cache->tileSize - s.originX - box.x;
    int64_t y = int64_t(tile.row) * cache->tileSize - s.originY - box.y;
    CaptureTile(cache, tile, pixels + y * bitmap.width + x, uint32_t(bitmap.width));
  }
}

void RenderSpriteTiles(QdTileCache *cache) {
  const QdTileIdList &list = cache->newSpriteTiles;
  for (uint32_t start = 0; start < list.count && QdTileCacheIsUsable(cache);) {
    uint32_t end = start + 1;
    while (end < list.count &&
           cache->tiles[list.ids[end]].firstLayer == cache->tiles[list.ids[start]].firstLayer)
      end++;
    RenderSpriteGroup(cache, list.ids + start, end - start);
    start = end;
  }
}

// Renders the new scenery tiles of one group of neighbouring cells: each layer is drawn once
// over all of them.
void RenderSceneryLayers(QdTileCache *cache, std::vector<uint16_t> p) {
  std::vector<uint16_t> q(p);
  const QdTileCacheTile *tiles = cache->tiles;
  std::sort(p.begin(), p.end(), [&](uint16_t a, uint16_t b) { return tiles[a].firstLayer > tiles[b].firstLayer; });
  std::sort(q.begin(), q.end(), [&](uint16_t a, uint16_t b) { return tiles[a].lastLayer < tiles[b].lastLayer; });
  QdGRegionRef region = nullptr;
  bool ok = UnionOfTiles(cache, q.data(), uint32_t(q.size()), 0, 0, &region);
  QdGIntegerRectangle box = QdGRegionGetBounds(region);
  TileBitmap bitmap(cache);
  ok = ok && bitmap.create(box, region, uint32_t(q.size()), cache->tileSize, false);
  QdGRegionDestroy(region);
  if (!ok) return QdTileCacheInvalidate(cache);
  const int32_t t = int32_t(cache->tileSize);
  const int32_t box_columns = int32_t(box.width) / t, column0 = box.x / t, row0 = box.y / t;
  std::vector<uint8_t> status(size_t(box_columns) * (box.height / t), 0);
  auto cell_status = [&](const QdTileCacheTile &tile) -> uint8_t & {
    return status[size_t(tile.row - row0) * box_columns + (tile.column - column0)];
  };
  auto tile_pixels = [&](uint32_t *pixels, const QdTileCacheTile &tile) {
    return pixels + size_t(tile.row * t - box.y) * bitmap.width + (tile.column * t - box.x);
  };
  size_t captured = 0;
  uint32_t i = tiles[q.back()].lastLayer;
  while (QdTileCacheIsUsable(cache)) {
    uint32_t *pixels = bitmap.flushed();
    while (!q.empty() && tiles[q.back()].lastLayer == i) {
      const QdTileCacheTile &tile = tiles[q.back()];
      q.pop_back();
      if (cell_status(tile) < 2) ClearTile(tile_pixels(pixels, tile), bitmap.width, t);
      cell_status(tile) = 2;
    }
    uint32_t f = q.empty() ? 0 : tiles[q.back()].lastLayer;
    for (uint32_t k = i; k > f && captured < p.size() && QdTileCacheIsUsable(cache); k--) {
      const QdTileCache::LayerEntry &layer = cache->layers[k];
      cache->layerDraws++;
      if (layer.callback == nullptr || !layer.callback(layer.context, bitmap.ctx, ToRectangle(box))) {
        QdTileCacheInvalidate(cache);
        break;
      }
      pixels = bitmap.flushed();
      while (captured < p.size() && tiles[p[captured]].firstLayer == k && QdTileCacheIsUsable(cache)) {
        QdTileCacheTile &tile = cache->tiles[p[captured++]];
        CaptureTile(cache, tile, tile_pixels(pixels, tile), uint32_t(bitmap.width));
        cell_status(tile) = 1;
      }
    }
    i = f;
    if (q.empty()) break;
  }
}

// Splits the new scenery tiles into groups of cells that touch (also at a corner), so that
// each group is drawn into a bitmap of its own bounds: changes far apart on the card do not
// draw every layer over all that lies between them.
std::vector<std::vector<uint16_t>> GroupNeighbours(const QdTileCache *cache,
                                                   const std::vector<uint16_t> &ids) {
  const int32_t columns = cache->columns, rows = cache->rows;
  std::vector<int32_t> label(size_t(columns) * rows, -1);
  std::vector<std::vector<uint16_t>> groups;
  for (uint16_t id : ids) {
    const QdTileCacheTile &t = cache->tiles[id];
    if (t.column < columns && t.row < rows) label[size_t(t.row) * columns + t.column] = -2;
  }
  std::vector<size_t> stack;
  for (size_t start = 0; start < label.size(); start++) {
    if (label[start] != -2) continue;
    const int32_t group = int32_t(groups.size());
    groups.emplace_back();
    label[start] = group;
    stack.push_back(start);
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      const int32_t c = int32_t(at % size_t(columns)), r = int32_t(at / size_t(columns));
      for (int32_t dr = -1; dr <= 1; dr++)
        for (int32_t dc = -1; dc <= 1; dc++) {
          const int32_t nc = c + dc, nr = r + dr;
          if (nc < 0 || nr < 0 || nc >= columns || nr >= rows) continue;
          const size_t next = size_t(nr) * columns + nc;
          if (label[next] != -2) continue;
          label[next] = group;
          stack.push_back(next);
        }
    }
  }
  std::vector<uint16_t> outside;
  for (uint16_t id : ids) {
    const QdTileCacheTile &t = cache->tiles[id];
    if (t.column < columns && t.row < rows)
      groups[size_t(label[size_t(t.row) * columns + t.column])].push_back(id);
    else
      outside.push_back(id);
  }
  if (!outside.empty()) groups.push_back(outside);
  return groups;
}

// Renumbers the layers of the cached scenery tiles and files the new tiles in their cells. Only
// the cells whose tiles hold a layer that takes another number are walked: a card change over a
// shared background renumbers the few layers of the cards' own.
void FileSceneryTiles(QdTileCache *cache, std::vector<uint16_t> &p) {
  const QdTileCacheTile *tiles = cache->tiles;
  std::sort(p.begin(), p.end(), [&](uint16_t a, uint16_t b) {
    return tiles[a].row != tiles[b].row ? tiles[a].row < tiles[b].row : tiles[a].column < tiles[b].column;
  });
  const uint32_t count = QdTileCacheIsFlushed(cache) ? 0 : cache->renumberingCount;
  auto renumber = [&](uint16_t layer) -> uint16_t {
    return layer < count ? cache->renumbering[layer] : layer;
  };
  if (count + 1 > cache->renumberedBelowCapacity) {
    uint32_t *more = static_cast<uint32_t *>(
        realloc(cache->renumberedBelow, sizeof(uint32_t) * (count + 1)));
    if (more == nullptr) return QdTileCacheInvalidate(cache);
    cache->renumberedBelow = more, cache->renumberedBelowCapacity = count + 1;
  }
  uint32_t *below = cache->renumberedBelow;
  below[0] = 0;
  for (uint32_t layer = 0; layer < count; layer++)
    below[layer + 1] = below[layer] + (renumber(uint16_t(layer)) != layer ? 1 : 0);
  // A frame whose layers kept their numbers changes no tile; with no new tile it files none.
  const bool unchanged = below[count] == 0;
  if (!unchanged) cache->frameSteady = false;
  if (unchanged && p.empty()) return;
  auto widen = [](QdTileCacheCell &cell, const QdTileCacheTile &tile) {
    cell.lowLayer = std::min({cell.lowLayer, tile.firstLayer, tile.lastLayer});
    cell.highLayer = std::max({cell.highLayer, tile.firstLayer, tile.lastLayer});
  };
  const int32_t cells = cache->columns * cache->rows;
  for (int32_t i = 0; i < cells && !unchanged; i++) {
    QdTileCacheCell &cell = cache->cells[i];
    if (cell.count == 0 || cell.lowLayer >= count ||
        below[std::min<uint32_t>(cell.highLayer, count - 1) + 1] == below[cell.lowLayer])
      continue;
    uint32_t kept = 0;
    cell.lowLayer = 65535, cell.highLayer = 0;
    for (uint32_t j = 0; j < cell.count; j++) {
      QdTileCacheTile &tile = cache->tiles[cell.tiles[j]];
      tile.firstLayer = renumber(tile.firstLayer);
      tile.lastLayer = renumber(tile.lastLayer);
      // A tile of a layer the frame left out can never be used again.
      if (tile.firstLayer == 0 || tile.lastLayer == 0) {
        QdTileCacheDropTile(cache, cell.tiles[j]);
        continue;
      }
      cell.tiles[kept++] = cell.tiles[j];
      widen(cell, tile);
    }
    cell.count = kept;
  }
  for (size_t next = 0, end; next < p.size(); next = end) {
    const QdTileCacheTile &first = tiles[p[next]];
    for (end = next + 1; end < p.size() && tiles[p[end]].row == first.row &&
                         tiles[p[end]].column == first.column;)
      end++;
    if (first.column >= cache->columns || first.row >= cache->rows) continue;
    QdTileCacheCell &cell = cache->cells[first.row * cache->columns + first.column];
    uint16_t *grown = static_cast<uint16_t *>(
        realloc(cell.tiles, sizeof(uint16_t) * (cell.count + (end - next))));
    if (grown == nullptr) return QdTileCacheInvalidate(cache);
    cell.tiles = grown;
    if (cell.count == 0) cell.lowLayer = 65535, cell.highLayer = 0;
    for (size_t i = next; i < end; i++) {
      widen(cell, tiles[p[i]]);
      cell.tiles[cell.count++] = p[i];
    }
  }
}

// Marks the cells whose steps may differ from the last frame's: those whose trace differs, those
// a sprite section reaches in either frame, and those of the new tiles. The traces are only
// compared when this frame made its own.
void MarkChangedCells(QdTileCache *cache) {
  const bool traced = cache->tracing;
  cache->tracing = false;
  if (!traced || !QdTileCacheIsUsable(cache) || cache->traceCells == 0 ||
      cache->traceCells != uint32_t(cache->columns * cache->rows)) {
    cache->cellsAllChanged = true;
    return;
  }
  for (uint32_t i = 0; i < cache->traceCells; i++) {
    const QdTileCacheTrace &now = cache->traces[i], &last = cache->lastTraces[i];
    if (now.sprite != 0 || last.sprite != 0 || now.count > kQdTileCacheTraceTiles ||
        now.count != last.count || memcmp(now.tiles, last.tiles, sizeof(now.tiles)) != 0)
      cache->changedCells[i] = 1;
  }
  for (uint32_t i = 0; i < cache->newSceneryTiles.count; i++) {
    const QdTileCacheTile &tile = cache->tiles[cache->newSceneryTiles.ids[i]];
    if (tile.column < cache->columns && tile.row < cache->rows)
      cache->changedCells[tile.row * cache->columns + tile.column] = 1;
  }
  std::swap(cache->traces, cache->lastTraces);
}

}  // namespace

void QdTileCacheEndFrame(QdTileCache *cache) {
  const QdTileCacheCompositor &hooks = cache->compositor;
  if (cache->replaying && cache->thisFrameCount == cache->lastFrameCount) {
    // The last frame's command list and tiles stand; only the compositor hears of the frame.
    cache->replaying = false;
    if (hooks.renderBeginHook != nullptr && !hooks.renderBeginHook(hooks.user))
      return QdTileCacheInvalidate(cache);
    if (hooks.renderEndHook != nullptr && !hooks.renderEndHook(hooks.user))
      QdTileCacheInvalidate(cache);
    return;
  }
  if (cache->replaying) CatchUp(cache);
  cache->frameCells = nullptr;
  const QdTileCacheCompositor &c = cache->compositor;
  if (QdTileCacheIsUsable(cache) && c.renderBeginHook != nullptr && !c.renderBeginHook(c.user))
    QdTileCacheInvalidate(cache);
  if (QdTileCacheIsUsable(cache)) RenderSpriteTiles(cache);
  if (QdTileCacheIsUsable(cache)) {
    std::vector<uint16_t> p(cache->newSceneryTiles.ids,
                            cache->newSceneryTiles.ids + cache->newSceneryTiles.count);
    for (std::vector<uint16_t> &group : GroupNeighbours(cache, p))
      if (QdTileCacheIsUsable(cache)) RenderSceneryLayers(cache, std::move(group));
    if (QdTileCacheIsUsable(cache)) FileSceneryTiles(cache, p);
  }
  if (QdTileCacheIsUsable(cache) && c.renderEndHook != nullptr && !c.renderEndHook(c.user))
    QdTileCacheInvalidate(cache);
  MarkChangedCells(cache);
  cache->flags &= ~kQdTileCacheFlushed;
  cache->lastFrameSteady = cache->frameSteady && cache->handOversLogged &&
                           QdTileCacheIsUsable(cache) &&
                           cache->renumberingCount == cache->layerCount + 1;
  std::swap(cache->lastFrame, cache->thisFrame);
  cache->lastFrameCount = cache->thisFrameCount;
}

namespace {

int32_t Wide(const uint16_t *words) { return int32_t(uint32_t(words[0]) << 16 | words[1]); }

// The settings a sprite section composites its tiles with; scenery tiles have none.
struct Section {
  QdRectangle clip;
  uint8_t opacity, ink;
  bool open;
};

// Replays the command list bottom-up: tile(x, y, tile, section) for each tile at its device
// place, begin(section) and end() around each sprite section. False on a broken list or when
// a visitor fails.
template <class Tile, class Begin, class End>
bool WalkCommands(const QdTileCache *cache, Tile &&tile_visit, Begin &&begin_visit, End &&end_visit) {
  const int64_t t = cache->tileSize;
  int64_t ox = cache->viewport.x, oy = cache->viewport.y;
  Section section = {{0, 0, 0, 0}, 255, 0, false};
  for (uint32_t i = cache->commandCount; i > 0;) {
    uint16_t word = cache->commands[--i];
    bool ok = true;
    if (word != 0) {
      const QdTileCacheTile &tile = cache->tiles[word];
      ok = tile_visit(int32_t(ox + tile.column * t), int32_t(oy + tile.row * t), tile, section);
    } else if (!section.open) {
      if (i < kSpriteHeaderWords - 1) return false;
      i -= kSpriteHeaderWords - 1;
      const uint16_t *h = cache->commands + i;
      section.clip = {int16_t(std::clamp(Wide(h + 7), -32768, 32767)),
                      int16_t(std::clamp(Wide(h + 5), -32768, 32767)),
                      uint16_t(std::clamp(Wide(h + 3), 0, 65535)),
                      uint16_t(std::clamp(Wide(h + 1), 0, 65535))};
      section.opacity = uint8_t(h[0] >> 8), section.ink = uint8_t(h[0]);
      section.open = true;
      ok = begin_visit(section);
      ox = Wide(h + 11), oy = Wide(h + 9);
    } else {
      ok = end_visit();
      ox = cache->viewport.x, oy = cache->viewport.y;
      section.open = false;
    }
    if (!ok) return false;
  }
  return true;
}

// Tiles wholly outside the area (device pixels) are passed over: the compositor, clipped to
// what it locked within the area, would blend nothing of them.
bool CompositeCommands(QdTileCache *cache, const QdTileCacheRectangle &area) {
  const QdTileCacheCompositor &c = cache->compositor;
  const int64_t t = cache->tileSize;
  const int64_t right = int64_t(area.x) + area.width, bottom = int64_t(area.y) + area.height;
  return WalkCommands(
      cache,
      [&](int32_t x, int32_t y, const QdTileCacheTile &tile, const Section &) {
        if (x + t <= area.x || y + t <= area.y || x >= right || y >= bottom) return true;
        if (!tile.solid) return c.compositeTile == nullptr || c.compositeTile(c.user, x, y, tile.content);
        return tile.alphaClass == 0 || c.compositeRect == nullptr ||
               c.compositeRect(c.user, x, y, uint32_t(tile.content));
      },
      [&](const Section &s) {
        return c.beginLayer == nullptr || c.beginLayer(c.user, s.clip, s.opacity, s.ink);
      },
      [&] { return c.endLayer == nullptr || c.endLayer(c.user); });
}

}  // namespace

bool QdTileCacheComposite(QdTileCache *cache, QdStackSurface *surface, QdGRegionRef region) {
  const QdTileCacheCompositor &c = cache->compositor;
  if (c.beginFrame != nullptr && !c.beginFrame(c.user, surface, region)) return false;
  const QdGIntegerRectangle bounds = QdGRegionGetBounds(region);
  if (!CompositeCommands(cache, {bounds.x, bounds.y, int32_t(std::min<uint32_t>(bounds.width, INT32_MAX)),
                                 int32_t(std::min<uint32_t>(bounds.height, INT32_MAX))}))
    return false;
  return c.endFrame == nullptr || c.endFrame(c.user, surface);
}

bool QdTileCacheSnapshot(QdTileCache *cache, QdRectangle rect, QdGImageRef *r_image) {
  const QdTileCacheCompositor &c = cache->compositor;
  if (c.beginSnapshot == nullptr || c.endSnapshot == nullptr || rect.width == 0 || rect.height == 0)
    return false;
  QdGRaster raster = {kQdGRasterFormatXRGB, rect.width, rect.height, uint32_t(rect.width) * 4,
                      malloc(size_t(rect.width) * rect.height * 4)};
  if (raster.pixels == nullptr) return false;
  if (!c.beginSnapshot(c.user, rect, raster) ||
      !CompositeCommands(cache, {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX, INT32_MAX}) ||
      !c.endSnapshot(c.user, rect, raster)) {
    free(raster.pixels);
    return false;
  }
  // The image takes the pixels over, also when it cannot be made.
  return QdGImageCreateWithRasterAndRelease(&raster, r_image);
}

// What composites one tile into a cell: the tile (by serial, and its pixel when solid), where it
// lands and the section's clip, opacity and ink.
struct QdTileCacheStep {
  uint64_t serial, content;
  int32_t x, y;
  int16_t clipX, clipY;
  uint16_t clipWidth, clipHeight;
  uint8_t opacity, ink, section;
  bool operator==(const QdTileCacheStep &) const = default;
};

// Per cell of the grid it was made for, the steps the surface shows there; a cell that was
// composited only in part is not known.
struct QdTileCacheShown {
  QdRectangle viewport;
  uint32_t tileSize;
  int32_t columns, rows;
  std::vector<std::vector<QdTileCacheStep>> cells;
  std::vector<uint8_t> known;
  // The steps of the current command list, collected again only in the cells marked changed.
  std::vector<std::vector<QdTileCacheStep>> now;
  // Per cell: known, and now equal to what the surface shows.
  std::vector<uint8_t> same;
};

namespace {

// The steps of the current command list, per cell, in compositing order: in every cell, or
// (with only) in the cells it marks.
bool CollectSteps(const QdTileCache *cache, std::vector<std::vector<QdTileCacheStep>> &cells,
                  const uint8_t *only) {
  const int64_t t = cache->tileSize;
  const QdRectangle v = cache->viewport;
  for (size_t i = 0; i < cells.size(); i++)
    if (only == nullptr || only[i] != 0) cells[i].clear();
  return WalkCommands(
      cache,
      [&](int32_t x, int32_t y, const QdTileCacheTile &tile, const Section &s) {
        if (tile.solid && tile.alphaClass == 0) return true;
        if (!s.open) {
          // A scenery tile fills its own cell of the grid.
          if (tile.column >= cache->columns || tile.row >= cache->rows) return true;
          const size_t i = size_t(tile.row) * cache->columns + tile.column;
          if (only == nullptr || only[i] != 0)
            cells[i].push_back(
                {tile.serial, tile.solid ? tile.content : 0, x, y, 0, 0, 0, 0, s.opacity, s.ink, 0});
          return true;
        }
        QdTileCacheRectangle r = Intersect({x, y, int32_t(t), int32_t(t)}, {v.x, v.y, v.width, v.height});
        r = Intersect(r, {s.clip.x, s.clip.y, s.clip.width, s.clip.height});
        if (r.width == 0 || r.height == 0) return true;
        const QdCellRange range = QdTileCacheGetTouchedCells(cache, r);
        const QdTileCacheStep step = {tile.serial, tile.solid ? tile.content : 0, x, y,
                                      s.clip.x, s.clip.y, s.clip.width, s.clip.height, s.opacity,
                                      s.ink, 1};
        for (int32_t row = range.top; row < range.bottom; row++)
          for (int32_t column = range.left; column < range.right; column++) {
            const size_t i = size_t(row) * cache->columns + column;
            if (only == nullptr || only[i] != 0) cells[i].push_back(step);
          }
        return true;
      },
      [](const Section &) { return true; }, [] { return true; });
}

QdGIntegerRectangle CellRect(const QdTileCache *cache, int32_t column, int32_t row) {
  const int64_t t = cache->tileSize;
  const QdRectangle v = cache->viewport;
  const int64_t x = v.x + column * t, y = v.y + row * t;
  const int64_t right = std::min<int64_t>(x + t, int64_t(v.x) + v.width);
  const int64_t bottom = std::min<int64_t>(y + t, int64_t(v.y) + v.height);
  return {int32_t(x), int32_t(y), uint32_t(std::max<int64_t>(0, right - x)),
          uint32_t(std::max<int64_t>(0, bottom - y))};
}

bool CollectRect(void *context, const QdGIntegerRectangle &rect) {
  static_cast<std::vector<QdGIntegerRectangle> *>(context)->push_back(rect);
  return true;
}

bool Contains(const QdGIntegerRectangle &outer, const QdGIntegerRectangle &inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         int64_t(inner.x) + inner.width <= int64_t(outer.x) + outer.width &&
         int64_t(inner.y) + inner.height <= int64_t(outer.y) + outer.height;
}

// Whether the rectangles (disjoint, as a region gives them) cover the cell wholly.
bool Covers(const std::vector<QdGIntegerRectangle> &rects, const QdGIntegerRectangle &cell) {
  uint64_t area = 0;
  for (const QdGIntegerRectangle &r : rects) {
    int64_t l = std::max<int64_t>(r.x, cell.x), tp = std::max<int64_t>(r.y, cell.y);
    int64_t rt = std::min<int64_t>(int64_t(r.x) + r.width, int64_t(cell.x) + cell.width);
    int64_t b = std::min<int64_t>(int64_t(r.y) + r.height, int64_t(cell.y) + cell.height);
    if (rt > l && b > tp) area += uint64_t(rt - l) * uint64_t(b - tp);
  }
  return area == uint64_t(cell.width) * cell.height;
}

}  // namespace

void QdTileCacheForgetShown(QdTileCache *cache) {
  if (cache == nullptr) return;
  delete cache->shown;
  cache->shown = nullptr;
}

bool QdTileCacheCompositeChanges(QdTileCache *cache, QdStackSurface *surface, QdGRegionRef region) {
  QdTileCacheShown *shown = cache->shown;
  if (shown == nullptr || !QdRectangleIsEqual(shown->viewport, cache->viewport) ||
      shown->tileSize != cache->tileSize || shown->columns != cache->columns ||
      shown->rows != cache->rows) {
    QdTileCacheForgetShown(cache);
    shown = new QdTileCacheShown{cache->viewport, cache->tileSize, cache->columns, cache->rows, {}, {}, {}, {}};
    shown->cells.resize(size_t(cache->columns) * cache->rows);
    shown->known.assign(shown->cells.size(), 0);
    shown->now.resize(shown->cells.size());
    shown->same.assign(shown->cells.size(), 0);
    cache->shown = shown;
    cache->cellsAllChanged = true;
  }
  std::vector<std::vector<QdTileCacheStep>> &now = shown->now;
  // In the middle of a frame the command list is the frame's so far: every cell is collected,
  // and again once the frame has ended.
  const bool in_frame = cache->frameCells != nullptr;
  const bool every = cache->cellsAllChanged || in_frame || cache->changedCells == nullptr ||
                     cache->traceCells != now.size();
  const uint8_t *only = every ? nullptr : cache->changedCells;
  if (!QdTileCacheIsUsable(cache) || !CollectSteps(cache, now, only)) {
    QdTileCacheForgetShown(cache);
    return QdTileCacheComposite(cache, surface, region);
  }
  for (size_t i = 0; i < now.size(); i++)
    if (only == nullptr || only[i] != 0) shown->same[i] = shown->known[i] && shown->cells[i] == now[i];
  if (cache->changedCells != nullptr) memset(cache->changedCells, 0, cache->traceCells);
  cache->cellsAllChanged = in_frame;
  std::vector<QdGIntegerRectangle> asked;
  QdGRegionIterate(region, CollectRect, &asked);
  const QdGIntegerRectangle bounds = QdGRegionGetBounds(region);
  QdGRegionRef changed = nullptr;
  if (!QdGRegionCreate(&changed)) return false;
  // The cells the region reaches whose steps differ from what the surface shows.
  std::vector<size_t> differing;
  const QdCellRange range = QdTileCacheGetTouchedCells(
      cache, {bounds.x, bounds.y, int32_t(std::min<uint32_t>(bounds.width, INT32_MAX)),
              int32_t(std::min<uint32_t>(bounds.height, INT32_MAX))});
  // Neighbours in a row join one rectangle before they go into the region.
  QdGIntegerRectangle run = {0, 0, 0, 0};
  auto add_run = [&] {
    if (run.width != 0) QdGRegionAddRect(changed, run);
    run.width = 0;
  };
  for (int32_t row = range.top; row < range.bottom; row++, add_run())
    for (int32_t column = range.left; column < range.right; column++) {
      const size_t i = size_t(row) * cache->columns + column;
      if (shown->same[i]) {
        add_run();
        continue;
      }
      const QdGIntegerRectangle cell = CellRect(cache, column, row);
      if (cell.width == 0 || cell.height == 0) {
        add_run();
        continue;
      }
      differing.push_back(i);
      if (run.width != 0 && int64_t(run.x) + run.width == cell.x) {
        run.width += cell.width;
      } else {
        add_run();
        run = cell;
      }
    }
  QdGRegionIntersectRegion(changed, region);
  std::vector<QdGIntegerRectangle> pieces;
  QdGRegionIterate(changed, CollectRect, &pieces);
  QdGRegionDestroy(changed);
  bool ok = true;
  for (const QdGIntegerRectangle &piece : pieces) {
    QdGRegionRef one = nullptr;
    ok = QdGRegionCreate(&one) && QdGRegionSetRect(one, piece) &&
         QdTileCacheComposite(cache, surface, one);
    QdGRegionDestroy(one);
    if (!ok) break;
  }
  if (!ok) {
    QdTileCacheForgetShown(cache);
    return false;
  }
  for (size_t i : differing) {
    const QdGIntegerRectangle cell =
        CellRect(cache, int32_t(i % size_t(cache->columns)), int32_t(i / size_t(cache->columns)));
    const bool whole = asked.size() == 1 ? Contains(asked[0], cell) : Covers(asked, cell);
    shown->known[i] = whole;
    shown->same[i] = whole;
    if (whole) shown->cells[i] = now[i];
  }
  return true;
}
