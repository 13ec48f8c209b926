// The installer build's stack factory and copy hooks (see stack_mode.h).
#include "engine/stack/stack_mode.h"

#include <new>

#include "engine/stack/stack_object.h"

QdStack *QdModeCreateStack() {
  return new (std::nothrow) QdStack;
}

QdStack *QdModeCopyStack(const QdStack &source) {
  return new (std::nothrow) QdStack(source);
}
