// Making a module usable: dependencies first (a module being made usable that is met again is
// a cycle), then imports, the initializer, the type records and the bytecode check.
#include "vm/machine/module_usable.h"

#include "foundation/foundation.h"
#include "vm/machine/bytecode.h"
#include "vm/machine/instance.h"
#include "vm/machine/runtime_errors.h"

namespace {

// Brings a module to the usable state by working depth first through its dependencies. For each
// dependency the target module is looked up, made usable through the same entry point, matched
// against the module's imports and instantiated; the initializer, type resolution and validation
// follow once that loop is done. Progress is kept in two flag bits on the module, one for finished
// and one for in progress. A failing step ends the attempt with false, and bindings and instances
// already stored stay until a repeated attempt overwrites them.
constexpr const char *kEnd = nullptr;

// The exported definition of a dependency that an import names, followed once when the
// dependency itself imported it.
bool FindExport(QdScriptModule *dependency, QdNameRef name, QdScriptModule **r_module,
                QdScriptDefinition **r_definition) {
  // The first caseless match decides the result: if it is an import that the dependency has not
  // bound, the search ends with false and later entries are not tried. On false the two out
  // parameters are left unset.
  for (uint32_t i = 0; i < dependency->exported_definition_count; i++) {
    const QdScriptExportedDefinition &exported = dependency->exported_definitions[i];
    if (!QdNameIsEqualToCaseless(exported.name, name)) continue;
    QdScriptDefinition *definition = dependency->definitions[exported.index];
    if (definition->kind != kQdScriptDefinitionKindExternal) {
      *r_module = dependency;
      *r_definition = definition;
      return true;
    }
    const auto *external = reinterpret_cast<const QdScriptExternalDefinition *>(definition);
    // One step is enough for a chain of re-exports, because BindImports stores a result that was
    // already followed. If C imports from B something that B imported from A, B's entry names A's
    // module and definition, so C binds straight to A.
    const QdScriptImportedDefinition &imported = dependency->imported_definitions[external->index];
    if (imported.resolved_definition == nullptr) return false;
    *r_module = imported.resolved_module;
    *r_definition = imported.resolved_definition;
    return true;
  }
  return false;
}

// The match is one-way: an import declared as a handler accepts a foreign handler, but one
// declared as a foreign handler does not accept an ordinary handler.
bool ImportKindMatches(uint32_t imported, int32_t found) {
  if (imported == static_cast<uint32_t>(found)) return true;
  return imported == kQdScriptDefinitionKindHandler &&
         found == kQdScriptDefinitionKindForeignHandler;
}

bool BindImports(QdScriptModule *module, uint32_t dependency_index, QdScriptModule *dependency) {
  for (uint32_t i = 0; i < module->imported_definition_count; i++) {
    QdScriptImportedDefinition &imported = module->imported_definitions[i];
    // The import table is shared by all dependencies, so a call binds just the entries that carry
    // its own dependency index.
    if (imported.module != dependency_index) continue;
    QdScriptModule *found_module;
    QdScriptDefinition *found;
    if (!FindExport(dependency, imported.name, &found_module, &found))
      return QdScriptThrowGenericMessage(
          "%{name} not usable - %{dependency}.%{definition} not found", "name", module->name,
          "dependency", dependency->name, "definition", imported.name, kEnd);
    if (!ImportKindMatches(imported.kind, found->kind))
      return QdScriptThrowGenericMessage(
          "%{name} not usable - %{dependency}.%{definition} expected to be %{expected}, but is "
          "%{actual}",
          "name", module->name, "dependency", dependency->name, "definition", imported.name,
          "expected", QdScriptDescribeDefinitionKind(imported.kind), "actual",
          QdScriptDescribeDefinitionKind(static_cast<uint32_t>(found->kind)), kEnd);
    imported.resolved_module = found_module;
    imported.resolved_definition = found;
  }
  return true;
}

bool MakeDependencyUsable(QdScriptModule *module, uint32_t index) {
  QdScriptDependency &dependency = module->dependencies[index];
  QdScriptModule *target;
  if (!QdScriptLookupModule(dependency.name, &target))
    return QdScriptThrowGenericMessage(
        "%{name} not usable - dependent module not found %{dependency}", "name", module->name,
        "dependency", dependency.name, kEnd);
  // Checked before the target is made usable, so that a refused widget module does not have its
  // initializer run from here.
  if (QdScriptIsModuleAWidget(target))
    return QdScriptThrowGenericMessage(
        "%{name} not usable - depends on widget module %{dependency}", "name", module->name,
        "dependency", dependency.name, kEnd);
  if (!QdScriptModuleEnsureUsable(target) || !BindImports(module, index, target)) return false;
  // A repeated attempt replaces the instance an earlier one kept.
  QdScriptInstance *instance;
  // The new instance is made before the old one is released, so a failure here leaves
  // dependency.instance as it was.
  if (!QdScriptModuleCreateInstance(target, &instance)) return false;
  QdScriptReleaseInstance(dependency.instance);
  dependency.instance = instance;
  return true;
}

bool MakeUsable(QdScriptModule *module) {
  for (uint32_t i = 0; i < module->dependency_count; i++)
    if (!MakeDependencyUsable(module, i)) return false;
  // Runs once the loop has bound the imports and stored the instances. It runs again when a later
  // step fails and the attempt is repeated.
  if (module->initializer != nullptr && !module->initializer()) return false;
  return QdScriptModuleResolveTypes(module) && QdScriptModuleValidate(module);
}

}  // namespace

extern "C" {

// If A depends on B and B on A, A is marked, then B, and the call for A finds its mark and raises
// the error; both calls unwind with false and neither module becomes usable.
bool QdScriptModuleEnsureUsable(QdScriptModule *module) {
  if ((module->flags & kQdScriptModuleFlagUsable) != 0) return true;
  if ((module->flags & kQdScriptModuleFlagBeingMadeUsable) != 0) {
    return QdScriptThrowGenericReason("cyclic module dependency");
  }
  module->flags |= kQdScriptModuleFlagBeingMadeUsable;
  bool usable = MakeUsable(module);
  // Cleared on failure as well as success; a mark left behind would make the next attempt report a
  // cycle that does not exist.
  module->flags &= ~static_cast<uint32_t>(kQdScriptModuleFlagBeingMadeUsable);
  if (usable) module->flags |= kQdScriptModuleFlagUsable;
  return usable;
}

bool QdScriptIsModuleUsable(const QdScriptModule *module) {
  return (module->flags & kQdScriptModuleFlagUsable) != 0;
}

QdNameRef QdScriptGetNameOfModule(const QdScriptModule *module) {
  return module->name;
}

bool QdScriptIsModuleALibrary(const QdScriptModule *module) {
  return module->module_kind == kQdScriptModuleKindLibrary;
}

bool QdScriptIsModuleAWidget(const QdScriptModule *module) {
  return module->module_kind == kQdScriptModuleKindWidget;
}

// The kind is the index into the eleven words, so 2 gives "type", 5 and 6 both give "handler", and
// 11 or above falls back to "unknown". A negative kind cast to unsigned is a large number and
// takes the same fallback.
QdStringRef QdScriptDescribeDefinitionKind(uint32_t kind) {
  static const char *const kWords[] = {"unknown",  "external", "type",    "constant",
                                       "variable", "handler",  "handler", "property",
                                       "event",    "syntax",   "group"};
  return QdSTR(kind < sizeof kWords / sizeof kWords[0] ? kWords[kind] : "unknown");
}

}  // extern "C"
