// The type-information record with the fields of each kind, and the steps shared by the
// type-information sources (creation, conformance, call layouts) and the error module.
#pragma once

#include "foundation/api/type_info.h"
#include "foundation/value.h"

// Flag bits of a type information beside its kind (bits 0-7).
constexpr uint32_t kQdTypeInfoKindMask = 0xFF;
constexpr uint32_t kQdTypeInfoFlagForeignHandler = 1u << 8;
constexpr uint32_t kQdTypeInfoFlagVariadicHandler = 1u << 9;

// Chains of aliases, named bindings and base types are walked at most this far, so that a
// binding that makes a chain loop back on itself cannot hang a walk.
constexpr uint32_t kQdTypeInfoMaxChainLength = 1024;

// One prepared call interface of a handler type.
struct QdHandlerCallInterface {
  QdHandlerCallInterface *next;
  ffi_abi abi;
  ffi_cif cif;
};

struct __QdTypeInfo : __QdValue {
  union {
    struct {
      QdValueCustomCallbacks callbacks;
      QdTypeInfoRef base_type;
    } custom;
    struct {
      QdRecordTypeFieldInfo *fields;
      uint32_t field_count;
    } record;
    struct {
      QdHandlerTypeFieldInfo *parameters;
      uint32_t parameter_count;
      QdTypeInfoRef return_type;
      ffi_type **layouts;  // return layout, then one per parameter; built on first use
      QdHandlerCallInterface *interfaces;
    } handler;
    struct {
      QdNameRef domain;
      QdStringRef message;
    } error;
    struct {
      QdForeignTypeDescriptor descriptor;
      ffi_type *layout_type;  // null when a layout code has no libffi type
      bool owns_layout_type;
    } foreign;
    struct {
      QdTypeInfoRef base_type;
    } optional;
    struct {
      QdNameRef name;
      QdTypeInfoRef target;
    } alias;
    struct {
      QdNameRef name;
      QdTypeInfoRef bound_type;  // null while unbound
    } named;
  };
};

inline QdTypeInfoKind QdTypeInfoKindOf(QdTypeInfoRef type) {
  return type->flags & kQdTypeInfoKindMask;
}

// A named type is replaced by its bound type (one level); anything else is itself. Null for
// an unbound named type.
inline QdTypeInfoRef QdTypeInfoBoundOrSelf(QdTypeInfoRef type) {
  return QdTypeInfoKindOf(type) == kQdTypeInfoKindNamed ? type->named.bound_type : type;
}

extern "C" {
// A zero-filled record of the kind, not yet interned.
bool QdTypeInfoCreateRecord(QdTypeInfoKind kind, QdTypeInfoRef *r_type);
// Interns a record made by QdTypeInfoCreateRecord, consuming it (it is released on failure).
bool QdTypeInfoInternRecord(QdTypeInfoRef type, QdTypeInfoRef *r_type);
// Finds or makes the named type of the name and binds it to the type; hands out the named type.
bool QdTypeInfoCreateNamedAndBind(QdNameRef name, QdTypeInfoRef type, QdTypeInfoRef *r_named);

// Like QdTypeInfoResolve, but an unbound named type is reported through r_unbound (borrowed)
// without an error being thrown; then the result is false.
bool QdTypeInfoResolveQuietly(QdTypeInfoRef type, QdResolvedTypeInfo *r_resolved,
                              QdTypeInfoRef *r_unbound);

// The libffi layout of a foreign descriptor; false (out of memory pending) when it cannot be
// allocated. A code without a libffi type gives a null layout.
bool QdTypeInfoBuildForeignLayout(const QdForeignTypeDescriptor *descriptor, ffi_type **r_layout,
                                  bool *r_owned);
// Frees the cached argument layouts and call interfaces of a handler type.
void QdTypeInfoFreeHandlerLayouts(QdTypeInfoRef type);

// Throws the generic error with the reason; always false.
bool QdTypeInfoThrowGeneric(const char *reason);

// Registers the value steps of type information; the error module calls this before it makes
// its error types, which come before the rest of this module's start-up.
void QdTypeInfoRegisterValueOps(void);

bool QdTypeInfoInitialize(void);
void QdTypeInfoFinalize(void);
}
