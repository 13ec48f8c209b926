// Walks over a stack: its tree of substacks, the substacks whose windows its window owns,
// compacting the per-card data, and the look-up of a control on a card of the stack that the
// compacting controls ask.
#include "engine/stack/stack_object.h"

bool QdStack::forEachInTree(bool (*callback)(QdStack *stack, void *data), void *data) {
  if (!callback(this, data)) return false;
  for (QdStack *substack : QdListRange<QdStack>(substacks))
    if (!callback(substack, data)) return false;
  return true;
}

bool QdStack::forEachChildWindowStack(bool (*callback)(QdStack *stack, void *data), void *data) {
  for (QdStack *substack : QdListRange<QdStack>(substacks)) {
    if (!substack->parentWindowStack.isValid()) {
      substack->parentWindowStack.reset();
      continue;
    }
    if (substack->parentWindowStack.refersTo(this) && !callback(substack, data)) return false;
  }
  return true;
}

void QdStack::compact() {
  // The edited group's children go back into it first, so they are compacted with it.
  stopEditingGroup();
  // Controls inside groups keep per-card data of their own, so every level is asked.
  for (QdObject *control : QdListRange<QdObject>(controls)) {
    QdObjectForEachInTree(control, [](QdObject *object) {
      if (QdControl *as_control = object->asControl()) as_control->pruneCardData();
    });
  }
  for (QdStack *substack : QdListRange<QdStack>(substacks)) substack->compact();
}

bool QdStack::cardContainsControl(uint32_t cardId, uint32_t controlId) {
  for (QdCard *card : QdListRange<QdCard>(cards))
    if (card->id == cardId) return card->containsControl(controlId);
  if (currentCard != nullptr && currentCard->id == cardId)
    return currentCard->containsControl(controlId);
  return false;
}
