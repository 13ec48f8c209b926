// Blending is clipped to the locked frame (and a sprite layer's clip) before any combiner runs,
// so combiners never see pixels outside the surface. Solid squares share one row of their
// colour, refilled only when the colour changes. A tile whose pixels are all opaque is marked
// in its handle's low bit (blocks are aligned), and laid over the surface by copying its rows
// wherever its layer blends source over at full opacity.
#include "engine/render/software_compositor.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/render/pixel_combiners.h"
#include "graphics/graphics.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

struct QdSoftwareCompositor {
  QdTileCache *cache;
  uint32_t tileSize;
  QdRectangle frame;
  QdGRaster raster;
  QdRectangle clip;
  QdPixelCombiner combiner;
  uint32_t opacity;
  uint32_t *solidRow;
  uint32_t solidColor;
  // Blocks of released tiles, linked through their first bytes, for the next tiles of the
  // same size: a card change releases and stores tiles by the dozen.
  void *spare;
  // Every block in the spare list has spareBlockBytes bytes; spareBytes is their sum and stays
  // within kSpareLimit.
  size_t spareBytes, spareBlockBytes;
};

constexpr size_t kSpareLimit = size_t(4) << 20;
constexpr uint64_t kOpaqueBit = 1;

void ReleaseSpare(QdSoftwareCompositor *c) {
  while (c->spare != nullptr) {
    void *next = *static_cast<void **>(c->spare);
    free(c->spare);
    c->spare = next;
  }
  c->spareBytes = 0;
}

QdSoftwareCompositor *Context(void *user) { return static_cast<QdSoftwareCompositor *>(user); }

void Cleanup(void *user) {
  // The struct goes last since it holds both the list and the row. Stored tiles aren't freed here;
  // they must go through DeallocateTile first, which needs this struct.
  ReleaseSpare(Context(user));
  free(Context(user)->solidRow);
  free(user);
}

void Flushed(void *user) { ReleaseSpare(Context(user)); }

bool AllocateTile(void *user, uint32_t size, const void *pixels, uint32_t stride, bool opaque,
                  uint64_t *r_handle) {
  QdSoftwareCompositor *c = Context(user);
  const size_t bytes = size_t(size) * size * 4;
  uint8_t *block;
  // A spare block is taken only when its size matches exactly. Its link is popped before the copy
  // below overwrites it.
  if (c->spare != nullptr && c->spareBlockBytes == bytes) {
    block = static_cast<uint8_t *>(c->spare);
    c->spare = *static_cast<void **>(c->spare);
    c->spareBytes -= bytes;
  } else {
    block = static_cast<uint8_t *>(malloc(bytes));
  }
  if (block == nullptr) return false;
  // Rows are packed to size * 4 bytes whatever the caller's stride, the layout CompositeTile steps
  // through.
  for (uint32_t i = 0; i < size; i++)
    memcpy(block + size_t(i) * size * 4, static_cast<const uint8_t *>(pixels) + size_t(i) * stride,
           size_t(size) * 4);
  *r_handle = reinterpret_cast<uintptr_t>(block) | (opaque ? kOpaqueBit : 0);
  return true;
}

void DeallocateTile(void *user, uint64_t handle) {
  QdSoftwareCompositor *c = Context(user);
  void *block = reinterpret_cast<void *>(uintptr_t(handle & ~kOpaqueBit));
  // The handle carries no size, so a tile must be released while the cache still reports the size
  // it was stored with.
  const uint32_t size = QdTileCacheGetTileSize(c->cache);
  const size_t bytes = size_t(size) * size * 4;
  // The list holds one block size at a time; when that changes, the old blocks go first.
  if (bytes != c->spareBlockBytes) ReleaseSpare(c), c->spareBlockBytes = bytes;
  // At 256 pixels a side a block is 262144 bytes, so 16 fill the 4 MiB limit and the next is
  // freed. A one-pixel tile has 4 bytes, too few for a link where pointers take 8.
  if (block == nullptr || bytes < sizeof(void *) || c->spareBytes + bytes > kSpareLimit) {
    free(block);
    return;
  }
  *static_cast<void **>(block) = c->spare;
  c->spare = block;
  c->spareBytes += bytes;
}

QdRectangle ToRectangle(QdGIntegerRectangle r) {
  QdRectangle out;
  // Narrowed to 16 bits by clamping, as a plain cast would wrap: x 40000 becomes 32767, not
  // -25536.
  out.x = int16_t(std::clamp<int64_t>(r.x, -32768, 32767));
  out.y = int16_t(std::clamp<int64_t>(r.y, -32768, 32767));
  out.width = uint16_t(std::min<uint32_t>(r.width, 65535));
  out.height = uint16_t(std::min<uint32_t>(r.height, 65535));
  return out;
}

void ResetLayer(QdSoftwareCompositor *c) {
  c->clip = c->frame;
  c->combiner = kQdOpaqueDestinationCombiners[kQdInkSrcCopy];
  c->opacity = 255;
}

bool BeginFrame(void *user, QdStackSurface *surface, QdGRegionRef region) {
  QdSoftwareCompositor *c = Context(user);
  QdGIntegerRectangle bounds = QdGRegionGetBounds(region);
  QdGIntegerRectangle locked;
  if (surface == nullptr || !surface->lockPixels(bounds, &c->raster, &locked)) return false;
  // The solid row is as long as the tile size read below, which may differ from the last frame's,
  // so CompositeRect has to make it afresh.
  free(c->solidRow);
  c->solidRow = nullptr;
  c->solidColor = 0;
  c->tileSize = QdTileCacheGetTileSize(c->cache);
  c->frame = ToRectangle(locked);
  ResetLayer(c);
  return true;
}

bool EndFrame(void *user, QdStackSurface *surface) {
  QdSoftwareCompositor *c = Context(user);
  surface->unlockPixels({c->frame.x, c->frame.y, c->frame.width, c->frame.height}, c->raster);
  return true;
}

bool BeginLayer(void *user, QdRectangle clip, uint8_t opacity, uint8_t ink) {
  QdSoftwareCompositor *c = Context(user);
  // Replaces the previous layer's state rather than stacking it: EndLayer goes back to the whole
  // frame, not to an outer layer.
  c->clip = QdRectangleIntersect(c->frame, clip);
  c->opacity = opacity;
  // The table has no range check, so an ink past its end falls back to kQdInkSrcCopy.
  c->combiner = kQdOpaqueDestinationCombiners[ink < kQdInkCount ? ink : uint8_t(kQdInkSrcCopy)];
  return true;
}

bool EndLayer(void *user) {
  ResetLayer(Context(user));
  return true;
}

// The square's part inside the clip; its width or height is 0 when none.
QdRectangle Clipped(const QdSoftwareCompositor *c, int32_t x, int32_t y) {
  // Sums are taken in 64 bits so a square near the int32_t limits can't overflow. A 64-pixel
  // square at x -10 against a clip from 0 to 100 gives left 0, right 54 and width 54.
  int64_t left = std::max<int64_t>(x, c->clip.x), top = std::max<int64_t>(y, c->clip.y);
  int64_t right = std::min<int64_t>(int64_t(x) + c->tileSize, int64_t(c->clip.x) + c->clip.width);
  int64_t bottom = std::min<int64_t>(int64_t(y) + c->tileSize, int64_t(c->clip.y) + c->clip.height);
  if (right <= left || bottom <= top) return {0, 0, 0, 0};
  return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

uint32_t *Destination(const QdSoftwareCompositor *c, QdRectangle r) {
  // raster.pixels stands for the frame's top-left pixel, not the surface's, so the frame's origin
  // is subtracted first; the stride counts bytes.
  return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(c->raster.pixels) +
                                      ptrdiff_t(r.y - c->frame.y) * c->raster.stride +
                                      ptrdiff_t(r.x - c->frame.x) * 4);
}

bool CompositeTile(void *user, int32_t x, int32_t y, uint64_t handle) {
  QdSoftwareCompositor *c = Context(user);
  QdRectangle r = Clipped(c, x, y);
  if (r.width == 0 || r.height == 0) return true;
  // Skips what was clipped off the top and left: at x -10 with r.x 0, each row starts 10 pixels
  // in.
  const uint32_t *source = reinterpret_cast<const uint32_t *>(uintptr_t(handle & ~kOpaqueBit)) +
                           size_t(r.y - y) * c->tileSize + (r.x - x);
  uint32_t *destination = Destination(c, r);
  // Combiners are compared by address, so an ink sharing the kQdInkSrcCopy entry would take this
  // path too.
  if ((handle & kOpaqueBit) != 0 && c->opacity == 255 &&
      c->combiner == kQdOpaqueDestinationCombiners[kQdInkSrcCopy]) {
    // Opaque pixels laid over anything are the pixels themselves.
    for (uint32_t i = 0; i < r.height; i++)
      memcpy(reinterpret_cast<uint8_t *>(destination) + ptrdiff_t(i) * c->raster.stride,
             source + size_t(i) * c->tileSize, size_t(r.width) * 4);
    return true;
  }
  c->combiner(destination, int32_t(c->raster.stride), source, c->tileSize * 4, r.width, r.height,
              uint8_t(c->opacity));
  return true;
}

bool CompositeRect(void *user, int32_t x, int32_t y, uint32_t pixel) {
  QdSoftwareCompositor *c = Context(user);
  if (c->solidRow == nullptr) {
    c->solidRow = static_cast<uint32_t *>(malloc(size_t(c->tileSize) * 4));
    if (c->solidRow == nullptr) return false;
    // The new row is uninitialised; the complement can't equal pixel, so the fill below runs even
    // for pixel 0, which is also the solidColor BeginFrame sets.
    c->solidColor = ~pixel;
  }
  if (pixel != c->solidColor) {
    std::fill(c->solidRow, c->solidRow + c->tileSize, pixel);
    c->solidColor = pixel;
  }
  QdRectangle r = Clipped(c, x, y);
  if (r.height == 0) return true;
  uint32_t *row = Destination(c, r);
  if ((pixel >> 24) == 255 && c->opacity == 255 &&
      c->combiner == kQdOpaqueDestinationCombiners[kQdInkSrcCopy]) {
    // An opaque colour laid over anything is the colour itself.
    for (uint32_t i = 0; i < r.height; i++)
      memcpy(reinterpret_cast<uint8_t *>(row) + ptrdiff_t(i) * c->raster.stride, c->solidRow,
             size_t(r.width) * 4);
    return true;
  }
  // The shared row is one line high, so the combiner gets one line at a time; a greater height
  // would step past its end.
  for (uint32_t i = 0; i < r.height; i++)
    c->combiner(reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(row) + ptrdiff_t(i) * c->raster.stride),
                int32_t(c->raster.stride), c->solidRow, c->tileSize * 4, r.width, 1,
                uint8_t(c->opacity));
  return true;
}

}  // namespace

bool QdSoftwareCompositorConfigure(QdTileCache *cache, QdTileCacheCompositor &r_block) {
  // Zeroed memory means no spare blocks, no solid row and a spare size of 0. The combiner is null
  // until BeginFrame sets it, so compositing needs a frame begun first. On failure r_block is left
  // untouched.
  QdSoftwareCompositor *context =
      static_cast<QdSoftwareCompositor *>(calloc(1, sizeof(QdSoftwareCompositor)));
  if (context == nullptr) return false;
  context->cache = cache;
  r_block = {};
  r_block.user = context;
  r_block.destroy = Cleanup;
  r_block.flushHook = Flushed;
  r_block.allocateTile = AllocateTile;
  r_block.deallocateTile = DeallocateTile;
  r_block.beginFrame = BeginFrame;
  r_block.endFrame = EndFrame;
  r_block.beginLayer = BeginLayer;
  r_block.endLayer = EndLayer;
  r_block.compositeTile = CompositeTile;
  r_block.compositeRect = CompositeRect;
  return true;
}
