// Pickle release: what the fields of a record hold is released by the record's schema and the
// fields are cleared. The reader and writer live in pickle_read.cpp and pickle_write.cpp.
#include "foundation/pickle.h"

#include "foundation/api/memory.h"
#include "foundation/api/value.h"

// Walks the case table up to its terminator, an entry whose kind is -1. As unsigned, -1 is
// 0xFFFFFFFF, so the range test turns it away before the walk and the terminator is never returned
// as a match. A null variant also gives null.
const QdPickleVariantCase *QdPickleFindVariantCase(const QdPickleVariantInfo *variant,
                                                   int32_t kind) {
  if (variant == nullptr || static_cast<uint32_t>(kind) >= 0x7FFFFFFFu) return nullptr;
  for (const QdPickleVariantCase *entry = variant->cases; entry->kind != -1; entry++)
    if (entry->kind == kind) return entry;
  return nullptr;
}

namespace {

// The references bind to the pointer and count inside the record, so clearing them here changes
// the record itself. A null array returns early and leaves the count untouched.
void ReleaseValueArray(void *record, const QdPickleField &field) {
  QdValueRef *&values = *QdPickleFieldAt<QdValueRef *>(record, field.offset);
  uint32_t &count = *QdPickleFieldAt<uint32_t>(record, field.count_offset);
  if (values == nullptr) return;
  for (uint32_t i = 0; i < count; i++) QdValueRelease(values[i]);
  QdMemoryDeallocate(values);
  values = nullptr;
  count = 0;
}

void ReleaseRecordArray(void *record, const QdPickleField &field) {
  uint8_t *&records = *QdPickleFieldAt<uint8_t *>(record, field.offset);
  uint32_t &count = *QdPickleFieldAt<uint32_t>(record, field.count_offset);
  if (records == nullptr) return;
  const QdPickleInfo *nested = static_cast<const QdPickleInfo *>(field.nested);
  // Without a nested schema the contents of the elements cannot be walked, and only the block that
  // holds them is freed.
  if (nested != nullptr)
    for (uint32_t i = 0; i < count; i++) QdPickleRelease(nested, records + i * nested->record_size);
  QdMemoryDeallocate(records);
  records = nullptr;
  count = 0;
}

// The array holds pointers, and each element is a block of its own, unlike the inline elements of
// a record array. The elements therefore go before the pointer array. Null slots are skipped; the
// reader leaves them behind when it fails partway through an array.
void ReleaseVariantArray(void *record, const QdPickleField &field) {
  void **&elements = *QdPickleFieldAt<void **>(record, field.offset);
  uint32_t &count = *QdPickleFieldAt<uint32_t>(record, field.count_offset);
  if (elements == nullptr) return;
  const QdPickleVariantInfo *variant = static_cast<const QdPickleVariantInfo *>(field.nested);
  for (uint32_t i = 0; i < count; i++) {
    void *element = elements[i];
    if (element == nullptr) continue;
    if (variant != nullptr) {
      // The kind stored in the element selects the schema that releases it, so it has to be read
      // before the block is freed.
      int32_t kind = *QdPickleFieldAt<int32_t>(element, variant->kind_offset);
      const QdPickleVariantCase *entry = QdPickleFindVariantCase(variant, kind);
      if (entry != nullptr && entry->info != nullptr) QdPickleRelease(entry->info, element);
    }
    QdMemoryDeallocate(element);
  }
  QdMemoryDeallocate(elements);
  elements = nullptr;
  count = 0;
}

}  // namespace

// Each reference and block given up is also cleared, so a second pass over the record meets null
// pointers, not stale ones. The reader depends on this: a nested record that fails releases
// itself, and then the array around it is released too.
extern "C" void QdPickleRelease(const QdPickleInfo *info, void *record) {
  for (const QdPickleField *field = info->fields; field->kind != kQdPickleFieldKindEnd; field++) {
    switch (field->kind) {
      case kQdPickleFieldKindValue:
      case kQdPickleFieldKindString:
      case kQdPickleFieldKindName:
      case kQdPickleFieldKindTypeInfo: {
        QdValueRef &value = *QdPickleFieldAt<QdValueRef>(record, field->offset);
        QdValueRelease(value);
        value = nullptr;
        break;
      }
      case kQdPickleFieldKindBytes:
      case kQdPickleFieldKindUIntArray: {
        // The count goes with the block, so a released record writes as empty.
        void *&block = *QdPickleFieldAt<void *>(record, field->offset);
        QdMemoryDeallocate(block);
        block = nullptr;
        *QdPickleFieldAt<uint32_t>(record, field->count_offset) = 0;
        break;
      }
      case kQdPickleFieldKindValueArray:
      case kQdPickleFieldKindNameArray:
      case kQdPickleFieldKindTypeInfoArray:
        ReleaseValueArray(record, *field);
        break;
      case kQdPickleFieldKindRecordArray:
        ReleaseRecordArray(record, *field);
        break;
      case kQdPickleFieldKindVariantArray:
        ReleaseVariantArray(record, *field);
        break;
      // Bytes, unsigned integers and enums own nothing, so they keep their values.
      default:
        break;
    }
  }
}
