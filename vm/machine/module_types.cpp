// Type records into type information: defined types (named or aliased after the module's
// export, or shared from the module an external definition resolved to), foreign types from a
// builtin shim or a function of the running program (any exported symbol for the modules
// compiled into the program, only the known type-information functions for others), and
// optional, record and handler types.
#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/foreign_type_accessors.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/module_usable.h"
#include "vm/machine/runtime_errors.h"

namespace {

constexpr const char *kEnd = nullptr;

// A module compiled into the program may bind to any function the program exports; a module
// from elsewhere only to the known type-information functions.
bool IsTrusted(const QdScriptModule *module) {
  return (module->flags & kQdScriptModuleFlagBuiltin) != 0;
}

QdScriptTypeAccessor FindAccessor(const QdScriptModule *module, QdStringRef name) {
  if (!IsTrusted(module)) return QdScriptLookupForeignTypeAccessor(name);
  return reinterpret_cast<QdScriptTypeAccessor>(
      QdSLibraryLookupSymbol(QdScriptGetExecutableLibrary(), name));
}

QdScriptTypeConstructor FindConstructor(const QdScriptModule *module, QdStringRef name) {
  if (!IsTrusted(module)) return QdScriptLookupForeignTypeConstructor(name);
  return reinterpret_cast<QdScriptTypeConstructor>(
      QdSLibraryLookupSymbol(QdScriptGetExecutableLibrary(), name));
}

QdTypeInfoRef TypeAt(const QdScriptModule *module, uint32_t index) {
  return module->types[index]->type_info;
}

// The first exported name of the definition, or null when it is not exported.
QdNameRef ExportedNameOf(const QdScriptModule *module, uint32_t definition) {
  for (uint32_t i = 0; i < module->exported_definition_count; i++)
    if (module->exported_definitions[i].index == definition)
      return module->exported_definitions[i].name;
  return nullptr;
}

// "<module>.<exported name>"; names in the native encoding are joined without formatting, as
// start-up makes one for every exported type of every builtin module.
bool CreateQualifiedName(QdNameRef module, QdNameRef exported, QdNameRef *r_name) {
  uint32_t module_length, exported_length;
  const char *module_chars =
      QdStringGetNativeCharPtrAndLength(QdNameGetString(module), &module_length);
  const char *exported_chars =
      QdStringGetNativeCharPtrAndLength(QdNameGetString(exported), &exported_length);
  char buffer[256];
  if (module_chars != nullptr && exported_chars != nullptr &&
      module_length + exported_length < sizeof buffer) {
    memcpy(buffer, module_chars, module_length);
    buffer[module_length] = '.';
    memcpy(buffer + module_length + 1, exported_chars, exported_length);
    return QdNameCreateWithNativeChars(buffer, module_length + 1 + exported_length, r_name);
  }
  QdAutoRef<QdStringRef> text;
  return QdStringFormat(&text, "%@.%@", QdNameGetString(module), QdNameGetString(exported)) &&
         QdNameCreate(text, r_name);
}

bool ResolveTypeDefinition(QdScriptModule *module, uint32_t index, QdTypeInfoRef *r_type) {
  const auto *definition =
      reinterpret_cast<const QdScriptTypeDefinition *>(module->definitions[index]);
  QdTypeInfoRef target = TypeAt(module, definition->type);
  QdNameRef exported = ExportedNameOf(module, index);
  if (exported == nullptr) return QdAliasTypeInfoCreate(kQdEmptyName, target, r_type);
  QdAutoRef<QdNameRef> name;
  if (!CreateQualifiedName(module->name, exported, &name)) return false;
  if (QdTypeInfoIsAlias(target) || QdTypeInfoIsNamed(target) || QdTypeInfoIsOptional(target))
    return QdAliasTypeInfoCreate(name, target, r_type);
  QdAutoRef<QdTypeInfoRef> named;
  if (!QdNamedTypeInfoCreate(name, &named) || !QdNamedTypeInfoBind(named, target)) return false;
  *r_type = named.take();
  return true;
}

bool ResolveDefined(QdScriptModule *module, const QdScriptDefinedType *record,
                    QdTypeInfoRef *r_type) {
  const QdScriptDefinition *definition = module->definitions[record->index];
  if (definition->kind == kQdScriptDefinitionKindType)
    return ResolveTypeDefinition(module, record->index, r_type);
  if (definition->kind != kQdScriptDefinitionKindExternal) return false;
  const auto *external = reinterpret_cast<const QdScriptExternalDefinition *>(definition);
  const QdScriptImportedDefinition &imported = module->imported_definitions[external->index];
  uint32_t type;
  if (imported.resolved_definition == nullptr ||
      !QdScriptGetTypeIndexOfDefinition(imported.resolved_definition, &type))
    return false;
  QdTypeInfoRef shared = TypeAt(imported.resolved_module, type);
  if (shared == nullptr) return false;
  *r_type = static_cast<QdTypeInfoRef>(QdValueRetain(shared));
  return true;
}

bool ThrowUnresolvedForeignType(QdScriptModule *module, const char *message, QdStringRef type) {
  return QdScriptThrowGenericMessage(message, "name", module->name, "type", type, kEnd);
}

// A binding without ":": a shim number of a builtin module, or a symbol of the executable that
// returns the type information.
bool ResolveForeignAccessor(QdScriptModule *module, QdStringRef binding, QdTypeInfoRef *r_type) {
  int32_t number;
  if (module->shims != nullptr && QdTypeConvertStringToLongInteger(binding, &number)) {
    if (number < 0 || static_cast<uint32_t>(number) >= module->shims->count)
      return ThrowUnresolvedForeignType(
          module, "%{name} not usable - unable to resolve foreign type '%{type}'", binding);
    QdTypeInfoRef type = nullptr;
    module->shims->entries[number](&type, nullptr);
    if (type == nullptr) return false;
    *r_type = static_cast<QdTypeInfoRef>(QdValueRetain(type));
    return true;
  }
  QdScriptTypeAccessor accessor = FindAccessor(module, binding);
  if (accessor == nullptr)
    return ThrowUnresolvedForeignType(
        module, "%{name} not usable - unable to resolve foreign type '%{type}'", binding);
  QdTypeInfoRef type = accessor();
  if (type == nullptr) return false;
  *r_type = static_cast<QdTypeInfoRef>(QdValueRetain(type));
  return true;
}

// A binding "S:A": the constructor symbol S of the executable, called with the text A.
bool ResolveForeignConstructor(QdScriptModule *module, QdStringRef binding, QdTypeInfoRef *r_type) {
  QdAutoRef<QdStringRef> symbol_name, argument;
  if (!QdStringDivideAtChar(binding, ':', kQdStringOptionCompareExact, &symbol_name, &argument))
    return false;
  QdScriptTypeConstructor constructor = FindConstructor(module, symbol_name);
  if (constructor == nullptr)
    return ThrowUnresolvedForeignType(
        module, "%{name} not usable - unable to resolve foreign type constructor '%{type}'",
        symbol_name);
  return constructor(argument, r_type);
}

bool ResolveForeign(QdScriptModule *module, const QdScriptForeignType *record,
                    QdTypeInfoRef *r_type) {
  uint32_t colon;
  if (QdStringFirstIndexOfChar(record->binding, ':', 0, kQdStringOptionCompareExact, &colon))
    return ResolveForeignConstructor(module, record->binding, r_type);
  return ResolveForeignAccessor(module, record->binding, r_type);
}

bool ResolveRecord(QdScriptModule *module, const QdScriptRecordType *record,
                   QdTypeInfoRef *r_type) {
  void *block = nullptr;
  if (record->field_count != 0 &&
      !QdMemoryNewZeroedArray(record->field_count, sizeof(QdRecordTypeFieldInfo), &block))
    return false;
  auto *fields = static_cast<QdRecordTypeFieldInfo *>(block);
  for (uint32_t i = 0; i < record->field_count; i++)
    fields[i] = {record->fields[i].name, TypeAt(module, record->fields[i].type)};
  bool made = QdRecordTypeInfoCreate(fields, static_cast<int32_t>(record->field_count), r_type);
  QdMemoryDeallocate(block);
  return made;
}

bool ResolveHandler(QdScriptModule *module, const QdScriptHandlerType *record,
                    QdTypeInfoRef *r_type) {
  void *block = nullptr;
  if (record->parameter_count != 0 &&
      !QdMemoryNewZeroedArray(record->parameter_count, sizeof(QdHandlerTypeFieldInfo), &block))
    return false;
  auto *parameters = static_cast<QdHandlerTypeFieldInfo *>(block);
  for (uint32_t i = 0; i < record->parameter_count; i++) {
    uint32_t mode = record->parameters[i].mode;
    if (mode > kQdScriptParameterModeVariadic) mode = kQdScriptParameterModeIn;
    parameters[i] = {TypeAt(module, record->parameters[i].type), mode};
  }
  auto create = record->base.kind == kQdScriptTypeKindHandler ? QdHandlerTypeInfoCreate
                                                              : QdForeignHandlerTypeInfoCreate;
  bool made = create(parameters, static_cast<int32_t>(record->parameter_count),
                     TypeAt(module, record->return_type), r_type);
  QdMemoryDeallocate(block);
  return made;
}

bool ResolveType(QdScriptModule *module, const QdScriptType *record, QdTypeInfoRef *r_type) {
  switch (record->kind) {
    case kQdScriptTypeKindDefined:
      return ResolveDefined(module, reinterpret_cast<const QdScriptDefinedType *>(record), r_type);
    case kQdScriptTypeKindForeign:
      return ResolveForeign(module, reinterpret_cast<const QdScriptForeignType *>(record), r_type);
    case kQdScriptTypeKindOptional:
      return QdOptionalTypeInfoCreate(
          TypeAt(module, reinterpret_cast<const QdScriptOptionalType *>(record)->type), r_type);
    case kQdScriptTypeKindRecord:
      return ResolveRecord(module, reinterpret_cast<const QdScriptRecordType *>(record), r_type);
    case kQdScriptTypeKindHandler:
    case kQdScriptTypeKindForeignHandler:
      return ResolveHandler(module, reinterpret_cast<const QdScriptHandlerType *>(record), r_type);
    default:
      return false;
  }
}

// What a typed store may take without resolving the type again: values of the named type it
// resolves to, plain values when that is any, the null value when it is optional. A type that
// does not resolve yet has no shortcut, so its stores take the general path and its errors.
// Contents of plain bytes let a store copy them into a value the register alone holds.
void NoteShortcuts(QdScriptType *record) {
  record->named_type = nullptr;
  record->shortcuts = 0;
  record->plain_size = 0;
  QdResolvedTypeInfo resolved;
  if (record->type_info == nullptr || !QdTypeInfoResolve(record->type_info, &resolved)) {
    QdErrorReset();
    return;
  }
  record->named_type = resolved.named_type;
  if (resolved.named_type == kQdAnyTypeInfo) record->shortcuts |= kQdScriptTypeTakesPlainValues;
  if (resolved.is_optional) record->shortcuts |= kQdScriptTypeIsOptional;
  if (resolved.named_type != nullptr && !resolved.is_optional &&
      QdTypeInfoIsForeign(resolved.type)) {
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(resolved.type);
    if (descriptor->size <= UINT32_MAX && QdScriptForeignDescriptorIsPlain(descriptor)) {
      record->shortcuts |= kQdScriptTypeHoldsPlainBytes;
      record->plain_size = static_cast<uint32_t>(descriptor->size);
    }
  }
}

}  // namespace

bool QdScriptForeignDescriptorIsPlain(const QdForeignTypeDescriptor *descriptor) {
  QdResolvedTypeInfo scalar;
  if (descriptor->isDefined != nullptr) return false;
  if (!QdTypeInfoResolve(kQdUInt32TypeInfo, &scalar)) {
    QdErrorReset();
    return false;
  }
  const QdForeignTypeDescriptor *bytes = QdForeignTypeInfoGetDescriptor(scalar.type);
  return descriptor->finalize == bytes->finalize && descriptor->copy == bytes->copy &&
         descriptor->move == bytes->move;
}

bool QdScriptModuleResolveTypes(QdScriptModule *module) {
  for (uint32_t i = 0; i < module->type_count; i++) {
    QdScriptType *record = module->types[i];
    // A repeated attempt makes every type again.
    QdValueRelease(record->type_info);
    record->type_info = nullptr;
  }
  for (uint32_t i = 0; i < module->type_count; i++) {
    QdTypeInfoRef type;
    if (!ResolveType(module, module->types[i], &type)) return false;
    module->types[i]->type_info = type;
  }
  for (uint32_t i = 0; i < module->type_count; i++) NoteShortcuts(module->types[i]);
  return true;
}
