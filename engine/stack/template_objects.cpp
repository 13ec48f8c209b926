// Start-up's template stack, group and card, and their freeing at shutdown.
#include "engine/stack/template_objects.h"

#include <new>
#include <utility>
#include <vector>

#include "engine/stack/card.h"
#include "engine/stack/group.h"
#include "engine/stack/record_class.h"
#include "engine/stack/stack_object.h"

// Owns the default objects that new objects are copied from, and finds the one for a chunk type.
// Stack, card and group have fixed globals made together at start-up; other kinds come from a
// library's registered getter, or else from a default object built on first request and cached.
// Resetting a cached kind just deletes it, so the next request builds a fresh one. A pointer from
// QdTemplateObjectGet therefore lasts only until a reset or QdStackTemplatesDestroy.
QdCard *gTemplateCard = nullptr;

namespace {

// The templates made on first use, freed with the others, and the kinds whose library keeps
// its own.
std::vector<std::pair<QdChunkType, QdObject *>> gMadeTemplates;
struct RegisteredTemplate {
  QdChunkType type;
  QdObject *(*get)();
  void (*reset)();
};
std::vector<RegisteredTemplate> gRegisteredTemplates;

}  // namespace

void QdTemplateObjectRegister(QdChunkType type, QdObject *(*get)(), void (*reset)()) {
  // Registering a type again overwrites its entry, so each type has one at most. A default already
  // cached for the type stays until it is freed, but lookups no longer reach it.
  for (RegisteredTemplate &entry : gRegisteredTemplates)
    if (entry.type == type) {
      entry.get = get;
      entry.reset = reset;
      return;
    }
  gRegisteredTemplates.push_back({type, get, reset});
}

bool QdTemplateObjectReset(QdChunkType type) {
  for (const RegisteredTemplate &entry : gRegisteredTemplates)
    if (entry.type == type) {
      // A library that gave no reset function keeps its template, and the caller is told false.
      if (entry.reset == nullptr) return false;
      entry.reset();
      return true;
    }
  const QdRecordClass *record_class = QdRecordClassForChunkType(type);
  if (record_class == nullptr || record_class->create == nullptr) return false;
  // New objects copy the template, never hold it: the next one asked for is made afresh.
  for (auto it = gMadeTemplates.begin(); it != gMadeTemplates.end(); ++it)
    if (it->first == type) {
      delete it->second;
      gMadeTemplates.erase(it);
      break;
    }
  // Also true when nothing was cached, since the next request builds a default anyway.
  return true;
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
  for (const RegisteredTemplate &entry : gRegisteredTemplates)
    if (entry.type == type) return entry.get();
  for (const auto &entry : gMadeTemplates)
    if (entry.first == type) return entry.second;
  const QdRecordClass *record_class = QdRecordClassForChunkType(type);
  // The template card doubles as the sign that start-up has run: without it no default is built,
  // which also holds after QdStackTemplatesDestroy.
  if (record_class == nullptr || record_class->create == nullptr || gTemplateCard == nullptr)
    return nullptr;
  QdObject *made = record_class->create();
  // A failed creation is not cached, so a later request tries again.
  if (made != nullptr) gMadeTemplates.emplace_back(type, made);
  return made;
}

void QdStackTemplatesCreate() {
  // Frees any earlier set first, so a repeated call replaces the templates instead of leaking
  // them.
  QdStackTemplatesDestroy();
  if (QdStack *stack = new (std::nothrow) QdStack) gTemplateStack = stack;
  gTemplateGroup = new (std::nothrow) QdGroup;
  gTemplateCard = new (std::nothrow) QdCard;
}

void QdStackTemplatesDestroy() {
  for (auto &entry : gMadeTemplates) delete entry.second;
  gMadeTemplates.clear();
  // The handle does not free its stack, so the object is deleted explicitly and the handle emptied
  // afterwards.
  delete gTemplateStack.get();
  gTemplateStack.reset();
  delete gTemplateGroup;
  gTemplateGroup = nullptr;
  delete gTemplateCard;
  gTemplateCard = nullptr;
}
