// Foreign values: immutable values that carry a block of plain C memory inline together with the
// foreign type that says how to copy, compare, hash, describe and convert it; the builtin scalar
// foreign types, aggregate (C structure) types made from a signature, and the foreign errors.
// Foreign type informations themselves are made through type_info.h.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// A value of the type (named or foreign) whose contents are a copy of the given contents.
QD_EXPORT bool QdForeignValueCreate(QdTypeInfoRef type, const void *contents,
                                    QdForeignValueRef *r_value);
// The same, but the value takes over what the contents own: the caller must not finalise them
// after success.
QD_EXPORT bool QdForeignValueCreateAndRelease(QdTypeInfoRef type, void *contents,
                                              QdForeignValueRef *r_value);
// The inline contents of a foreign value, valid while the value lives.
QD_EXPORT void *QdForeignValueGetContentsPtr(QdValueRef value);
// The contents of a foreign value of exactly the type when the caller's is its only reference
// and it is not interned, so no one else can see them change; null otherwise (null for null).
QD_EXPORT void *QdForeignValueGetContentsIfSoleHolder(QdValueRef value, QdTypeInfoRef type);

// The same tests made inline for the machine's per-instruction paths, reading the record header
// as the value module lays it out: the count, the flags word (type code in its top four bits,
// the interned bit below them), the type information, and the contents at a fixed offset.
#define kQdForeignValueHeaderTypeCodeShift 28
#define kQdForeignValueHeaderInternedFlag (1u << 27)
#define kQdForeignValueHeaderContentsOffset 16

// The type of a foreign value; null for any other value and for null.
static inline QdTypeInfoRef QdForeignValueGetTypeIfForeign(QdValueRef value) {
  if (value == NULL) return NULL;
  const uint32_t *words = (const uint32_t *)value;
  if ((words[1] >> kQdForeignValueHeaderTypeCodeShift) != 15) return NULL;
  return *(const QdTypeInfoRef *)((const uint8_t *)value + 8);
}
// The inline contents of a value known to be foreign.
static inline void *QdForeignValueGetContentsInline(QdValueRef value) {
  return (uint8_t *)value + kQdForeignValueHeaderContentsOffset;
}
// QdForeignValueGetContentsIfSoleHolder, inline.
static inline void *QdForeignValueGetContentsIfSoleHolderInline(QdValueRef value,
                                                                QdTypeInfoRef type) {
  if (QdForeignValueGetTypeIfForeign(value) != type || type == NULL) return NULL;
  const uint32_t *words = (const uint32_t *)value;
  if (words[0] != 1 || (words[1] & kQdForeignValueHeaderInternedFlag) != 0) return NULL;
  return QdForeignValueGetContentsInline(value);
}
// Whether the descriptor's import makes the true value of contents whose byte is not zero and
// the false value of a zero byte, as the builtin boolean types' does.
QD_EXPORT bool QdForeignTypeDescriptorImportsBoolean(
    const struct QdForeignTypeDescriptor *descriptor);
// A value of the type made from a script value by the type's export; false without a pending
// error when the type has no export.
QD_EXPORT bool QdForeignValueExport(QdTypeInfoRef type, QdValueRef value,
                                    QdForeignValueRef *r_value);

// An unnamed aggregate type for a C structure whose fields the signature's letters give, one
// letter a field. False without a pending error for an empty signature or an invalid letter.
QD_EXPORT bool QdAggregateTypeInfo(QdStringRef signature, QdTypeInfoRef *r_type);

// The builtin scalar types: named types with "__builtin__." names, alive from start-up to
// shutdown. The accessors return the constants, borrowed.
QD_EXPORT extern QdTypeInfoRef kQdBoolTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUInt8TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSInt8TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUInt16TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSInt16TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUInt32TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSInt32TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUInt64TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSInt64TypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdFloatTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdDoubleTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdPointerTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUIntSizeTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSIntSizeTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUIntPtrTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSIntPtrTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdNaturalUIntTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdNaturalSIntTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdNaturalFloatTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCBoolTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCCharTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCUCharTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCSCharTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCUShortTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCSShortTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCUIntTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCSIntTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCULongTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCSLongTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCULongLongTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdCSLongLongTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUIntTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdSIntTypeInfo;

QD_EXPORT QdTypeInfoRef QdForeignBoolTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUInt8TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSInt8TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUInt16TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSInt16TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUInt32TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSInt32TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUInt64TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSInt64TypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignFloatTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignDoubleTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignPointerTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUIntSizeTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSIntSizeTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUIntPtrTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSIntPtrTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignNaturalUIntTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignNaturalSIntTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignNaturalFloatTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCBoolTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCUCharTypeInfo(void);
// The signed char type: "__builtin__.cchar" is reached only through its constant or its name.
QD_EXPORT QdTypeInfoRef QdForeignCCharTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCSCharTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCUShortTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCSShortTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCUIntTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCSIntTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCULongTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCSLongTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCULongLongTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignCSLongLongTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignUIntTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdForeignSIntTypeInfo(void);

// The errors of importing a scalar ("type", "reason"), exporting a scalar ("type", "reason")
// and exporting an aggregate field ("field", "reason").
QD_EXPORT extern QdTypeInfoRef kQdForeignImportErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdForeignExportErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdForeignAggregateExportErrorTypeInfo;

QD_EXTERN_C_END
