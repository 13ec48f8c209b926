// Start-up's template stack, group and card, and their freeing at shutdown.
#include "engine/stack/template_objects.h"

#include <new>
#include <utility>
#include <vector>

#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_object.h"

QdCard *gTemplateCard = nullptr;

namespace {

// The templates made on first use, freed with the others, and the kinds whose library keeps
// its own.
std::vector<std::pair<QdChunkType, QdObject *>> gMadeTemplates;
std::vector<std::pair<QdChunkType, QdObject *(*)()>> gRegisteredTemplates;

}  // namespace

void QdTemplateObjectRegister(QdChunkType type, QdObject *(*get)()) {
  for (auto &entry : gRegisteredTemplates)
    if (entry.first == type) {
      entry.second = get;
      return;
    }
  gRegisteredTemplates.emplace_back(type, get);
}

QdObject *QdTemplateObjectGet(QdChunkType type) {
  switch (type) {
    case kQdChunkTypeStack:
      return gTemplateStack.get();
    case kQdChunkTypeCard:
      return gTemplateCard;
    case kQdChunkTypeGroup:
      return gTemplateGroup;
    default:
      break;
  }
  for (const auto &entry : gRegisteredTemplates)
    if (entry.first == type) return entry.second();
  for (const auto &entry : gMadeTemplates)
    if (entry.first == type) return entry.second;
  const QdRecordClass *record_class = QdRecordClassForChunkType(type);
  if (record_class == nullptr || record_class->create == nullptr || gTemplateCard == nullptr)
    return nullptr;
  QdObject *made = record_class->create();
  if (made != nullptr) gMadeTemplates.emplace_back(type, made);
  return made;
}

void QdStackTemplatesCreate() {
  QdStackTemplatesDestroy();
  if (QdStack *stack = new (std::nothrow) QdStack) gTemplateStack = stack;
  gTemplateGroup = new (std::nothrow) QdGroup;
  gTemplateCard = new (std::nothrow) QdCard;
}

void QdStackTemplatesDestroy() {
  for (auto &entry : gMadeTemplates) delete entry.second;
  gMadeTemplates.clear();
  delete gTemplateStack.get();
  gTemplateStack.reset();
  delete gTemplateGroup;
  gTemplateGroup = nullptr;
  delete gTemplateCard;
  gTemplateCard = nullptr;
}
