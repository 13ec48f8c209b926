// Queries of a module's exported definitions and their types.
#include "vm/machine/module_queries.h"

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/module_usable.h"

namespace {

// The exported names whose definitions are of the kind, in export order.
bool ListExportedNames(QdScriptModule *module, int32_t kind, QdProperListRef *r_names) {
  QdAutoRef<QdProperListRef> names;
  if (!QdProperListCreateMutable(&names)) return false;
  for (uint32_t i = 0; i < module->exported_definition_count; i++) {
    const QdScriptExportedDefinition &exported = module->exported_definitions[i];
    if (module->definitions[exported.index]->kind != kind) continue;
    if (!QdProperListPushElementOntoBack(names, exported.name)) return false;
  }
  return QdProperListCopyAndRelease(names.take(), r_names);
}

bool FindUsable(QdScriptModule *module, QdNameRef name,
                bool (*lookup)(QdScriptModule *, QdNameRef, QdScriptDefinition **),
                QdScriptDefinition **r_definition) {
  return QdScriptIsModuleUsable(module) && lookup(module, name, r_definition);
}

// The definition an accessor index (a definition index plus one) names, or null.
const QdScriptDefinition *Accessor(const QdScriptModule *module, uint32_t accessor) {
  return accessor == 0 ? nullptr : module->definitions[accessor - 1];
}

}  // namespace

extern "C" {

bool QdScriptListDependencyNamesOfModule(QdScriptModule *module, QdProperListRef *r_names) {
  QdAutoRef<QdProperListRef> names;
  if (!QdProperListCreateMutable(&names)) return false;
  for (uint32_t i = 0; i < module->dependency_count; i++)
    if (!QdProperListPushElementOntoBack(names, module->dependencies[i].name)) return false;
  return QdProperListCopyAndRelease(names.take(), r_names);
}

bool QdScriptListConstantNamesOfModule(QdScriptModule *module, QdProperListRef *r_names) {
  return ListExportedNames(module, kQdScriptDefinitionKindConstant, r_names);
}

bool QdScriptQueryConstantOfModule(QdScriptModule *module, QdNameRef name, QdValueRef *r_value) {
  QdScriptDefinition *definition;
  if (!FindUsable(module, name, QdScriptLookupConstantDefinition, &definition)) return false;
  *r_value = module->values[reinterpret_cast<QdScriptConstantDefinition *>(definition)->value];
  return true;
}

bool QdScriptListPropertyNamesOfModule(QdScriptModule *module, QdProperListRef *r_names) {
  return ListExportedNames(module, kQdScriptDefinitionKindProperty, r_names);
}

bool QdScriptQueryPropertyOfModule(QdScriptModule *module, QdNameRef name,
                                   QdTypeInfoRef *r_getter_type, QdTypeInfoRef *r_setter_type) {
  QdScriptDefinition *definition;
  if (!FindUsable(module, name, QdScriptLookupPropertyDefinition, &definition)) return false;
  const auto *property = reinterpret_cast<QdScriptPropertyDefinition *>(definition);
  const QdScriptDefinition *getter = Accessor(module, property->getter);
  const QdScriptDefinition *setter = Accessor(module, property->setter);
  *r_getter_type = nullptr;
  *r_setter_type = nullptr;
  if (getter != nullptr)
    *r_getter_type = getter->kind == kQdScriptDefinitionKindVariable
                         ? QdScriptGetTypeOfDefinition(module, getter)
                         : QdScriptGetReturnTypeOfHandler(module, getter);
  if (setter != nullptr)
    *r_setter_type = setter->kind == kQdScriptDefinitionKindVariable
                         ? QdScriptGetTypeOfDefinition(module, setter)
                         : QdScriptGetTypeOfParameter(module, setter, 0);
  return true;
}

bool QdScriptListEventNamesOfModule(QdScriptModule *module, QdProperListRef *r_names) {
  return ListExportedNames(module, kQdScriptDefinitionKindEvent, r_names);
}

bool QdScriptQueryEventOfModule(QdScriptModule *module, QdNameRef name, QdTypeInfoRef *r_type) {
  QdScriptDefinition *definition;
  if (!FindUsable(module, name, QdScriptLookupEventDefinition, &definition)) return false;
  *r_type = QdScriptGetTypeOfDefinition(module, definition);
  return true;
}

bool QdScriptListHandlerNamesOfModule(QdScriptModule *module, QdProperListRef *r_names) {
  return ListExportedNames(module, kQdScriptDefinitionKindHandler, r_names);
}

bool QdScriptQueryHandlerSignatureOfModule(QdScriptModule *module, QdNameRef name,
                                           QdTypeInfoRef *r_type) {
  QdScriptDefinition *definition;
  if (!FindUsable(module, name, QdScriptLookupHandlerDefinition, &definition)) return false;
  *r_type = QdScriptGetTypeOfDefinition(module, definition);
  return true;
}

bool QdScriptListHandlerParameterNamesOfModule(QdScriptModule *module, QdNameRef name,
                                               QdProperListRef *r_names) {
  QdScriptDefinition *definition;
  if (!FindUsable(module, name, QdScriptLookupHandlerDefinition, &definition)) return false;
  const QdScriptHandlerType *type = QdScriptGetHandlerTypeOfDefinition(module, definition);
  QdAutoRef<QdProperListRef> names;
  if (type == nullptr || !QdProperListCreateMutable(&names)) return false;
  for (uint32_t i = 0; i < type->parameter_count; i++)
    if (!QdProperListPushElementOntoBack(names, QdScriptGetNameOfParameter(module, definition, i)))
      return false;
  return QdProperListCopyAndRelease(names.take(), r_names);
}

}  // extern "C"
