// Grouping, ungrouping, placing and removing groups (see exec_grouping.h).
#include "engine/commands/exec_grouping.h"

#include "engine/commands/exec_objects.h"

namespace {

enum : uint16_t {
  kErrorPlaceShown = 386,
  kErrorPlaceNested = 389,
  kErrorEditCantModify = 569,
  kErrorUngroupNotGroup = 607,
  kErrorRemoveNested = 721,
  kErrorGroupShared = 723,
  kErrorGroupCards = 782,
  kErrorGroupNotOnCard = 796,
};

// The card that shows the control: its owner while that card is open, else the card the
// reference named (or the stack's current card) when it shows the control.
QdCard *CardShowing(QdObject *control, uint32_t cardId) {
  QdObject *owner = control->getOwner();
  if (owner == nullptr) return nullptr;
  if (owner->getChunkType() == kQdChunkTypeCard) return static_cast<QdCard *>(owner);
  if (owner->getChunkType() != kQdChunkTypeStack) return nullptr;
  QdStack *stack = static_cast<QdStack *>(owner);
  QdCard *card = cardId != 0 ? stack->findCardById(cardId) : stack->currentCard;
  return card != nullptr && card->findEntryForControl(control) != nullptr ? card : nullptr;
}

bool IsSharedGroup(const QdObject *object) {
  return object->getChunkType() == kQdChunkTypeGroup &&
         static_cast<const QdGroup *>(object)->isShared();
}

// The group that takes the children: the one ungrouped last, else a copy of the template.
QdGroup *TakeGroup() {
  if (gUngroupedGroups != nullptr)
    return static_cast<QdGroup *>(
        gUngroupedGroups->removeFrom(reinterpret_cast<QdListNode **>(&gUngroupedGroups)));
  if (gTemplateGroup != nullptr)
    return static_cast<QdGroup *>(gTemplateGroup->clone(false, 0, false));
  return new QdGroup;
}

// The control directly above the group on the card, null when the group is on top.
QdObject *ControlAbove(QdCard *card, QdObject *group) {
  QdCardObjectEntry *entry = card->findEntryForControl(group);
  if (entry == nullptr) return nullptr;
  QdListNode *next = entry->getNext();
  if (next == card->objects) return nullptr;
  return card->resolveEntry(static_cast<QdCardObjectEntry *>(next));
}

uint32_t CountCardsShowing(QdStack *stack, const QdObject *group) {
  uint32_t count = 0;
  for (QdCard *card : QdListRange<QdCard>(stack->cards))
    if (card->containsControl(group->id)) ++count;
  return count;
}

// The node after the object in its ring, null when the object is the last.
QdObject *NextInRing(QdObject *ring, QdObject *object) {
  QdObject *next = static_cast<QdObject *>(object->getNext());
  return next == ring ? nullptr : next;
}

// Moves the control, already in the ring, directly before `before` (to the end for null).
void MoveBefore(QdObject **ring, QdObject *control, QdObject *before) {
  QdListNode **list = reinterpret_cast<QdListNode **>(ring);
  control->removeFrom(list);
  if (before == nullptr)
    control->appendTo(list);
  else if (before == *ring)
    control->insertAtFront(list);
  else
    control->insertBefore(before);
}

}  // namespace

void QdExecInterfaceGroupObjects(QdExecContext &ctx, const QdObjectPtr *objects,
                                 uint32_t count) {
  if (count == 0) return;
  QdCard *card = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    QdCard *shown_on = CardShowing(objects[i].object, objects[i].partId);
    if (shown_on == nullptr) {
      ctx.throwError(kErrorGroupNotOnCard);
      return;
    }
    if (IsSharedGroup(objects[i].object)) {
      ctx.throwError(kErrorGroupShared);
      return;
    }
    if (card != nullptr && shown_on != card) {
      ctx.throwError(kErrorGroupCards);
      return;
    }
    card = shown_on;
  }
  QdStack *stack = card->getStackObject();
  if (stack == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  const uint32_t layer = card->getLayerOfControl(objects[0].object);
  QdObject *ring = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    QdObject *control = objects[i].object;
    // The same control named twice joins once.
    if (card->findEntryForControl(control) == nullptr) continue;
    card->removeControlEntry(control);
    stack->removeControl(control);
    control->appendTo(reinterpret_cast<QdListNode **>(&ring));
  }
  QdGroup *group = TakeGroup();
  group->layerNumber = uint16_t(layer != 0 ? layer : 0xFFFF);
  group->adoptChildren(ring, card);
  QdExecInterfacePutLongIdIntoIt(ctx, group);
}

void QdExecInterfaceGroupSelection(QdExecContext &ctx) {
  QdGroup *group = nullptr;
  if (!gSelection.group(ctx.getLine(), ctx.getColumn(), &group)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (group != nullptr)
    QdExecInterfacePutLongIdIntoIt(ctx, group);
  else
    ctx.setIt(kQdEmptyString);
}

void QdExecInterfaceUngroupObject(QdExecContext &ctx, QdObject *object) {
  QdGroup *group = static_cast<QdGroup *>(object);
  QdStack *stack = QdObjectFindStack(group);
  QdCard *card = CardShowing(group, 0);
  if (stack == nullptr || card == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // The children can show on one card only: every other card would lose them.
  if (CountCardsShowing(stack, group) > 1) {
    ctx.throwError(kErrorGroupShared);
    return;
  }
  gSelection.clear(true);
  // The handler of "selectedObjectChanged" may have deleted the group.
  QdObjectHandle held(group);
  if (!held.isValid()) return;
  QdObject *above = ControlAbove(card, group);
  if (!card->removeControlEntry(group)) return;
  // Where the group stood among the stack's controls, taken before it leaves them.
  QdObject *before = NextInRing(stack->controls, group);
  stack->removeControl(group);
  QdObject *ring = group->children;
  group->children = nullptr;
  while (ring != nullptr) {
    QdObject *child = ring;
    child->removeFrom(reinterpret_cast<QdListNode **>(&ring));
    stack->uncacheObject(child);
    QdObject *other = stack->findControlById(child->id);
    // A child whose id another control of the stack took meanwhile gets a new one.
    if (other != nullptr && other != child) child->id = stack->allocateObjectId();
    // Each child takes the group's place on the card, above the ones before it, and in the
    // stack's controls.
    card->addControl(child, above);
    MoveBefore(&stack->controls, child, before);
    if (card->getOpenCount() != 0) child->open();
    gSelection.add(child, false);
  }
  group->parent = stack;
  group->computeBounds(false);
  group->insertAtFront(reinterpret_cast<QdListNode **>(&gUngroupedGroups));
}

void QdExecInterfaceUngroupSelection(QdExecContext &ctx) {
  QdObject *first = gSelection.getFirst();
  if (first == nullptr || first->getChunkType() != kQdChunkTypeGroup) {
    ctx.throwError(kErrorUngroupNotGroup);
    return;
  }
  QdExecInterfaceUngroupObject(ctx, first);
}

void QdExecInterfacePlace(QdExecContext &ctx, QdObject *object, QdObject *target) {
  QdGroup *group = static_cast<QdGroup *>(object);
  QdCard *card = static_cast<QdCard *>(target);
  QdObject *owner = group->getOwner();
  if (owner == nullptr || (owner->getChunkType() != kQdChunkTypeCard &&
                           owner->getChunkType() != kQdChunkTypeStack)) {
    ctx.throwError(kErrorPlaceNested);
    return;
  }
  if (card->getStackObject() != QdObjectFindStack(group) || card->containsControl(group->id)) {
    ctx.throwError(kErrorPlaceShown);
    return;
  }
  if (!group->isShared()) group->setBackground(true);
  group->setFlag(true, kQdGroupFlagShared);
  // A closed card names its controls by id only; an open one owns and shows them.
  if (card->getOpenCount() != 0)
    card->appendControl(group);
  else
    card->appendEntry(group->id);
}

void QdExecInterfaceRemoveGroup(QdExecContext &ctx, QdObject *object, QdObject *target) {
  QdGroup *group = static_cast<QdGroup *>(object);
  QdObject *owner = group->getOwner();
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup) {
    ctx.throwError(kErrorRemoveNested);
    return;
  }
  static_cast<QdCard *>(target)->removeControlEntry(group);
  group->setFlag(true, kQdGroupFlagShared);
}

void QdExecInterfaceStartEditingGroup(QdExecContext &ctx, QdObject *object) {
  QdStack *stack = QdObjectFindStack(object);
  if (stack == nullptr) return;
  if (stack->getCantModify()) {
    ctx.throwError(kErrorEditCantModify);
    return;
  }
  stack->startEditingGroup(static_cast<QdGroup *>(object));
}

void QdExecInterfaceStopEditingDefaultStack(QdExecContext &) {
  if (QdStack *stack = QdStackGetDefault()) stack->stopEditingGroup();
}

void QdExecInterfaceStopEditingGroup(QdExecContext &, QdObject *object) {
  if (QdStack *stack = QdObjectFindStack(object)) stack->stopEditingGroup();
}
