// Type information: the run-time types of the extension language (builtins, named, alias,
// optional, record, handler, custom, error and foreign types), their binding, resolution,
// conformance and defaults, and the libffi call layouts of handler and foreign types.
// Every type information is interned, so equal types are one record.
#pragma once

#include <ffi.h>

#include "foundation/api/base.h"
#include "foundation/api/value.h"

QD_EXTERN_C_BEGIN

// The kind of a type information, held in bits 0-7 of its flags. Kinds 0-9 are the builtin
// types of the value type codes of the same numbers.
typedef uint32_t QdTypeInfoKind;
enum {
  kQdTypeInfoKindNull = 0,
  kQdTypeInfoKindBoolean = 1,
  kQdTypeInfoKindNumber = 2,
  kQdTypeInfoKindName = 3,
  kQdTypeInfoKindString = 4,
  kQdTypeInfoKindData = 5,
  kQdTypeInfoKindArray = 6,
  kQdTypeInfoKindList = 7,
  kQdTypeInfoKindSet = 8,
  kQdTypeInfoKindProperList = 9,
  kQdTypeInfoKindCustom = 10,
  kQdTypeInfoKindRecord = 11,
  kQdTypeInfoKindHandler = 12,
  kQdTypeInfoKindError = 14,
  kQdTypeInfoKindForeign = 251,
  kQdTypeInfoKindOptional = 252,
  kQdTypeInfoKindAlias = 253,
  kQdTypeInfoKindNamed = 254,
  kQdTypeInfoKindAny = 255,
};

// How a handler parameter passes its value. Variadic is only a creation input for the last
// parameter: it marks the handler variadic and is not stored.
typedef uint32_t QdHandlerTypeFieldMode;
enum {
  kQdHandlerTypeFieldModeIn = 0,
  kQdHandlerTypeFieldModeOut = 1,
  kQdHandlerTypeFieldModeInOut = 2,
  kQdHandlerTypeFieldModeVariadic = 3,
};

typedef struct QdRecordTypeFieldInfo {
  QdNameRef name;
  QdTypeInfoRef type;
} QdRecordTypeFieldInfo;

typedef struct QdHandlerTypeFieldInfo {
  QdTypeInfoRef type;
  QdHandlerTypeFieldMode mode;
} QdHandlerTypeFieldInfo;

// The result of resolution: whether an optional type was passed on the way, the named type
// through which the underlying type was reached (or null), and the underlying type. Borrowed.
typedef struct QdResolvedTypeInfo {
  bool is_optional;
  QdTypeInfoRef named_type;
  QdTypeInfoRef type;
} QdResolvedTypeInfo;

// One machine field of a foreign type.
typedef uint8_t QdForeignLayoutCode;
enum {
  kQdForeignLayoutVoid = 0,
  kQdForeignLayoutBool = 1,
  kQdForeignLayoutUInt8 = 2,
  kQdForeignLayoutSInt8 = 3,
  kQdForeignLayoutUInt16 = 4,
  kQdForeignLayoutSInt16 = 5,
  kQdForeignLayoutUInt32 = 6,
  kQdForeignLayoutSInt32 = 7,
  kQdForeignLayoutUInt64 = 8,
  kQdForeignLayoutSInt64 = 9,
  kQdForeignLayoutFloat = 10,
  kQdForeignLayoutDouble = 11,
  kQdForeignLayoutPointer = 12,
};

typedef struct QdForeignTypeDescriptor QdForeignTypeDescriptor;

// The record every foreign type is made from. Missing types are kQdNullTypeInfo, never null.
// The descriptor the operations receive is the copy held inside the type information.
struct QdForeignTypeDescriptor {
  uint64_t size;
  QdTypeInfoRef baseType;
  QdTypeInfoRef bridgeType;
  const QdForeignLayoutCode *layout;
  uint32_t layoutLength;
  bool (*initialize)(void *contents);  // optional
  void (*finalize)(void *contents);
  bool (*isDefined)(const void *contents);  // optional
  bool (*move)(const QdForeignTypeDescriptor *descriptor, void *source, void *target);
  bool (*copy)(const QdForeignTypeDescriptor *descriptor, const void *source, void *target);
  bool (*equal)(const QdForeignTypeDescriptor *descriptor, const void *left, const void *right,
                bool *r_equal);
  bool (*hash)(const QdForeignTypeDescriptor *descriptor, const void *contents, uint32_t *r_hash);
  bool (*importValue)(const QdForeignTypeDescriptor *descriptor, void *contents, bool take_over,
                      QdValueRef *r_value);  // optional
  bool (*exportValue)(const QdForeignTypeDescriptor *descriptor, QdValueRef value, bool release,
                      void *contents);  // optional
  bool (*describe)(const QdForeignTypeDescriptor *descriptor, const void *contents,
                   QdStringRef *r_description);  // optional
  QdTypeInfoRef promotedType;
  void (*promote)(void *contents);  // optional
};

// The builtin named types, made at start-up; each getter returns its global, borrowed.
QD_EXPORT extern QdTypeInfoRef kQdNullTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdBooleanTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdNumberTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdStringTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdNameTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdDataTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdArrayTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdListTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSetTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdProperListTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdAnyTypeInfo;

QD_EXPORT QdTypeInfoRef QdNullTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdBooleanTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdNumberTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdStringTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdNameTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdDataTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdArrayTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdListTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdSetTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdProperListTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdAnyTypeInfo(void);

// Creation. Each hands out a new reference to an interned type. Error types are created by
// QdErrorTypeInfoCreate and QdNamedErrorTypeInfoCreate (error.h).
QD_EXPORT bool QdBuiltinTypeInfoCreate(QdTypeInfoKind kind, QdTypeInfoRef *r_type);
QD_EXPORT bool QdNamedTypeInfoCreate(QdNameRef name, QdTypeInfoRef *r_type);
QD_EXPORT bool QdAliasTypeInfoCreate(QdNameRef name, QdTypeInfoRef target, QdTypeInfoRef *r_type);
// An optional base is handed back retained rather than wrapped again.
QD_EXPORT bool QdOptionalTypeInfoCreate(QdTypeInfoRef base_type, QdTypeInfoRef *r_type);
QD_EXPORT bool QdCustomTypeInfoCreate(QdTypeInfoRef base_type,
                                      const QdValueCustomCallbacks *callbacks,
                                      QdTypeInfoRef *r_type);
// A negative count means the array ends at the first field whose name is null.
QD_EXPORT bool QdRecordTypeInfoCreate(const QdRecordTypeFieldInfo *fields, int32_t count,
                                      QdTypeInfoRef *r_type);
// A negative count means the array ends at the first parameter whose type is null.
QD_EXPORT bool QdHandlerTypeInfoCreate(const QdHandlerTypeFieldInfo *parameters, int32_t count,
                                       QdTypeInfoRef return_type, QdTypeInfoRef *r_type);
QD_EXPORT bool QdForeignHandlerTypeInfoCreate(const QdHandlerTypeFieldInfo *parameters,
                                              int32_t count, QdTypeInfoRef return_type,
                                              QdTypeInfoRef *r_type);
QD_EXPORT bool QdForeignTypeInfoCreate(const QdForeignTypeDescriptor *descriptor,
                                       QdTypeInfoRef *r_type);
// The named creators make the inner type, find or make the named type and bind it; they
// fail when the name is already bound.
QD_EXPORT bool QdNamedCustomTypeInfoCreate(QdNameRef name, QdTypeInfoRef base_type,
                                           const QdValueCustomCallbacks *callbacks,
                                           QdTypeInfoRef *r_named_type);
QD_EXPORT bool QdNamedForeignTypeInfoCreate(QdNameRef name,
                                            const QdForeignTypeDescriptor *descriptor,
                                            QdTypeInfoRef *r_named_type);

// Binding of named types.
QD_EXPORT bool QdNamedTypeInfoBind(QdTypeInfoRef named_type, QdTypeInfoRef target);
QD_EXPORT bool QdNamedTypeInfoUnbind(QdTypeInfoRef named_type);
QD_EXPORT bool QdNamedTypeInfoResolve(QdTypeInfoRef named_type, QdTypeInfoRef *r_bound_type);
QD_EXPORT bool QdNamedTypeInfoIsBound(QdTypeInfoRef named_type);
QD_EXPORT QdNameRef QdNamedTypeInfoGetName(QdTypeInfoRef named_type);
QD_EXPORT QdTypeInfoRef QdNamedTypeInfoGetBoundTypeInfo(QdTypeInfoRef named_type);

// Kind tests of the record given, without looking through named types.
QD_EXPORT bool QdTypeInfoIsAlias(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsNamed(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsOptional(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsRecord(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsHandler(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsError(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsForeign(QdTypeInfoRef type);
QD_EXPORT bool QdTypeInfoIsCustom(QdTypeInfoRef type);

QD_EXPORT QdNameRef QdAliasTypeInfoGetName(QdTypeInfoRef type);
QD_EXPORT QdTypeInfoRef QdAliasTypeInfoGetTarget(QdTypeInfoRef type);
QD_EXPORT QdTypeInfoRef QdOptionalTypeInfoGetBaseTypeInfo(QdTypeInfoRef type);

// These accessors first replace a named type by its bound type (one level); indexes are not
// range-tested. QdCustomTypeInfoGetCallbacks is declared with the values (value.h).
QD_EXPORT uint32_t QdRecordTypeInfoGetFieldCount(QdTypeInfoRef type);
QD_EXPORT QdNameRef QdRecordTypeInfoGetFieldName(QdTypeInfoRef type, uint32_t index);
QD_EXPORT QdTypeInfoRef QdRecordTypeInfoGetFieldType(QdTypeInfoRef type, uint32_t index);
QD_EXPORT bool QdHandlerTypeInfoIsForeign(QdTypeInfoRef type);
QD_EXPORT bool QdHandlerTypeInfoIsVariadic(QdTypeInfoRef type);
QD_EXPORT QdTypeInfoRef QdHandlerTypeInfoGetReturnType(QdTypeInfoRef type);
QD_EXPORT uint32_t QdHandlerTypeInfoGetParameterCount(QdTypeInfoRef type);
QD_EXPORT QdHandlerTypeFieldMode QdHandlerTypeInfoGetParameterMode(QdTypeInfoRef type,
                                                                   uint32_t index);
QD_EXPORT QdTypeInfoRef QdHandlerTypeInfoGetParameterType(QdTypeInfoRef type, uint32_t index);
QD_EXPORT const QdForeignTypeDescriptor *QdForeignTypeInfoGetDescriptor(QdTypeInfoRef type);
QD_EXPORT ffi_type *QdForeignTypeInfoGetLayoutType(QdTypeInfoRef type);

// Resolution and conformance. A failed resolution leaves its error pending; conformance then
// answers false without clearing it.
QD_EXPORT bool QdTypeInfoResolve(QdTypeInfoRef type, QdResolvedTypeInfo *r_resolved);
QD_EXPORT bool QdTypeInfoConforms(QdTypeInfoRef source, QdTypeInfoRef target);
QD_EXPORT bool QdResolvedTypeInfoConforms(const QdResolvedTypeInfo *source,
                                          const QdResolvedTypeInfo *target);
// The default value of the type (borrowed), or null when it has none.
QD_EXPORT QdValueRef QdTypeInfoGetDefault(QdTypeInfoRef type);

// The prepared libffi call interface of a handler type for an ABI (FFI_DEFAULT_ABI for calls
// into this platform's code), cached in the type and valid while the type lives.
QD_EXPORT bool QdHandlerTypeInfoGetLayoutType(QdTypeInfoRef type, ffi_abi abi,
                                              ffi_cif **r_call_interface);

QD_EXTERN_C_END
