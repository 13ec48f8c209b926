// Compiled modules: the in-memory form of the module format (the pickled fields of a module and
// of its type records and definitions, with the run-time state the machine adds to them),
// reading modules from streams, the list of loaded modules and their destruction.
#pragma once

#include <ffi.h>

#include "foundation/api/pickle.h"
#include "vm/machine/script_object.h"

QD_EXTERN_C_BEGIN

typedef uint32_t QdScriptModuleKind;
enum {
  kQdScriptModuleKindLibrary = 2,
  kQdScriptModuleKindWidget = 3,
};

// Bits of a module's flags.
enum {
  kQdScriptModuleFlagUsable = 1,
  kQdScriptModuleFlagBeingMadeUsable = 2,
  kQdScriptModuleFlagBuiltin = 4,  // compiled into the program, so trusted
};

typedef uint32_t QdScriptTypeKind;
enum {
  kQdScriptTypeKindDefined = 0,
  kQdScriptTypeKindForeign = 1,
  kQdScriptTypeKindOptional = 2,
  kQdScriptTypeKindHandler = 3,
  kQdScriptTypeKindRecord = 4,
  kQdScriptTypeKindForeignHandler = 5,
};

typedef uint32_t QdScriptDefinitionKind;
enum {
  kQdScriptDefinitionKindExternal = 1,
  kQdScriptDefinitionKindType = 2,
  kQdScriptDefinitionKindConstant = 3,
  kQdScriptDefinitionKindVariable = 4,
  kQdScriptDefinitionKindHandler = 5,
  kQdScriptDefinitionKindForeignHandler = 6,
  kQdScriptDefinitionKindProperty = 7,
  kQdScriptDefinitionKindEvent = 8,
  kQdScriptDefinitionKindSyntax = 9,
  kQdScriptDefinitionKindDefinitionGroup = 10,
};

// Parameter modes as stored in handler types.
enum {
  kQdScriptParameterModeIn = 0,
  kQdScriptParameterModeOut = 1,
  kQdScriptParameterModeInOut = 2,
  kQdScriptParameterModeVariadic = 3,
};

// Bit 0 of a handler definition's attributes.
enum { kQdScriptHandlerAttributeUnsafe = 1 };

// Binding kinds of a foreign handler definition.
enum {
  kQdScriptBindingKindUnbound = 0,
  kQdScriptBindingKindC = 1,
  kQdScriptBindingKindBuiltinShim = 2,
  kQdScriptBindingKindObjc = 3,
  kQdScriptBindingKindJava = 4,
};

// A builtin module's native function behind a shim number: it receives the result storage and
// the argument storages (by-reference arguments as slots holding their storage's address).
typedef void (*QdScriptShim)(void *result, void **arguments);

typedef struct QdScriptShimTable {
  const QdScriptShim *entries;
  uint32_t count;
} QdScriptShimTable;

typedef struct QdScriptDependency {
  QdNameRef name;
  uint32_t version;  // carried, never checked
  QdScriptInstance *instance;
} QdScriptDependency;

// Bits of a type record's shortcuts.
enum {
  kQdScriptTypeTakesPlainValues = 1,  // resolves to any: every value but a foreign one as it is
  kQdScriptTypeIsOptional = 2,        // takes the null value as it is
  kQdScriptTypeHoldsPlainBytes = 4,   // resolves to a foreign type whose contents are plain bytes
};

// Every type record starts with its kind and the type information it resolves to. Making the
// module usable also notes what typed stores test first: the named type the information
// resolves to (borrowed, null when it did not resolve), the shortcut bits and, for plain bytes,
// how many a value's contents take.
typedef struct QdScriptType {
  int32_t kind;
  QdTypeInfoRef type_info;
  QdTypeInfoRef named_type;
  uint32_t shortcuts;
  uint32_t plain_size;
} QdScriptType;

typedef struct QdScriptDefinedType {
  QdScriptType base;
  uint32_t index;  // a type or external definition
} QdScriptDefinedType;

typedef struct QdScriptForeignType {
  QdScriptType base;
  QdStringRef binding;
} QdScriptForeignType;

typedef struct QdScriptOptionalType {
  QdScriptType base;
  uint32_t type;
} QdScriptOptionalType;

typedef struct QdScriptHandlerTypeParameter {
  uint32_t mode;
  uint32_t type;
} QdScriptHandlerTypeParameter;

// Kinds 3 (handler) and 5 (foreign handler).
typedef struct QdScriptHandlerType {
  QdScriptType base;
  QdScriptHandlerTypeParameter *parameters;
  uint32_t parameter_count;
  uint32_t return_type;
  QdNameRef *parameter_names;  // none, or one per parameter
  uint32_t parameter_name_count;
} QdScriptHandlerType;

typedef struct QdScriptRecordTypeField {
  QdNameRef name;
  uint32_t type;
} QdScriptRecordTypeField;

typedef struct QdScriptRecordType {
  QdScriptType base;
  QdScriptRecordTypeField *fields;
  uint32_t field_count;
} QdScriptRecordType;

typedef struct QdScriptExportedDefinition {
  QdNameRef name;
  uint32_t index;
} QdScriptExportedDefinition;

typedef struct QdScriptDefinition {
  int32_t kind;
} QdScriptDefinition;

typedef struct QdScriptImportedDefinition {
  uint32_t module;  // a dependency index
  uint32_t kind;
  QdNameRef name;
  // What the import resolved to when the module was made usable (not counted).
  QdScriptModule *resolved_module;
  QdScriptDefinition *resolved_definition;
} QdScriptImportedDefinition;

typedef struct QdScriptExternalDefinition {
  QdScriptDefinition base;
  uint32_t index;  // an imported definition
} QdScriptExternalDefinition;

typedef struct QdScriptTypeDefinition {
  QdScriptDefinition base;
  uint32_t type;
} QdScriptTypeDefinition;

typedef struct QdScriptConstantDefinition {
  QdScriptDefinition base;
  uint32_t value;
} QdScriptConstantDefinition;

typedef struct QdScriptVariableDefinition {
  QdScriptDefinition base;
  uint32_t type;
  uint32_t slot_index;
} QdScriptVariableDefinition;

typedef struct QdScriptHandlerDefinition {
  QdScriptDefinition base;
  uint32_t type;
  uint32_t *local_types;
  uint32_t local_type_count;
  QdNameRef *local_names;
  uint32_t local_name_count;
  uint32_t start_address;
  uint32_t finish_address;  // exclusive
  uint32_t attributes;
  uint32_t register_count;
  // The handler type record, noted on the first call (not pickled).
  const struct QdScriptHandlerType *handler_type;
} QdScriptHandlerDefinition;

typedef struct QdScriptForeignHandlerDefinition {
  QdScriptDefinition base;
  uint32_t type;
  QdStringRef binding;
  uint32_t binding_kind;
  uint32_t thread_affinity;  // 1 for "ui"
  void *function;            // or, bound to Java, unused
  QdNameRef java_class_name;
  ffi_cif *call_layout;  // bound to C
  void *java_method_id;
  uint32_t java_call_kind;
  // Made on the first call once bound: the resolved types and storage offsets every later call
  // reuses (owned; see foreign_call.h).
  struct QdScriptForeignCallPlan *call_plan;
} QdScriptForeignHandlerDefinition;

typedef struct QdScriptPropertyDefinition {
  QdScriptDefinition base;
  uint32_t getter;  // a definition index plus one; 0 for none
  uint32_t setter;
} QdScriptPropertyDefinition;

typedef struct QdScriptEventDefinition {
  QdScriptDefinition base;
  uint32_t type;
} QdScriptEventDefinition;

typedef struct QdScriptSyntaxMethod {
  uint32_t handler;
  uint32_t *arguments;
  uint32_t argument_count;
} QdScriptSyntaxMethod;

typedef struct QdScriptSyntaxDefinition {
  QdScriptDefinition base;
  uint32_t variable_count;
  QdScriptSyntaxMethod *methods;
  uint32_t method_count;
} QdScriptSyntaxDefinition;

typedef struct QdScriptDefinitionGroupDefinition {
  QdScriptDefinition base;
  uint32_t *handlers;
  uint32_t handler_count;
} QdScriptDefinitionGroupDefinition;

typedef struct QdScriptPosition {
  uint32_t address;
  uint32_t file;
  uint32_t line;
} QdScriptPosition;

struct QdScriptModule {
  QdScriptObject base;
  // The pickled fields, in the order of the format.
  uint32_t module_kind;
  QdNameRef name;
  QdScriptDependency *dependencies;
  uint32_t dependency_count;
  QdValueRef *values;
  uint32_t value_count;
  QdScriptType **types;
  uint32_t type_count;
  QdScriptExportedDefinition *exported_definitions;
  uint32_t exported_definition_count;
  QdScriptImportedDefinition *imported_definitions;
  uint32_t imported_definition_count;
  QdScriptDefinition **definitions;
  uint32_t definition_count;
  uint8_t *bytecode;
  uint32_t bytecode_count;
  QdNameRef *definition_names;  // none, or one per definition
  uint32_t definition_name_count;
  QdNameRef *source_files;
  uint32_t source_file_count;
  QdScriptPosition *positions;
  uint32_t position_count;
  // Run-time state, zero after reading.
  uint32_t flags;
  uint32_t slot_count;
  QdScriptInstance *shared_instance;  // not counted
  QdScriptModule *next_module;
  bool (*initializer)(void);
  void (*finalizer)(void);
  const QdScriptShimTable *shims;
  QdArrayRef library_cache;
  // The handlers' instructions decoded once the check has passed: by the offset of an
  // instruction's first byte, the index in `decoded` of its record (see bytecode.h).
  uint32_t *decoded_index;
  uint32_t *decoded;
  // One entry per invoke instruction, which its record's word after the arguments numbers: how
  // that call site reaches a builtin shim directly (owned; null until a call has looked).
  struct QdScriptShimSite **shim_sites;
  uint32_t shim_site_count;
};

// The module schema of the pickle encoding, without the four-byte header.
QD_EXPORT extern const QdPickleInfo kQdScriptModulePickleInfo;
QD_EXPORT bool QdScriptReadModuleFields(QdStreamRef stream, QdScriptModule *module);
QD_EXPORT bool QdScriptWriteModule(QdStreamRef stream, const QdScriptModule *module);
QD_EXPORT void QdScriptReleaseModuleFields(QdScriptModule *module);
// Reads only the kind and the name (a new reference the caller releases) at the start of the
// fields, into a zeroed module record.
QD_EXPORT bool QdScriptReadModuleHeading(QdStreamRef stream, QdScriptModule *module);

// Reads one module, header and fields, and links it into the loaded modules; the caller owns
// the reference.
QD_EXPORT bool QdScriptReadModule(QdStreamRef stream, QdScriptModule **r_module);
QD_EXPORT bool QdScriptCreateModuleFromData(QdDataRef data, QdScriptModule **r_module);
// The kind and name (a new reference) of the module in the bytes, read from their start alone.
QD_EXPORT bool QdScriptPeekModule(const uint8_t *bytes, size_t size, uint32_t *r_kind,
                                  QdNameRef *r_name);
// A borrowed loaded module whose name equals the given one caselessly. A compiled-in module
// not read yet is read and made usable now, as if start-up had read it.
QD_EXPORT bool QdScriptLookupModule(QdNameRef name, QdScriptModule **r_module);
// Called by the last release.
QD_EXPORT void QdScriptDestroyModule(QdScriptModule *module);

QD_EXTERN_C_END

#ifdef __cplusplus
// Read modules until the stream is exhausted. Modules read before a failure stay in the array
// (and loaded until it releases them).
extern "C" QD_EXPORT bool QdScriptCreateModulesFromStream(
    QdStreamRef stream, QdAutoScriptObjectRefArrayBase *r_modules);
extern "C" QD_EXPORT bool QdScriptCreateModulesFromData(QdDataRef data,
                                                        QdAutoScriptObjectRefArrayBase *r_modules);
#endif
