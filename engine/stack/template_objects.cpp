// Start-up's template stack, group and card, and their freeing at shutdown.
#include "engine/stack/template_objects.h"

#include <new>

#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"

QdCard *gTemplateCard = nullptr;

void QdStackTemplatesCreate() {
  QdStackTemplatesDestroy();
  if (QdStack *stack = new (std::nothrow) QdStack) gTemplateStack = stack;
  gTemplateGroup = new (std::nothrow) QdGroup;
  gTemplateCard = new (std::nothrow) QdCard;
}

void QdStackTemplatesDestroy() {
  delete gTemplateStack.get();
  gTemplateStack.reset();
  delete gTemplateGroup;
  gTemplateGroup = nullptr;
  delete gTemplateCard;
  gTemplateCard = nullptr;
}
