// The stack commands' interface routines (see exec_interface.h).
#include "engine/commands/exec_interface.h"

#include "engine/stack/stack.h"

void QdExecInterfaceCompact(QdExecContext &, QdObject *stack) {
  if (QdStack *target = stack != nullptr ? stack->asStack() : nullptr) target->compact();
}
