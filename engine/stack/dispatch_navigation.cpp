// What opening, closing and navigation ask of the dispatcher: the open-stack list kept in
// window order, the stack's external libraries loaded when it opens (they stay while its window
// does), and stacks found by name or id beyond the asking stack's own tree.
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"

void QdStackNoteOpened(QdStack *stack) {
  gOpenStacks.add(stack);
  gOpenStacks.updateWindowEnabling(nullptr);
  stack->loadExternals();
}

void QdStackNoteClosed(QdStack *stack) {
  gOpenStacks.remove(stack);
  gOpenStacks.updateWindowEnabling(stack);
}

bool QdStackIsEditingAllowed() {
  return gDispatch == nullptr || gDispatch->isEditingAllowed(true);
}

QdStack *QdStackFindByName(QdStack *from, QdStringRef name) {
  QdAutoRef<QdNameRef> stack_name;
  if (name == nullptr || !QdNameCreate(name, &stack_name)) return nullptr;
  if (from != nullptr)
    if (QdStack *own = from->findSubstackByName(stack_name)) return own;
  return gDispatch != nullptr ? gDispatch->findStackByName(stack_name, from) : nullptr;
}

QdStack *QdStackFindById(QdStack *from, uint32_t id) {
  if (gDispatch != nullptr) return gDispatch->findStackById(id);
  if (from == nullptr) return nullptr;
  from = from->getMainStack();
  if (from->id == id) return from;
  for (QdStack *substack : QdListRange<QdStack>(from->substacks))
    if (substack->id == id) return substack;
  return nullptr;
}
