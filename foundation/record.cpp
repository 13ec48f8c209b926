// Records: creation with the conformance check of every field, copies that freeze or thaw the
// mutable flag, field access by caseless name, conversion to and from arrays, and the steps
// the value core calls for type code 11.
#include "foundation/record.h"

#include "foundation/api/array.h"
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/type_info.h"
#include "foundation/array.h"
#include "foundation/copy_on_write.h"
#include "foundation/type_info.h"

namespace {

// The record type a record or creation argument stands for: a named type is replaced by the
// type it is bound to. An unbound named type throws and gives null.
QdTypeInfoRef QdRecordResolveType(QdTypeInfoRef type) {
  // Callers use the result to count and check fields but store the type they were given, so a
  // record made with a named type keeps that named type.
  QdTypeInfoRef record_type = QdTypeInfoBoundOrSelf(type);
  if (record_type == nullptr) QdErrorThrowUnboundType(type);
  return record_type;
}

// The count is not kept in the record: it is read from the type at each call, so type_info must
// stay retained for as long as values is in use.
uint32_t QdRecordFieldCountOf(QdRecordRef record) {
  return QdRecordTypeInfoGetFieldCount(record->type_info);
}

// The index of the first field whose name equals the given one caselessly.
bool QdRecordFindField(QdTypeInfoRef type, QdNameRef field, uint32_t *r_index) {
  // A linear search in field order. When two names differ in case alone, the lower index wins and
  // the later field can't be reached by name. Without a match r_index is left unset, so callers
  // must test the result first.
  uint32_t count = QdRecordTypeInfoGetFieldCount(type);
  for (uint32_t i = 0; i < count; i++) {
    if (QdNameIsEqualToCaseless(QdRecordTypeInfoGetFieldName(type, i), field)) {
      *r_index = i;
      return true;
    }
  }
  return false;
}

// Tests the value's own type against the field's type. Creation and storing both pass through
// here, so the two apply the same rule.
bool QdRecordValueConforms(QdValueRef value, QdTypeInfoRef field_type) {
  return QdTypeInfoConforms(QdValueGetTypeInfo(value), field_type);
}

// A record of the given values (retained), or of kQdNull in every field when there are none;
// the type is retained as given.
bool QdRecordAllocate(QdTypeInfoRef type, uint32_t count, const QdValueRef *values,
                      QdRecordRef *r_record) {
  // The array comes first, so that a failed second allocation leaves just a plain block to free
  // and no half-built record.
  void *array;
  if (!QdMemoryNewZeroedArray(count, sizeof(QdValueRef), &array)) return false;
  QdValueRef raw;
  if (!QdValueCreateRaw(kQdValueTypeCodeRecord, sizeof(__QdRecord), &raw)) {
    QdMemoryFreeArray(array);
    return false;
  }
  QdRecordRef record = static_cast<QdRecordRef>(raw);
  record->values = static_cast<QdValueRef *>(array);
  // The record takes its own reference to each value; the caller keeps its references and still
  // has to release them.
  for (uint32_t i = 0; i < count; i++)
    record->values[i] = QdValueRetain(values != nullptr ? values[i] : kQdNull);
  // Retained here and released last in QdRecordFinalizeValue. It is the type as given and not the
  // bound one, which equality and hashing later see.
  record->type_info = static_cast<QdTypeInfoRef>(QdValueRetain(type));
  *r_record = record;
  return true;
}

// Replaces one field's value after checking it against the field's type.
bool QdRecordStoreValueAtIndex(QdRecordRef record, uint32_t index, QdValueRef value) {
  // A value that doesn't conform ends the call before anything changes, so the field keeps its old
  // value.
  if (!QdRecordValueConforms(value, QdRecordTypeInfoGetFieldType(record->type_info, index)))
    return QdErrorThrowGeneric(nullptr);
  // Retain before release: if the new value is the one already stored and the record holds its
  // last reference, releasing first would destroy it before it is stored again.
  QdValueRetain(value);
  QdValueRelease(record->values[index]);
  record->values[index] = value;
  return true;
}

void QdRecordFinalizeValue(QdValueRef value) {
  QdRecordRef record = static_cast<QdRecordRef>(value);
  if (record->values != nullptr) {
    // The count is read through type_info, which is why the type is released after the values and
    // not before them.
    uint32_t count = QdRecordFieldCountOf(record);
    for (uint32_t i = 0; i < count; i++) QdValueRelease(record->values[i]);
    QdMemoryFreeArray(record->values);
  }
  QdValueRelease(record->type_info);
}

bool QdRecordCopyValue(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdRecordRef copy;
  // With release set, a successful call uses up the caller's reference; r_copy is written on
  // success alone.
  bool copied = release ? QdRecordCopyAndRelease(static_cast<QdRecordRef>(value), &copy)
                        : QdRecordCopy(static_cast<QdRecordRef>(value), &copy);
  if (copied) *r_copy = copy;
  return copied;
}

bool QdRecordIsEqualValue(QdValueRef left_value, QdValueRef right_value) {
  QdRecordRef left = static_cast<QdRecordRef>(left_value);
  QdRecordRef right = static_cast<QdRecordRef>(right_value);
  // Types are compared by address, as given at creation. A record made with a named type therefore
  // differs from one made with the type it is bound to, even when all their values are equal.
  // Equal types also mean equal field counts, so one count serves both sides.
  if (left->type_info != right->type_info) return false;
  uint32_t count = QdRecordFieldCountOf(left);
  for (uint32_t i = 0; i < count; i++)
    if (!QdValueIsEqualTo(left->values[i], right->values[i])) return false;
  return true;
}

uint32_t QdRecordHashValue(QdValueRef value) {
  QdRecordRef record = static_cast<QdRecordRef>(value);
  // The hash starts from the type's address and adds each value's hash in field order, the same
  // things QdRecordIsEqualValue compares. A change to one of the two functions needs the matching
  // change in the other, or equal records could hash differently.
  uint32_t type_hash = QdHashPointer(record->type_info);
  uint32_t hash = QdHashBytesStream(0, &type_hash, sizeof(type_hash));
  uint32_t count = QdRecordFieldCountOf(record);
  for (uint32_t i = 0; i < count; i++) {
    uint32_t value_hash = QdValueHash(record->values[i]);
    hash = QdHashBytesStream(hash, &value_hash, sizeof(value_hash));
  }
  return hash;
}

// Records never share their values: a copy of a mutable record is a new record.
struct RecordCopyTraits {
  using Ref = QdRecordRef;
  static constexpr uint32_t kMutableFlag = kQdRecordFlagIsMutable;
  // Zero is no flag bit, so testing a record's flags against it never finds an indirect record.
  static constexpr uint32_t kIndirectFlag = 0;
  // Does nothing: the values inside a record are left as they are when the record itself becomes
  // immutable.
  static bool MakeContentsImmutable(Ref record) { return true; }
  // Goes through QdRecordCreate, so each value is checked against its field type again. A record
  // from QdRecordCreateMutable may still hold kQdNull in fields nobody has stored to, and those
  // are checked too. The new record holds its own references and lacks the mutable flag.
  static bool CopyMutable(Ref record, Ref *r_copy) {
    return QdRecordCreate(record->type_info, record->values, QdRecordFieldCountOf(record), r_copy);
  }
};

using RecordCopies = QdCopySteps<RecordCopyTraits>;

// Records have no description: the value core answers false for code 11 itself.
const QdValueTypeOps kQdRecordTypeOps = {
    QdRecordFinalizeValue, QdRecordCopyValue, QdRecordIsEqualValue, QdRecordHashValue, nullptr,
};

}  // namespace

extern "C" {

bool QdRecordCreate(QdTypeInfoRef type, const QdValueRef *values, uint32_t count,
                    QdRecordRef *r_record) {
  QdTypeInfoRef record_type = QdRecordResolveType(type);
  if (record_type == nullptr) return false;
  uint32_t field_count = QdRecordTypeInfoGetFieldCount(record_type);
  // Too few values are an error, but extra ones are ignored: for a type of three fields, two
  // values throw, while five values use the first three.
  if (count < field_count)
    return QdErrorThrowGeneric(QdSTR("record does not conform to target type: not enough fields"));
  // All fields are checked before anything is allocated, so a failure here leaves nothing to
  // release.
  for (uint32_t i = 0; i < field_count; i++) {
    QdTypeInfoRef field_type = QdRecordTypeInfoGetFieldType(record_type, i);
    if (!QdRecordValueConforms(values[i], field_type))
      return QdErrorThrowGenericWithMessage(
          QdSTR("record field %{field} does not conform to target type %{type}"), "field",
          values[i], "type", static_cast<QdValueRef>(field_type),
          static_cast<const char *>(nullptr));
  }
  // Passes on the type as given, with the bound type's field count, so exactly that many values
  // are read.
  return QdRecordAllocate(type, field_count, values, r_record);
}

// Every field starts as kQdNull without a check against its type; the check comes when a value is
// stored.
bool QdRecordCreateMutable(QdTypeInfoRef type, QdRecordRef *r_record) {
  QdTypeInfoRef record_type = QdRecordResolveType(type);
  if (record_type == nullptr) return false;
  QdRecordRef record;
  if (!QdRecordAllocate(type, QdRecordTypeInfoGetFieldCount(record_type), nullptr, &record))
    return false;
  // The flag is added once the record is complete; QdRecordAllocate itself makes no mutable
  // records.
  record->flags |= kQdRecordFlagIsMutable;
  *r_record = record;
  return true;
}

bool QdRecordCopy(QdRecordRef record, QdRecordRef *r_copy) {
  return RecordCopies::Copy(record, r_copy);
}

bool QdRecordCopyAndRelease(QdRecordRef record, QdRecordRef *r_copy) {
  return RecordCopies::CopyAndRelease(record, r_copy);
}

// Makes a new record even when the source is already mutable. The array of values is new, but the
// values in it are the same ones, retained again.
bool QdRecordMutableCopy(QdRecordRef record, QdRecordRef *r_copy) {
  QdRecordRef copy;
  if (!QdRecordCreate(record->type_info, record->values, QdRecordFieldCountOf(record), &copy))
    return false;
  copy->flags |= kQdRecordFlagIsMutable;
  *r_copy = copy;
  return true;
}

bool QdRecordMutableCopyAndRelease(QdRecordRef record, QdRecordRef *r_copy) {
  // The source is released only after the copy succeeded, so on failure the caller still owns its
  // reference.
  if (!QdRecordMutableCopy(record, r_copy)) return false;
  QdValueRelease(record);
  return true;
}

bool QdRecordIsMutable(QdRecordRef record) {
  return (record->flags & kQdRecordFlagIsMutable) != 0;
}

// The value is handed out without a retain: the record still owns it, and storing another value in
// that field may end its life. A caller that keeps it longer must retain it. An unknown field
// gives false and leaves r_value alone.
bool QdRecordFetchValue(QdRecordRef record, QdNameRef field, QdValueRef *r_value) {
  uint32_t index;
  if (!QdRecordFindField(record->type_info, field, &index)) return false;
  *r_value = record->values[index];
  return true;
}

// An unknown field returns false without throwing here, whereas a value of the wrong type throws
// in QdRecordStoreValueAtIndex.
bool QdRecordStoreValue(QdRecordRef record, QdNameRef field, QdValueRef value) {
  uint32_t index;
  if (!QdRecordFindField(record->type_info, field, &index)) return false;
  return QdRecordStoreValueAtIndex(record, index, value);
}

bool QdRecordEncodeAsArray(QdRecordRef record, QdArrayRef *r_array) {
  // Uses the field names as keys. The first store that fails stops the filling and reports false
  // to QdArrayCreateFilled.
  auto fill = [record](QdArrayRef array) {
    uint32_t count = QdRecordFieldCountOf(record);
    for (uint32_t i = 0; i < count; i++) {
      if (!QdArrayStoreValue(array, false, QdRecordTypeInfoGetFieldName(record->type_info, i),
                             record->values[i]))
        return false;
    }
    return true;
  };
  return QdArrayCreateFilled(fill, r_array);
}

bool QdRecordDecodeFromArray(QdArrayRef array, QdTypeInfoRef type, QdRecordRef *r_record) {
  QdRecordRef record;
  // Built as a mutable record, because the fields are stored one at a time, and made immutable at
  // the end.
  if (!QdRecordCreateMutable(type, &record)) return false;
  uint32_t count = QdRecordFieldCountOf(record);
  for (uint32_t i = 0; i < count; i++) {
    QdNameRef name = QdRecordTypeInfoGetFieldName(record->type_info, i);
    QdValueRef value;
    // Each field of the type must be found in the array and conform. Keys that match no field are
    // never looked at, so they cause no failure.
    if (!QdArrayFetchValue(array, false, name, &value) ||
        !QdRecordStoreValueAtIndex(record, i, value)) {
      // Releasing the partly filled record is enough: its finalizer releases the values stored so
      // far and the kQdNull entries alike.
      QdValueRelease(record);
      return false;
    }
  }
  // Success uses up the mutable record's reference; on failure that reference is still held here
  // and has to be released.
  if (!QdRecordCopyAndRelease(record, r_record)) {
    QdValueRelease(record);
    return false;
  }
  return true;
}

bool QdRecordIterate(QdRecordRef record, uint64_t *x_position, QdNameRef *r_field,
                     QdValueRef *r_value) {
  // The position is the index of the next field, starting at 0. For three fields, positions 0, 1
  // and 2 each yield one, and position 3 returns false and stays 3.
  uint64_t position = *x_position;
  // Compared in 64 bits before the narrowing below; otherwise a position of 2^32 would become
  // index 0.
  if (position >= QdRecordFieldCountOf(record)) return false;
  uint32_t index = static_cast<uint32_t>(position);
  *r_field = QdRecordTypeInfoGetFieldName(record->type_info, index);
  *r_value = record->values[index];
  *x_position = position + 1;
  return true;
}

bool QdRecordInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeRecord, &kQdRecordTypeOps);
  return true;
}

// Nothing to undo: QdRecordInitialize creates no values of its own.
void QdRecordFinalize(void) {}

}  // extern "C"
