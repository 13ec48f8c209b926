// A group's mouse child (the child under the mouse, which gets the enter and leave messages),
// presses and releases passed to it or, under the pointer tool, the drag of the whole group,
// the focus references a group and the groups above it drop when a child leaves, and radio
// behaviour among the group's radio-style buttons.
#include <vector>

#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_events.h"
#include "graphics/graphics.h"

namespace {

constexpr uint32_t kScrollbarTracking =
    kQdGroupStateTrackingHorizontal | kQdGroupStateTrackingVertical;

QdExecStatus SendButtonMessage(QdObject *object, QdNameRef message, uint16_t button) {
  const char text[2] = {char('0' + button % 10), 0};
  return QdObjectSendMessageWithCString(object, message, text);
}

}  // namespace

QdControl *QdGroup::getMouseChild() const {
  QdObject *child = mouseChild.get();
  return child != nullptr && child->isControl() ? static_cast<QdControl *>(child) : nullptr;
}

void QdGroup::clearMouseFocus() {
  mousePressed = 0;
  mouseChild.reset();
  state &= ~(kQdObjectStatePressed | kScrollbarTracking);
}

bool QdGroup::editsAsWhole() const {
  return !mouseChild.isValid() || !gSelectGroupedControls || getFlag(kQdGroupFlagSelectGroup);
}

bool QdGroup::mouseMove(int32_t x, int32_t y) {
  // Far from the pointer, with no child holding the mouse, a group has nothing to route.
  if (QdControlPassesBy(this, kQdChunkTypeGroup, x, y)) return false;
  // In a move or resize drag, grabbed, or while the group announces its own new rectangle
  // (the moving bit), moves get the plain control behaviour, which drags the selection or
  // the handle with the pointer.
  if ((state & (kQdControlStateMoving | kQdControlStateResizing | kQdControlStateGrabbed)) != 0)
    return QdControl::mouseMove(x, y);
  // The tool is looked up once for the group's own steps; only the pressed child's handlers
  // can change it on the way.
  uint32_t tool = getEffectiveTool();
  if (isIgnoringMouse(tool)) return false;
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseMove(x, y);
  recordMove(x, y);
  if (tool != kQdToolNumberBrowse && tool != kQdToolNumberHelp && tool != kQdToolNumberPointer)
    return trackMove(x, y, tool);
  QdObjectHandle self(this);
  if (mousePressed != 0) {
    if (QdControl *child = getMouseChild(); child != nullptr && child->mouseMove(x, y)) return true;
    if (!self.isValid()) return false;
    tool = getEffectiveTool();
  }
  mousePressed = 0;
  // Over its own scroll bars, or tracking one, the group has no child under the mouse.
  if (scrollbarMouseMove(x, y)) {
    if (QdObject *child = mouseChild.get()) {
      mouseChild.reset();
      child->releaseMouseFocus();
    }
    return true;
  }
  // The group's own enter, within and leave handling and its hit test.
  const bool hit = trackMove(x, y, tool);
  if (!self.isValid()) return false;
  if (hit) {
    if (trackMouseChild(x, y, false)) return true;
    return self.isValid() && getStateFlag(kQdObjectStateSelected);
  }
  if (QdObject *child = mouseChild.get()) {
    mouseChild.reset();
    child->releaseMouseFocus();
  }
  return false;
}

void QdGroup::releaseMouseFocus() {
  QdObjectHandle child = mouseChild;
  clearMouseFocus();
  if (QdObject *object = child.get())
    object->releaseMouseFocus();
  else
    QdObjectSendMessage(this, gNameMouseLeave);
}

bool QdGroup::mouseDown(uint16_t button) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseDown(button);
  if (getEffectiveTool() == kQdToolNumberPointer && editsAsWhole()) {
    if (button != 1) {
      SendButtonMessage(this, gNameMouseDown, button);
      return true;
    }
    if (getStateFlag(kQdObjectStatePressed)) return false;
    state |= kQdObjectStatePressed;
    startEditDrag(true);
    return true;
  }
  if (getEffectiveTool() == kQdToolNumberBrowse && scrollbarMouseDown(button, false)) return true;
  return pressChild(button, false);
}

bool QdGroup::pressChild(uint16_t button, bool twice) {
  QdControl *child = getMouseChild();
  if (child == nullptr) return false;
  QdObjectHandle self(this);
  state |= kQdObjectStatePressed;
  mousePressed = 1;
  if (twice ? child->doubleDown(button) : child->mouseDown(button)) return true;
  if (self.isValid()) {
    state &= ~kQdObjectStatePressed;
    mousePressed = 0;
  }
  return false;
}

bool QdGroup::mouseUp(uint16_t button, bool release) {
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdObject::mouseUp(button, release);
  QdObjectHandle self(this);
  if (getStateFlag(kQdControlStateGrabbed)) {
    mousePressed = 0;
    state &= ~(uint32_t(kQdControlStateGrabbed) | kQdObjectStatePressed);
    // A grab taken while the group itself was pressed has no child to release over; the
    // release then ends with the group.
    QdControl *child = getMouseChild();
    if (child == nullptr) return true;
    QdObjectHandle held(child);
    child->mouseMove(lastMouseX, lastMouseY);
    return held.isValid() && child->mouseUp(button, release);
  }
  if (scrollbarMouseUp(button, false)) return true;
  const uint32_t tool = getEffectiveTool();
  if (tool == kQdToolNumberPointer && editsAsWhole()) {
    if (button != 1) {
      SendButtonMessage(this, release ? gNameMouseRelease : gNameMouseUp, button);
      return true;
    }
    if (!getStateFlag(kQdObjectStatePressed)) return false;
    state &= ~kQdObjectStatePressed;
    finishEditDrag(true, release);
    return true;
  }
  state &= ~kQdObjectStatePressed;
  QdControl *child = getMouseChild();
  pendingFocusChild = child;
  if (child != nullptr && tool != kQdToolNumberPointer && button == 1) hiliteRadioButton(0, child);
  if (!self.isValid()) return false;
  mousePressed = 0;
  child = getMouseChild();
  if (child == nullptr) {
    pendingFocusChild = nullptr;
    return false;
  }
  QdObjectHandle held(child);
  const bool took = child->mouseUp(button, release);
  if (!self.isValid()) return took;
  pendingFocusChild = nullptr;
  if (!took) return false;
  if (held.isValid() && tool != kQdToolNumberPointer) hiliteRadioButton(0, child);
  return true;
}

bool QdGroup::doubleDown(uint16_t button) {
  // A quick second click on a bar is the bar's, as the first one was.
  if (getEffectiveTool() == kQdToolNumberBrowse && scrollbarMouseDown(button, true)) return true;
  if (getEffectiveTool() == kQdToolNumberPointer && editsAsWhole()) {
    SendButtonMessage(this, gNameMouseDoubleDown, button);
    return true;
  }
  return pressChild(button, true);
}

bool QdGroup::doubleUp(uint16_t button) {
  if (scrollbarMouseUp(button, true)) return true;
  if (getEffectiveTool() == kQdToolNumberPointer && editsAsWhole()) {
    SendButtonMessage(this, gNameMouseDoubleUp, button);
    return true;
  }
  state &= ~kQdObjectStatePressed;
  mousePressed = 0;
  QdControl *child = getMouseChild();
  return child == nullptr || child->doubleUp(button);
}

void QdGroup::startDrag() {
  if (mousePressed == 0 || (state & kScrollbarTracking) != 0 ||
      getEffectiveTool() != kQdToolNumberBrowse)
    return;
  if (QdControl *child = getMouseChild()) {
    child->startDrag();
    return;
  }
  QdObjectHandle self(this);
  QdObjectSendMessage(this, gNameDragStart);
  if (self.isValid()) gDragSource = this;
}

bool QdGroup::trackMouseChild(int32_t x, int32_t y, bool selectedOnly) {
  if (children == nullptr) return false;
  QdObject *child = static_cast<QdObject *>(children->getPrev());
  // Over the children, the topmost ones the pointer passes by run nothing and are done with
  // here, short of the mouse child, which is let go when it does not take the move.
  if (!selectedOnly) {
    while (true) {
      const QdChunkType type = child->getChunkType();
      if (type >= kQdChunkTypeGroup &&
          (mouseChild.refersTo(child) ||
           !QdControlPassesBy(static_cast<QdControl *>(child), type, x, y)))
        break;
      if (child == children) return false;
      child = static_cast<QdObject *>(child->getPrev());
    }
  }
  // The candidates from there down, each held by a handle, since a handler may delete any of
  // them.
  QdObjectHandleList candidates;
  while (true) {
    candidates.push(child);
    if (child == children) break;
    child = static_cast<QdObject *>(child->getPrev());
  }
  QdObjectHandle found;
  for (QdObjectHandle &candidate : candidates) {
    QdObject *object = candidate.get();
    const QdChunkType type = object != nullptr ? object->getChunkType() : kQdChunkTypeNone;
    if (type < kQdChunkTypeGroup) continue;
    QdControl *control = static_cast<QdControl *>(object);
    QdGroup *nested = type == kQdChunkTypeGroup ? static_cast<QdGroup *>(object) : nullptr;
    bool took = false;
    if (selectedOnly) {
      if (nested != nullptr && nested->trackMouseChild(x, y, true)) {
        // The nested group took the move; the previous mouse child gets no message.
        mouseChild = nested;
        return true;
      }
      if (candidate.isValid() && control->getStateFlag(kQdObjectStateSelected) &&
          control->getHandleAt(x, y) != 0) {
        control->mouseMove(x, y);
        took = true;
      }
    } else {
      took = !QdControlPassesBy(control, type, x, y) && control->mouseMove(x, y);
    }
    if (took && candidate.isValid()) {
      found = candidate;
      break;
    }
    if (selectedOnly || !candidate.isValid() || !mouseChild.refersTo(object)) continue;
    // The old mouse child no longer takes the mouse. A nested group without a live mouse
    // child of its own only forgets it; anything else is told it lost the mouse.
    mouseChild.reset();
    if (nested != nullptr && !nested->mouseChild.isValid())
      nested->clearMouseFocus();
    else
      object->releaseMouseFocus();
  }
  if (!found.isValid()) return false;

  QdObject *taker = found.get();
  QdObject *previous = mouseChild.get();
  bool changed = false;
  if (previous != taker && previous != nullptr) {
    mouseChild = taker;
    changed = true;
    previous->releaseMouseFocus();
  } else if (taker != nullptr && previous != taker) {
    mouseChild = taker;
    changed = true;
  }
  QdObject *now = found.get();
  if (changed && now != nullptr && now->getChunkType() != kQdChunkTypeGroup &&
      (gStackServices->isDragging() || now->getChunkType() != kQdChunkTypeWidget)) {
    QdControl *control = static_cast<QdControl *>(now);
    // A control a drag comes over accepts nothing until its "dragEnter" says so.
    if (gStackServices->isDragging()) gDragAction = 0;
    control->mouseEnter();
    if (found.isValid()) control->mouseMove(x, y);
  }
  return true;
}

void QdGroup::forgetChild(QdControl *child) {
  QdGroup *group = this;
  QdControl *leaving = child;
  while (group != nullptr) {
    if (group->mouseChild.refersTo(leaving)) {
      group->mouseChild.reset();
      group->mousePressed = 0;
    }
    if (group->lastFocusedChild == leaving) group->lastFocusedChild = nullptr;
    if (group->pendingFocusChild == leaving) group->pendingFocusChild = nullptr;
    if (group->keyFocusChild != leaving) return;
    group->state &= ~kQdObjectStateFocused;
    group->keyFocusChild = nullptr;
    // The card's own focus and mouse references come with the card's event handling; a
    // group on a card ends the walk here.
    leaving = group;
    group = QdGroupFromObject(group->getOwner());
  }
}

void QdGroup::hiliteRadioButton(uint32_t cardId, QdControl *button) {
  if (!getFlag(kQdGroupFlagRadioBehavior) || !QdObjectIsRadioButton(button)) return;
  const bool pressedInside = button->getStateFlag(kQdObjectStatePressed) &&
                             QdRectangleContainsPoint(button->rect, lastMouseX, lastMouseY);
  if (!button->getCardHilite(cardId) && !pressedInside) return;
  for (QdObject *child : QdListRange<QdObject>(children))
    if (child != button && QdObjectIsRadioButton(child))
      static_cast<QdControl *>(child)->setCardHilite(cardId, false);
}

QdControl *QdGroup::findHilitedButton(uint32_t cardId) {
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (child->getChunkType() != kQdChunkTypeButton) continue;
    // A button pressed through the group has its hilite in flux.
    if (mousePressed == 1 && mouseChild.refersTo(child)) continue;
    QdControl *button = static_cast<QdControl *>(child);
    if (button->getCardHilite(cardId)) return button;
  }
  return nullptr;
}
