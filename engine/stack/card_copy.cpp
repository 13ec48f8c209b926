// Copies of cards (the new-card, copy and paste machinery), pasting a card read from a blob,
// and the deletion of a card, which keeps the shared groups that other cards may show.
#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_object.h"

namespace {

constexpr uint16_t kExecErrorCantDelete = 347;

bool IsSharedGroup(const QdObject *control) {
  return control->getChunkType() == kQdChunkTypeGroup &&
         static_cast<const QdGroup *>(control)->isShared();
}

void DropCachedHandles(QdCard *card) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
    entry->control.reset();
}

// A control of the new card that joins the stack under a new id.
void JoinStack(QdStack *stack, QdControl *control, QdCardObjectEntry *entry) {
  control->id = stack->allocateObjectId();
  stack->appendControl(control);
  if (control->getChunkType() == kQdChunkTypeGroup)
    static_cast<QdGroup *>(control)->assignChildIds();
  entry->controlId = control->id;
}

}  // namespace

QdCard::QdCard(const QdCard &source) : QdObject(source) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(source.objects))
    appendEntry(entry->controlId);
}

QdCard *QdCard::clone(bool newIds, bool copyControls, QdStack *target) {
  cleanObjectList();
  QdStack *source_stack = getStackObject();
  QdStack *stack = target;
  if (stack == nullptr && gDefaultStack.isValid() &&
      gDefaultStack->getChunkType() == kQdChunkTypeStack)
    stack = static_cast<QdStack *>(gDefaultStack.get());
  QdCard *copy = new QdCard(*this);
  copy->parent = stack;
  if (stack == nullptr) return copy;
  const bool crossing = stack != source_stack;
  if (copyControls) {
    QdCardObjectEntry *mine = copy->objects;
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
      QdCardObjectEntry *slot = mine;
      mine = static_cast<QdCardObjectEntry *>(mine->getNext());
      QdObject *control = resolveEntry(entry);
      QdControl *source = control != nullptr ? control->asControl() : nullptr;
      if (source == nullptr) continue;
      const bool shared = IsSharedGroup(source);
      // Within one stack the copy shows the same shared group.
      if (shared && !crossing) continue;
      QdControl *made = source->clone(false, 0, false);
      if (made == nullptr) continue;
      if (shared || newIds) {
        JoinStack(stack, made, slot);
      } else {
        // Not in any stack yet: the card owns it until it is pasted.
        made->appendTo(reinterpret_cast<QdListNode **>(&copy->blobControls));
      }
      if (crossing) made->parent = copy;
      slot->control = made;
    }
    if (newIds) {
      copy->id = stack->allocateObjectId();
      stack->insertCard(copy);
    }
  } else if (newIds) {
    if (QdCard *current = stack->currentCard) {
      QdObjectHandleList backgrounds;
      current->collectBackgrounds(nullptr, &backgrounds);
      for (QdObjectHandle &background : backgrounds)
        if (QdObject *group = background.get()) copy->appendEntry(group->id);
    }
    copy->id = stack->allocateObjectId();
    stack->insertCard(copy);
  }
  if (openCount == 0) DropCachedHandles(this);
  return copy;
}

namespace {

// Clears the ids inside a group so that the stack gives every descendant a new one.
void ClearChildIds(QdObject *control) {
  if (control->getChunkType() != kQdChunkTypeGroup) return;
  for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children)) {
    child->id = 0;
    ClearChildIds(child);
  }
}

}  // namespace

void QdCard::paste() {
  QdObject *target = gDefaultStack.get();
  if (target == nullptr || target->getChunkType() != kQdChunkTypeStack ||
      target->getFlag(kQdStackFlagCantModify))
    return;
  QdStack *stack = static_cast<QdStack *>(target);
  // Its controls join the stack's own, not the children of a background edited in place.
  stack->stopEditingGroup();
  id = stack->allocateObjectId();
  parent = stack;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *brought = entry->control.get();
    QdControl *control = brought != nullptr ? brought->asControl() : nullptr;
    if (control == nullptr) continue;
    control->removeFrom(reinterpret_cast<QdListNode **>(&blobControls));
    ClearChildIds(control);
    JoinStack(stack, control, entry);
    entry->control = control;
  }
  stack->insertCard(this);
}

bool QdCard::isDeletableChecking(bool checkCantDelete) {
  const bool refused = !QdObject::isDeletable();
  // While a background is edited in place the stack shows a temporary card, and its own
  // cards are put aside.
  QdStack *stack = getStackObject();
  const bool editing = stack != nullptr && stack->editedGroup != nullptr;
  if (!refused && ((checkCantDelete && getFlag(kQdCardFlagCantDelete)) || editing)) {
    QdAutoRef<QdStringRef> long_name;
    if (!formatName(kQdPropertyLongName, &long_name)) long_name.reset();
    gScriptServices->addExecError(kExecErrorCantDelete, long_name.get());
    return false;
  }
  if (refused) return false;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control != nullptr && !IsSharedGroup(control) && !control->isDeletable()) return false;
  }
  return true;
}

bool QdCard::deleteObject(bool check) {
  if (!isDeletableChecking(check)) return false;
  QdStack *stack = getStackObject();
  if (stack == nullptr) return false;
  QdObjectHandle self(this);
  cleanObjectList();
  gSelection.remove(this, true);
  sendCloseControls();
  QdObjectSendMessage(this, QdNAME("closeCard"));
  if (self.isValid()) QdObjectSendMessage(this, QdNAME("deleteCard"));
  // A script of those messages may have deleted the card already.
  if (!self.isValid()) return false;
  QdUndoListClear(&gUndoList);
  setStateFlag(true, kQdObjectStateNoMessages);
  stack->removeCard(this);
  setStateFlag(false, kQdObjectStateNoMessages);
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *control = resolveEntry(entry);
    if (control == nullptr) continue;
    if (IsSharedGroup(control)) {
      QdObject *owner = control->getOwner();
      const bool shown_elsewhere = control->getOpenCount() != 0 && owner != nullptr &&
                                   owner != this && owner->getChunkType() == kQdChunkTypeCard;
      if (!shown_elsewhere) control->parent = stack;
      continue;
    }
    control->removeReferences();
    stack->removeControl(control);
    control->scheduleDeletion(false);
  }
  removeReferences();
  return true;
}
