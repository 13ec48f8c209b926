// Look-ups among a module's definitions and the names and types of definitions, parameters and
// registers. Reading has checked every index these follow, so none is range-tested here beyond
// the optional name arrays.
#include "vm/machine/definition_info.h"

#include "foundation/foundation.h"

namespace {

// Scans the exports in order and gives the first that matches both name and kind; a kind of 0
// turns the kind test off. When nothing matches it returns false, raises no error and leaves
// r_definition unwritten, so callers must test the result first.
bool LookupExported(QdScriptModule *module, QdNameRef name, int32_t kind,
                    QdScriptDefinition **r_definition) {
  for (uint32_t i = 0; i < module->exported_definition_count; i++) {
    const QdScriptExportedDefinition &exported = module->exported_definitions[i];
    if (!QdNameIsEqualToCaseless(exported.name, name)) continue;
    QdScriptDefinition *definition = module->definitions[exported.index];
    // A name match of the wrong kind does not end the search: if a name is exported first as a
    // constant and later as a handler, the handler look-up passes over the constant and finds the
    // handler. The kind compared is the definition's own, so an external definition matches only
    // the look-up without a kind.
    if (kind != 0 && definition->kind != kind) continue;
    *r_definition = definition;
    return true;
  }
  return false;
}

// An index past the type records and a record whose type_info is still null both give
// kQdNullTypeInfo, so the type queries below need no range test of their own.
QdTypeInfoRef TypeInfoAt(const QdScriptModule *module, uint32_t type) {
  QdTypeInfoRef info = type < module->type_count ? module->types[type]->type_info : nullptr;
  return info != nullptr ? info : kQdNullTypeInfo;
}

// The number of parameters a handler's registers start with, and of its locals after them.
uint32_t ParameterCount(const QdScriptModule *module, const QdScriptDefinition *handler) {
  // A definition without a handler type counts as having no parameters, which makes the register
  // queries treat every register number as a local's.
  const QdScriptHandlerType *type = QdScriptGetHandlerTypeOfDefinition(module, handler);
  return type != nullptr ? type->parameter_count : 0;
}

// Foreign handlers give null here although they have a handler type, so the register queries can
// answer for their parameters but not for locals.
const QdScriptHandlerDefinition *AsHandler(const QdScriptDefinition *definition) {
  return definition->kind == kQdScriptDefinitionKindHandler
             ? reinterpret_cast<const QdScriptHandlerDefinition *>(definition)
             : nullptr;
}

}  // namespace

extern "C" {

bool QdScriptLookupDefinition(QdScriptModule *module, QdNameRef name,
                              QdScriptDefinition **r_definition) {
  return LookupExported(module, name, 0, r_definition);
}

bool QdScriptLookupHandlerDefinition(QdScriptModule *module, QdNameRef name,
                                     QdScriptDefinition **r_definition) {
  return LookupExported(module, name, kQdScriptDefinitionKindHandler, r_definition);
}

bool QdScriptLookupPropertyDefinition(QdScriptModule *module, QdNameRef name,
                                      QdScriptDefinition **r_definition) {
  return LookupExported(module, name, kQdScriptDefinitionKindProperty, r_definition);
}

bool QdScriptLookupConstantDefinition(QdScriptModule *module, QdNameRef name,
                                      QdScriptDefinition **r_definition) {
  return LookupExported(module, name, kQdScriptDefinitionKindConstant, r_definition);
}

bool QdScriptLookupEventDefinition(QdScriptModule *module, QdNameRef name,
                                   QdScriptDefinition **r_definition) {
  return LookupExported(module, name, kQdScriptDefinitionKindEvent, r_definition);
}

// Compares addresses, not contents, so a definition belonging to another module is not found. The
// scan is linear, and every look-up of a definition's name pays for it.
bool QdScriptGetIndexOfDefinition(const QdScriptModule *module,
                                  const QdScriptDefinition *definition, uint32_t *r_index) {
  for (uint32_t i = 0; i < module->definition_count; i++) {
    if (module->definitions[i] != definition) continue;
    *r_index = i;
    return true;
  }
  return false;
}

// The index counts within the types of the module that owns the definition, and it is not
// range-tested here; callers compare it with type_count before using it.
bool QdScriptGetTypeIndexOfDefinition(const QdScriptDefinition *definition, uint32_t *r_type) {
  switch (definition->kind) {
    case kQdScriptDefinitionKindType:
      *r_type = reinterpret_cast<const QdScriptTypeDefinition *>(definition)->type;
      return true;
    case kQdScriptDefinitionKindVariable:
      *r_type = reinterpret_cast<const QdScriptVariableDefinition *>(definition)->type;
      return true;
    case kQdScriptDefinitionKindHandler:
      *r_type = reinterpret_cast<const QdScriptHandlerDefinition *>(definition)->type;
      return true;
    case kQdScriptDefinitionKindForeignHandler:
      *r_type = reinterpret_cast<const QdScriptForeignHandlerDefinition *>(definition)->type;
      return true;
    case kQdScriptDefinitionKindEvent:
      *r_type = reinterpret_cast<const QdScriptEventDefinition *>(definition)->type;
      return true;
    // External definitions end up here too, as their type belongs to the module they were imported
    // from; r_type stays unwritten.
    default:
      return false;
  }
}

const QdScriptHandlerType *QdScriptGetHandlerTypeOfDefinition(
    const QdScriptModule *module, const QdScriptDefinition *definition) {
  // This test has to come before the type index is fetched: variable, type and event definitions
  // have an index as well, and a variable whose type is a handler type would otherwise pass for a
  // handler.
  if (definition->kind != kQdScriptDefinitionKindHandler &&
      definition->kind != kQdScriptDefinitionKindForeignHandler)
    return nullptr;
  uint32_t type;
  if (!QdScriptGetTypeIndexOfDefinition(definition, &type) || type >= module->type_count)
    return nullptr;
  const QdScriptType *record = module->types[type];
  // The record's kind decides whether the cast below is valid. Either handler kind is accepted,
  // whichever kind the definition has.
  if (record->kind != kQdScriptTypeKindHandler && record->kind != kQdScriptTypeKindForeignHandler)
    return nullptr;
  return reinterpret_cast<const QdScriptHandlerType *>(record);
}

QdNameRef QdScriptGetNameOfDefinition(const QdScriptModule *module,
                                      const QdScriptDefinition *definition) {
  uint32_t index;
  // Names run parallel to the definitions but may be fewer: with 5 definitions and 3 names, the
  // definitions at 3 and 4 get the empty name.
  if (!QdScriptGetIndexOfDefinition(module, definition, &index) ||
      index >= module->definition_name_count)
    return kQdEmptyName;
  return module->definition_names[index];
}

QdNameRef QdScriptGetNameOfParameter(const QdScriptModule *module,
                                     const QdScriptDefinition *handler, uint32_t index) {
  const QdScriptHandlerType *type = QdScriptGetHandlerTypeOfDefinition(module, handler);
  // The bound is the number of names, not of parameters, so a valid parameter of a type that
  // carries no names gives the empty name.
  if (type == nullptr || index >= type->parameter_name_count) return kQdEmptyName;
  return type->parameter_names[index];
}

QdNameRef QdScriptGetNameOfRegister(const QdScriptModule *module, const QdScriptDefinition *handler,
                                    uint32_t register_index) {
  uint32_t parameters = ParameterCount(module, handler);
  if (register_index < parameters)
    return QdScriptGetNameOfParameter(module, handler, register_index);
  const QdScriptHandlerDefinition *definition = AsHandler(handler);
  // Cannot wrap, since smaller register numbers returned above. With 2 parameters, register 3 is
  // local 1.
  uint32_t local = register_index - parameters;
  // Validation raises a handler's register count to cover every register its code uses, so
  // registers can exist beyond the declared locals; those have no name.
  if (definition == nullptr || local >= definition->local_name_count) return kQdEmptyName;
  return definition->local_names[local];
}

QdTypeInfoRef QdScriptGetTypeOfDefinition(const QdScriptModule *module,
                                          const QdScriptDefinition *definition) {
  // The type index of an imported definition means something only in the module that defines it,
  // so the query restarts there with that module, and repeats if the definition found is itself
  // external.
  if (definition->kind == kQdScriptDefinitionKindExternal) {
    const auto *external = reinterpret_cast<const QdScriptExternalDefinition *>(definition);
    const QdScriptImportedDefinition &imported = module->imported_definitions[external->index];
    // Until the import is resolved there is no definition to ask.
    if (imported.resolved_definition == nullptr) return kQdNullTypeInfo;
    return QdScriptGetTypeOfDefinition(imported.resolved_module, imported.resolved_definition);
  }
  // For a handler this gives the type of the handler as a whole; its result type comes from
  // QdScriptGetReturnTypeOfHandler.
  uint32_t type;
  if (!QdScriptGetTypeIndexOfDefinition(definition, &type)) return kQdNullTypeInfo;
  return TypeInfoAt(module, type);
}

QdTypeInfoRef QdScriptGetTypeOfParameter(const QdScriptModule *module,
                                         const QdScriptDefinition *handler, uint32_t index) {
  const QdScriptHandlerType *type = QdScriptGetHandlerTypeOfDefinition(module, handler);
  if (type == nullptr || index >= type->parameter_count) return kQdNullTypeInfo;
  return TypeInfoAt(module, type->parameters[index].type);
}

QdTypeInfoRef QdScriptGetTypeOfRegister(const QdScriptModule *module,
                                        const QdScriptDefinition *handler,
                                        uint32_t register_index) {
  uint32_t parameters = ParameterCount(module, handler);
  if (register_index < parameters)
    return QdScriptGetTypeOfParameter(module, handler, register_index);
  const QdScriptHandlerDefinition *definition = AsHandler(handler);
  uint32_t local = register_index - parameters;
  // With 2 parameters and 3 local types, registers 2 to 4 are locals 0 to 2, and register 5 gives
  // the null type.
  if (definition == nullptr || local >= definition->local_type_count) return kQdNullTypeInfo;
  return TypeInfoAt(module, definition->local_types[local]);
}

QdTypeInfoRef QdScriptGetReturnTypeOfHandler(const QdScriptModule *module,
                                             const QdScriptDefinition *handler) {
  // External definitions are not followed here, unlike in QdScriptGetTypeOfDefinition: an imported
  // handler must be passed as its resolved definition along with its resolved module, or the
  // answer is the null type.
  const QdScriptHandlerType *type = QdScriptGetHandlerTypeOfDefinition(module, handler);
  if (type == nullptr) return kQdNullTypeInfo;
  return TypeInfoAt(module, type->return_type);
}

}  // extern "C"
