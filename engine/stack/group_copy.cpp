// Copies of groups (clone, duplicate), the group command's adoption of a ring of controls, and
// what deleting a group checks and drops.
#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"

QdObject *gUngroupedGroups = nullptr;
QdGroup *gTemplateGroup = nullptr;

QdGroup::QdGroup(const QdGroup &source, bool keepIds)
    : QdControl(source),
      hScroll(source.hScroll),
      vScroll(source.vScroll),
      scrollbarWidth(source.scrollbarWidth),
      label(source.label),
      contentBounds(source.contentBounds),
      groupFlags(uint8_t(source.groupFlags & kQdGroupClipsToRect)) {
  for (QdObject *child : QdListRange<QdObject>(source.children)) {
    QdControl *control = child->asControl();
    if (control == nullptr) continue;
    QdControl *copy = keepIds && child->getChunkType() == kQdChunkTypeGroup
                          ? static_cast<QdGroup *>(child)->duplicate(false, 0, true, false)
                          : control->clone(false, 0, false);
    // A control class without a copy of its own cannot be copied; the rest still are.
    if (copy == nullptr) continue;
    if (keepIds) copy->id = child->id;
    appendChild(copy);
  }
}

QdControl *QdGroup::clone(bool place, uint32_t placement, bool offset) {
  return duplicate(place, placement, false, offset);
}

QdGroup *QdGroup::duplicate(bool place, uint32_t placement, bool keepIds, bool offset) {
  QdGroup *copy = new QdGroup(*this, keepIds);
  if (!place) return copy;
  copy->placeNew(placement, false);
  QdObjectHandle stack = getStack();
  if (QdObject *s = stack.get())
    if (QdObject *card = gStackServices->findCard(s, 0))
      QdObjectSendMessage(card, QdNAME("newBackground"));
  return copy;
}

void QdGroup::adoptChildren(QdObject *ring, QdObject *owner) {
  QdObject *old_stack = getStack().get();
  QdObject *new_stack = owner != nullptr ? owner->getStack().get() : nullptr;
  if (old_stack != new_stack && new_stack != nullptr)
    id = gStackServices->allocateObjectId(new_stack);
  parent = owner;
  setChildren(ring);
  computeBounds(false);
  placeNew(0, false);
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeCard)
    static_cast<QdCard *>(owner)->setControlLayer(this, layerNumber);
}

bool QdGroup::visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
  for (QdObject *child : QdListRange<QdObject>(children))
    if (!child->visit(options, part, visitor)) return false;
  return true;
}

void QdGroup::removeReferences() {
  // Headless there is no menu bar that a group could stand for.
  for (QdObject *child : QdListRange<QdObject>(children)) child->removeReferences();
  QdControl::removeReferences();
}

bool QdGroup::isDeletableChecking(bool checkCantDelete) {
  if (!QdObject::isDeletable()) return false;
  if (checkCantDelete && getFlag(kQdGroupFlagCantDelete)) {
    QdAutoRef<QdStringRef> long_name;
    if (!formatName(kQdPropertyLongName, &long_name)) long_name.reset();
    gScriptServices->addExecError(347, long_name.get());
    return false;
  }
  for (QdObject *child : QdListRange<QdObject>(children))
    if (!child->isDeletable()) return false;
  return true;
}

bool QdGroup::deleteObject(bool check) {
  if (!isDeletableChecking(check)) return false;
  return QdControl::deleteObject(check);
}
