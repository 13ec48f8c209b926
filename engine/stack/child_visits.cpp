// The object visitor's walk into stacks (their cards, controls and substacks, which the object
// model also reaches through the stack services) and a card's walk kept to one card. Cards and
// groups visit their children beside their layers and copies.
#include "engine/stack/stack_object.h"

namespace {

// Whether a card of the stack shows the control in its object list.
bool IsShownByACard(const QdStack *stack, const QdObject *control) {
  for (QdCard *card : QdListRange<QdCard>(stack->cards))
    if (card->containsControl(control->id)) return true;
  return false;
}

}  // namespace

// A visitor's false ends the walk through this stack only: the stack answers true, so a walk
// over several stacks goes on with the next one.
bool QdStack::visitChildren(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
  bool deep = (options & kQdVisitDeep) != 0;
  for (QdCard *card : QdListRange<QdCard>(cards))
    if (!(deep ? card->visit(options, part, visitor) : card->acceptVisitor(visitor))) return true;
  // A deep walk has already met, through the cards, every control a card shows.
  for (QdObject *control : QdListRange<QdObject>(controls)) {
    if (deep && IsShownByACard(this, control)) continue;
    if (!control->visit(options, 0, visitor)) return true;
  }
  if (deep) QdStackVisitSubstacks(this, options, visitor);
  return true;
}

bool QdCard::visit(uint32_t options, uint32_t part, QdObjectVisitor *visitor) {
  if (part != 0 && part != id) return true;
  return QdObject::visit(options, part, visitor);
}

bool QdStackVisitSubstacks(QdObject *stack, uint32_t options, QdObjectVisitor *visitor) {
  if (stack == nullptr || stack->getChunkType() != kQdChunkTypeStack) return true;
  for (QdStack *substack : QdListRange<QdStack>(static_cast<QdStack *>(stack)->substacks))
    if (!substack->visit(options, 0, visitor)) return false;
  return true;
}
