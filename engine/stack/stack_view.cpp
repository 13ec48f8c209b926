// A stack's drawing: the device transform, the dirty region its changes add to, the update that
// renders a frame through the tile cache (or draws the card directly without one) and shows the
// dirty region in the window surface, and the redraw services the update pass calls.
#include "engine/stack/stack_view.h"

#include <math.h>

#include <algorithm>

#include "engine/stack/card_render.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view_geometry.h"
#include "engine/stack/stack_window.h"

namespace {

// Turns changes to a stack into pixels. Changed areas, given in card coordinates, are cut to the
// visible part of the card, turned into device pixels and gathered in the view's dirtyRegion. The
// update pass then calls updateView, which applies postponed moves, renders through the tile cache
// or draws the card directly, and empties the region. Tiles, direct drawing and snapshots take
// scale and scroll from the same getDeviceTransform, so they line up. The view, created on first
// need, holds the pixels, cache, region and pending moves.
constexpr uint32_t kInkBlendSrcOver = 29;
// The backstop covers the device pixels from 0 to 8192 in both directions, as its area and its
// clip alike.
constexpr uint32_t kBackstopSize = 8192;

QdGIntegerRectangle ToInteger(const QdRectangle &r) {
  return QdGIntegerRectangle{r.x, r.y, r.width, r.height};
}

// The window's size: the display's in full screen, else the stack's size at its scale.
void WindowSize(QdStack *stack, uint32_t *r_width, uint32_t *r_height) {
  if (stack->viewFullscreenKnown) {
    *r_width = stack->viewWindowRect.width;
    *r_height = stack->viewWindowRect.height;
    return;
  }
  // A stack of 400 by 300 at a scale factor of 1.5 gives 600 by 450. The device scale is not
  // included; callers multiply by it themselves.
  const QdRectangle window = QdRectangleTransform(
      QdRectangle{0, 0, stack->rect.width, stack->rect.height},
      QdGAffineTransformMakeScale(float(stack->scaleFactor), float(stack->scaleFactor)));
  *r_width = window.width;
  *r_height = window.height;
}

// The backstop below the card: opaque black wherever the card does not reach.
bool FillBackstop(void *, QdGContextRef gcontext, const QdRectangle &rect) {
  QdGContextSetFillRGBAColor(gcontext, 0, 0, 0, 1);
  QdGContextBeginPath(gcontext);
  QdGContextAddRectangle(gcontext, QdGRectangle{{float(rect.x), float(rect.y)},
                                                {float(rect.width), float(rect.height)}});
  QdGContextFill(gcontext);
  return true;
}

void RenderFrame(QdStack *stack, QdStackView *view) {
  QdTileCache *cache = view->tileCache;
  // A cache that failed an earlier frame has to be flushed before a new frame begins, or the
  // failure would persist.
  if (!QdTileCacheIsValid(cache)) QdTileCacheFlush(cache);
  QdTileCacheBeginFrame(cache);
  if (stack->currentCard != nullptr) QdCardRenderLayers(stack->currentCard, cache);
  QdTileCacheLayer backstop = {view->sceneryId,
                               {0, 0, int32_t(kBackstopSize), int32_t(kBackstopSize)},
                               true,
                               {0, 0, int32_t(kBackstopSize), int32_t(kBackstopSize)},
                               255,
                               kInkBlendSrcOver,
                               FillBackstop,
                               nullptr};
  // Handed over after the card's layers although it lies beneath them. The cache writes the
  // layer's id into the struct, and keeping it in the view lets the next frame name the same
  // layer, so its tiles can be used again.
  QdTileCacheRenderScenery(cache, backstop);
  view->sceneryId = backstop.id;
  QdTileCacheEndFrame(cache);
  ++view->frames;
}

// Draws the card into the surface pixels of the region's bounds, without a tile cache.
void DrawDirect(QdStack *stack, QdStackView *view, QdGRegionRef region) {
  QdGRaster raster;
  if (!QdStackGetSurfaceRaster(stack, &raster)) return;
  // The pixels are about to change without the cache taking part. If it kept its record of what
  // the surface shows, a later Composite would skip cells that no longer hold its tiles.
  QdTileCacheForgetShown(view->tileCache);
  QdBitmapSurface surface(raster, {0, 0, raster.width, raster.height},
                          kQdGRasterFormatPremultipliedARGB);
  if (!surface.lock()) return;
  // The bounding box is drawn, not the region's exact shape: two small changes in opposite corners
  // redraw everything between them.
  const QdGIntegerRectangle bounds = QdGRegionGetBounds(region);
  QdGContextRef gcontext = nullptr;
  QdGRaster locked;
  if (surface.lockGraphics(bounds, &gcontext, &locked)) {
    // The locked context already draws in window pixels.
    QdGContextSave(gcontext);
    QdGContextConcatCTM(gcontext, stack->getDeviceTransform());
    {
      // The inner block ends the drawing context's life before gcontext is restored and the
      // surface unlocked.
      QdGraphicsContext context(gcontext);
      // The card is drawn in its own coordinates, so the device bounds go back through the inverse
      // transform. At a scale of 2 without scroll, a box at 200,100 of 400 by 200 pixels becomes
      // 100,50 of 200 by 100.
      const QdRectangle dirty = QdRectangleFromGRectangle(QdGRectangleApplyAffineTransform(
          QdGRectangle{{float(bounds.x), float(bounds.y)},
                       {float(bounds.width), float(bounds.height)}},
          QdGAffineTransformInvert(stack->getDeviceTransform())));
      QdStackDrawCard(stack, &context, dirty);
    }
    QdGContextRestore(gcontext);
    surface.unlockGraphics(bounds, gcontext, locked);
  }
  surface.unlock();
}

void Composite(QdStack *stack, QdStackView *view, QdGRegionRef region) {
  QdGRaster raster;
  // Comes before compositing because it may replace the pixel buffer after a change of size, and
  // then makes the cache forget what was shown.
  if (!QdStackGetSurfaceRaster(stack, &raster)) return;
  QdBitmapSurface surface(raster, {0, 0, raster.width, raster.height},
                          kQdGRasterFormatPremultipliedARGB);
  if (!surface.lock()) return;
  // Only the cells whose tiles differ from what the surface shows are composited.
  const bool ok = QdTileCacheCompositeChanges(view->tileCache, &surface, region);
  // Unlocked before the fallback below, since DrawDirect locks the same pixels through a surface
  // of its own.
  surface.unlock();
  // A cache that failed its frame is flushed at the next one; meanwhile the card is drawn.
  if (!ok) DrawDirect(stack, view, region);
}

class StackRedrawServices final : public QdRedrawServices {
 public:
  bool updateStacks() override {
    // What a stack's view drew shows in its window, under its title.
    for (QdStack *stack : gOpenStacks.getStacksBackToFront()) {
      // Title, reshape and window rectangle are settled before updateView, so that the frame is
      // drawn at the size the window will have.
      QdStackUpdateTitle(stack);
      stack->applyPendingReshape();
      const bool reshaped = stack->applyPendingWindowRect();
      // updateView stands first so that it runs even when the window was reshaped; with the
      // operands swapped, a reshape would skip the drawing. It also runs for a stack without a
      // window, which then has nothing to redraw on screen.
      if ((stack->updateView() || reshaped) && stack->window != 0)
        gStackWindowServices->redrawWindow(stack);
    }
    return true;
  }
  void redrawAllStacks() override {
    for (QdStack *stack : gOpenStacks.getStacksBackToFront()) stack->redrawAll();
  }
  bool runVisualEffects(QdObject *object, const QdRectangle *area) override {
    // Effects play on stacks only; for another object the queue is emptied, so that they do not
    // turn up at a later change.
    if (object == nullptr || object->getChunkType() != kQdChunkTypeStack) {
      QdVisualEffectQueueDiscard();
      return false;
    }
    QdStack *stack = static_cast<QdStack *>(object);
    if (area != nullptr) return stack->runVisualEffects(*area);
    return stack->runVisualEffects(stack->currentCard != nullptr ? stack->currentCard->rect
                                                                 : stack->rect);
  }
};

StackRedrawServices gStackRedrawServices;

}  // namespace

// Shows the last rendered frame on the caller's surface without rendering a new one, and leaves
// the dirty region alone. False without a composite means the cache has no frame to offer or the
// stack has no card.
bool QdStackCompositeWindow(QdStack *stack, QdStackSurface *surface, QdGRegionRef region) {
  QdStackView *view = stack->view;
  if (view == nullptr || view->tileCache == nullptr || stack->currentCard == nullptr) return false;
  // Until the update renders a first frame the cache has nothing to show.
  QdTileCache *cache = view->tileCache;
  if (!QdTileCacheIsValid(cache) || QdTileCacheGetStatistics(cache).commandCount == 0) return false;
  return QdTileCacheComposite(cache, surface, region);
}

QdStackView::~QdStackView() {
  // Controls can outlive the view. Their pending flag is cleared here because the records that
  // would have cleared it go away with the view; a control already deleted gives null and is
  // passed over.
  for (QdStackPendingMove &move : pendingMoves)
    if (QdObject *control = move.control.get())
      static_cast<QdControl *>(control)->layerMovePending = false;
  if (tileCache != nullptr) QdTileCacheDestroy(tileCache);
  if (dirtyRegion != nullptr) QdGRegionDestroy(dirtyRegion);
  if (effectSnapshot != nullptr) QdGImageRelease(effectSnapshot);
}

// May be null. The methods below pass it on as it is, and so the tiles are handed out by
// getLayerTiles only while a cache exists.
QdTileCache *QdStackLayerTiles::cache() const {
  return stack_->view != nullptr ? stack_->view->tileCache : nullptr;
}

// Layers of scenery are kept in device pixels, so the card rectangle is transformed with scale and
// scroll included.
void QdStackLayerTiles::updateScenery(uint32_t layer, const QdRectangle &rect) {
  QdTileCacheUpdateScenery(cache(), layer,
                           QdRectangleTransform(rect, stack_->getDeviceTransform()));
}

void QdStackLayerTiles::insertScenery(uint32_t layer, const QdRectangle &rect) {
  QdTileCacheInsertScenery(cache(), layer,
                           QdRectangleTransform(rect, stack_->getDeviceTransform()));
}

void QdStackLayerTiles::removeScenery(uint32_t layer, const QdRectangle &rect) {
  QdTileCacheRemoveScenery(cache(), layer,
                           QdRectangleTransform(rect, stack_->getDeviceTransform()));
}

void QdStackLayerTiles::repositionScenery(uint32_t layer, const QdRectangle &from,
                                          const QdRectangle &to) {
  const QdGAffineTransform t = stack_->getDeviceTransform();
  QdTileCacheRepositionScenery(cache(), layer, QdRectangleTransform(from, t),
                               QdRectangleTransform(to, t));
}

// False means the move was not queued, since there is no view to hold it. The layer id is copied
// now because the control may be renumbered before QdStackViewApplyMoves runs, and a handle is
// kept because the control may be deleted by then.
bool QdStackLayerTiles::deferMove(QdControl *control, const QdRectangle &from) {
  if (stack_->view == nullptr) return false;
  stack_->view->pendingMoves.push_back({QdObjectHandle(control), control->layerId, from});
  QdRedrawRequestUpdate();
  return true;
}

void QdStackLayerTiles::updateSprite(uint32_t sprite, const QdRectangle &rect) {
  QdGAffineTransform t = stack_->getDeviceTransform();
  // A sprite's rectangle is relative to the sprite, so only the scale applies. With a view scale
  // of 2, a device scale of 1 and a scroll of 50, y = 10 must become 20; keeping the translation
  // would give -80.
  t.tx = t.ty = 0;
  QdTileCacheUpdateSprite(cache(), sprite, QdRectangleTransform(rect, t));
}

void QdStackLayerTiles::flushSprite(uint32_t sprite) {
  QdTileCacheFlushSprite(cache(), sprite);
}

void QdStackLayerTiles::scrollSprite(uint32_t sprite, int32_t dx, int32_t dy) {
  QdGAffineTransform t = stack_->getDeviceTransform();
  const QdGPoint d = QdGPointApplyAffineTransform(QdGPoint{float(dx), float(dy)},
                                                  QdGAffineTransform{t.a, t.b, t.c, t.d, 0, 0});
  // Truncation goes toward zero, so scrolling is alike in both directions: at a scale of 1.5, a dy
  // of 3 gives 4 and a dy of -3 gives -4.
  QdTileCacheScrollSprite(cache(), sprite, int32_t(trunc(d.x)), int32_t(trunc(d.y)));
}

// Allocates the view on first use. Code that only wants to know whether there is one reads
// stack->view instead.
QdStackView *QdStackGetView(QdStack *stack) {
  if (stack->view == nullptr) stack->view = new QdStackView(stack);
  return stack->view;
}

bool QdStackSetCompositorType(QdStack *stack, uint32_t type, uint32_t tileSize,
                              uint32_t cacheLimit) {
  // Type and tile size are checked before the view is touched, so a refused call changes nothing.
  if (type != kQdCompositorTypeNone && !QdTileCacheSupportsCompositorType(type)) return false;
  if (!QdStackIsValidTileSize(tileSize)) return false;
  QdStackView *view = QdStackGetView(stack);
  if (type == kQdCompositorTypeNone) {
    // With the pointer null, updateView draws the card directly from now on.
    if (view->tileCache != nullptr) QdTileCacheDestroy(view->tileCache);
    view->tileCache = nullptr;
  } else {
    if (view->tileCache == nullptr && !QdTileCacheCreate(tileSize, cacheLimit, &view->tileCache))
      return false;
    // Set even right after creation, because a cache that already existed still has its earlier
    // tile size and limit.
    QdTileCacheSetTileSize(view->tileCache, tileSize);
    QdTileCacheSetCacheLimit(view->tileCache, cacheLimit);
    QdTileCacheSetCompositorType(view->tileCache, type);
    QdStackUpdateTileCacheViewport(stack);
  }
  // Pixels already shown came from the previous way of drawing, so the whole visible card is
  // marked dirty.
  stack->redrawAll();
  return true;
}

void QdStackUpdateTileCacheViewport(QdStack *stack) {
  QdStackView *view = stack->view;
  if (view == nullptr || view->tileCache == nullptr) return;
  uint32_t width, height;
  WindowSize(stack, &width, &height);
  // Has to match the size QdStackGetSurfaceRaster works out: a window of 400 by 300 at a device
  // scale of 2 gives 800 by 600 in both.
  QdTileCacheSetViewport(view->tileCache, QdRectangle{0, 0, uint16_t(width * view->deviceScale),
                                                      uint16_t(height * view->deviceScale)});
}

QdTileCache *QdStackGetTileCache(QdStack *stack) {
  return stack->view != nullptr ? stack->view->tileCache : nullptr;
}

bool QdStackGetSurfaceRaster(QdStack *stack, QdGRaster *r_raster) {
  QdStackView *view = QdStackGetView(stack);
  uint32_t width, height;
  WindowSize(stack, &width, &height);
  width = uint32_t(width * view->deviceScale);
  height = uint32_t(height * view->deviceScale);
  // Fractions are cut off, so a very small window at a device scale below 1 can end up with no
  // pixels; nothing is drawn then.
  if (width == 0 || height == 0) return false;
  // The buffer belongs to the view and is replaced when the size changes, so a raster obtained
  // earlier must not be used after that. The new pixels are all zero, and the cache has to forget
  // what it had shown or its unchanged tiles would be left out.
  if (width != view->width || height != view->height) {
    view->pixels.assign(size_t(width) * height, 0);
    QdTileCacheForgetShown(view->tileCache);
    view->width = width;
    view->height = height;
  }
  *r_raster = {kQdGRasterFormatPremultipliedARGB, width, height, width * 4, view->pixels.data()};
  return true;
}

void QdStackDrawCard(QdStack *stack, QdDrawContext *context, const QdRectangle &dirty) {
  // Set for each drawing, so that what an earlier user left in the context does not tint or fade
  // the card.
  context->setFunction(3);
  context->setOpacity(255);
  stack->render(context, dirty);
}

void QdStack::render(QdDrawContext *context, const QdRectangle &dirty) {
  QdCard *card = currentCard;
  if (card == nullptr) return;
  // A menu cut to the screen draws its frame first, and the card only inside it.
  QdRectangle inside = dirty;
  const bool framed = isScrolledMenu();
  if (framed) {
    drawMenuScrollBands(context, &inside);
    // Items half under a band are cut at its edge.
    context->save();
    context->clipToRect(inside);
  }
  // Each step paints over the one before: background, then controls, then the card's foreground.
  QdCardDrawBackground(card, context, inside);
  QdCardDrawControls(card, context, inside);
  QdCardDrawForegroundLayer(card, context, inside);
  if (framed) context->restore();
}

// The image is in device pixels: 100 by 50 card units at a total scale of 2 give 200 by 100.
bool QdStackCreateSnapshot(QdStack *stack, const QdRectangle &rect, QdGImageRef *r_image) {
  const QdRectangle device = QdRectangleTransform(rect, stack->getDeviceTransform());
  if (device.width == 0 || device.height == 0) return false;
  QdGContextRef gcontext = nullptr;
  if (!QdGContextCreate(device.width, device.height, true, &gcontext)) return false;
  // Shifts the area's device corner to the image's origin; without it, an area away from the
  // card's corner would be drawn partly or wholly outside the image.
  QdGContextTranslateCTM(gcontext, float(-device.x), float(-device.y));
  QdGContextConcatCTM(gcontext, stack->getDeviceTransform());
  {
    // The context object ends with this block, before the image is copied and gcontext released.
    QdGraphicsContext context(gcontext);
    QdStackDrawCard(stack, &context, rect);
  }
  const bool ok = QdGContextCopyImage(gcontext, r_image);
  QdGContextRelease(gcontext);
  return ok;
}

void QdStackTakeEffectSnapshot(QdStack *stack) {
  if (stack->currentCard == nullptr) return;
  if (stack->isVisible(false)) {
    stack->snapshotForEffect(stack->currentCard->rect);
    return;
  }
  // A hidden stack shows no effect: without a snapshot the card change drops the queued
  // effects unplayed.
  QdStackView *view = QdStackGetView(stack);
  if (view == nullptr || view->effectSnapshot == nullptr) return;
  QdGImageRelease(view->effectSnapshot);
  // Cleared after the release, since the view's destructor releases whatever is still here.
  view->effectSnapshot = nullptr;
}

// Called with the new card already in currentCard; old may be null, and then no layer is carried
// over.
void QdStackViewCardChanged(QdStack *stack, QdCard *old) {
  QdCard *card = stack->currentCard;
  if (card == nullptr) return;
  // Layer numbers hold from one frame to the next only: what the last frame did not show
  // starts afresh.
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *object = card->resolveEntry(entry);
    if (object == nullptr || !object->isControl()) continue;
    // A control present on both cards, such as one in a shared group, keeps its layer number and
    // with it its tiles.
    if (old == nullptr || !old->containsControl(object->id))
      QdCard::resetControlLayers(static_cast<QdControl *>(object));
  }
  // The card's own layers look the same on both cards when neither has a border or a
  // background colour of its own; then their tiles stay.
  uint16_t index;
  const bool same_border = old != nullptr && !old->getFlag(kQdObjectFlagShowBorder) &&
                           !card->getFlag(kQdObjectFlagShowBorder);
  // Only whether each card has a colour of its own counts; the index written is not used.
  const bool same_back =
      old != nullptr && !old->getColorIndex(1, &index) && !card->getColorIndex(1, &index);
  // Taking over the old id keeps the tiles in use, while 0 makes the layer count as not yet
  // numbered.
  card->foregroundLayerId = same_border ? old->foregroundLayerId : 0;
  card->backgroundLayerId = same_back ? old->backgroundLayerId : 0;
  stack->invalidateRect(stack->getVisibleCardRect());
}

void QdStackViewApplyMoves(QdStack *stack) {
  QdStackView *view = stack->view;
  if (view == nullptr || view->pendingMoves.empty()) return;
  std::vector<QdStackPendingMove> moves;
  // The list is emptied by the swap before the loop, so a move queued meanwhile waits in the
  // view's list instead of disturbing this one.
  moves.swap(view->pendingMoves);
  for (QdStackPendingMove &move : moves) {
    QdControl *control = static_cast<QdControl *>(move.control.get());
    // Stays empty for a control deleted since its move: its old place is still cleared, and
    // invalidateRect ignores the empty rectangle.
    QdRectangle now = {0, 0, 0, 0};
    if (control != nullptr) {
      control->layerMovePending = false;
      now = control->getVisibleRectangle();
    }
    // The cached tiles are those of the last frame, numbered as the control was when it first
    // moved; a layer renumbered since has its tiles where it stands now dropped as well.
    if (view->tileCache != nullptr) {
      view->tiles.repositionScenery(move.layer, move.from, now);
      // Example: a control moved as layer 5 and now numbered 7 has layer 5 dropped at both places
      // by the call above, then layer 7 where it stands.
      if (control != nullptr && control->layerId != 0 && control->layerId != move.layer)
        view->tiles.repositionScenery(control->layerId, now, now);
    }
    // Both places need drawing, the old one to show what was behind the control.
    stack->invalidateRect(move.from);
    stack->invalidateRect(now);
  }
}

void QdStackViewInstallRedrawServices() {
  gRedrawServices = &gStackRedrawServices;
}

// A card point moved up by the scroll, then scaled (in full screen, fitted to the display).
QdGAffineTransform QdStack::getViewTransform() const {
  return QdGAffineTransformConcat(viewTransform,
                                  QdGAffineTransformMakeTranslation(0, float(-verticalScroll)));
}

QdGAffineTransform QdStack::getDeviceTransform() {
  // A stack without a view is measured at a device scale of 1.
  const float device = view != nullptr ? view->deviceScale : 1;
  return QdGAffineTransformScale(getViewTransform(), device, device);
}

QdRectangle QdStack::mapRectangleToScreen(const QdRectangle &area) const {
  QdRectangle out = QdRectangleTransform(area, getViewTransform());
  // The sum is formed in 32 bits and clamped before narrowing: 32000 + 1000 gives 32767, where a
  // plain cast would wrap to -32536.
  out.x = int16_t(std::clamp<int32_t>(int32_t(out.x) + rect.x, -32768, 32767));
  out.y = int16_t(std::clamp<int32_t>(int32_t(out.y) + rect.y, -32768, 32767));
  return out;
}

// In card coordinates: a stack 300 high scrolled by 120 shows the rows 120 to 419.
QdRectangle QdStack::getVisibleCardRect() {
  return QdRectangle{0, int16_t(std::clamp<int32_t>(verticalScroll, -32768, 32767)), rect.width,
                     rect.height};
}

void QdStack::invalidateRect(const QdRectangle &r) {
  // A closed stack or one without a card collects no dirty area.
  if (openCount == 0 || currentCard == nullptr) return;
  const QdRectangle visible = getVisibleCardRect();
  // A change wholly scrolled out of sight ends here, without creating a view or asking for an
  // update.
  const QdRectangle inside = QdRectangleIntersect(r, visible);
  if (inside.width == 0 || inside.height == 0) return;
  QdStackView *v = QdStackGetView(this);
  // Created at the first change, then only emptied by updateView and used again.
  if (v->dirtyRegion == nullptr && !QdGRegionCreate(&v->dirtyRegion)) return;
  QdGRegionAddRect(v->dirtyRegion, ToInteger(QdRectangleTransform(inside, getDeviceTransform())));
  QdRedrawRequestUpdate();
}

void QdStack::redrawAll() {
  // Runs before the layers are reset below, since the queued moves refer to the layer numbers of
  // the last frame.
  QdStackViewApplyMoves(this);
  if (openCount == 0 || currentCard == nullptr) return;
  // The tiles go together with the layer numbers reset below; keeping one without the other would
  // pair controls with tiles that are not theirs.
  if (view != nullptr && view->tileCache != nullptr) QdTileCacheFlush(view->tileCache);
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(currentCard->objects)) {
    QdObject *object = currentCard->resolveEntry(entry);
    if (object != nullptr && object->isControl())
      QdCard::resetControlLayers(static_cast<QdControl *>(object));
  }
  invalidateRect(getVisibleCardRect());
}

bool QdStack::updateView() {
  // Must come before the test for an empty region, because the moves add their old and new places
  // to it.
  QdStackViewApplyMoves(this);
  if (view == nullptr || view->dirtyRegion == nullptr || QdGRegionIsEmpty(view->dirtyRegion))
    return false;
  // The players choose between their native views and the engine's drawing first.
  gPlayerServices->sync(this, nullptr);
  if (view->tileCache != nullptr) {
    RenderFrame(this, view);
    Composite(this, view, view->dirtyRegion);
  } else {
    DrawDirect(this, view, view->dirtyRegion);
  }
  // Emptied after drawing, which still reads it; left filled, it would have the same area drawn
  // again at every update.
  QdGRegionSetEmpty(view->dirtyRegion);
  ++view->updates;
  return true;
}
