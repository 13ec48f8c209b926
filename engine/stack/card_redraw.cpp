// The card's layers in its stack's tile cache: the flattened layer order, what inserting and
// removing a control invalidates, the card's frame handed to the cache top-down, and the render
// callbacks that draw a layer through a drawing context with the stack's device transform.
#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/group.h"
#include "engine/stack/object_drawing.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/stack_view_geometry.h"

namespace {

// The "metal" decoration: a loaded theme fills the background of the stack's cards.
constexpr uint16_t kDecorationMetal = 0x40;

constexpr uint32_t kInkSrcCopy = 3;
constexpr uint32_t kInkBlendSrcOver = 29;
constexpr uint32_t kBackColorSlot = 1;

}  // namespace

// The marquee is kept in card coordinates, because QdCardDrawSelections draws it after the device
// transform is on the context. It shows only while one of the card's marquee state bits is set.
QdRectangle gMarqueeRect = {0, 0, 0, 0};

namespace {

// Turns null, and an object that is not a control, into null, so callers can pass a resolved card
// entry or a list neighbour straight in and test only the result.
QdControl *AsControl(QdObject *object) {
  return object != nullptr && object->isControl() ? static_cast<QdControl *>(object) : nullptr;
}

// Follows the last child of each nested group. Sibling lists are circular and run bottom to top,
// so getPrev of the head is the topmost child. For a group G holding A and a group H, with H
// holding B and C, the result is C. An empty group is its own topmost layer.
QdControl *TopmostDescendant(QdControl *control) {
  while (QdGroup *group = QdGroupFromObject(control)) {
    if (group->children == nullptr) break;
    control = AsControl(static_cast<QdObject *>(group->children->getPrev()));
  }
  return control;
}

// A group placed on the card itself that other cards show too.
bool IsSharedGroup(QdControl *control) {
  QdGroup *group = QdGroupFromObject(control);
  if (group == nullptr || !(group->isBackground() || group->isShared())) return false;
  QdObject *owner = group->getOwner();
  return owner != nullptr && owner->getChunkType() == kQdChunkTypeCard;
}

// A container's children go to the cache one by one and the container itself is not rendered as a
// layer, so the searches for a neighbouring layer step over it. The mode is asked for with false
// here; RenderControlLayer passes true when it recomputes the mode for a frame.
bool IsContainer(QdControl *control) {
  return control->getChunkType() == kQdChunkTypeGroup &&
         control->computeEffectiveLayerMode(false) == kQdLayerModeContainer;
}

QdTileCacheRectangle DeviceRect(QdStack *stack, const QdRectangle &rect) {
  const QdRectangle r = QdRectangleTransform(rect, stack->getDeviceTransform());
  return QdTileCacheRectangle{r.x, r.y, r.width, r.height};
}

// The common body of the callbacks: the stack's device transform (without its translation
// for a sprite, whose tiles move with it) on the cache's context, the device rectangle mapped
// back to card coordinates, and the draw function.
bool RenderWithDrawContext(bool (*draw)(QdObject *, QdDrawContext *, const QdRectangle &),
                           QdObject *object, QdGContextRef gcontext, const QdRectangle &device,
                           bool dropTranslation) {
  // Without a stack there is no transform to draw with, so the callback reports false and leaves
  // the context untouched.
  QdStack *stack = static_cast<QdStack *>(object->getStack().get());
  if (stack == nullptr) return false;
  QdGAffineTransform m = stack->getDeviceTransform();
  if (dropTranslation) m.tx = m.ty = 0;
  QdGContextSave(gcontext);
  QdGContextConcatCTM(gcontext, m);
  bool ok;
  {
    // The drawing context has a block of its own so that it is destroyed before QdGContextRestore
    // takes back the state saved above.
    QdGraphicsContext context(gcontext);
    const QdGRectangle d{{float(device.x), float(device.y)},
                         {float(device.width), float(device.height)}};
    // The inverse is taken of the same matrix the context got, so for a sprite the dirty rectangle
    // stays relative to the sprite's own corner. At scale 2 without translation, device {20, 40,
    // 100, 60} becomes {10, 20, 50, 30}.
    const QdRectangle dirty = QdRectangleFromGRectangle(
        QdGRectangleApplyAffineTransform(d, QdGAffineTransformInvert(m)));
    ok = draw(object, &context, dirty);
  }
  QdGContextRestore(gcontext);
  return ok;
}

bool DrawForeground(QdObject *object, QdDrawContext *context, const QdRectangle &dirty) {
  return QdCardDrawForegroundLayer(static_cast<QdCard *>(object), context, dirty);
}

bool DrawBackgroundLayer(QdObject *object, QdDrawContext *context, const QdRectangle &dirty) {
  return QdCardDrawBackgroundLayer(static_cast<QdCard *>(object), context, dirty);
}

bool DrawSceneryContent(QdObject *object, QdDrawContext *context, const QdRectangle &dirty) {
  QdStack *stack = static_cast<QdStack *>(object->getStack().get());
  // The stack cannot be null here, since RenderWithDrawContext returns before calling the draw
  // function when there is none.
  context->setClipToRect(stack->getVisibleCardRect());
  QdControlDrawIfVisible(static_cast<QdControl *>(object), context, dirty);
  return true;
}

bool DrawSceneryContentUnclipped(QdObject *object, QdDrawContext *context, const QdRectangle &dirty) {
  QdControlDrawIfVisible(static_cast<QdControl *>(object), context, dirty);
  return true;
}

bool DrawSpriteContent(QdObject *object, QdDrawContext *context, const QdRectangle &dirty) {
  QdControl *control = static_cast<QdControl *>(object);
  // This picks the content rectangle as RenderControlLayer does for the layer's region. The two
  // must agree, or the tiles would show the content shifted: a scrolling group's tiles span all
  // its content, another sprite's only its visible rectangle.
  const bool scrolling = control->getChunkType() == kQdChunkTypeGroup &&
                         control->computeEffectiveLayerMode(false) == kQdLayerModeScrolling;
  const QdRectangle content =
      scrolling ? control->getLayerContentRect() : control->getVisibleRectangle();
  // Dirty arrives relative to the sprite and is moved into card coordinates. With content {100,
  // 50, 80, 20} and dirty {0, 0, 32, 32}, the offset gives {100, 50, 32, 32} and the intersection
  // {100, 50, 32, 20}. An empty result counts as success, as there is nothing to draw.
  const QdRectangle r =
      QdRectangleIntersect(QdRectangleOffset(dirty, content.x, content.y), content);
  if (r.width == 0 || r.height == 0) return true;
  // The negative origin brings the content's corner to 0, 0 of the sprite's tiles. The clip comes
  // after it and is given in card coordinates.
  context->setOrigin(int16_t(-content.x), int16_t(-content.y));
  context->clipToRect(r);
  // The control's own ink and opacity travel to the cache in the layer, so the content is drawn
  // here as a plain copy at full opacity.
  context->setFunction(kInkSrcCopy);
  context->setOpacity(255);
  return control->draw(context, r, false, true);
}

bool RenderForeground(void *context, QdGContextRef gcontext, const QdRectangle &device) {
  return RenderWithDrawContext(DrawForeground, static_cast<QdObject *>(context), gcontext, device,
                               false);
}

bool RenderBackground(void *context, QdGContextRef gcontext, const QdRectangle &device) {
  return RenderWithDrawContext(DrawBackgroundLayer, static_cast<QdObject *>(context), gcontext,
                               device, false);
}

// The device rectangle is the whole bitmap the cache draws into. Where the visible card covers
// all of it, the clip to the card (rounded outwards to device pixels) leaves every pixel as it
// is and is not set.
bool RenderScenery(void *context, QdGContextRef gcontext, const QdRectangle &device) {
  QdObject *object = static_cast<QdObject *>(context);
  QdStack *stack = static_cast<QdStack *>(object->getStack().get());
  bool covered = false;
  // A rectangle that touches either end of the 16-bit range does not qualify for the unclipped
  // path and keeps the clip.
  if (stack != nullptr && device.x > -32768 && int32_t(device.x) + device.width < 32767 &&
      device.y > -32768 && int32_t(device.y) + device.height < 32767) {
    const QdRectangle v = stack->getVisibleCardRect();
    const QdGRectangle card = QdGRectangleApplyAffineTransform(
        {{float(v.x), float(v.y)}, {float(v.width), float(v.height)}}, stack->getDeviceTransform());
    // The card's edges are compared before any rounding, so a pixel column the card covers only in
    // part keeps the clip. A 400 by 300 card at scale 2 covers device {0, 0, 800, 600}, but not a
    // bitmap 801 pixels wide.
    covered = card.origin.x <= float(device.x) && card.origin.y <= float(device.y) &&
              card.origin.x + card.size.width >= float(int32_t(device.x) + device.width) &&
              card.origin.y + card.size.height >= float(int32_t(device.y) + device.height);
  }
  return RenderWithDrawContext(covered ? DrawSceneryContentUnclipped : DrawSceneryContent, object,
                               gcontext, device, false);
}

bool RenderSprite(void *context, QdGContextRef gcontext, const QdRectangle &device) {
  return RenderWithDrawContext(DrawSpriteContent, static_cast<QdObject *>(context), gcontext,
                               device, true);
}

// Hands one control, and the children of a container, to the cache from the top down. With render
// false it takes layers out instead: this is how the children of a group that has stopped being a
// container lose their own layers before the group is drawn as one. The clip narrows on the way
// down, so a child never shows outside its container.
void RenderControlLayer(QdStack *stack, QdTileCache *cache, QdControl *x, const QdRectangle &clip,
                        bool render) {
  // Both old values must be read before computeEffectiveLayerMode(true) commits the new mode. They
  // tell in which form, sprite or scenery, the cache still holds the layer, and whether the
  // children had layers of their own.
  const bool was_sprite = x->isSprite();
  // The mode last committed, before this frame's recomputation.
  const QdLayerMode was_committed = QdLayerMode((x->layerBits >> 3) & 7);
  const QdLayerMode mode = x->computeEffectiveLayerMode(true);
  QdTileCacheLayer layer = {};
  layer.id = x->layerId;
  layer.opacity = QdLayerOpacityFromPercent(x->opacity);
  layer.ink = x->ink;
  layer.opaque = (x->layerFlags & kQdLayerFlagOpaque) != 0;
  // A hidden control keeps empty rectangles but still goes through the cache calls, so it holds
  // its place in the layer order and its id while it covers nothing.
  QdRectangle content = {0, 0, 0, 0}, visible = {0, 0, 0, 0};
  if (x->getFlag(kQdObjectFlagVisible) || x->showsInvisibleObjects()) {
    // For a scrolling layer the content may be larger than the part on show. The region then
    // describes all of it and the clip only the visible part.
    content = mode == kQdLayerModeScrolling ? x->getLayerContentRect() : x->getVisibleRectangle();
    visible = x->getVisibleRectangle();
  }
  // With clip {0, 0, 400, 300} and a control at {350, 100, 100, 50}, {350, 100, 50, 50} remains.
  // The control's own clip rectangle narrows this further, and the result is also the clip passed
  // to its children.
  visible = QdRectangleIntersect(visible, clip);
  if ((x->layerFlags & kQdLayerFlagHasClipRect) != 0)
    visible = QdRectangleIntersect(visible, x->layerClipRect);
  layer.region = DeviceRect(stack, content);
  layer.clip = DeviceRect(stack, visible);
  const bool container_now = mode == kQdLayerModeContainer;
  // A group shared by cards draws the same on each of them: the card's own layers above it
  // get tiles of their own, so that going to another card with the same group keeps its tiles
  // and renders only what the cards do not share. A sprite breaks the runs by itself.
  if (render && !x->isSprite() && IsSharedGroup(x)) QdTileCacheBreakRuns(cache, layer.clip);
  // The children are visited when they have layers to render now, or when they may still hold
  // layers from the last committed mode. In the second case render is false and each gives its
  // layer up.
  if (was_committed == kQdLayerModeContainer || (container_now && render)) {
    if (QdGroup *group = QdGroupFromObject(x))
      if (group->children != nullptr) {
        // Children lie above their group and the last one is topmost, so the walk starts at the
        // tail and ends after the head. The list is circular, so the head has to be tested before
        // stepping on.
        QdObject *child = static_cast<QdObject *>(group->children->getPrev());
        while (true) {
          if (QdControl *c = AsControl(child))
            RenderControlLayer(stack, cache, c, visible, container_now && render);
          if (child == group->children) break;
          child = static_cast<QdObject *>(child->getPrev());
        }
      }
  }
  if (render) {
    if (container_now) return;
    layer.context = x;
    if (x->isSprite()) {
      // Sprites and scenery are held apart in the cache, so an id from one form means nothing in
      // the other. On a change the old layer is dropped in its old form and id 0 asks for a new
      // one.
      if (!was_sprite && x->layerId != 0) {
        QdTileCacheRemoveScenery(cache, x->layerId, QdRectangleTransform(content, stack->getDeviceTransform()));
        layer.id = 0;
      }
      layer.callback = RenderSprite;
      QdTileCacheRenderSprite(cache, layer);
    } else {
      if (was_sprite && x->layerId != 0) {
        QdTileCacheFlushSprite(cache, x->layerId);
        layer.id = 0;
      }
      // Scenery has tiles only for what shows, while a sprite keeps its full region so that it can
      // move under its clip. Region {0, 0, 1000, 200} with clip {100, 0, 300, 200} becomes {100,
      // 0, 300, 200}. The casts lose nothing, because DeviceRect filled these fields from a
      // QdRectangle.
      const QdRectangle region = QdRectangleIntersect(
          QdRectangle{int16_t(layer.region.x), int16_t(layer.region.y),
                      uint16_t(layer.region.width), uint16_t(layer.region.height)},
          QdRectangle{int16_t(layer.clip.x), int16_t(layer.clip.y), uint16_t(layer.clip.width),
                      uint16_t(layer.clip.height)});
      layer.region = {region.x, region.y, region.width, region.height};
      layer.callback = RenderScenery;
      QdTileCacheRenderScenery(cache, layer);
    }
    // The id is kept for the next frame, which lets the cache match this layer to the tiles it
    // already has.
    x->layerId = layer.id;
    return;
  }
  // The removal goes by was_sprite, not by the mode just computed, because the cache knows the
  // layer in its earlier form. An id of 0 means it holds nothing for this control.
  if (x->layerId != 0) {
    if (was_sprite)
      QdTileCacheFlushSprite(cache, x->layerId);
    else
      QdTileCacheRemoveScenery(cache, x->layerId, QdRectangleTransform(content, stack->getDeviceTransform()));
  }
  x->layerId = 0;
}

}  // namespace

// In the flattened order a group comes just below its first child, and a group's children come
// before its next sibling. For a card holding A, group G with B and C, then D, the order upwards
// is A, G, B, C, D. So below D is C, below B is G, and below A is null.
QdControl *QdCard::getLayerBelow(QdControl *control) {
  QdObject *owner = control->getOwner();
  if (QdGroup *group = QdGroupFromObject(owner)) {
    if (group->children == control) return group;
    return TopmostDescendant(AsControl(static_cast<QdObject *>(control->getPrev())));
  }
  if (owner == nullptr || owner->getChunkType() != kQdChunkTypeCard) return nullptr;
  QdCard *card = static_cast<QdCard *>(owner);
  QdCardObjectEntry *entry = card->findEntryForControl(control);
  // The first entry has to be caught here, because getPrev on the circular list would wrap round
  // to the topmost one.
  if (entry == nullptr || entry == card->objects) return nullptr;
  return TopmostDescendant(
      AsControl(card->resolveEntry(static_cast<QdCardObjectEntry *>(entry->getPrev()))));
}

// The mirror of getLayerBelow: a group with children is followed by its first child. In the order
// A, G, B, C, D, the layer above C is found by leaving G, because C's next sibling wraps to the
// head, and then taking G's next entry, D.
QdControl *QdCard::getLayerAbove(QdControl *control) {
  QdGroup *self = QdGroupFromObject(control);
  if (self != nullptr && self->children != nullptr) return AsControl(self->children);
  for (QdControl *c = control; c != nullptr;) {
    QdObject *owner = c->getOwner();
    if (QdGroup *group = QdGroupFromObject(owner)) {
      QdObject *next = static_cast<QdObject *>(c->getNext());
      if (next != group->children) return AsControl(next);
      // The group's children have all been passed by now, so the loop goes on to the group's own
      // sibling rather than into its children again.
      c = group;
      continue;
    }
    if (owner == nullptr || owner->getChunkType() != kQdChunkTypeCard) return nullptr;
    QdCard *card = static_cast<QdCard *>(owner);
    QdCardObjectEntry *entry = card->findEntryForControl(c);
    if (entry == nullptr) return nullptr;
    QdCardObjectEntry *next = static_cast<QdCardObjectEntry *>(entry->getNext());
    return next == card->objects ? nullptr : AsControl(card->resolveEntry(next));
  }
  return nullptr;
}

// Forgets the layer state of a control and all controls nested in it. QdCardRenderLayers does this
// when the cache has been flushed, as ids from before the flush no longer name anything in it.
void QdCard::resetControlLayers(QdControl *control) {
  control->resetLayer();
  if (QdGroup *group = QdGroupFromObject(control))
    for (QdObject *child : QdListRange<QdObject>(group->children))
      if (QdControl *c = AsControl(child)) resetControlLayers(c);
}

void QdCard::layerControlAdded(QdControl *control, QdControl *below, QdControl *above) {
  // The redraw is requested even when the stack has no tile cache; all that follows only keeps the
  // cache's layer numbers in step.
  control->invalidateRect(control->getVisibleRectangle());
  QdStack *stack = getStackObject();
  QdTileCache *cache = stack != nullptr ? QdStackGetTileCache(stack) : nullptr;
  if (cache == nullptr) return;
  control->resetLayer();
  control->computeEffectiveLayerMode(true);
  // Only scenery placed between two neighbours needs an insertion. A sprite has tiles of its own,
  // and a control at the bottom or top has no pair of layers to come between.
  if (control->isSprite() || below == nullptr || above == nullptr) return;
  QdControl *found = below;
  while (found != nullptr && IsContainer(found)) found = getLayerBelow(found);
  // The number can be taken only from a scenery layer the cache already knows. Otherwise the
  // control keeps the state resetLayer gave it.
  if (found == nullptr || found->layerId == 0 || found->isSprite()) return;
  const uint32_t n = found->layerId;
  // If the layer below has number 5, the insertion is made at 5 and the new control carries 5 too
  // until its first redraw. A container takes no number, since it is not rendered itself.
  QdTileCacheInsertScenery(cache, n,
                           QdRectangleTransform(control->getVisibleRectangle(),
                                                stack->getDeviceTransform()));
  // The first redraw then drops the tiles that begin at the layer below.
  if (control->computeEffectiveLayerMode(false) != kQdLayerModeContainer) control->layerId = n;
}

void QdCard::layerControlRemoved(QdControl *control, QdControl *below, QdControl *above) {
  control->invalidateRect(control->getVisibleRectangle());
  QdStack *stack = getStackObject();
  QdTileCache *cache = stack != nullptr ? QdStackGetTileCache(stack) : nullptr;
  // The number must be read before resetLayer, since both the cache calls and the renumbering
  // below need it.
  const uint32_t k = control->layerId;
  if (cache == nullptr || k == 0) return;
  if (control->isSprite()) {
    QdTileCacheFlushSprite(cache, k);
    control->resetLayer();
    return;
  }
  QdTileCacheRemoveScenery(
      cache, k, QdRectangleTransform(control->getVisibleRectangle(), stack->getDeviceTransform()));
  control->resetLayer();
  while (below != nullptr && IsContainer(below)) below = getLayerBelow(below);
  while (above != nullptr && IsContainer(above)) above = getLayerAbove(above);
  if (below == nullptr || above == nullptr) return;
  // When the layer below carries the same number, that number is still in use and the controls
  // above may keep it.
  if (below->layerId == k || below->isSprite()) return;
  // The controls inserted above since the last frame shared the removed layer's number.
  for (QdControl *c = above; c != nullptr; c = getLayerAbove(c)) {
    // With 5 below and 7 removed, controls above numbered 7, 7 and 9 become 5, 5 and 9: the walk
    // stops at the first sprite or other number. Containers are passed over without ending it.
    if (IsContainer(c)) continue;
    if (c->isSprite() || c->layerId != k) break;
    c->layerId = below->layerId;
  }
}

void QdCard::setSizeAndRedraw(uint16_t width, uint16_t height) {
  // A copy is needed because setSize changes rect, and the strips below are measured from the old
  // size.
  const QdRectangle old = rect;
  setSize(width, height);
  // A border moves with the edges, so the whole card is redrawn. Without one only the newly
  // uncovered strips are: growing from 200 by 100 to 250 by 120 gives {200, 0, 50, 120} and {0,
  // 100, 250, 20}. Shrinking invalidates nothing here.
  if (getFlag(kQdObjectFlagShowBorder)) {
    invalidateRect(rect);
    return;
  }
  if (width > old.width)
    invalidateRect(QdRectangle{int16_t(old.width), 0, uint16_t(width - old.width), height});
  if (height > old.height)
    invalidateRect(QdRectangle{0, int16_t(old.height), width, uint16_t(height - old.height)});
}

// The cache gets the layers strictly from the top down: foreground, controls from last to first,
// background. The ids it leaves in the layers are stored on the card and its controls for the next
// frame.
void QdCardRenderLayers(QdCard *card, QdTileCache *cache) {
  QdStack *stack = card->getStackObject();
  if (stack == nullptr) return;
  // This has to come before the first layer is handed over, so that no control offers an id from
  // before the flush.
  if (card->objects != nullptr && QdTileCacheIsFlushed(cache))
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
      if (QdControl *c = AsControl(card->resolveEntry(entry))) QdCard::resetControlLayers(c);
  const QdRectangle visible = stack->getVisibleCardRect();
  // The foreground draws only a border and selection handles: without either it covers
  // nothing, so the runs of tiles below it do not split around every sprite.
  const bool draws_foreground = card->getFlag(kQdObjectFlagShowBorder) || gSelection.count() != 0;
  const QdRectangle foreground_area = draws_foreground ? card->rect : QdRectangle{0, 0, 0, 0};
  // The foreground is submitted even when its area is empty, so it keeps its id and its place at
  // the top. It is marked as not opaque; the background, which fills all it is asked to draw, is
  // marked opaque.
  QdTileCacheLayer foreground = {card->foregroundLayerId, DeviceRect(stack, foreground_area), false,
                                 DeviceRect(stack, visible), 255, kInkBlendSrcOver,
                                 RenderForeground, card};
  QdTileCacheRenderScenery(cache, foreground);
  card->foregroundLayerId = foreground.id;
  if (card->objects != nullptr) {
    // The tail of the circular list is the topmost entry. The loop tests for the head after
    // drawing, so a card with a single entry is handled as well.
    QdCardObjectEntry *entry = static_cast<QdCardObjectEntry *>(card->objects->getPrev());
    while (true) {
      if (QdControl *c = AsControl(card->resolveEntry(entry)))
        RenderControlLayer(stack, cache, c, visible, true);
      if (entry == card->objects) break;
      entry = static_cast<QdCardObjectEntry *>(entry->getPrev());
    }
  }
  QdTileCacheLayer background = {card->backgroundLayerId, DeviceRect(stack, visible), true,
                                 DeviceRect(stack, visible), 255, kInkBlendSrcOver,
                                 RenderBackground, card};
  QdTileCacheRenderScenery(cache, background);
  card->backgroundLayerId = background.id;
}

bool QdCardDrawForegroundLayer(QdCard *card, QdDrawContext *context, const QdRectangle &dirty) {
  context->setFunction(kInkSrcCopy);
  context->setOpacity(255);
  QdCardDrawBorder(card, context, dirty);
  QdCardDrawSelections(card, context, dirty);
  return true;
}

bool QdCardDrawBorder(QdCard *card, QdDrawContext *context, const QdRectangle &dirty) {
  constexpr uint32_t kMenuLook = 4, kMenuBorder = 3;
  QdStack *stack = card->getStackObject();
  const bool menu = stack != nullptr && stack->mode >= 7 && stack->mode <= 10;
  // A menu under the menu look takes width 3 whatever its borderWidth is. Any other card whose
  // borderWidth is 3, and which is not three-dimensional, reaches the bevelled drawing below as
  // well.
  const int32_t width = menu && gLookAndFeel == kMenuLook ? kMenuBorder : card->borderWidth;
  if (!card->getFlag(kQdObjectFlagShowBorder)) return false;
  const int32_t w = card->rect.width, h = card->rect.height;
  // A dirty rectangle wholly inside the border leaves it alone.
  if (dirty.x >= width && dirty.y >= width && dirty.x + dirty.width < w - width &&
      dirty.y + dirty.height < h - width)
    return false;
  context->save();
  context->clipToRect(dirty);
  const QdRectangle whole = {0, 0, uint16_t(w), uint16_t(h)};
  if (card->getFlag(kQdObjectFlagThreeD)) {
    QdObjectDrawThreeDBorder(card, context, whole, 0, card->borderWidth);
  } else if (width != int32_t(kMenuBorder)) {
    QdObjectDrawPlainBorder(card, context, whole, card->borderWidth);
  } else {
    // The frame is one pixel short at the right and bottom to leave room for the dark line. For
    // 100 by 60 the light line runs (1, 57), (1, 1), (97, 1), the middle one (2, 57), (97, 57),
    // (97, 2), and the dark one (2, 59), (99, 59), (99, 2).
    QdObjectDrawPlainBorder(card, context, {0, 0, uint16_t(w - 1), uint16_t(h - 1)},
                            card->borderWidth);
    const QdPoint light[] = {{1, int16_t(h - 3)}, {1, 1}, {int16_t(w - 3), 1}};
    const QdPoint mid[] = {{2, int16_t(h - 3)}, {int16_t(w - 3), int16_t(h - 3)}, {int16_t(w - 3), 2}};
    const QdPoint dark[] = {{2, int16_t(h - 1)}, {int16_t(w - 1), int16_t(h - 1)}, {int16_t(w - 1), 2}};
    context->setForeground(QdColor{0xFFFF, 0xFFFF, 0xFFFF});
    context->drawLines(light, 3, false);
    context->setForeground(QdColor{0x8080, 0x8080, 0x8080});
    context->drawLines(mid, 3, false);
    context->setForeground(QdColor{0x7070, 0x7070, 0x7070});
    context->drawLines(dark, 3, false);
  }
  context->restore();
  return true;
}

void QdCardDrawSelections(QdCard *card, QdDrawContext *context, const QdRectangle &dirty) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdControl *control = AsControl(card->resolveEntry(entry));
    // Handles are drawn from the bottom control up, and the marquee after them all, so it lies on
    // top.
    if (control != nullptr && control->isShown()) QdControlDrawSelection(control, context);
  }
  constexpr uint32_t kStateMarquee = 0xF00;
  if ((card->state & kStateMarquee) != 0) QdDrawMarquee(context, gMarqueeRect);
}

void QdCardInvalidateRect(QdCard *card, const QdRectangle &rect) {
  // The negative inset grows the rectangle so that a focus border around a control is redrawn too.
  // With a focus border of 3 it grows by 2 on each side: {10, 10, 20, 20} becomes {8, 8, 24, 24}.
  const QdRectangle grown = QdRectangleInset(rect, -int32_t(gFocusBorderWidth / 2 + 1));
  QdStack *stack = card->getStackObject();
  QdTileCache *cache = stack != nullptr ? QdStackGetTileCache(stack) : nullptr;
  // The cached background tiles must be updated by name, or the next frame would reuse them. While
  // the id is 0 there are none, and the invalidation below is enough.
  if (cache != nullptr && card->backgroundLayerId != 0)
    QdTileCacheUpdateScenery(cache, card->backgroundLayerId,
                             QdRectangleTransform(grown, stack->getDeviceTransform()));
  card->invalidateRect(grown);
}

bool QdCardDrawBackgroundLayer(QdCard *card, QdDrawContext *context, const QdRectangle &dirty) {
  if (QdStack *stack = card->getStackObject()) context->clipToRect(stack->getVisibleCardRect());
  context->setFunction(kInkSrcCopy);
  context->setOpacity(255);
  QdCardDrawBackground(card, context, dirty);
  return true;
}

void QdCardDrawBackground(QdCard *card, QdDrawContext *context, const QdRectangle &dirty) {
  // A stack decorated "metal" lets a loaded theme fill its cards' background.
  const QdStack *stack = card->getStackObject();
  // Each theme hook ends the drawing only if it returns true; otherwise the next choice is tried,
  // down to the card's own colour or pattern.
  if (gTheme != nullptr && stack != nullptr && stack->getFlag(kQdStackFlagDecorations) &&
      (stack->decorations & kDecorationMetal) != 0) {
    QdDrawContextThemeSink sink(context);
    if (gTheme->drawBackgroundHook(&sink, card, dirty)) return;
  }
  // A menu built from a button's text takes the theme's popup-menu background where the theme
  // draws menus.
  if (gTheme != nullptr && stack != nullptr && (stack->menuFlags & kQdStackMenuFlagTextMenu) != 0) {
    QdDrawContextThemeSink sink(context);
    if (gTheme->drawPopupMenuBackground(&sink, dirty, card->rect, false)) return;
  }
  QdColor color = {0xFFFF, 0xFFFF, 0xFFFF};
  QdPattern *pattern = nullptr;
  int16_t x = 0, y = 0;
  // White stands when neither a colour nor a pattern is found, and it is set again in case the
  // failed lookup wrote to color. A pattern counts even if the call returned false, and wins over
  // the colour.
  if (!card->getEffectiveColor(kBackColorSlot, false, false, &color, &pattern, &x, &y, 0, card,
                               false) &&
      pattern == nullptr)
    color = {0xFFFF, 0xFFFF, 0xFFFF};
  if (pattern != nullptr) {
    context->setFillStyle(1, pattern, x, y);
  } else {
    context->setForeground(color);
  }
  context->fillRect(dirty, false);
  // The pattern is taken off again so that later fills through the same context are not patterned.
  if (pattern != nullptr) context->setFillStyle(0, nullptr, 0, 0);
}

void QdControlDrawIfVisible(QdControl *control, QdDrawContext *context, const QdRectangle &dirty) {
  if (!control->isShown()) return;
  // The area is what the control shows, what is dirty and what its clip rectangle allows. If these
  // do not meet, the control is not called at all.
  QdRectangle meet = QdRectangleIntersect(control->getVisibleRectangle(), dirty);
  if ((control->layerFlags & kQdLayerFlagHasClipRect) != 0)
    meet = QdRectangleIntersect(meet, control->layerClipRect);
  if (meet.width == 0 || meet.height == 0) return;
  // Nothing a control draws reaches past its visible rectangle, not even a label longer than
  // a group is wide. A group draws its children itself, clipped to its view.
  context->save();
  context->setOpacity(255);
  context->setFunction(kInkSrcCopy);
  context->clipToRect(meet);
  control->draw(context, meet, false, false);
  context->restore();
}

void QdCardDrawControls(QdCard *card, QdDrawContext *context, const QdRectangle &dirty) {
  // Entries are drawn from the bottom up so that later ones cover earlier ones, the reverse of the
  // order in which QdCardRenderLayers feeds the cache.
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
    if (QdControl *c = AsControl(card->resolveEntry(entry))) QdControlDrawIfVisible(c, context, dirty);
}
