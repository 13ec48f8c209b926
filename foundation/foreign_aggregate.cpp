// Aggregate foreign types: C structures of scalar fields, made at run time from a signature in
// which each letter is one field. Their values import to a proper list with one element per
// field and export from such a list, field by field through the builtin scalar types.
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/number.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/foreign.h"

namespace {

// The layout code of a signature letter; false for a letter that names no field.
bool QdAggregateCodeOfLetter(char16_t letter, QdForeignLayoutCode *r_code) {
  switch (letter) {
    case 'a':
      *r_code = kQdForeignLayoutBool;
      return true;
    case 'c':
    case 'h':
      *r_code = kQdForeignLayoutUInt8;
      return true;
    case 'b':
    case 'C':
    case 'H':
      *r_code = kQdForeignLayoutSInt8;
      return true;
    case 'd':
    case 'i':
      *r_code = kQdForeignLayoutUInt16;
      return true;
    case 'D':
    case 'I':
      *r_code = kQdForeignLayoutSInt16;
      return true;
    case 'e':
    case 'f':
    case 'j':
    case 'o':
      *r_code = kQdForeignLayoutUInt32;
      return true;
    case 'E':
    case 'F':
    case 'J':
    case 'O':
      *r_code = kQdForeignLayoutSInt32;
      return true;
    case 'g':
    case 'k':
    case 'l':
    case 'm':
    case 'p':
      *r_code = kQdForeignLayoutUInt64;
      return true;
    case 'G':
    case 'K':
    case 'L':
    case 'M':
    case 'P':
      *r_code = kQdForeignLayoutSInt64;
      return true;
    case 'n':
      *r_code = kQdForeignLayoutFloat;
      return true;
    case 'N':
    case 'q':
      *r_code = kQdForeignLayoutDouble;
      return true;
    case 'r':
      *r_code = kQdForeignLayoutPointer;
      return true;
    default:
      return false;
  }
}

// Size and alignment of a field (they are equal for every field code).
uint64_t QdAggregateFieldSize(QdForeignLayoutCode code) {
  switch (code) {
    case kQdForeignLayoutUInt16:
    case kQdForeignLayoutSInt16:
      return 2;
    case kQdForeignLayoutUInt32:
    case kQdForeignLayoutSInt32:
    case kQdForeignLayoutFloat:
      return 4;
    case kQdForeignLayoutUInt64:
    case kQdForeignLayoutSInt64:
    case kQdForeignLayoutDouble:
    case kQdForeignLayoutPointer:
      return 8;
    default:
      return 1;
  }
}

// The builtin scalar type of a field.
QdTypeInfoRef QdAggregateFieldType(QdForeignLayoutCode code) {
  switch (code) {
    case kQdForeignLayoutBool:
      return kQdBoolTypeInfo;
    case kQdForeignLayoutUInt8:
      return kQdUInt8TypeInfo;
    case kQdForeignLayoutSInt8:
      return kQdSInt8TypeInfo;
    case kQdForeignLayoutUInt16:
      return kQdUInt16TypeInfo;
    case kQdForeignLayoutSInt16:
      return kQdSInt16TypeInfo;
    case kQdForeignLayoutUInt32:
      return kQdUInt32TypeInfo;
    case kQdForeignLayoutSInt32:
      return kQdSInt32TypeInfo;
    case kQdForeignLayoutUInt64:
      return kQdUInt64TypeInfo;
    case kQdForeignLayoutSInt64:
      return kQdSInt64TypeInfo;
    case kQdForeignLayoutFloat:
      return kQdFloatTypeInfo;
    case kQdForeignLayoutDouble:
      return kQdDoubleTypeInfo;
    default:
      return kQdPointerTypeInfo;
  }
}

uint64_t QdAggregateAlign(uint64_t offset, uint64_t alignment) {
  return (offset + alignment - 1) & ~(alignment - 1);
}

void QdAggregateFinalize(void *contents) {}

bool QdAggregateCopy(const QdForeignTypeDescriptor *descriptor, const void *source, void *target) {
  memcpy(target, source, descriptor->size);
  return true;
}

bool QdAggregateMove(const QdForeignTypeDescriptor *descriptor, void *source, void *target) {
  memcpy(target, source, descriptor->size);
  return true;
}

// Byte equality, padding included.
bool QdAggregateEqual(const QdForeignTypeDescriptor *descriptor, const void *left,
                      const void *right, bool *r_equal) {
  *r_equal = memcmp(left, right, descriptor->size) == 0;
  return true;
}

bool QdAggregateHash(const QdForeignTypeDescriptor *descriptor, const void *contents,
                     uint32_t *r_hash) {
  *r_hash = QdHashBytes(contents, descriptor->size);
  return true;
}

bool QdAggregateDescribe(const QdForeignTypeDescriptor *descriptor, const void *contents,
                         QdStringRef *r_description) {
  return QdStringCreateWithCString("<foreign aggregate>", r_description);
}

// Calls visit(index, field type, field bytes) for each field in order, each at its natural
// alignment, until a call returns false.
template <typename Visit>
bool QdAggregateVisitFields(const QdForeignTypeDescriptor *descriptor, void *contents,
                            Visit visit) {
  uint8_t *bytes = static_cast<uint8_t *>(contents);
  uint64_t offset = 0;
  for (uint32_t i = 0; i < descriptor->layoutLength; i++) {
    QdForeignLayoutCode code = descriptor->layout[i];
    uint64_t size = QdAggregateFieldSize(code);
    offset = QdAggregateAlign(offset, size);
    if (!visit(i, QdAggregateFieldType(code), bytes + offset)) return false;
    offset += size;
  }
  return true;
}

// One element per field: a pointer field is null or a foreign pointer value, every other field
// the import of its scalar type.
bool QdAggregateImport(const QdForeignTypeDescriptor *descriptor, void *contents, bool take_over,
                       QdValueRef *r_value) {
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) return false;
  bool imported = QdAggregateVisitFields(
      descriptor, contents, [&](uint32_t, QdTypeInfoRef field_type, void *field_bytes) {
        const QdForeignTypeDescriptor *field = QdForeignTypeInfoGetDescriptor(field_type);
        QdValueRef element = nullptr;
        bool made;
        if (field->bridgeType == kQdNullTypeInfo) {
          if (field->isDefined != nullptr && !field->isDefined(field_bytes)) {
            element = QdValueRetain(kQdNull);
            made = true;
          } else {
            made = QdForeignValueCreate(field_type, field_bytes,
                                        reinterpret_cast<QdForeignValueRef *>(&element));
          }
        } else {
          made = field->importValue(field, field_bytes, false, &element);
        }
        if (!made) return false;
        made = QdProperListPushElementOntoBack(list, element);
        QdValueRelease(element);
        return made;
      });
  if (!imported) {
    QdValueRelease(list);
    return false;
  }
  return QdProperListCopyAndRelease(list, reinterpret_cast<QdProperListRef *>(r_value));
}

// Writes one field from an element; false (with or without a pending error) when the element
// cannot become that field.
bool QdAggregateExportField(QdTypeInfoRef field_type, QdValueRef element, void *target) {
  const QdForeignTypeDescriptor *field = QdForeignTypeInfoGetDescriptor(field_type);
  QdTypeInfoRef type = QdValueGetTypeInfo(element);
  if (type == field_type) {
    memcpy(target, QdForeignValueGetContentsPtr(element), field->size);
    return true;
  }
  if (type == field->bridgeType) {
    if (field->bridgeType == kQdNullTypeInfo) {
      memset(target, 0, field->size);
      return true;
    }
    return field->exportValue(field, element, false, target);
  }
  if (QdTypeInfoKindOf(type) != kQdTypeInfoKindForeign) return false;
  // Another unnamed foreign type with the same bridge converts through the bridge. Types
  // without a script-side form have nothing to convert through.
  const QdForeignTypeDescriptor *source = &type->foreign.descriptor;
  if (source->bridgeType != field->bridgeType || source->importValue == nullptr ||
      field->exportValue == nullptr)
    return false;
  QdValueRef bridged;
  if (!source->importValue(source, QdForeignValueGetContentsPtr(element), false, &bridged))
    return false;
  bool exported = field->exportValue(field, bridged, false, target);
  QdValueRelease(bridged);
  return exported;
}

// Raises the aggregate error for field n (from 1), with the pending error's message as the
// reason when there is one.
bool QdAggregateThrowFieldError(uint32_t n) {
  QdStringRef reason = nullptr;
  QdErrorRef caught;
  if (QdErrorCatch(&caught)) {
    reason = static_cast<QdStringRef>(QdValueRetain(QdErrorGetMessage(caught)));
    QdValueRelease(caught);
  } else {
    reason = static_cast<QdStringRef>(QdValueRetain(QdSTR("type mismatch")));
  }
  QdNumberRef field;
  if (!QdNumberCreateWithUnsignedInteger(n, &field)) {
    QdValueRelease(reason);
    return false;
  }
  QdErrorCreateAndThrow(kQdForeignAggregateExportErrorTypeInfo, "field", field, "reason", reason,
                        nullptr);
  QdValueRelease(field);
  QdValueRelease(reason);
  return false;
}

// A list of another length fails without an error; the fields before a failing one stay
// written.
bool QdAggregateExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value, bool release,
                       void *contents) {
  QdProperListRef list = static_cast<QdProperListRef>(value);
  if (QdProperListGetLength(list) != descriptor->layoutLength) return false;
  return QdAggregateVisitFields(descriptor, contents,
                                [&](uint32_t i, QdTypeInfoRef field_type, void *field_bytes) {
                                  QdValueRef element = QdProperListFetchElementAtIndex(list, i);
                                  return QdAggregateExportField(field_type, element, field_bytes) ||
                                         QdAggregateThrowFieldError(i + 1);
                                });
}

}  // namespace

extern "C" {

// The size is the C structure's: the fields at their natural alignment, rounded up to the
// largest of them, so a structure libffi returns fits the slot exactly.
bool QdAggregateTypeInfo(QdStringRef signature, QdTypeInfoRef *r_type) {
  uint32_t count = QdStringGetLength(signature);
  // A type without fields cannot be passed or returned, so an empty signature is refused.
  if (count == 0) return false;
  void *block;
  if (!QdMemoryAllocate(count, &block)) return false;
  QdForeignLayoutCode *codes = static_cast<QdForeignLayoutCode *>(block);
  uint64_t offset = 0;
  uint64_t alignment = 1;
  for (uint32_t i = 0; i < count; i++) {
    if (!QdAggregateCodeOfLetter(QdStringGetCharAtIndex(signature, i), &codes[i])) {
      QdMemoryDeallocate(block);
      return false;
    }
    uint64_t size = QdAggregateFieldSize(codes[i]);
    offset = QdAggregateAlign(offset, size) + size;
    if (size > alignment) alignment = size;
  }

  QdForeignTypeDescriptor descriptor = {};
  descriptor.size = QdAggregateAlign(offset, alignment);
  descriptor.baseType = kQdNullTypeInfo;
  descriptor.bridgeType = kQdProperListTypeInfo;
  descriptor.layout = codes;
  descriptor.layoutLength = count;
  descriptor.finalize = QdAggregateFinalize;
  descriptor.move = QdAggregateMove;
  descriptor.copy = QdAggregateCopy;
  descriptor.equal = QdAggregateEqual;
  descriptor.hash = QdAggregateHash;
  descriptor.importValue = QdAggregateImport;
  descriptor.exportValue = QdAggregateExport;
  descriptor.describe = QdAggregateDescribe;
  descriptor.promotedType = kQdNullTypeInfo;
  bool created = QdForeignTypeInfoCreate(&descriptor, r_type);
  QdMemoryDeallocate(block);
  return created;
}

}  // extern "C"
