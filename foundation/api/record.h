// Records: values of a record type, one value per field of the type in field order, each
// field known by a name (matched caselessly) and constrained by the field's type.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Creation and copies. The record type may be a named type bound to a record type.
QD_EXPORT bool QdRecordCreate(QdTypeInfoRef type, const QdValueRef *values, uint32_t count,
                              QdRecordRef *r_record);
QD_EXPORT bool QdRecordCreateMutable(QdTypeInfoRef type, QdRecordRef *r_record);
QD_EXPORT bool QdRecordCopy(QdRecordRef record, QdRecordRef *r_copy);
QD_EXPORT bool QdRecordCopyAndRelease(QdRecordRef record, QdRecordRef *r_copy);
QD_EXPORT bool QdRecordMutableCopy(QdRecordRef record, QdRecordRef *r_copy);
QD_EXPORT bool QdRecordMutableCopyAndRelease(QdRecordRef record, QdRecordRef *r_copy);
QD_EXPORT bool QdRecordIsMutable(QdRecordRef record);

// Field access by name. A name the type lacks gives false without a pending error.
QD_EXPORT bool QdRecordFetchValue(QdRecordRef record, QdNameRef field, QdValueRef *r_value);
QD_EXPORT bool QdRecordStoreValue(QdRecordRef record, QdNameRef field, QdValueRef value);

// Conversion to and from arrays keyed by the field names.
QD_EXPORT bool QdRecordEncodeAsArray(QdRecordRef record, QdArrayRef *r_array);
QD_EXPORT bool QdRecordDecodeFromArray(QdArrayRef array, QdTypeInfoRef type, QdRecordRef *r_record);

// Walks the fields in order; the position starts at 0. Name and value are borrowed.
QD_EXPORT bool QdRecordIterate(QdRecordRef record, uint64_t *x_position, QdNameRef *r_field,
                               QdValueRef *r_value);

QD_EXPORT bool QdRecordInitialize(void);
QD_EXPORT void QdRecordFinalize(void);

QD_EXTERN_C_END
