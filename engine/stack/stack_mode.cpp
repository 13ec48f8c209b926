// The installer build's stack factory, copy and save hooks (see stack_mode.h).
#include "engine/stack/stack_mode.h"

#include <new>
#include <utility>

#include "engine/stack/dispatch.h"
#include "engine/stack/stack_object.h"

// Allocates and copies plain stacks without throwing when the allocation fails, and refuses a save
// by comparing the stack with the dispatcher's first.
QdStack *QdModeCreateStack() {
  return new (std::nothrow) QdStack;
}

QdStack *QdModeCopyStack(const QdStack &source) {
  return new (std::nothrow) QdStack(source);
}

bool QdModeCanSaveStack(const QdStack *stack, QdStringRef *r_message) {
  if (gDispatch == nullptr || gDispatch->getStacks() != stack) return true;
  QdStringRef message = nullptr;
  // The exchange releases the caller's old message only once a new one exists; the save is refused
  // either way.
  if (r_message != nullptr && QdStringCreateWithCString("can't save into installer", &message))
    QdValueRelease(std::exchange(*r_message, message));
  return false;
}
