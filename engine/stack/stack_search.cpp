// Finding stacks by name: the loaded main stacks and their substacks first.
#include "engine/stack/dispatch.h"

QdStack *QdDispatch::findStackByName(QdNameRef stackName) {
  return findLoadedStackByName(stackName);
}
