// Pasting a control: it goes onto the current card of the default stack, when that stack's
// window is editable, and under the pointer tool becomes the one selected object.
#include "engine/stack/group.h"
#include "engine/stack/selection.h"
#include "engine/stack/stack_object.h"

namespace {

void ClearIds(QdObject *control) {
  control->id = 0;
  if (control->getChunkType() != kQdChunkTypeGroup) return;
  for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children))
    ClearIds(child);
}

}  // namespace

void QdControlPaste(QdControl *control) {
  QdStack *stack = QdStackGetDefault();
  if (control == nullptr || stack == nullptr || stack->mode != kQdStackModeTopLevelEditable) return;
  QdCard *card = stack->currentCard;
  if (card == nullptr) return;
  control->parent = card;
  // Every control inside takes a new id too, so none repeats one the stack holds.
  ClearIds(control);
  const QdRectangle &r = control->rect;
  // A control whose centre would fall off the card lands in the card's middle.
  if (!QdRectangleContainsPoint(card->rect, r.x + r.width / 2, r.y + r.height / 2))
    control->setRectangle(QdRectangleCenterSize(card->rect, r));
  QdObjectHandle held(control);
  control->placeNew(0, false);
  if (!held.isValid() || control->getOpenCount() == 0 ||
      stack->getEffectiveTool(card) != kQdToolNumberPointer)
    return;
  gSelection.clear(false);
  gSelection.add(control, true);
  if (held.isValid()) control->layerRedrawAll();
}
