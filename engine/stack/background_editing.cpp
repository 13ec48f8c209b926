// Editing a background in place: the stack puts its cards and controls aside and shows the
// group's children alone on a temporary card; stopping puts the children, in the temporary
// card's layer order and with whatever was added meanwhile, back into the group.
#include "engine/stack/selection.h"
#include "engine/stack/stack_object.h"

namespace {

constexpr const char *kTemporaryCardScript =
    "This is not the card script, and all changes to this script\n"
    "will be discarded when you stop editing this background.";

QdListNode **AsRing(QdObject **ring) {
  return reinterpret_cast<QdListNode **>(ring);
}

// The current card opens again, sized to the stack's window.
void ShowCurrentCard(QdStack *stack) {
  QdCard *card = stack->currentCard;
  card->open();
  card->rect =
      QdRectangle{0, 0, stack->rect.width, uint16_t(stack->rect.height + stack->verticalScroll)};
  stack->redrawAll();
}

}  // namespace

void QdStack::startEditingGroup(QdGroup *group) {
  if (getOpenCount() == 0 || group == nullptr || currentCard == nullptr) return;
  if (editedGroup != nullptr) {
    stopEditingGroup();
  } else {
    gSelection.clear(true);
    releaseKeyFocus();
  }
  QdCard *card = currentCard;
  card->close();
  gScreenServices->cancelPendingMessage(card, nullptr, nullptr);
  savedControls = controls;
  savedCards = cards;
  editedGroup = group;
  QdObjectReferencesChanged();
  savedCurrentCard = card;
  uncacheObject(card);

  group->layerNumber = uint16_t(savedCurrentCard->getLayerOfControl(group));
  controls = group->children;
  group->children = nullptr;

  QdCard *temporary = new QdCard;
  cards = nullptr;
  temporary->appendTo(reinterpret_cast<QdListNode **>(&cards));
  currentCard = temporary;
  temporary->parent = this;
  temporary->id = savedCurrentCard->id;
  QdAutoRef<QdStringRef> script;
  if (QdStringCreateWithCString(kTemporaryCardScript, &script)) temporary->setScriptRef(script);
  for (QdObject *control : QdListRange<QdObject>(controls)) temporary->appendControl(control);
  ShowCurrentCard(this);
  setStateFlag(true, kQdStackStateTitleStale);
}

void QdStack::stopEditingGroup() {
  QdGroup *group = editedGroup;
  if (group == nullptr) return;
  gSelection.clear(true);
  QdCard *temporary = currentCard;
  temporary->close();

  // The children go back in the temporary card's layer order.
  temporary->cleanObjectList();
  QdObject *ring = nullptr;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(temporary->objects)) {
    QdObject *control = temporary->resolveEntry(entry);
    if (control == nullptr) continue;
    control->removeFrom(AsRing(&controls));
    control->appendTo(AsRing(&ring));
  }
  // Anything the card did not show stays with the group as well, above the rest.
  while (controls != nullptr) controls->removeFrom(AsRing(&controls))->appendTo(AsRing(&ring));
  group->setChildren(ring);
  group->computeBounds(false);

  controls = savedControls;
  cards = savedCards;
  currentCard = savedCurrentCard;
  editedGroup = nullptr;
  QdObjectReferencesChanged();
  savedControls = nullptr;
  savedCards = nullptr;
  savedCurrentCard = nullptr;
  uncacheObject(temporary);
  ShowCurrentCard(this);

  // The temporary card's entries name the group's children, which it must not take along.
  while (temporary->objects != nullptr) temporary->deleteEntry(temporary->objects);
  temporary->removeReferences();
  temporary->scheduleDeletion(false);
  takeKeyFocus();
  setStateFlag(true, kQdStackStateTitleStale);
  if (getEffectiveTool(currentCard) == kQdToolNumberPointer &&
      mode == kQdStackModeTopLevelEditable && group->isSelectable(false))
    gSelection.add(group, true);
}
