// Index checks of a module just read. The format trusts the indices its records hold; a module
// from outside the program could otherwise send the machine outside its arrays. Bytecode is
// checked separately when the module is made usable.
#include "vm/machine/module_check.h"

namespace {

// Tests the range before reading the record, so `types` is not indexed past its end. Handler and
// foreign handler definitions both come through here, and either kind of handler type satisfies
// either of them.
bool IsHandlerTypeRecord(const QdScriptModule *module, uint32_t type) {
  if (type >= module->type_count) return false;
  int32_t kind = module->types[type]->kind;
  return kind == kQdScriptTypeKindHandler || kind == kQdScriptTypeKindForeignHandler;
}

// A name array may be left out entirely, so a count of 0 passes for any element count, but a
// partial array does not. With 3 parameters, 0 or 3 names pass and 2 are refused, so a non-empty
// array can be indexed by element.
bool IsNameArrayFor(uint32_t name_count, uint32_t element_count) {
  return name_count == 0 || name_count == element_count;
}

bool AreDefinitionIndices(const QdScriptModule *module, const uint32_t *indices, uint32_t count) {
  for (uint32_t i = 0; i < count; i++)
    if (indices[i] >= module->definition_count) return false;
  return true;
}

// A type record refers only to records before it, so resolving in index order finds each
// referred type already made. A defined type that names a type definition needs that
// definition's type earlier too.
bool IsValidTypeRecord(const QdScriptModule *module, uint32_t index) {
  // The caller keeps index below type_count, so each "less than index" test below also proves that
  // the referred type is in range.
  const QdScriptType *record = module->types[index];
  switch (record->kind) {
    case kQdScriptTypeKindDefined: {
      uint32_t definition = reinterpret_cast<const QdScriptDefinedType *>(record)->index;
      if (definition >= module->definition_count) return false;
      const QdScriptDefinition *target = module->definitions[definition];
      // A type definition leads back into the type array, hence the extra order test: type record
      // 4 may name a definition whose type is 3, but not 4 or 5, which would make it resolve
      // through itself or ahead of its turn. Other kinds pass here and have their own indices
      // tested by IsValidDefinition.
      return target->kind != kQdScriptDefinitionKindType ||
             reinterpret_cast<const QdScriptTypeDefinition *>(target)->type < index;
    }
    case kQdScriptTypeKindForeign:
      return true;
    case kQdScriptTypeKindOptional:
      return reinterpret_cast<const QdScriptOptionalType *>(record)->type < index;
    case kQdScriptTypeKindHandler:
    case kQdScriptTypeKindForeignHandler: {
      const auto *handler = reinterpret_cast<const QdScriptHandlerType *>(record);
      // Because the comparison is against index, record 0 can never be a handler type: no earlier
      // record exists to be its return type, even when it has no parameters.
      if (handler->return_type >= index ||
          !IsNameArrayFor(handler->parameter_name_count, handler->parameter_count))
        return false;
      for (uint32_t i = 0; i < handler->parameter_count; i++)
        if (handler->parameters[i].type >= index) return false;
      return true;
    }
    case kQdScriptTypeKindRecord: {
      const auto *fields = reinterpret_cast<const QdScriptRecordType *>(record);
      for (uint32_t i = 0; i < fields->field_count; i++)
        if (fields->fields[i].type >= index) return false;
      return true;
    }
    // The kind selects the struct a record is cast to, so a record of an unknown kind cannot be
    // interpreted and the module is refused.
    default:
      return false;
  }
}

bool IsValidPropertyAccessor(const QdScriptModule *module, uint32_t accessor) {
  // Accessors are stored plus one. Zero is accepted first because 0 - 1 would wrap to the largest
  // uint32_t and fail the range test. With 3 definitions, accessor 3 means index 2 and passes,
  // while 4 means index 3 and is refused.
  return accessor == 0 || accessor - 1 < module->definition_count;
}

bool IsValidDefinition(const QdScriptModule *module, const QdScriptDefinition *definition) {
  switch (definition->kind) {
    case kQdScriptDefinitionKindExternal:
      return reinterpret_cast<const QdScriptExternalDefinition *>(definition)->index <
             module->imported_definition_count;
    case kQdScriptDefinitionKindType:
      return reinterpret_cast<const QdScriptTypeDefinition *>(definition)->type <
             module->type_count;
    case kQdScriptDefinitionKindConstant:
      return reinterpret_cast<const QdScriptConstantDefinition *>(definition)->value <
             module->value_count;
    case kQdScriptDefinitionKindVariable:
      return reinterpret_cast<const QdScriptVariableDefinition *>(definition)->type <
             module->type_count;
    case kQdScriptDefinitionKindHandler: {
      const auto *handler = reinterpret_cast<const QdScriptHandlerDefinition *>(definition);
      if (!IsHandlerTypeRecord(module, handler->type) ||
          !IsNameArrayFor(handler->local_name_count, handler->local_type_count))
        return false;
      // Local types need only be in range. The rule about earlier records orders type records
      // among themselves and does not bind definitions.
      for (uint32_t i = 0; i < handler->local_type_count; i++)
        if (handler->local_types[i] >= module->type_count) return false;
      return true;
    }
    case kQdScriptDefinitionKindForeignHandler:
      return IsHandlerTypeRecord(
          module, reinterpret_cast<const QdScriptForeignHandlerDefinition *>(definition)->type);
    case kQdScriptDefinitionKindProperty: {
      const auto *property = reinterpret_cast<const QdScriptPropertyDefinition *>(definition);
      return IsValidPropertyAccessor(module, property->getter) &&
             IsValidPropertyAccessor(module, property->setter);
    }
    case kQdScriptDefinitionKindEvent:
      return reinterpret_cast<const QdScriptEventDefinition *>(definition)->type <
             module->type_count;
    case kQdScriptDefinitionKindSyntax: {
      const auto *syntax = reinterpret_cast<const QdScriptSyntaxDefinition *>(definition);
      for (uint32_t i = 0; i < syntax->method_count; i++)
        if (syntax->methods[i].handler >= module->definition_count) return false;
      return true;
    }
    case kQdScriptDefinitionKindDefinitionGroup: {
      const auto *group = reinterpret_cast<const QdScriptDefinitionGroupDefinition *>(definition);
      return AreDefinitionIndices(module, group->handlers, group->handler_count);
    }
    default:
      return false;
  }
}

}  // namespace

bool QdScriptModuleHasValidIndices(const QdScriptModule *module) {
  for (uint32_t i = 0; i < module->type_count; i++)
    if (!IsValidTypeRecord(module, i)) return false;
  for (uint32_t i = 0; i < module->definition_count; i++)
    if (!IsValidDefinition(module, module->definitions[i])) return false;
  for (uint32_t i = 0; i < module->exported_definition_count; i++)
    if (module->exported_definitions[i].index >= module->definition_count) return false;
  for (uint32_t i = 0; i < module->imported_definition_count; i++)
    if (module->imported_definitions[i].module >= module->dependency_count) return false;
  if (!IsNameArrayFor(module->definition_name_count, module->definition_count)) return false;
  for (uint32_t i = 0; i < module->position_count; i++) {
    const QdScriptPosition &position = module->positions[i];
    // The address may equal bytecode_count, one past the last byte, whereas the file must name an
    // existing entry. A module with positions but no source files is therefore refused.
    if (position.file >= module->source_file_count || position.address > module->bytecode_count)
      return false;
    // Addresses may repeat but not descend: 0, 4, 4, 9 passes and 0, 4, 3 does not. Code that
    // looks up a position by address can rely on this order.
    if (i > 0 && position.address < module->positions[i - 1].address) return false;
  }
  return true;
}
