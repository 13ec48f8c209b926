// A control's layer: its effective mode and flags, and the redraw steps that turn a change
// into stale tiles and dirty rectangles. Step A finds the layer that owns a change (a group
// without a layer of its own passes the change up, clipped to itself); step B is a scrolling
// group's content; step C a changed rectangle, which moves a static layer's tiles and leaves a
// sprite's alone.
#include "engine/object/control.h"

#include "engine/object/object_services.h"

namespace {

// Starts out as the target of gLayerServices. Its growByEffects is the base one, which returns the
// rectangle unchanged.
QdLayerServices gHeadlessLayers;

// layerBits packs two modes: bits 0-2 hold the requested one, bits 3-5 the effective one. A value
// of 0x0A reads as scrolling requested (2) and dynamic in effect (1).
constexpr uint32_t kLayerRequestedBits = 0x7;
constexpr uint32_t kLayerEffectiveShift = 3;
constexpr uint32_t kInkSrcCopy = 3;
constexpr uint32_t kInkBlendSrcOver = 29;

// Object flags the look of a control is read from.
enum : uint32_t {
  kFlagShowIcon = 0x20000,
  kFlagShowName = 0x40000,
  kFlagHScrollbar = 0x400000,
  kFlagVScrollbar = 0x800000,
  kFlagArmBorder = 0x20000000,
  kFlagHiliteBorder = 0x80000000,
};

bool IsEmpty(const QdRectangle &r) { return r.width == 0 || r.height == 0; }

// Whether an effect draws outside the control: the drop shadow or the outer glow.
bool EffectsDrawOutside(const QdBitmapEffects *effects) {
  if (effects == nullptr) return false;
  return (effects->present & ((1u << kQdBitmapEffectDropShadow) |
                              (1u << kQdBitmapEffectOuterGlow))) != 0;
}

// Null means there is no tile cache to update; the callers then still dirty the window, so both
// outcomes have to be handled.
QdLayerTiles *TilesOf(QdObject *object) {
  QdObject *stack = object->getStack().get();
  return stack != nullptr ? gStackServices->getLayerTiles(stack) : nullptr;
}

QdControl *AsControl(QdObject *object) {
  return object != nullptr && object->isControl() ? static_cast<QdControl *>(object) : nullptr;
}

// Asks for the mode without committing it, so a pending recompute stays pending for whoever
// commits.
bool IsScrollingGroup(QdControl *control) {
  return control->getChunkType() == kQdChunkTypeGroup &&
         control->computeEffectiveLayerMode(false) == kQdLayerModeScrolling;
}

// The card a control stands on, through its groups; null when the chain reaches a stack.
QdObject *CardOf(QdObject *object) {
  QdObject *owner = object->getOwner();
  while (owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup)
    owner = owner->getOwner();
  return owner != nullptr && owner->getChunkType() == kQdChunkTypeCard ? owner : nullptr;
}

// A control on its card or in a container group moves its own tiles; inside another group
// its changes belong to the group's layer.
bool IsOnLayerOwner(QdControl *control) {
  QdObject *owner = control->getOwner();
  if (owner == nullptr) return false;
  if (owner->getChunkType() == kQdChunkTypeCard) return true;
  QdControl *group = AsControl(owner);
  return group != nullptr && group->getChunkType() == kQdChunkTypeGroup &&
         group->computeEffectiveLayerMode(false) == kQdLayerModeContainer;
}

}  // namespace

QdLayerServices *gLayerServices = &gHeadlessLayers;

void QdLayerServicesReset() {
  gLayerServices = &gHeadlessLayers;
}

// Dirties the stack's window only. Cached tiles are not touched, so a caller whose content changed
// has to update those separately.
void QdObject::invalidateRect(const QdRectangle &rect) {
  if (IsEmpty(rect)) return;
  QdObject *stack = getStack().get();
  if (stack != nullptr) gStackServices->invalidateRect(stack, rect);
}

int32_t QdControl::getRequestedLayerMode() const {
  // Bits 0-2 read as a signed 3-bit number.
  const int32_t bits = int32_t(layerBits & kLayerRequestedBits);
  // Requests 0 to 3 stand as they are and 4 to 7 become -4 to -1: stored bits 5 give 5 - 8 = -3.
  return bits >= 4 ? bits - 8 : bits;
}

// The mask keeps a negative mode from spilling into the effective bits: -1 is stored as 7. The
// effective mode stays as it was, and bit 0 of layerDirty makes the next computation work it out
// again. It is set before the redraw because the redraw asks for the effective mode.
void QdControl::setRequestedLayerMode(int32_t mode) {
  if (getRequestedLayerMode() == mode) return;
  layerBits = (layerBits & ~kLayerRequestedBits) | (uint32_t(mode) & kLayerRequestedBits);
  layerDirty |= 1;
  if (openCount != 0) layerRedrawAll();
}

// Only a field can be opaque here, and one border, scrollbar, shadow or a permitted focus border
// is enough to deny it.
bool QdControl::computeLayerOpaque() {
  const uint32_t decoration = uint32_t(kQdObjectFlagShowBorder) | kFlagHScrollbar | kFlagVScrollbar;
  if (getChunkType() != kQdChunkTypeField) return false;
  return getFlag(kQdObjectFlagOpaque) && (flags & (decoration | kQdObjectFlagShadow)) == 0 &&
         (extraFlags & kQdExtraFlagNoFocusBorder) != 0;
}

// Each type has its own list of what counts as adornment. A button must also show its icon and
// hide its name, while all three types must have the focus border turned off.
bool QdControl::computeLayerUnadorned() {
  const bool focus_off = (extraFlags & kQdExtraFlagNoFocusBorder) != 0;
  switch (getChunkType()) {
    case kQdChunkTypeButton: {
      const uint32_t adornment = kFlagShowName | kFlagArmBorder | kFlagHiliteBorder |
                                 kQdObjectFlagShadow | kQdObjectFlagShowBorder;
      // The button class leaves combo boxes out.
      return getFlag(kFlagShowIcon) && (flags & adornment) == 0 && focus_off;
    }
    case kQdChunkTypeImage:
      // An image class holding a vector drawing answers for itself.
      return !getFlag(kQdObjectFlagShowBorder) && focus_off;
    case kQdChunkTypeField: {
      const uint32_t adornment =
          kQdObjectFlagShowBorder | kQdObjectFlagShadow | kFlagHScrollbar | kFlagVScrollbar;
      return (flags & adornment) == 0 && focus_off;
    }
    default:
      return false;
  }
}

// Returns the stored mode until bit 0 of layerDirty is set, then derives it from the request, ink,
// effects and adornments. Without commit the result is not stored and the dirty bit stays, so the
// next call computes again.
QdLayerMode QdControl::computeEffectiveLayerMode(bool commit) {
  const QdLayerMode stored = QdLayerMode((layerBits >> kLayerEffectiveShift) & 0x7);
  if ((layerDirty & 1) == 0) return stored;
  // Happens even without commit: a control that has no layer drops its old effective mode and
  // computed flags, leaving static as the stored mode.
  if (layerId == 0) {
    layerBits &= ~(0x7u << kLayerEffectiveShift);
    layerFlags &= ~kQdLayerFlagsComputed;
  }
  const bool opaque = !EffectsDrawOutside(bitmapEffects) && computeLayerOpaque();
  // Any effects object denies this, even one that draws inside the control, whereas opacity is
  // lost only to effects that reach outside.
  const bool unadorned = bitmapEffects == nullptr && computeLayerUnadorned();
  const bool group = getChunkType() == kQdChunkTypeGroup;
  QdLayerMode mode;
  bool sprite;
  switch (getRequestedLayerMode()) {
    case kQdLayerModeStatic:
      // Only the source-over inks draw as scenery; any other needs the compositor's blending.
      sprite = ink != kInkSrcCopy && ink != kInkBlendSrcOver;
      mode = sprite ? kQdLayerModeDynamic : kQdLayerModeStatic;
      break;
    case kQdLayerModeDynamic:
      mode = kQdLayerModeDynamic, sprite = true;
      break;
    case kQdLayerModeScrolling:
      // A scrolling request that cannot be met falls back to dynamic, so the control is still a
      // sprite.
      mode = group && unadorned ? kQdLayerModeScrolling : kQdLayerModeDynamic, sprite = true;
      break;
    case kQdLayerModeContainer:
      // A container request that cannot be met falls back to static; either way the control is
      // scenery.
      mode = group && !opaque && unadorned ? kQdLayerModeContainer : kQdLayerModeStatic;
      sprite = false;
      break;
    default:
      // Negative requests end here. The bits are read again instead of using the earlier copy,
      // because they may just have been cleared. Nothing is committed, so the layer stays dirty.
      return QdLayerMode((layerBits >> kLayerEffectiveShift) & 0x7);
  }
  if (commit) {
    const QdChunkType type = getChunkType();
    const bool direct =
        sprite && unadorned && (type == kQdChunkTypeImage || type == kQdChunkTypeButton);
    // Only bits 3-5 are replaced. A static request with a blending ink turns layerBits 0x00 into
    // 0x08, and an unadorned image then gets the computed flags 0x1C: direct, unadorned and
    // sprite.
    layerBits = (layerBits & ~(0x7u << kLayerEffectiveShift)) | (uint32_t(mode) << kLayerEffectiveShift);
    layerFlags = uint8_t((layerFlags & ~kQdLayerFlagsComputed) | (opaque ? kQdLayerFlagOpaque : 0) |
                         (direct ? kQdLayerFlagDirect : 0) |
                         (unadorned ? kQdLayerFlagUnadorned : 0) |
                         (sprite ? kQdLayerFlagSprite : 0));
    // Clears bit 0 alone, as the other bits of layerDirty are not settled by this computation.
    layerDirty &= ~1;
  }
  return mode;
}

// Forgets the layer but keeps the requested mode, so the next computation can rebuild the rest.
// The pending move must go too, or deferSceneryMove would later report a move as held when it is
// not.
void QdControl::resetLayer() {
  layerBits &= ~(0x7u << kLayerEffectiveShift);
  layerFlags &= ~kQdLayerFlagsComputed;
  layerDirty |= 1;
  layerId = 0;
  layerMovePending = false;
}

bool QdControl::isShown() {
  return openCount != 0 && (isVisible(true) || showsInvisibleObjects());
}

// The negative inset grows the rectangle by the focus border first; the effects are then applied
// to that larger outline.
QdRectangle QdControl::getVisibleRectangle() {
  QdRectangle r = QdRectangleInset(rect, -getFocusBorderWidth());
  return bitmapEffects != nullptr ? gLayerServices->growByEffects(bitmapEffects, r) : r;
}

// Climbs from the control until it meets one with a layer or one standing directly on a card, then
// updates that one's tiles and window area. Without a tile cache the climb goes all the way to the
// card. A chain that ends at a stack or has no owner changes nothing.
void QdControl::layerUpdateRect(const QdRectangle &rect_in, bool markDirty) {
  QdLayerTiles *tiles = TilesOf(this);
  QdRectangle r = rect_in;
  QdControl *c = this;
  for (;;) {
    QdObject *owner = c->getOwner();
    if (owner == nullptr || owner->getChunkType() == kQdChunkTypeStack) return;
    if (owner->getChunkType() == kQdChunkTypeCard || (tiles != nullptr && c->layerId != 0))
      break;
    QdControl *group = AsControl(owner);
    if (group == nullptr) return;
    // The scrolling group does its own clipping, so the rectangle is handed over uncut by that
    // group.
    if (IsScrollingGroup(group)) {
      group->layerRedrawScrolling(r, markDirty);
      return;
    }
    // A change at (90, 10) sized 40 x 20 in a group covering (0, 0) to (100, 100) shrinks to 10 x
    // 20. The group's effects are added after the cut, since they may paint beyond its edge.
    r = QdRectangleIntersect(r, group->rect);
    if (group->bitmapEffects != nullptr) r = gLayerServices->growByEffects(group->bitmapEffects, r);
    c = group;
  }
  if (tiles != nullptr && c->layerId != 0) {
    // Sprite tiles are addressed from the sprite's own corner: with the control at (100, 50), a
    // change at (110, 60) becomes (10, 10). Scenery keeps card coordinates.
    if (c->isSprite()) {
      tiles->updateSprite(c->layerId, QdRectangleOffset(r, -c->rect.x, -c->rect.y));
    } else {
      tiles->updateScenery(c->layerId, r);
    }
  }
  if (markDirty) c->invalidateRect(r);
}

// Takes a rectangle in card coordinates. The tiles get all of it, including parts scrolled out of
// view, while the window is dirtied only where the group is visible.
void QdControl::layerRedrawScrolling(const QdRectangle &r, bool markDirty) {
  if (IsEmpty(r)) return;
  QdLayerTiles *tiles = TilesOf(this);
  if (tiles != nullptr && layerId != 0) {
    // Subtracting the content's origin undoes the scrolling: with content.x at -200, a change at x
    // = 20 lies at 220 in the content.
    const QdRectangle content = getLayerContentRect();
    tiles->updateSprite(layerId,
                        QdRectangle{int16_t(r.x - content.x), int16_t(r.y - content.y), r.width,
                                    r.height});
  }
  if (markDirty) invalidateRect(QdRectangleIntersect(r, getVisibleRectangle()));
}

// Compares the old visible area with the present one, so the control must already have its new
// rectangle or visibility. A hidden control counts as an empty area, which makes showing and
// hiding the same case as moving.
void QdControl::layerRectChanged(const QdRectangle &oldVisible, bool force, bool markDirty) {
  const QdRectangle now = isShown() ? getVisibleRectangle() : QdRectangle{0, 0, 0, 0};
  const bool scrolling = IsScrollingGroup(this);
  // Nothing moved, so there is work only if the caller forces it because the content itself
  // changed.
  if (QdRectangleIsEqual(now, oldVisible)) {
    if (!force) return;
    if (scrolling)
      layerRedrawScrolling(getLayerContentRect(), markDirty);
    else
      layerUpdateRect(now, markDirty);
    return;
  }
  QdLayerTiles *tiles = TilesOf(this);
  // The tiles belong to some group's layer, or there are none, so the old and the new place are
  // each reported as a change and climb to their owner.
  if (tiles == nullptr || !IsOnLayerOwner(this)) {
    layerUpdateRect(oldVisible, markDirty);
    layerUpdateRect(now, markDirty);
    return;
  }
  if (markDirty) {
    invalidateRect(oldVisible);
    invalidateRect(now);
  }
  if (layerId == 0) return;
  if (!isSprite()) {
    tiles->repositionScenery(layerId, oldVisible, now);
    return;
  }
  // A sprite keeps its tiles: the next frame places them at the new position.
  if (!force) return;
  // Only the size is used, because a sprite's rectangle starts at its own origin: content at
  // (-200, 0) sized 800 x 600 gives (0, 0, 800, 600).
  const QdRectangle content = scrolling ? getLayerContentRect() : oldVisible;
  tiles->updateSprite(layerId, QdRectangle{0, 0, content.width, content.height});
}

void QdControl::layerRedrawAll() {
  if (openCount == 0) return;
  const bool shown = isShown();
  // A hidden sprite goes on, since it keeps its tiles and they would be stale when it is shown
  // again; its window area is not dirtied. Hidden scenery has nothing to update.
  if (!isSprite() && !shown) return;
  if (IsScrollingGroup(this))
    layerRedrawScrolling(getLayerContentRect(), shown);
  else
    layerUpdateRect(getVisibleRectangle(), shown);
}

void QdControl::layerRedrawRect(const QdRectangle &r) {
  if (openCount == 0) return;
  const bool shown = isShown();
  if (!isSprite() && !shown) return;
  if (IsScrollingGroup(this)) {
    layerRedrawScrolling(r, shown);
    return;
  }
  // The effects follow the changed part, so the area they paint around it is stale as well. A
  // scrolling group has left before this point.
  const QdRectangle grown = bitmapEffects != nullptr ? gLayerServices->growByEffects(bitmapEffects, r) : r;
  layerUpdateRect(grown, shown);
}

// Call after the outset has changed: the old area is rebuilt from the given outset, and the new
// one is read from the control's current state. The update is forced.
void QdControl::layerOutsetChanged(int16_t oldOutset) {
  if (openCount == 0) return;
  const bool shown = isShown();
  if (!isSprite() && !shown) return;
  QdRectangle old = QdRectangleInset(rect, -oldOutset);
  if (bitmapEffects != nullptr) old = gLayerServices->growByEffects(bitmapEffects, old);
  layerRectChanged(old, true, shown);
}

// True means the cache holds the move and the caller must not update tiles or window itself; false
// leaves that work to the caller.
bool QdControl::deferSceneryMove(const QdRectangle &oldVisible) {
  // A mode about to be recomputed may turn the control into a sprite.
  if (layerId == 0 || isSprite() || (layerDirty & 1) != 0) return false;
  // The first move recorded where the scenery came from, so later ones need no new entry.
  if (layerMovePending) return true;
  if (QdRectangleIsEqual(getVisibleRectangle(), oldVisible) || !IsOnLayerOwner(this)) return false;
  QdLayerTiles *tiles = TilesOf(this);
  if (tiles == nullptr || !tiles->deferMove(this, oldVisible)) return false;
  layerMovePending = true;
  layerMoveStoresRect = getChunkType() != kQdChunkTypeGroup;
  return true;
}

// Stores the new rectangle and brings the screen up to date. A closed control, or hidden scenery,
// only has its rectangle stored.
void QdControl::layerSetRectNow(const QdRectangle &rectangle, bool force) {
  if (openCount == 0 || (!isSprite() && !isShown())) {
    setRectangleAndLayer(rectangle);
    return;
  }
  const bool shown = isShown();
  const bool selected = (state & kQdObjectStateSelected) != 0;
  QdObject *card = CardOf(this);
  // Done again after the move, so that the selection is invalidated at both the old and the new
  // place.
  if (selected && card != nullptr) gStackServices->invalidateSelection(card, this);
  // Must be read before the rectangle is stored, as it is derived from the current one.
  const QdRectangle old_visible = getVisibleRectangle();
  const bool resized = rectangle.width != rect.width || rectangle.height != rect.height;
  // Going from 100 x 50 to 120 x 50 forces new tiles, a plain move does not. A scrolling group is
  // exempt, its tiles being measured by its content and not by its frame.
  if (!IsScrollingGroup(this) && resized) force = true;
  setRectangleAndLayer(rectangle);
  if (selected && card != nullptr) gStackServices->invalidateSelection(card, this);
  if (shown && deferSceneryMove(old_visible)) return;
  layerRectChanged(old_visible, force, shown);
}

// For a rectangle that has already been replaced, unlike layerSetRectNow, which stores it itself.
void QdControl::layerRectChangedFrom(const QdRectangle &oldRectangle, bool force) {
  if (openCount == 0) return;
  const bool shown = isShown();
  const bool selected = (state & kQdObjectStateSelected) != 0;
  if (shown && selected) {
    if (QdObject *card = CardOf(this)) {
      const QdRectangle now = rect;
      // The old rectangle is put back for a moment so that the selection is invalidated where it
      // used to be. The new one must be restored before anything else reads it.
      rect = oldRectangle;
      gStackServices->invalidateSelection(card, this);
      rect = now;
      gStackServices->invalidateSelection(card, this);
    }
  }
  if (!isSprite() && !shown) return;
  const QdRectangle now = rect;
  // The same swap, since getVisibleRectangle works from the current rectangle.
  rect = oldRectangle;
  const QdRectangle old_visible = getVisibleRectangle();
  rect = now;
  const bool resized = oldRectangle.width != rect.width || oldRectangle.height != rect.height;
  if (!IsScrollingGroup(this) && resized) force = true;
  layerRectChanged(old_visible, force, shown);
}

void QdControl::layerVisibleAreaChanged(const QdRectangle &oldVisible) {
  if (openCount == 0) return;
  const bool shown = isShown();
  if (!isSprite() && !shown) return;
  layerRectChanged(oldVisible, true, shown);
}

// Call after the visibility has changed. A control inside a hidden group changes nothing on
// screen, unless invisible objects are being shown.
void QdControl::layerVisibilityChanged(const QdRectangle &oldVisible) {
  if (openCount == 0) return;
  QdObject *owner = getOwner();
  const bool owner_shown = owner != nullptr && (owner->getChunkType() != kQdChunkTypeGroup ||
                                                owner->isVisible(true));
  if (!owner_shown && !showsInvisibleObjects()) return;
  // Visible now means it was hidden before, so the old area is empty; otherwise the area it leaves
  // is the old one. The window is dirtied in both cases, even though the control may now be
  // hidden.
  const QdRectangle old = isVisible(false) ? QdRectangle{0, 0, 0, 0} : oldVisible;
  layerRectChanged(old, false, true);
}

void QdControl::layerScrolled() {
  if (openCount == 0) return;
  const bool shown = isShown();
  if (IsScrollingGroup(this)) {
    // The cached content is still good after scrolling, so only the window is dirtied. Other
    // controls need their tiles updated, as the next step does.
    if (shown) invalidateRect(getVisibleRectangle());
    return;
  }
  if (isSprite() || shown) layerUpdateRect(getVisibleRectangle(), shown);
}

// Moves the content origin in the tile cache and dirties nothing; layerScrolled does the dirtying.
void QdControl::layerScrollBy(int32_t dx, int32_t dy) {
  if (openCount == 0 || getChunkType() != kQdChunkTypeGroup || layerId == 0) return;
  if (computeEffectiveLayerMode(false) != kQdLayerModeScrolling) return;
  if (QdLayerTiles *tiles = TilesOf(this)) tiles->scrollSprite(layerId, dx, dy);
}
