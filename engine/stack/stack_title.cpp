// The title of a stack's window, built again by the update pass while it is marked stale.
#include "engine/stack/dispatch.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"
#include "engine/stack/stack_window_look.h"

namespace {

// Gathers the facts a window title depends on, such as name, mode, card number and edited group,
// has the text built from them, and passes it to the window only when it differs from the last
// one. The stale flag drives this: it stays set until a title has been built, so a closed or
// unnamed stack gets its title on a later pass.
uint32_t CountCards(const QdStack *stack) {
  uint32_t count = 0;
  for (QdCard *card : QdListRange<QdCard>(stack->cards)) count += card != nullptr;
  return count;
}

// The object's name; empty when it has none.
QdStringRef NameText(const QdObject *object) {
  QdNameRef name = object->getName();
  return name != nullptr ? QdNameGetString(name) : kQdEmptyString;
}

}  // namespace

bool QdModeStackTitleIsPlain() {
  return true;
}

void QdStackUpdateTitle(QdStack *stack) {
  if (!stack->getStateFlag(kQdStackStateTitleStale)) return;
  if (stack->getOpenCount() == 0 || stack->window == 0 || stack->getName() == nullptr) return;
  QdStackTitleInput input{};
  input.title = stack->title.get();
  input.name = NameText(stack);
  input.mode = stack->mode;
  input.editingAllowed = gDispatch != nullptr && gDispatch->isEditingAllowed(true);
  input.cardCount = CountCards(stack);
  input.cardNumber = stack->getCardNumber(stack->currentCard);
  input.editedGroup = stack->editedGroup != nullptr ? NameText(stack->editedGroup) : nullptr;
  input.plain = QdModeStackTitleIsPlain();
  QdAutoRef<QdStringRef> title;
  if (!QdStackCreateWindowTitle(input, &title)) return;
  // Cleared only after the text exists; a failed build leaves the flag set and is tried again.
  stack->setStateFlag(false, kQdStackStateTitleStale);
  if (stack->windowTitle && QdStringIsEqualTo(stack->windowTitle, title, kQdStringOptionCompareExact))
    return;
  // Remembered so that the next pass can spare the window an equal title.
  stack->windowTitle = title;
  gStackWindowServices->setWindowTitle(stack, title);
}
