// A card's keyboard focus and keys: Tab traversal over the card's controls in layer order
// (groups traverse inside themselves), the focus moved to a given control, keys handed to the
// control with the focus, and the card's step of the message path.
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"

namespace {

// The card's controls from the bottom layer up.
std::vector<QdObjectHandle> BottomUp(const QdCard *card) {
  std::vector<QdObjectHandle> controls;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
    controls.emplace_back(card->resolveEntry(entry));
  return controls;
}

int IndexOf(const std::vector<QdObjectHandle> &controls, const QdObject *control) {
  for (size_t i = 0; i < controls.size(); ++i)
    if (control != nullptr && controls[i].refersTo(control)) return int(i);
  return -1;
}

}  // namespace

QdControl *QdCard::getFocusedControl() const {
  QdObject *control = keyFocus.get();
  return control != nullptr ? control->asControl() : nullptr;
}

QdControl *QdCard::getInnermostFocusedControl() const {
  QdControl *focused = getFocusedControl();
  while (auto *group = dynamic_cast<QdGroup *>(focused)) {
    if (group->getKeyFocusChild() == nullptr) break;
    focused = group->getKeyFocusChild();
  }
  // A control that gave the focus up by itself (selected for editing) no longer holds it.
  return focused != nullptr && focused->getStateFlag(kQdObjectStateFocused) ? focused : nullptr;
}

void QdCard::takeKeyFocus() {
  if (!keyFocus.isValid() && oldKeyFocus.isValid()) {
    keyFocus = oldKeyFocus;
    keyFocus->takeKeyFocus();
  }
  if (!keyFocus.isValid()) focusNext(true);
}

void QdCard::releaseKeyFocus() {
  if (QdObject *control = keyFocus.get()) {
    oldKeyFocus = keyFocus;
    keyFocus.reset();
    control->releaseKeyFocus();
    return;
  }
  QdObjectHandle self(this);
  QdObjectSendMessage(this, gNameFocusOut);
  if (self.isValid()) oldKeyFocus.reset();
}

QdObject *QdCard::getDefaultButton() const {
  return defaultButton.isValid() ? defaultButton.get() : standingDefaultButton.get();
}

void QdCard::forgetButton(const QdObject *button) {
  if (button == nullptr) return;
  if (defaultButton.refersTo(button)) defaultButton.reset();
  if (standingDefaultButton.refersTo(button)) standingDefaultButton.reset();
}

void QdCard::showStandingDefault() {
  QdObject *standing = standingDefaultButton.get();
  if (standing == nullptr || defaultButton.refersTo(standing) || keyFocus.refersTo(standing))
    return;
  if (QdControl *button = standing->asControl())
    button->setDefaultHighlight(!defaultButton.isValid());
}

// One traversal step, forwards or backwards: the first control from the start that accepts
// the focus takes it; a walk that comes round asks the focused control once more from its
// start, so that a group wraps inside itself.
static bool Traverse(QdCard *card, bool forward, bool fromStart) {
  if (card->getOpenCount() == 0) return false;
  if (card->objects == nullptr) {
    card->keyFocus.reset();
    card->oldKeyFocus.reset();
    return false;
  }
  QdObjectHandle self(card);
  std::vector<QdObjectHandle> controls = BottomUp(card);
  const int count = int(controls.size());
  int start = fromStart ? -1 : IndexOf(controls, card->keyFocus.get());
  if (start < 0) start = forward ? 0 : count - 1;
  card->defaultButton.reset();
  for (int step = 0; step < count; ++step) {
    const int index = forward ? (start + step) % count : (start - step + count) % count;
    QdObject *target = controls[index].get();
    if (target == nullptr) continue;
    const bool accepts = forward ? target->focusNext(fromStart) : target->focusPrevious(fromStart);
    if (!self.isValid()) return false;
    if (!accepts || !controls[index].isValid()) continue;
    if (!card->keyFocus.refersTo(target)) {
      if (QdObject *old = card->keyFocus.get()) {
        card->oldKeyFocus = card->keyFocus;
        card->keyFocus.reset();
        old->releaseKeyFocus();
        if (!self.isValid()) return false;
      }
      if (!card->keyFocus.isValid()) card->keyFocus = controls[index];
      if (QdObject *focused = card->keyFocus.get()) focused->takeKeyFocus();
      if (!self.isValid()) return true;
    }
    card->showStandingDefault();
    return true;
  }
  // Round once: the focused control (a group wrapping inside itself) from its start.
  if (QdObject *focused = card->keyFocus.get()) {
    if (forward ? focused->focusNext(true) : focused->focusPrevious(true)) return true;
    if (!self.isValid()) return true;
  }
  if (forward) QdObjectSendMessage(card, gNameFocusIn);
  return true;
}

bool QdCard::focusNext(bool fromStart) {
  return Traverse(this, true, fromStart);
}

bool QdCard::focusPrevious(bool fromStart) {
  return Traverse(this, false, fromStart);
}

void QdCard::focusControl(QdObject *target) {
  if (QdObject *focused = keyFocus.get(); focused != nullptr && focused != target) {
    QdObjectHandle self(this);
    keyFocus.reset();
    focused->releaseKeyFocus();
    if (!self.isValid()) return;
  }
  // The entry may still name the target after it gave the focus up by itself: it takes it again.
  if (keyFocus.refersTo(target) && !target->getStateFlag(kQdObjectStateFocused)) keyFocus.reset();
  if (keyFocus.isValid() || target == nullptr) return;
  QdObjectHandle self(this);
  defaultButton.reset();
  for (QdObjectHandle &held : BottomUp(this)) {
    QdObject *object = held.get();
    QdControl *control = object != nullptr ? object->asControl() : nullptr;
    if (control == nullptr || !control->setFocusTarget(target)) continue;
    keyFocus = held;
    control->takeKeyFocus();
    break;
  }
  if (self.isValid()) showStandingDefault();
}

bool QdCard::keyDown(QdStringRef text, uint32_t key) {
  gControlServices->tooltipClose();
  QdControl *control = getFocusedControl();
  if (control != nullptr && getTool() == kQdToolNumberBrowse) return control->keyDown(text, key);
  return QdObject::keyDown(text, key);
}

bool QdCard::keyUp(QdStringRef text, uint32_t key) {
  QdControl *control = getFocusedControl();
  if (control != nullptr && getTool() == kQdToolNumberBrowse) return control->keyUp(text, key);
  return QdObject::keyUp(text, key);
}

QdExecStatus QdCard::handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                   QdObject *passing) {
  const bool closed = getOpenCount() == 0;
  if (closed) cleanObjectList();
  QdExecStatus status = runOwnHandler(kind, message, parameters);
  return passPastScript(kind, message, parameters, passing, status, closed);
}

QdExecStatus QdCard::passMessageOn(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                   QdObject *passing, QdExecStatus status) {
  // Only an open card's own handlers come first.
  return passPastScript(kind, message, parameters, passing, status, false);
}

QdExecStatus QdCard::passPastScript(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                                    QdObject *passing, QdExecStatus status, bool closed) {
  QdObjectHandle self(this);
  if (passing != nullptr && self.isValid() && QdMessageStatusGoesOn(status)) {
    // The backgrounds behind the card, top down, each without passing it on. The card knows
    // them without looking at its other controls, so a message costs the same on a card of
    // many controls.
    if (hasBackgrounds()) {
      QdObjectHandleList backgrounds;
      collectBackgrounds(passing, &backgrounds);
      for (size_t index = backgrounds.size(); index-- > 0;) {
        QdObject *object = backgrounds[index].get();
        if (object == nullptr) continue;
        status =
            QdMessageStatusAfter(status, object->handleMessage(kind, message, parameters, nullptr));
        if (!self.isValid() || !QdMessageStatusGoesOn(status)) break;
      }
    }
    if (closed && self.isValid())
      for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects))
        entry->control.reset();
  }
  QdObject *owner = self.isValid() ? parent.get() : nullptr;
  if (passing != nullptr && owner != nullptr && QdMessageStatusGoesOn(status))
    status = QdMessageStatusAfter(status, owner->handleMessage(kind, message, parameters, this));
  if (status == kQdExecStatusError && !gErrorObject.isValid() && self.isValid())
    gErrorObject = this;
  return status;
}
