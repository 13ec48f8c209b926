// Relayering controls (see exec_layers.h). A control's layer is its place in its container's
// list: a card's entries or a group's children, the first being the bottom.
#include "engine/commands/exec_layers.h"

namespace {

// These are thrown by checks that run before any list is changed, so a refused relayer leaves both
// containers as they were.
enum : uint16_t {
  kErrorRelayerTargetKind = 767,
  kErrorRelayerNoLayer = 768,
  kErrorRelayerNotControl = 770,
  kErrorRelayerAcross = 771,
  kErrorRelayerTargetNotControl = 774,
  kErrorRelayerIntoItself = 775,
};

bool IsContainer(const QdObject *object) {
  const QdChunkType type = object->getChunkType();
  return type == kQdChunkTypeCard || type == kQdChunkTypeGroup;
}

// The control that lies directly above `control` in its container, null when it is the top.
QdObject *NextInContainer(QdObject *container, QdObject *control) {
  // A group's children form a ring, so the top one's next is the bottom one again. With children
  // A, B, C, the next of B is C, while the next of C is A, the head, and the answer is null.
  if (container->getChunkType() == kQdChunkTypeGroup) {
    QdListNode *next = control->getNext();
    return next != static_cast<QdGroup *>(container)->children ? static_cast<QdObject *>(next)
                                                               : nullptr;
  }
  QdCard *card = static_cast<QdCard *>(container);
  // A card lists entries that refer to controls, not the controls themselves, so the walk goes
  // from the control to its entry, along the ring, and back through resolveEntry.
  QdCardObjectEntry *entry = card->findEntryForControl(control);
  if (entry == nullptr) return nullptr;
  QdListNode *next = entry->getNext();
  return next != card->objects ? card->resolveEntry(static_cast<QdCardObjectEntry *>(next))
                               : nullptr;
}

// The bottom control of the container, null when it holds none.
QdObject *FirstInContainer(QdObject *container) {
  if (container->getChunkType() == kQdChunkTypeGroup)
    return static_cast<QdGroup *>(container)->children;
  QdCard *card = static_cast<QdCard *>(container);
  return card->objects != nullptr ? card->resolveEntry(card->objects) : nullptr;
}

}  // namespace

// The layer number is looked up on the card of the moved object, and the control found there
// becomes the target. The kind is checked before the cast because getCard may answer something
// that is not a card.
void QdExecInterfaceRelayerRelativeToLayer(QdExecContext &ctx, uint32_t relation,
                                           const QdObjectPtr &object, uint32_t layer) {
  QdObject *card = object.object->getCard(object.partId);
  QdObject *target = card != nullptr && card->getChunkType() == kQdChunkTypeCard
                         ? static_cast<QdCard *>(card)->getControlByLayer(layer)
                         : nullptr;
  if (target == nullptr) {
    ctx.throwError(kErrorRelayerNoLayer);
    return;
  }
  QdExecInterfaceRelayerControl(ctx, relation, object, target);
}

void QdExecInterfaceRelayerRelativeToControl(QdExecContext &ctx, uint32_t relation,
                                             const QdObjectPtr &object, QdObject *target) {
  QdExecInterfaceRelayerControl(ctx, relation, object, target);
}

// The object's present container becomes the target, which suits the front and back relations;
// RelayerControl refuses a container that is not a control for the others.
void QdExecInterfaceRelayerRelativeToOwner(QdExecContext &ctx, uint32_t relation,
                                           const QdObjectPtr &object) {
  QdObject *owner = object.object->getOwner();
  // A control of a closed card is owned by its stack; the card is its container then.
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeStack)
    owner = object.object->getCard(object.partId);
  if (owner == nullptr) {
    ctx.throwError(kErrorRelayerTargetKind);
    return;
  }
  QdExecInterfaceRelayerControl(ctx, relation, object, owner);
}

// Works in three stages: check the kinds and the card, turn the relation into the control that is
// to lie directly above the moved one, then move within one list or across two.
void QdExecInterfaceRelayerControl(QdExecContext &ctx, uint32_t relation,
                                   const QdObjectPtr &object, QdObject *target) {
  QdObject *moved = object.object;
  if (!moved->isControl()) {
    ctx.throwError(kErrorRelayerNotControl);
    return;
  }
  QdObject *found = moved->getCard(object.partId);
  QdCard *card = found != nullptr && found->getChunkType() == kQdChunkTypeCard
                     ? static_cast<QdCard *>(found)
                     : nullptr;
  // Front and back name a container as target; the other relations name a control to sit beside.
  const bool to_end = relation == kQdRelayerFront || relation == kQdRelayerBack;
  if (to_end ? !IsContainer(target) : !target->isControl()) {
    ctx.throwError(to_end ? kErrorRelayerTargetKind : kErrorRelayerTargetNotControl);
    return;
  }
  // A layer of 0 means the card does not hold the target. The card itself has no layer among its
  // controls, so it is accepted separately.
  const bool on_card = card != nullptr && (target == card || card->getLayerOfControl(target) != 0);
  if (card == nullptr || QdObjectFindStack(moved) != QdObjectFindStack(target) || !on_card) {
    ctx.throwError(kErrorRelayerAcross);
    return;
  }
  QdObject *container = to_end ? target : target->getOwner();
  // A control of a closed card has its stack as owner: its card holds its entry.
  if (container == nullptr || container->getChunkType() == kQdChunkTypeStack) container = card;
  // Null stands for the top of the container. With A, B, C from bottom to top, moving A after B
  // makes C the one above and gives B, A, C; moving C before B makes B the one above and gives A,
  // C, B.
  QdObject *above = nullptr;
  switch (relation) {
    case kQdRelayerBack:
      // In an empty container this is null, where bottom and top are the same place.
      above = FirstInContainer(container);
      break;
    case kQdRelayerFront:
      above = nullptr;
      break;
    case kQdRelayerAfter:
      above = NextInContainer(container, target);
      break;
    // Before, and also any relation not named above, puts the moved control directly beneath the
    // target.
    default:
      above = target;
      break;
  }
  if (container->getChunkType() == kQdChunkTypeGroup) {
    // Walks outward from the destination through its enclosing groups. Meeting the moved control
    // means a group would land inside itself, for example when it is placed before one of its own
    // children.
    for (QdObject *enclosing = container;
         enclosing != nullptr && enclosing->getChunkType() == kQdChunkTypeGroup;
         enclosing = enclosing->getOwner()) {
      if (enclosing == moved) {
        ctx.throwError(kErrorRelayerIntoItself);
        return;
      }
    }
  }
  // Needs the same swap of stack for card as the destination had, or a move within one closed card
  // would look like a move between containers.
  QdObject *from = moved->getOwner();
  if (from == nullptr || from->getChunkType() == kQdChunkTypeStack) from = card;
  if (from == container) {
    // When the one above is the moved control itself, it is already in place, as when B goes after
    // A in A, B. It cannot serve as its own position mark, so the list is left alone.
    if (above != moved) container->relayerControl(moved, above);
  } else {
    // Removal comes first, so the control is never in two lists. The one above belongs to the
    // other container, so it remains a usable position.
    from->removeControl(moved);
    container->addControl(moved, above);
  }
  moved->markPropertyChanged(kQdPropertyIdLayer);
}
