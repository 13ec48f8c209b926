// Opening and closing a group with its children, copies of groups (clone, duplicate), the
// group command's adoption of a ring of controls, the children placed, taken out and moved to
// another layer, and what deleting a group checks and drops.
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
  // The copy's bars are its own, embedded as the source's are.
  for (bool vertical : {false, true}) {
    QdControl *bar = source.getScrollbar(vertical);
    QdControl *copy = bar != nullptr ? bar->clone(false, 0, false) : nullptr;
    if (copy == nullptr) continue;
    adoptScrollbar(copy);
    (vertical ? vScrollbar : hScrollbar) = copy;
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
      QdObjectSendMessage(card, gNameNewBackground);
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

namespace {

// Puts the child directly below `above` among the children, or at the top for null.
void InsertChild(QdObject **children, QdObject *child, QdObject *above) {
  QdListNode **list = reinterpret_cast<QdListNode **>(children);
  if (above == nullptr || above->getOwner() != child->getOwner())
    child->appendTo(list);
  else if (above == *children)
    child->insertAtFront(list);
  else
    child->insertBefore(above);
}

}  // namespace

void QdGroup::addControl(QdObject *child, QdObject *above) {
  child->parent = this;
  InsertChild(&children, child, above);
  computeBounds(false);
}

void QdGroup::removeControl(QdObject *child) {
  child->removeFrom(reinterpret_cast<QdListNode **>(&children));
  computeBounds(false);
}

void QdGroup::relayerControl(QdObject *child, QdObject *above) {
  QdListNode *next = child->getNext() != children ? child->getNext() : nullptr;
  if (child == above || next == above) return;
  child->removeFrom(reinterpret_cast<QdListNode **>(&children));
  InsertChild(&children, child, above);
  computeBounds(false);
}

uint32_t QdGroup::open() {
  // Bars the flags ask for and no file held are made closed, to open with the rest.
  if (openCount == 0) makeMissingScrollbars();
  const uint32_t count = QdControl::open();
  for (QdObject *child : QdListRange<QdObject>(children)) child->open();
  // An opened bar may have grown to the look's thickness, which the group then takes.
  placingScrollbars = true;
  if (hScrollbar != nullptr) {
    hScrollbar->open();
    scrollbarWidth = hScrollbar->rect.height;
  }
  if (vScrollbar != nullptr) {
    vScrollbar->open();
    scrollbarWidth = vScrollbar->rect.width;
  }
  placingScrollbars = false;
  if (count == 1) {
    mousePressed = 0;
    keyFocusChild = nullptr;
    lastFocusedChild = nullptr;
    pendingFocusChild = nullptr;
    computeBounds(false);
    layoutScrollbars();
  }
  return count;
}

uint32_t QdGroup::close() {
  if (openCount == 0) return 0;
  for (QdObject *child : QdListRange<QdObject>(children)) child->close();
  for (QdControl *bar : {vScrollbar, hScrollbar})
    if (bar != nullptr && bar->getOpenCount() != 0) bar->close();
  return QdControl::close();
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
