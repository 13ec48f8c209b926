// A group's keyboard focus: the child holding it and the one that held it last, traversal over
// the children without wrapping (the card wraps), and the keys: a tab group takes Tab past
// itself as a whole and moves between its children with the arrows, wrapping round.
#include <vector>

#include "engine/object/object.h"
#include "engine/stack/card.h"
#include "engine/stack/group.h"

namespace {

// Copies the ring into a vector first, so a handler that adds or removes controls while the focus
// moves does not disturb the loop over it. Children that are not controls are left out, so an
// index here is not a position in the ring.
std::vector<QdControl *> Children(const QdGroup *group) {
  std::vector<QdControl *> children;
  for (QdObject *child : QdListRange<QdObject>(group->children))
    if (QdControl *control = child->asControl()) children.push_back(control);
  return children;
}

int IndexOf(const std::vector<QdControl *> &children, const QdControl *child) {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == child) return int(i);
  return -1;
}

}  // namespace

// Goes back to the remembered child if there is one. Otherwise focusNext(true) looks for one: with
// no focused child, moveFocus only records its find in lastFocusedChild, and the second call here
// then focuses it. When no child accepts, the card moves on.
void QdGroup::takeKeyFocus() {
  if (getStateFlag(kQdObjectStateFocused)) return;
  if (QdControl *child = lastFocusedChild) {
    keyFocusChild = child;
    // Set before the child is told, so that a call coming back here returns at once.
    state |= kQdObjectStateFocused;
    child->takeKeyFocus();
    return;
  }
  if (focusNext(true)) {
    if (keyFocusChild == nullptr && lastFocusedChild != nullptr) takeKeyFocus();
    return;
  }
  if (QdObject *card = getCard(0)) card->focusNext(false);
}

bool QdGroup::focusNext(bool fromStart) {
  if (getStateFlag(kQdObjectStateFocused) && getFlag(kQdGroupFlagTabGroupBehavior)) return false;
  if (!getFlag(kQdObjectFlagTraversalOn) || !isShown()) return false;
  // Set while keyDown hands a key to a child: traversal started by that key stays on the child.
  if (pendingFocusChild != nullptr) {
    keyFocusChild = pendingFocusChild;
    return true;
  }
  return moveFocus(true, fromStart);
}

bool QdGroup::focusPrevious(bool fromStart) {
  if (getStateFlag(kQdObjectStateFocused) && getFlag(kQdGroupFlagTabGroupBehavior)) return false;
  if (!getFlag(kQdObjectFlagTraversalOn) || !isShown()) return false;
  return moveFocus(false, fromStart);
}

// Tries the focused child first, so a nested group can advance inside itself before its next
// sibling is asked. With three children, backward from the start tries 2, 1, 0; an unknown focused
// child also starts at the end.
bool QdGroup::moveFocus(bool forward, bool fromStart) {
  const std::vector<QdControl *> children = Children(this);
  const int count = int(children.size());
  int start = fromStart ? -1 : IndexOf(children, keyFocusChild);
  if (start < 0) start = forward ? 0 : count - 1;
  QdObjectHandle self(this);
  for (int i = start; i >= 0 && i < count; i += forward ? 1 : -1) {
    QdControl *child = children[i];
    QdObjectHandle held(child);
    const bool accepts = forward ? child->focusNext(fromStart) : child->focusPrevious(fromStart);
    if (!self.isValid()) return false;
    if (!accepts || !held.isValid()) continue;
    if (keyFocusChild == nullptr) {
      lastFocusedChild = child;
      return true;
    }
    if (child != keyFocusChild) {
      QdControl *old = keyFocusChild;
      // Cleared before the release, so a non-null value afterwards means that the release focused
      // another child.
      keyFocusChild = nullptr;
      old->releaseKeyFocus();
      if (!self.isValid()) return false;
      // A release that focused another child leaves that one focused.
      if (keyFocusChild == nullptr && held.isValid()) {
        keyFocusChild = child;
        child->takeKeyFocus();
      }
      if (forward) state |= kQdObjectStateFocused;
    }
    return true;
  }
  if (!getStateFlag(kQdObjectStateFocused) || keyFocusChild == nullptr) return false;
  QdControl *focused = keyFocusChild;
  keyFocusChild = nullptr;
  focused->releaseKeyFocus();
  if (!self.isValid()) return false;
  if (keyFocusChild != nullptr) return true;
  // Put back so that the group's own releaseKeyFocus still finds the child and remembers it.
  keyFocusChild = focused;
  return false;
}

// The released child is remembered for the next takeKeyFocus. Without a focused child the memory
// is dropped too, so a second call in a row makes the next focus start afresh.
void QdGroup::releaseKeyFocus() {
  if (QdControl *child = keyFocusChild) {
    QdObjectHandle self(this);
    keyFocusChild = nullptr;
    child->releaseKeyFocus();
    if (!self.isValid() || keyFocusChild != nullptr) return;
    lastFocusedChild = child;
    state &= ~kQdObjectStateFocused;
    return;
  }
  state &= ~kQdObjectStateFocused;
  lastFocusedChild = nullptr;
}

// Nested groups search their own children, and each level on the path records its child. A group
// without the target releases its focus, even when a later sibling holds it.
bool QdGroup::setFocusTarget(QdObject *target) {
  if (target == this) return true;
  for (QdControl *child : Children(this)) {
    if (!child->setFocusTarget(target)) continue;
    lastFocusedChild = child;
    return true;
  }
  releaseKeyFocus();
  return false;
}

bool QdGroup::keyDown(QdStringRef text, uint32_t key) {
  if (keyFocusChild == nullptr) keyFocusChild = lastFocusedChild;
  QdControl *child = keyFocusChild;
  if (child == nullptr) return false;
  if (!getFlag(kQdGroupFlagTabGroupBehavior)) return child->keyDown(text, key);
  const bool shift = (gModifierState & kQdModifierShift) != 0;
  switch (key) {
    case kQdKeyTab:
      if (QdObject *card = getCard(0)) shift ? card->focusPrevious(false) : card->focusNext(false);
      return true;
    case kQdKeyLeft:
    case kQdKeyUp:
    case kQdKeyRight:
    case kQdKeyDown: {
      const bool forward = key == kQdKeyRight || key == kQdKeyDown;
      QdObjectHandle self(this);
      // With the flag clear, a failed first pass returns without releasing the focused child, and
      // the second pass wraps round: from the last of three children, Right goes on to index 0.
      state &= ~kQdObjectStateFocused;
      if (!moveFocus(forward, false) && self.isValid()) moveFocus(forward, true);
      if (self.isValid()) state |= kQdObjectStateFocused;
      return true;
    }
    default: {
      QdObjectHandle self(this), held(child);
      pendingFocusChild = child;
      const bool took = child->keyDown(text, key);
      if (!self.isValid()) return took;
      pendingFocusChild = nullptr;
      if (took && held.isValid()) hiliteRadioButton(0, child);
      return took;
    }
  }
}

// Unlike keyDown, does not fall back on the last focused child.
bool QdGroup::keyUp(QdStringRef text, uint32_t key) {
  return keyFocusChild != nullptr && keyFocusChild->keyUp(text, key);
}
