// A group's layout around its children: the union of the visible children grown by the
// margins, the border, the label strip and the scrollbars, or the rectangle the group keeps
// when its location is locked or it clips; the children given to and taken from a group, their
// ids, the control messages to nested groups and the behaviours down the tree. The group's own
// scroll bars follow each change of its rectangle, contents and offsets.
#include <algorithm>
#include <cstdio>

#include "engine/script/script.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"

namespace {

QdNameRef NameOf(const char *text) {
  return QdNAME(text);
}

// The label's line from the object's font (resolved for the while when the object is closed,
// so that its bounds are the same open or closed); without any font the text size stands for
// the font's height and three quarters of it for the ascent.
int32_t FontHeight(const QdObject *object) {
  float ascent, descent;
  if (const_cast<QdObject *>(object)->getFontMetrics(&ascent, &descent))
    return int32_t(ascent + descent + 0.5f);
  return object->getEffectiveTextSize();
}
int32_t FontAscent(const QdObject *object) {
  float ascent, descent;
  if (const_cast<QdObject *>(object)->getFontMetrics(&ascent, &descent))
    return int32_t(ascent + 0.5f);
  return object->getEffectiveTextSize() * 3 / 4;
}

uint16_t Shrink(uint16_t size, int32_t by) {
  return uint16_t(std::max<int32_t>(0, int32_t(size) - by));
}

}  // namespace

QdStack *QdObjectFindStack(QdObject *object) {
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return QdObjectAsStack(object);
}

bool QdObjectIsRadioButton(const QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeButton &&
         (object->getFlags() & kQdButtonStyleMask) == kQdButtonStyleRadio;
}

bool QdGroup::isRestricted() const {
  QdObject *owner = getOwner();
  // In-place editing of a group comes with the background editing commands; until then no
  // stack edits one.
  return owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup;
}

bool QdGroup::computeChildBounds() {
  contentBounds = {int16_t(rect.x + leftMargin), int16_t(rect.y + topMargin), 0, 0};
  bool counted = false;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->getFlag(kQdObjectFlagVisible)) continue;
    // Only the width is tested, so a visible child of width 0 gives way to the next one.
    contentBounds =
        contentBounds.width == 0 ? child->rect : QdRectangleUnion(contentBounds, child->rect);
    counted = true;
  }
  return counted;
}

QdRectangle QdGroup::getViewRectangle() const {
  QdRectangle view = rect;
  if (getFlag(kQdGroupFlagShowName)) {
    const int32_t ascent = FontAscent(this);
    view.y = int16_t(view.y + ascent);
    view.height = Shrink(view.height, ascent);
  }
  if (getFlag(kQdGroupFlagHScrollbar)) view.height = Shrink(view.height, scrollbarWidth);
  if (getFlag(kQdGroupFlagVScrollbar)) view.width = Shrink(view.width, scrollbarWidth);
  if (getFlag(kQdObjectFlagShowBorder)) view = QdRectangleInset(view, borderWidth);
  return view;
}

void QdGroup::moveChildren(int32_t dx, int32_t dy) {
  for (QdObject *child : QdListRange<QdObject>(children)) {
    child->rect = QdRectangleOffset(child->rect, dx, dy);
    child->updateNativeLayerGeometry();
    child->markPropertyChanged(kQdPropertyIdLocation);
    if (child->getChunkType() == kQdChunkTypeGroup) {
      QdGroup *nested = static_cast<QdGroup *>(child);
      nested->contentBounds = QdRectangleOffset(nested->contentBounds, dx, dy);
      nested->moveChildren(dx, dy);
    }
  }
}

void QdGroup::normalizeScrollOrigin() {
  if (!getFlag(kQdGroupFlagHScrollbar | kQdGroupFlagVScrollbar) ||
      getFlag(kQdGroupFlagBoundingRect))
    return;
  const int32_t dx = std::max(0, contentBounds.x - rect.x);
  const int32_t dy = std::max(0, contentBounds.y - rect.y);
  if (dx == 0 && dy == 0) return;
  moveChildren(-dx, -dy);
  contentBounds = QdRectangleOffset(contentBounds, -dx, -dy);
}

namespace {

// The new offset on one axis, within 0 and the part of the contents the view cannot show.
int32_t ClampScroll(int32_t wanted, bool unbounded, uint16_t content, uint16_t view) {
  if (unbounded) return wanted;
  return std::clamp(wanted, 0, std::max(0, int32_t(content) - int32_t(view)));
}

}  // namespace

bool QdGroup::scrollHorizontally(int32_t delta, bool redraw) {
  const bool unbounded = getFlag(kQdGroupFlagUnboundedHScroll) && !getFlag(kQdGroupFlagHScrollbar);
  const int32_t wanted =
      ClampScroll(hScroll + delta, unbounded, contentBounds.width, getViewRectangle().width);
  const int32_t moved = wanted - hScroll;
  if (moved == 0) return true;
  hScroll = wanted;
  moveChildren(-moved, 0);
  return finishScroll(hScroll, redraw);
}

bool QdGroup::scrollVertically(int32_t delta, bool redraw) {
  const bool unbounded = getFlag(kQdGroupFlagUnboundedVScroll) && !getFlag(kQdGroupFlagVScrollbar);
  const int32_t wanted =
      ClampScroll(vScroll + delta, unbounded, contentBounds.height, getViewRectangle().height);
  const int32_t moved = wanted - vScroll;
  if (moved == 0) return true;
  vScroll = wanted;
  moveChildren(0, -moved);
  return finishScroll(vScroll, redraw);
}

// The bars' thumbs follow the new offset; an open group shows it and tells its script, and the
// answer is whether that went well.
bool QdGroup::finishScroll(int32_t offset, bool redraw) {
  resetScrollbars(true);
  if (getOpenCount() == 0) return true;
  if (redraw) layerRedrawAll();
  char text[16];
  snprintf(text, sizeof text, "%d", int(offset));
  return QdObjectSendMessageWithCString(this, gNameScrollbarDrag, text) != kQdExecStatusError;
}

void QdGroup::computeScrollbarRects(QdRectangle *r_horizontal, QdRectangle *r_vertical) const {
  QdRectangle area = rect;
  if (getFlag(kQdObjectFlagShowBorder)) area = QdRectangleInset(area, borderWidth);
  if (getFlag(kQdGroupFlagShowName)) {
    const int32_t half = FontHeight(this) / 2;
    area.y = int16_t(area.y + half);
    area.height = Shrink(area.height, half);
  }
  const bool both = getFlag(kQdGroupFlagHScrollbar) && getFlag(kQdGroupFlagVScrollbar);
  const int32_t corner = both ? scrollbarWidth - 1 : 0;
  *r_horizontal = QdRectangle{area.x, int16_t(area.y + area.height - scrollbarWidth),
                              Shrink(area.width, corner), scrollbarWidth};
  *r_vertical = QdRectangle{int16_t(area.x + area.width - scrollbarWidth), area.y, scrollbarWidth,
                            Shrink(area.height, corner)};
}

bool QdGroup::computeBounds(bool doScroll) {
  const QdRectangle old_rect = rect;
  bool empty = false;
  if (!getFlag(kQdGroupFlagBoundingRect)) {
    empty = !computeChildBounds();
    contentBounds.x = int16_t(contentBounds.x - leftMargin);
    contentBounds.width = uint16_t(contentBounds.width + leftMargin + rightMargin);
    contentBounds.y = int16_t(contentBounds.y - topMargin);
    contentBounds.height = uint16_t(contentBounds.height + topMargin + bottomMargin);
    if (getFlag(kQdObjectFlagShowBorder))
      contentBounds = QdRectangleInset(contentBounds, -borderWidth);
  }
  if (getFlag(kQdObjectFlagLockLocation) || (groupFlags & kQdGroupClipsToRect) != 0) {
    normalizeScrollOrigin();
    if (doScroll && getFlag(kQdGroupFlagBoundingRect)) {
      // A child dragged past the view scrolls the contents half the way towards the mouse.
      const QdRectangle view = getViewRectangle();
      if (lastMouseX < view.x)
        scrollHorizontally((lastMouseX - view.x) >> 1, false);
      else if (lastMouseX > view.x + view.width)
        scrollHorizontally((lastMouseX - view.x - view.width) >> 1, false);
      if (lastMouseY < view.y)
        scrollVertically((lastMouseY - view.y) >> 1, false);
      else if (lastMouseY > view.y + view.height)
        scrollVertically((lastMouseY - view.y - view.height) >> 1, false);
    }
  } else {
    rect = contentBounds;
    if (getFlag(kQdGroupFlagShowName)) {
      const int32_t strip = FontHeight(this) - borderWidth;
      rect.y = int16_t(rect.y - strip);
      rect.height = uint16_t(rect.height + strip);
    }
    if (getFlag(kQdGroupFlagHScrollbar)) rect.height = uint16_t(rect.height + scrollbarWidth);
    if (getFlag(kQdGroupFlagVScrollbar)) rect.width = uint16_t(rect.width + scrollbarWidth);
    // With no child to follow the bounds start from the group's own corner, which the border
    // and the label strip would push further out on every recomputation: the group stays put.
    if (empty) {
      contentBounds = QdRectangleOffset(contentBounds, old_rect.x - rect.x, old_rect.y - rect.y);
      rect.x = old_rect.x;
      rect.y = old_rect.y;
    }
    hScroll = 0;
    vScroll = 0;
  }
  // The bars follow the rectangle and the contents.
  layoutScrollbars();
  if (QdRectangleIsEqual(rect, old_rect)) return false;

  const uint32_t saved_state = state;
  if (doScroll) state |= kQdGroupStateRecomputing;
  // An enclosing group that changes with this one announces the change for both; otherwise
  // the move is this group's to announce, and headless there is no layer to tell.
  updateParentGroupBounds();
  state = saved_state;
  updateNativeLayerGeometry();
  return true;
}

bool QdGroup::updateForChild(bool doScroll) {
  if ((groupFlags & kQdGroupLockUpdates) != 0 || placingScrollbars) return false;
  return computeBounds(doScroll);
}

void QdGroup::setChildren(QdObject *ring) {
  children = ring;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    child->parent = this;
    if (child->isControl()) static_cast<QdControl *>(child)->layerId = 0;
  }
}

void QdGroup::appendControl(QdControl *control) {
  appendChild(control);
  computeBounds(false);
  if (openCount == 0) return;
  while (control->getOpenCount() < openCount) control->open();
  control->layerId = 0;
}

void QdGroup::removeChild(QdControl *control, bool forgetFocus) {
  control->removeFrom(reinterpret_cast<QdListNode **>(&children));
  if (openCount != 0) {
    if (control->getOpenCount() != 0) control->close();
    if (forgetFocus) forgetChild(control);
  }
  control->parent = QdObjectFindStack(this);
  computeBounds(false);
}

QdControl *QdGroup::getFirstChild() {
  QdObject *owner = getOwner();
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeCard) {
    // The group's number among all the controls of its card, 0-based.
    QdCard *card = static_cast<QdCard *>(owner);
    uint16_t number = 0;
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
      if (entry->controlId == id) {
        layerNumber = number;
        break;
      }
      ++number;
    }
  }
  return static_cast<QdControl *>(children);
}

void QdGroup::assignChildIds() {
  QdStack *stack = QdObjectFindStack(this);
  if (stack == nullptr) return;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (child->id == 0) child->id = stack->allocateObjectId();
    if (child->getChunkType() == kQdChunkTypeGroup) static_cast<QdGroup *>(child)->assignChildIds();
  }
}

namespace {

// Sends the message only when the group's script or behaviours handle it.
bool SendIfHandled(QdObject *group, const char *message) {
  QdNameRef name = NameOf(message);
  if (!group->hasHandler(kQdHandlerTypeMessage, name)) return true;
  return QdObjectSendMessage(group, name) != kQdExecStatusError;
}

}  // namespace

bool QdGroup::sendOpenControl(bool preOpen) {
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (child->getChunkType() != kQdChunkTypeGroup) continue;
    if (!SendIfHandled(child, preOpen ? "preOpenControl" : "openControl")) return false;
    if (!static_cast<QdGroup *>(child)->sendOpenControl(preOpen)) return false;
  }
  return true;
}

bool QdGroup::sendCloseControl() {
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (child->getChunkType() != kQdChunkTypeGroup) continue;
    // The innermost groups close first.
    if (!static_cast<QdGroup *>(child)->sendCloseControl()) return false;
    if (!SendIfHandled(child, "closeControl")) return false;
  }
  return true;
}

bool QdGroup::resolveParentScript() {
  if (!QdObjectResolveParentScript(this)) return false;
  for (QdObject *child : QdListRange<QdObject>(children))
    if (!child->resolveParentScript()) return false;
  return true;
}

void QdGroup::updateMargins() {
  const bool defaults = leftMargin == kQdGroupDefaultMargin &&
                        rightMargin == kQdGroupDefaultMargin &&
                        topMargin == kQdGroupDefaultMargin && bottomMargin == kQdGroupDefaultMargin;
  setFlag(!defaults, kQdGroupFlagMargins);
  computeBounds(false);
}

void QdGroup::setLeftMargin(int16_t margin) {
  leftMargin = margin;
  updateMargins();
}
void QdGroup::setRightMargin(int16_t margin) {
  rightMargin = margin;
  updateMargins();
}
void QdGroup::setTopMargin(int16_t margin) {
  topMargin = margin;
  updateMargins();
}
void QdGroup::setBottomMargin(int16_t margin) {
  bottomMargin = margin;
  updateMargins();
}
// All four at once, so the bounds are computed once rather than after each margin.
void QdGroup::setMargins(const QdControlMargins &margins) {
  const bool quad = margins.isQuad != 0;
  leftMargin = margins.left;
  topMargin = quad ? margins.top : margins.left;
  rightMargin = quad ? margins.right : margins.left;
  bottomMargin = quad ? margins.bottom : margins.left;
  updateMargins();
}

void QdGroup::setShowBorder(bool on) {
  setFlag(on, kQdObjectFlagShowBorder);
  computeBounds(false);
}

void QdGroup::setBorderWidth(uint8_t width) {
  borderWidth = width;
  computeBounds(false);
}

bool QdGroup::setDisabled(bool disabled) {
  if (!changeFlag(disabled, kQdObjectFlagDisabled)) return false;
  for (QdControl *bar : {hScrollbar, vScrollbar})
    if (bar != nullptr) bar->setFlag(disabled, kQdObjectFlagDisabled);
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (child->getChunkType() == kQdChunkTypeGroup)
      static_cast<QdGroup *>(child)->setDisabled(disabled);
    else if (child->changeFlag(disabled, kQdObjectFlagDisabled) &&
             child->getChunkType() == kQdChunkTypeWidget)
      child->fontsChanged();  // a widget's tree hears that its look changed
    child->markPropertyChanged(disabled ? kQdPropertyIdDisabled : kQdPropertyIdEnabled);
  }
  return true;
}
