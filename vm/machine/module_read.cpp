// Reading modules: the four-byte header, the pickled record with its indices checked, the list
// of loaded modules (names reserved caselessly while loaded), look-up by name (which reads a
// compiled-in module the first time its name is asked for) and destruction.
#include "foundation/foundation.h"
#include "vm/machine/bytecode.h"
#include "vm/machine/foreign_call.h"
#include "vm/machine/instance.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/module.h"
#include "vm/machine/module_check.h"
#include "vm/machine/runtime_errors.h"

namespace {

QdScriptModule *gScriptModules = nullptr;

void Unlink(QdScriptModule *module) {
  for (QdScriptModule **link = &gScriptModules; *link != nullptr; link = &(*link)->next_module) {
    if (*link != module) continue;
    *link = module->next_module;
    module->next_module = nullptr;
    return;
  }
}

// Frees a module that never joined the loaded list: its fields, then the object.
void DiscardUnlinked(QdScriptModule *module) {
  QdScriptReleaseModuleFields(module);
  QdMemoryDeallocate(module);
}

bool ReadHeader(QdStreamRef stream) {
  uint8_t header[4];
  if (!QdStreamRead(stream, header, sizeof header)) return false;
  if (header[0] != 'Z' || header[1] != 'T') return QdScriptThrowGenericReason("not a module");
  if (header[2] != 2 || header[3] != 0)
    return QdScriptThrowGenericReason("module format not supported");
  return true;
}

}  // namespace

extern "C" {

bool QdScriptReadModule(QdStreamRef stream, QdScriptModule **r_module) {
  if (!ReadHeader(stream)) return false;
  QdScriptObject *object;
  if (!QdScriptCreateObject(kQdScriptObjectKindModule, sizeof(QdScriptModule), &object))
    return false;
  QdScriptModule *module = reinterpret_cast<QdScriptModule *>(object);
  if (!QdScriptReadModuleFields(stream, module) || !QdScriptModuleHasValidIndices(module)) {
    DiscardUnlinked(module);
    return QdErrorIsPending() ? false : QdScriptThrowGenericReason("error reading module");
  }
  QdScriptModule *loaded;
  if (QdScriptLookupModule(module->name, &loaded)) {
    DiscardUnlinked(module);
    return QdScriptThrowGenericReason("module already loaded");
  }
  module->next_module = gScriptModules;
  gScriptModules = module;
  *r_module = module;
  return true;
}

bool QdScriptPeekModule(const uint8_t *bytes, size_t size, uint32_t *r_kind, QdNameRef *r_name) {
  QdAutoRef<QdStreamRef> stream;
  if (!QdMemoryInputStreamCreate(bytes, size, &stream) || !ReadHeader(stream)) return false;
  QdScriptModule heading = {};
  if (!QdScriptReadModuleHeading(stream, &heading)) return false;
  *r_kind = heading.module_kind;
  *r_name = heading.name;
  return true;
}

bool QdScriptCreateModuleFromData(QdDataRef data, QdScriptModule **r_module) {
  QdAutoRef<QdStreamRef> stream;
  if (!QdMemoryInputStreamCreate(QdDataGetBytePtr(data), QdDataGetLength(data), &stream))
    return false;
  return QdScriptReadModule(stream, r_module);
}

bool QdScriptCreateModulesFromStream(QdStreamRef stream,
                                     QdAutoScriptObjectRefArrayBase *r_modules) {
  for (;;) {
    QdScriptModule *module;
    if (!QdScriptReadModule(stream, &module)) return false;
    bool kept = r_modules->push(&module->base);
    QdScriptReleaseModule(module);
    uint64_t remaining;
    if (!kept || !QdStreamGetAvailableForRead(stream, &remaining)) return false;
    if (remaining == 0) return true;
  }
}

bool QdScriptCreateModulesFromData(QdDataRef data, QdAutoScriptObjectRefArrayBase *r_modules) {
  QdAutoRef<QdStreamRef> stream;
  if (!QdMemoryInputStreamCreate(QdDataGetBytePtr(data), QdDataGetLength(data), &stream))
    return false;
  return QdScriptCreateModulesFromStream(stream, r_modules);
}

bool QdScriptLookupModule(QdNameRef name, QdScriptModule **r_module) {
  for (QdScriptModule *module = gScriptModules; module != nullptr; module = module->next_module) {
    if (!QdNameIsEqualToCaseless(module->name, name)) continue;
    *r_module = module;
    return true;
  }
  return QdScriptReadBuiltinModuleNamed(name, r_module);
}

void QdScriptDestroyModule(QdScriptModule *module) {
  if (module->finalizer != nullptr) module->finalizer();
  for (uint32_t i = 0; i < module->dependency_count; i++) {
    QdScriptReleaseInstance(module->dependencies[i].instance);
    module->dependencies[i].instance = nullptr;
  }
  for (uint32_t i = 0; i < module->type_count; i++) {
    QdValueRelease(module->types[i]->type_info);
    module->types[i]->type_info = nullptr;
  }
  for (uint32_t i = 0; i < module->definition_count; i++) {
    if (module->definitions[i]->kind != kQdScriptDefinitionKindForeignHandler) continue;
    auto *foreign = reinterpret_cast<QdScriptForeignHandlerDefinition *>(module->definitions[i]);
    QdValueRelease(foreign->java_class_name);
    foreign->java_class_name = nullptr;
    QdScriptDestroyForeignCallPlan(foreign->call_plan);
    foreign->call_plan = nullptr;
  }
  Unlink(module);
  QdScriptModuleReleaseDecodedHandlers(module);
  QdValueRelease(module->library_cache);
  module->library_cache = nullptr;
  QdScriptReleaseModuleFields(module);
}

}  // extern "C"
