// A card's layers: the controls it shows in layer order, counted with each group before its
// children, and the operations that put a control on the card, take it off and move it to
// another layer.
#include <vector>

#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"

bool gRelayerGroupedControls = false;

namespace {

// Counts the controls of a tree up to the target; true when it was found.
bool CountUpTo(QdObject *control, const QdObject *target, uint32_t *x_layer) {
  ++*x_layer;
  if (control == target) return true;
  if (control->getChunkType() == kQdChunkTypeGroup)
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children))
      if (CountUpTo(child, target, x_layer)) return true;
  return false;
}

// The control of a tree with the number that *x_left counts down to.
QdObject *FindByLayer(QdObject *control, uint32_t *x_left) {
  if (--*x_left == 0) return control;
  if (control->getChunkType() == kQdChunkTypeGroup)
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children))
      if (QdObject *found = FindByLayer(child, x_left)) return found;
  return nullptr;
}

// The entry after this one, null at the top.
QdCardObjectEntry *NextEntry(QdCardObjectEntry *head, QdCardObjectEntry *entry) {
  QdListNode *next = entry->getNext();
  return next == head ? nullptr : static_cast<QdCardObjectEntry *>(next);
}

}  // namespace

uint32_t QdCard::open() {
  cleanObjectList();
  const uint32_t count = QdObject::open();
  if (count != 1) return count;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control == nullptr) continue;
    control->parent = this;
    // A shared group already open on another card takes this card's fonts.
    if (control->open() > 1 && control->getChunkType() == kQdChunkTypeGroup &&
        control->getFlag(kQdGroupFlagShared) && control->recomputeFonts(font, false))
      control->fontsChanged();
  }
  standingDefaultButton = defaultButton;
  return count;
}

uint32_t QdCard::close() {
  if (openCount == 0) return 0;
  const uint32_t count = QdObject::close();
  if (count != 0) return count;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects))
    if (QdObject *control = resolveEntry(entry)) control->close();
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) entry->control.reset();
  standingDefaultButton.reset();
  defaultButton.reset();
  // A tip shown for the closed card would outlive what it points at.
  gControlServices->tooltipForgetCard(this);
  return count;
}

bool QdCard::visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control != nullptr && !control->visit(options, part, visitor)) return false;
  }
  return true;
}

void QdCard::setSize(uint16_t width, uint16_t height) {
  rect = QdRectangle{0, 0, width, height};
  updateNativeLayerGeometry();
}

void QdCard::replaceEntryId(uint32_t oldId, uint32_t newId) {
  if (QdCardObjectEntry *entry = findEntry(oldId)) {
    entry->controlId = newId;
    entry->control.reset();
    // The entry may now name another control, a background or not.
    backgroundsGeneration = 0;
  }
}

void QdCard::cleanObjectList() {
  std::vector<QdCardObjectEntry *> dead;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    entry->control.reset();
    if (resolveEntry(entry) == nullptr) dead.push_back(entry);
  }
  for (QdCardObjectEntry *entry : dead) deleteEntry(entry);
}

QdCardObjectEntry *QdCard::findEntryForControl(const QdObject *control) const {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects))
    if (resolveEntry(entry) == control) return entry;
  return nullptr;
}

QdObject *QdCard::getControlByLayer(uint32_t layer) {
  if (layer < 1 || layer > 65535) return nullptr;
  uint32_t left = layer;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control == nullptr) continue;
    if (QdObject *found = FindByLayer(control, &left)) return found;
  }
  return nullptr;
}

uint32_t QdCard::getLayerOfControl(const QdObject *control) {
  uint32_t layer = 0;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *top = resolveEntry(entry);
    if (top != nullptr && CountUpTo(top, control, &layer)) return layer;
  }
  return 0;
}

QdObject *QdCard::findControlAtPoint(int32_t x, int32_t y) {
  if (objects != nullptr) {
    QdCardObjectEntry *entry = static_cast<QdCardObjectEntry *>(objects->getPrev());
    while (true) {
      QdObject *top = resolveEntry(entry);
      QdControl *control = top != nullptr ? top->asControl() : nullptr;
      if (control != nullptr) {
        // A control seen on this card counts as this card's.
        if (control->getOwner() == nullptr ||
            control->getOwner()->getChunkType() == kQdChunkTypeStack)
          control->parent = this;
        if (QdControl *found = control->findControlAtPoint(x, y)) return found;
      }
      if (entry == objects) break;
      entry = static_cast<QdCardObjectEntry *>(entry->getPrev());
    }
  }
  return this;
}

void QdCard::appendControl(QdObject *control) {
  control->parent = this;
  appendEntry(control->id, control);
  if (openCount != 0) control->open();
}

bool QdCard::removeControlEntry(QdObject *control) {
  QdCardObjectEntry *entry = findEntryForControl(control);
  if (entry == nullptr) return false;
  deleteEntry(entry);
  if (openCount != 0) {
    if (control->getOpenCount() != 0) control->close();
    if (QdStack *stack = getStackObject()) control->parent = stack;
  }
  return true;
}

void QdCard::addControl(QdObject *control, QdObject *above) {
  QdStack *stack = getStackObject();
  if (stack != nullptr) stack->appendControl(control);
  control->parent = this;
  QdCardObjectEntry *entry = new QdCardObjectEntry;
  entry->controlId = control->id;
  entry->control = control;
  linkEntry(entry, above != nullptr ? findEntryForControl(above) : nullptr);
}

void QdCard::removeControl(QdObject *control) {
  if (QdCardObjectEntry *entry = findEntryForControl(control)) deleteEntry(entry);
  if (QdStack *stack = getStackObject()) stack->removeControl(control);
}

void QdCard::relayerControl(QdObject *control, QdObject *above) {
  QdCardObjectEntry *entry = findEntryForControl(control);
  if (entry == nullptr || control == above) return;
  QdCardObjectEntry *above_entry = above != nullptr ? findEntryForControl(above) : nullptr;
  if (above_entry == NextEntry(objects, entry)) return;
  unlinkEntry(entry);
  linkEntry(entry, above_entry);
}

bool QdCard::setControlLayer(QdObject *control, uint32_t layer) {
  // Controls inside groups keep their place within the group unless the setting lets them
  // leave it; a control of another card is never moved from here.
  QdObject *owner = control->getOwner();
  const bool grouped = owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup;
  if (openCount == 0 ||
      (grouped ? !gRelayerGroupedControls || getLayerOfControl(control) == 0 : owner != this))
    return false;
  QdStack *stack = getStackObject();
  if (stack == nullptr) return false;
  if (grouped) {
    owner->removeControl(control);
  } else {
    // Taking the control out closes it once; opening it first keeps its open count.
    control->open();
    removeControlEntry(control);
    stack->removeControl(control);
  }

  QdObject *m = layer >= 2 ? getControlByLayer(layer - 1) : nullptr;
  QdObject *m_owner = m != nullptr ? m->getOwner() : nullptr;
  if (gRelayerGroupedControls && m != nullptr &&
      (m->getChunkType() == kQdChunkTypeGroup ||
       (m_owner != nullptr && m_owner->getChunkType() == kQdChunkTypeGroup))) {
    // Into a group: the bottom child of a group that has the layer below, else directly above
    // the grouped control that has it.
    QdGroup *target = static_cast<QdGroup *>(m->getChunkType() == kQdChunkTypeGroup ? m : m_owner);
    QdObject *above = target == m                        ? target->children
                      : m->getNext() != target->children ? static_cast<QdObject *>(m->getNext())
                                                         : nullptr;
    target->addControl(control, above);
    if (grouped && owner != target)
      static_cast<QdGroup *>(owner)->forgetChild(control->asControl());
    control->relayerNativeLayer();
    return true;
  }
  if (grouped) static_cast<QdGroup *>(owner)->forgetChild(control->asControl());

  QdCardObjectEntry *entry = new QdCardObjectEntry;
  entry->controlId = control->id;
  entry->control = control;
  if (m == nullptr) {
    linkEntry(entry, layer < 2 ? objects : nullptr);
  } else if (m->getOwner() != this) {
    // m lies inside a group: the control goes next to that group's top-level entry.
    QdCardObjectEntry *group_entry = nullptr;
    for (QdCardObjectEntry *e : QdListRange<QdCardObjectEntry>(objects))
      if (QdObject *top = resolveEntry(e); top != nullptr && top->containsControl(m)) {
        group_entry = e;
        break;
      }
    QdCardObjectEntry *after = group_entry != nullptr ? NextEntry(objects, group_entry) : nullptr;
    if (group_entry == nullptr)
      linkEntry(entry, nullptr);
    else if (after == nullptr || layer < getLayerOfControl(resolveEntry(after)))
      linkEntry(entry, group_entry);
    else
      linkEntry(entry, after);
  } else {
    QdCardObjectEntry *m_entry = findEntryForControl(m);
    linkEntry(entry, NextEntry(objects, m_entry));
  }
  stack->appendControl(control);
  control->parent = this;
  control->relayerNativeLayer();
  return true;
}
