// The two forms of arrays inside stack files: the legacy form (flat, text values, a count word
// with a long-values bit) and the object-stream form (typed entries with their sizes, nested
// arrays in place). All numbers are big-endian.
#include <string.h>

#include "engine/object/value_utilities.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/data.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

constexpr uint32_t kLegacyLongValues = 0x40000000;
constexpr uint32_t kLegacyCountMask = 0x3FFFFFFF;

enum : uint8_t {
  kEntryEnd = 0,
  kEntryNull = 1,
  kEntryText = 2,
  kEntryNumber = 3,
  kEntryNumberAlternative = 4,
  kEntryArray = 5,
};

// Calls `visit` (key, value) -> status for each entry in iteration order until one fails.
template <typename Visit>
QdIoStatus ForEachEntry(QdArrayRef array, Visit visit) {
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value)) {
    QdIoStatus status = visit(key, value);
    if (status != kQdIoStatusNormal) return status;
  }
  return kQdIoStatusNormal;
}

uint32_t NativeLength(QdStringRef string) {
  uint32_t length = 0;
  QdStringGetNativeCharPtrAndLength(string, &length);
  return length;
}

bool IsLongValue(QdValueRef value) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeString:
      return QdStringGetLength(QdStringRef(value)) > 65535;
    case kQdValueTypeCodeData:
      return QdDataGetLength(QdDataRef(value)) > 65535;
    default:
      return false;
  }
}

}  // namespace

QdIoStatus QdArrayWriteToFile(QdArrayRef array, QdIoFile *file) {
  uint32_t count = 0;
  bool longValues = false;
  ForEachEntry(array, [&](QdNameRef, QdValueRef value) -> QdIoStatus {
    if (!QdValueIsArray(value)) count++;
    longValues = longValues || IsLongValue(value);
    return kQdIoStatusNormal;
  });
  QdIoStatus status = QdIoWriteUInt32(count | (longValues ? kLegacyLongValues : 0), file);
  if (status != kQdIoStatusNormal) return status;
  // Array-valued entries have no place in this form; the custom property sets store them
  // separately in the object-stream form.
  return ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    if (QdValueIsArray(value)) return kQdIoStatusNormal;
    QdStringRef keyString = QdNameGetString(key);
    uint32_t keyLength;
    const char *keyChars = QdStringGetNativeCharPtrAndLength(keyString, &keyLength);
    QdIoStatus written =
        QdIoWriteCString(keyChars != nullptr ? keyChars : "", keyLength, file, 1, true);
    if (written != kQdIoStatusNormal) return written;
    QdAutoRef<QdStringRef> text;
    if (!QdValueCopyAsString(value, &text)) return kQdIoStatusError;
    uint32_t length;
    const char *chars = QdStringGetNativeCharPtrAndLength(text, &length);
    if (chars == nullptr) return kQdIoStatusError;
    return QdIoWriteCString(chars, length, file, longValues ? 4 : 2, false);
  });
}

QdIoStatus QdArrayReadFromFile(QdArrayRef array, QdIoFile *file) {
  uint32_t word;
  QdIoStatus status = QdIoReadUInt32(&word, file);
  if (status != kQdIoStatusNormal) return status;
  uint32_t valueLengthSize = (word & kLegacyLongValues) != 0 ? 4 : 2;
  // The count is not trusted for any allocation: each entry is read as it comes, and running
  // out of input fails the read.
  for (uint32_t i = 0; i < (word & kLegacyCountMask); i++) {
    char *chars;
    uint32_t length;
    status = QdIoReadCString(&chars, &length, file, 1, true, true);
    if (status != kQdIoStatusNormal) return status;
    QdAutoRef<QdNameRef> key;
    bool made = QdNameCreateWithNativeChars(chars != nullptr ? chars : "", length, &key);
    QdMemoryDeallocate(chars);
    if (!made) return kQdIoStatusError;
    status = QdIoReadCString(&chars, &length, file, valueLengthSize, false, false);
    if (status != kQdIoStatusNormal) return status;
    QdAutoRef<QdStringRef> value;
    made = QdStringCreateWithNativeChars(chars != nullptr ? chars : "", length, &value);
    QdMemoryDeallocate(chars);
    if (!made || !QdArrayStoreValue(array, true, key, value)) return kQdIoStatusError;
  }
  return kQdIoStatusNormal;
}

namespace {

// The entry type and, for text entries, the text written.
bool ClassifyEntry(QdValueRef value, uint8_t *r_type, QdStringRef *r_text) {
  *r_text = nullptr;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      *r_type = kEntryNull;
      return true;
    case kQdValueTypeCodeNumber:
      *r_type = kEntryNumber;
      return true;
    case kQdValueTypeCodeArray:
      if (!QdArrayIsEmpty(QdArrayRef(value))) {
        *r_type = kEntryArray;
        return true;
      }
      *r_type = kEntryText;
      return true;
    case kQdValueTypeCodeBoolean:
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeString:
    case kQdValueTypeCodeData:
      *r_type = kEntryText;
      return QdValueCopyAsString(value, r_text);
    default:
      return false;
  }
}

uint32_t MeasureEntries(QdArrayRef array, bool nestedOnly) {
  uint32_t total = 0;
  ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    if (!nestedOnly || QdValueIsArray(value)) total += QdArrayEntryStoredSize(key, value);
    return kQdIoStatusNormal;
  });
  return total;
}

}  // namespace

uint32_t QdArrayEntryStoredSize(QdNameRef key, QdValueRef value) {
  uint32_t keyLength = NativeLength(QdNameGetString(key));
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return keyLength + 6;
    case kQdValueTypeCodeNumber:
      return keyLength + 14;
    case kQdValueTypeCodeArray:
      // An empty array is written as an empty text, yet its size counts one byte more.
      if (QdArrayIsEmpty(QdArrayRef(value))) return keyLength + 11;
      return keyLength + 11 + MeasureEntries(QdArrayRef(value), false);
    default: {
      QdAutoRef<QdStringRef> text;
      if (!QdValueCopyAsString(value, &text)) return 0;
      return keyLength + 10 + NativeLength(text);
    }
  }
}

uint32_t QdArrayMeasureForObjectStream(QdArrayRef array, bool nestedOnly) {
  if (nestedOnly && !QdArrayHasNestedArray(array)) return 0;
  return MeasureEntries(array, nestedOnly) + 5;
}

QdIoStatus QdArrayWriteToObjectStream(QdArrayRef array, bool nestedOnly,
                                      QdObjectOutputStream *stream) {
  QdIoStatus status = stream->writeUInt32(QdArrayGetCount(array));
  if (status != kQdIoStatusNormal) return status;
  status = ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    if (nestedOnly && !QdValueIsArray(value)) return kQdIoStatusNormal;
    uint8_t type;
    QdAutoRef<QdStringRef> text;
    if (!ClassifyEntry(value, &type, &text)) return kQdIoStatusError;
    QdIoStatus written = stream->writeUInt8(type);
    if (written == kQdIoStatusNormal)
      written = stream->writeUInt32(QdArrayEntryStoredSize(key, value) - 1);
    if (written == kQdIoStatusNormal) written = stream->writeStringRef(QdNameGetString(key));
    if (written != kQdIoStatusNormal) return written;
    switch (type) {
      case kEntryNull:
        return kQdIoStatusNormal;
      case kEntryNumber:
        return stream->writeFloat64(QdNumberFetchAsReal(QdNumberRef(value)));
      case kEntryArray:
        return QdArrayWriteToObjectStream(QdArrayRef(value), false, stream);
      default: {
        uint32_t length = 0;
        const char *chars = text ? QdStringGetNativeCharPtrAndLength(text, &length) : "";
        written = stream->writeUInt32(length);
        return written == kQdIoStatusNormal ? stream->writeBytes(chars, length) : written;
      }
    }
  });
  return status == kQdIoStatusNormal ? stream->writeUInt8(kEntryEnd) : status;
}

namespace {

QdIoStatus ReadObjectStreamArray(QdArrayRef array, QdObjectInputStream *stream, uint32_t depth);

QdIoStatus ReadEntryValue(uint8_t type, QdObjectInputStream *stream, uint32_t depth,
                          QdValueRef *r_value) {
  switch (type) {
    case kEntryNull:
      *r_value = QdValueRetain(kQdEmptyString);
      return kQdIoStatusNormal;
    case kEntryText: {
      uint32_t length;
      QdIoStatus status = stream->readUInt32(&length);
      if (status != kQdIoStatusNormal) return status;
      if (length > stream->remaining()) return kQdIoStatusError;
      char *chars;
      if (!QdMemoryAllocate(length > 0 ? length : 1, (void **)&chars)) return kQdIoStatusError;
      status = stream->readBytes(chars, length);
      QdStringRef string = nullptr;
      if (status == kQdIoStatusNormal && !QdStringCreateWithNativeChars(chars, length, &string))
        status = kQdIoStatusError;
      QdMemoryDeallocate(chars);
      *r_value = string;
      return status;
    }
    case kEntryNumber:
    case kEntryNumberAlternative: {
      double real;
      QdIoStatus status = stream->readFloat64(&real);
      if (status != kQdIoStatusNormal) return status;
      QdNumberRef number;
      if (!QdNumberCreateWithReal(real, &number)) return kQdIoStatusError;
      *r_value = number;
      return kQdIoStatusNormal;
    }
    case kEntryArray: {
      // Deeper nesting than any saved array needs is refused before it can exhaust the stack.
      if (depth >= kQdArrayMaxNestingDepth) return kQdIoStatusError;
      QdArrayRef nested;
      if (!QdArrayCreateMutable(&nested)) return kQdIoStatusError;
      QdIoStatus status = ReadObjectStreamArray(nested, stream, depth + 1);
      *r_value = nested;
      return status;
    }
    default:
      return kQdIoStatusError;
  }
}

QdIoStatus ReadObjectStreamArray(QdArrayRef array, QdObjectInputStream *stream, uint32_t depth) {
  uint32_t count;
  QdIoStatus status = stream->readUInt32(&count);
  for (;;) {
    if (status != kQdIoStatusNormal) return status;
    uint8_t type;
    status = stream->readUInt8(&type);
    if (status != kQdIoStatusNormal || type == kEntryEnd) return status;
    uint32_t size;
    status = stream->readUInt32(&size);
    if (status != kQdIoStatusNormal) return status;
    QdAutoRef<QdStringRef> keyText;
    status = stream->readStringRef(&keyText);
    if (status != kQdIoStatusNormal) return status;
    QdAutoRef<QdNameRef> key;
    if (!QdNameCreate(keyText, &key)) return kQdIoStatusError;
    QdAutoRef<QdValueRef> value;
    status = ReadEntryValue(type, stream, depth, &value);
    // A nested array keeps what was read of it before a failure.
    if (value && !QdArrayStoreValue(array, true, key, value)) return kQdIoStatusError;
  }
}

}  // namespace

QdIoStatus QdArrayReadFromObjectStream(QdArrayRef array, QdObjectInputStream *stream) {
  return ReadObjectStreamArray(array, stream, 1);
}
