// Drag actions, drop effects and the drop target (see drag_drop.h).
#include "platform/linux-ui/drag_drop.h"

uint32_t QdDragEffectsFromAllowedActions(uint32_t allowed) {
  uint32_t effects = kQdUiDropEffectNone;
  // Move and copy trade values here: allowed 1 becomes effect 2 and allowed 2 becomes effect 1,
  // while link stays 4. Allowed 5 gives 2 | 4 = 6; higher bits are ignored.
  if (allowed & 1) effects |= kQdUiDropEffectMove;
  if (allowed & 2) effects |= kQdUiDropEffectCopy;
  if (allowed & 4) effects |= kQdUiDropEffectLink;
  return effects;
}

uint32_t QdDragActionFromDropResult(bool dropped, uint32_t effect) {
  if (!dropped) return kQdUiDragActionNone;
  if (effect & kQdUiDropEffectMove) return kQdUiDragActionMove;
  if (effect & kQdUiDropEffectCopy) return kQdUiDragActionCopy;
  if (effect & kQdUiDropEffectLink) return kQdUiDragActionLink;
  return kQdUiDragActionNone;
}

uint32_t QdDragEffectWhileOver(uint32_t action, uint32_t offered, uint32_t current) {
  switch (action) {
    case kQdUiDragActionNone:
      return kQdUiDropEffectNone;
    case kQdUiDragActionMove:
      // The copy fallback is not checked against the offer: a move over a source that offers 4
      // alone shows copy.
      return (offered & kQdUiDropEffectMove) ? kQdUiDropEffectMove : kQdUiDropEffectCopy;
    case kQdUiDragActionCopy:
      return kQdUiDropEffectCopy;
    case kQdUiDragActionLink:
      return (offered & kQdUiDropEffectLink) ? kQdUiDropEffectLink : kQdUiDropEffectCopy;
    default:
      return current;
  }
}

uint32_t QdDragEffectOnDrop(uint32_t action, uint32_t current) {
  switch (action) {
    case kQdUiDragActionNone:
      return kQdUiDropEffectNone;
    case kQdUiDragActionMove:
      return kQdUiDropEffectMove;
    case kQdUiDragActionCopy:
      return kQdUiDropEffectCopy;
    case kQdUiDragActionLink:
      return kQdUiDropEffectLink;
    default:
      return current;
  }
}

uint32_t QdUiDropTarget::dragEnter(QdClipboardForeignSource *offer, uint32_t modifiers) {
  // The board gets the offer before the sink is called, so whatever dragEnter runs can already
  // read it.
  board_->setForeignSource(offer);
  ModifierSwap swap(sink_, modifiers);
  sink_->dragEnter(window_);
  return kQdUiDropEffectNone;
}

uint32_t QdUiDropTarget::dragOver(int32_t x, int32_t y, uint32_t modifiers, uint32_t offered,
                                  uint32_t current) {
  ModifierSwap swap(sink_, modifiers);
  // The return value is worked out before swap is destroyed, so dragMove still runs under the
  // drag's modifiers.
  return QdDragEffectWhileOver(sink_->dragMove(window_, x, y), offered, current);
}

void QdUiDropTarget::dragLeave() {
  // The sink hears of the leave while the board still has the offer.
  sink_->dragLeave(window_);
  board_->setForeignSource(nullptr);
}

uint32_t QdUiDropTarget::drop(int32_t x, int32_t y, uint32_t modifiers, uint32_t current) {
  ModifierSwap swap(sink_, modifiers);
  // dragDrop takes no point, so this move supplies it first; the action the move returns is
  // discarded.
  sink_->dragMove(window_, x, y);
  return QdDragEffectOnDrop(sink_->dragDrop(window_), current);
}
