// A group's mouse child (the child under the mouse, which gets the enter and leave messages),
// the focus references a group and the groups above it drop when a child leaves, and radio
// behaviour among the group's radio-style buttons.
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/group.h"
#include "graphics/graphics.h"

namespace {

constexpr uint32_t kQdControlStateScrollbarTracking = 0x4000 | 0x8000;

QdGroup *AsGroup(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeGroup
             ? static_cast<QdGroup *>(object)
             : nullptr;
}

// Selection handles are drawn and hit by the editing tools of the display; headless no handle
// lies under the pointer.
bool HandleUnderPoint(QdControl *, int32_t, int32_t) {
  return false;
}

}  // namespace

QdControl *QdGroup::getMouseChild() const {
  QdObject *child = mouseChild.get();
  return child != nullptr && child->isControl() ? static_cast<QdControl *>(child) : nullptr;
}

void QdGroup::clearMouseFocus() {
  mousePressed = 0;
  mouseChild.reset();
  state &= ~(kQdObjectStatePressed | kQdControlStateScrollbarTracking);
}

bool QdGroup::mouseMove(int32_t x, int32_t y) {
  // While the group announces its own new rectangle, moves get the plain control behaviour.
  if (getStateFlag(kQdGroupStateRecomputing)) return QdControl::mouseMove(x, y);
  lastMouseX = int16_t(x);
  lastMouseY = int16_t(y);
  return trackMouseChild(x, y, false);
}

void QdGroup::releaseMouseFocus() {
  QdObjectHandle child = mouseChild;
  clearMouseFocus();
  if (QdObject *object = child.get()) object->releaseMouseFocus();
}

bool QdGroup::trackMouseChild(int32_t x, int32_t y, bool selectedOnly) {
  if (children == nullptr) return false;
  // The candidates from the topmost child down, each held by a handle, since a handler may
  // delete any of them.
  std::vector<QdObjectHandle> candidates;
  QdObject *child = static_cast<QdObject *>(children->getPrev());
  while (true) {
    candidates.emplace_back(child);
    if (child == children) break;
    child = static_cast<QdObject *>(child->getPrev());
  }
  QdObjectHandle found;
  for (QdObjectHandle &candidate : candidates) {
    QdObject *object = candidate.get();
    if (object == nullptr || !object->isControl()) continue;
    QdControl *control = static_cast<QdControl *>(object);
    bool took = false;
    if (selectedOnly) {
      QdGroup *nested = AsGroup(control);
      if (nested != nullptr && nested->trackMouseChild(x, y, true)) {
        // The nested group took the move; the previous mouse child gets no message.
        mouseChild = nested;
        return true;
      }
      if (candidate.isValid() && control->getStateFlag(kQdObjectStateSelected) &&
          HandleUnderPoint(control, x, y)) {
        control->mouseMove(x, y);
        took = true;
      }
    } else {
      took = control->mouseMove(x, y);
    }
    if (took && candidate.isValid()) {
      found = candidate;
      break;
    }
    if (selectedOnly || !candidate.isValid() || !mouseChild.refersTo(object)) continue;
    // The old mouse child no longer takes the mouse. A nested group without a live mouse
    // child of its own only forgets it; anything else is told it lost the mouse.
    QdGroup *nested = AsGroup(object);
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
    group = AsGroup(group->getOwner());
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
