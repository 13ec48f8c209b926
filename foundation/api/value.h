// The value core: retain, release, copy, equality, hashing, description, interning, the
// null and boolean constants and custom values.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

typedef enum QdValueTypeCode {
  kQdValueTypeCodeNull = 0,
  kQdValueTypeCodeBoolean = 1,
  kQdValueTypeCodeNumber = 2,
  kQdValueTypeCodeName = 3,
  kQdValueTypeCodeString = 4,
  kQdValueTypeCodeData = 5,
  kQdValueTypeCodeArray = 6,
  kQdValueTypeCodeList = 7,
  kQdValueTypeCodeSet = 8,
  kQdValueTypeCodeProperList = 9,
  kQdValueTypeCodeCustom = 10,
  kQdValueTypeCodeRecord = 11,
  kQdValueTypeCodeHandler = 12,
  kQdValueTypeCodeTypeInfo = 13,
  kQdValueTypeCodeError = 14,
  kQdValueTypeCodeForeignValue = 15,
} QdValueTypeCode;

// The operations of a custom value type; a null callback means the default.
typedef struct QdValueCustomCallbacks {
  uint64_t flags;  // bit 0: values are unique (compared by identity, never interned)
  void (*destroy)(QdValueRef value);
  bool (*copy)(QdValueRef value, bool release, QdValueRef *r_copy);
  bool (*equal)(QdValueRef left, QdValueRef right);
  uint32_t (*hash)(QdValueRef value);
  bool (*describe)(QdValueRef value, QdStringRef *r_description);
  bool (*is_mutable)(QdValueRef value);
  bool (*mutable_copy)(QdValueRef value, bool release, QdValueRef *r_copy);
} QdValueCustomCallbacks;

#define kQdValueCustomFlagIsUnique ((uint64_t)1)

// The callbacks copied into a custom type information; a named type is first replaced by the
// type it is bound to.
QD_EXPORT const QdValueCustomCallbacks *QdCustomTypeInfoGetCallbacks(QdTypeInfoRef type);

QD_EXPORT QdValueRef QdValueRetain(QdValueRef value);
QD_EXPORT void QdValueRelease(QdValueRef value);
QD_EXPORT uint32_t QdValueGetRetainCount(QdValueRef value);
// The same two made inline for the machine's per-instruction paths, reading the count that
// opens every record: a release calls out only when it destroys the value.
static inline QdValueRef QdValueRetainInline(QdValueRef value) {
  ++*(uint32_t *)value;
  return value;
}
static inline void QdValueReleaseInline(QdValueRef value) {
  if (value == NULL) return;
  uint32_t *references = (uint32_t *)value;
  if (*references == 1)
    QdValueRelease(value);
  else
    --*references;
}
QD_EXPORT QdValueTypeCode QdValueGetTypeCode(QdValueRef value);
QD_EXPORT QdTypeInfoRef QdValueGetTypeInfo(QdValueRef value);
QD_EXPORT bool QdValueIsMutable(QdValueRef value);
QD_EXPORT bool QdValueCopy(QdValueRef value, QdValueRef *r_copy);
QD_EXPORT bool QdValueCopyAndRelease(QdValueRef value, QdValueRef *r_copy);
QD_EXPORT bool QdValueMutableCopy(QdValueRef value, QdValueRef *r_copy);
QD_EXPORT bool QdValueMutableCopyAndRelease(QdValueRef value, QdValueRef *r_copy);
QD_EXPORT bool QdValueIsEqualTo(QdValueRef left, QdValueRef right);
QD_EXPORT uint32_t QdValueHash(QdValueRef value);
QD_EXPORT bool QdValueCopyDescription(QdValueRef value, QdStringRef *r_description);
QD_EXPORT bool QdValueIsUnique(QdValueRef value);
QD_EXPORT bool QdValueInter(QdValueRef value, QdValueRef *r_unique);
QD_EXPORT bool QdValueInterAndRelease(QdValueRef value, QdValueRef *r_unique);
QD_EXPORT bool QdBooleanCreateWithBool(bool truth, QdBooleanRef *r_boolean);
QD_EXPORT bool QdValueCreateCustom(QdTypeInfoRef type, size_t payload_size,
                                   QdCustomValueRef *r_value);
// The payload that follows a custom value's header and type reference.
QD_EXPORT void *QdValueGetCustomPayload(QdCustomValueRef value);
QD_EXPORT void QdValueLog(QdValueRef value);

QD_EXPORT extern QdValueRef kQdNull;
QD_EXPORT extern QdBooleanRef kQdTrue;
QD_EXPORT extern QdBooleanRef kQdFalse;

QD_EXTERN_C_END
