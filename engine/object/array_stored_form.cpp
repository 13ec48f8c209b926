// The two forms of arrays inside stack files: the legacy form (flat, text values, a count word
// with a long-values bit) and the object-stream form (typed entries with their sizes, nested
// arrays in place). All numbers are big-endian; text is native, converted where it must be.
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

// A string's native bytes, converted when it holds other characters; freed with the holder.
struct NativeText {
  char *chars = nullptr;
  uint32_t length = 0;
  ~NativeText() { QdMemoryDeallocate(chars); }
  bool make(QdStringRef string) { return QdStringConvertToNative(string, &chars, &length); }
};

// The length of a string's native form, as the object stream writes it.
uint32_t NativeLength(QdStringRef string) {
  uint32_t measured = QdObjectOutputStreamMeasureString(string, false);
  return measured > 0 ? measured - 1 : 0;
}

// The length of a string's native form in full, as a counted value holds it.
uint32_t CountedNativeLength(QdStringRef string) {
  NativeText native;
  return native.make(string) ? native.length : 0;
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

QdIoStatus QdArrayWriteToFile(QdArrayRef array, QdFileHandle *stream) {
  if (array == nullptr) array = kQdEmptyArray;
  uint32_t count = 0;
  bool longValues = false;
  ForEachEntry(array, [&](QdNameRef, QdValueRef value) -> QdIoStatus {
    if (!QdValueIsArray(value)) count++;
    longValues = longValues || IsLongValue(value);
    return kQdIoStatusNormal;
  });
  QdIoStatus status = QdIoWriteUInt32(count | (longValues ? kLegacyLongValues : 0), stream);
  if (status != kQdIoStatusNormal) return status;
  // Array-valued entries have no place in this form; the custom property sets store them
  // separately in the object-stream form.
  return ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    if (QdValueIsArray(value)) return kQdIoStatusNormal;
    NativeText keyText, valueText;
    QdAutoRef<QdStringRef> text;
    if (!keyText.make(QdNameGetString(key)) || !QdValueCopyAsString(value, &text) ||
        !valueText.make(text))
      return kQdIoStatusError;
    // An empty key is a text of no characters with its terminator, never no text at all.
    QdIoStatus written = keyText.length == 0
                             ? QdIoWriteBytes("\x01", 1, 2, stream)
                             : QdIoWriteCString(keyText.chars, keyText.length, 1, true, stream);
    if (written != kQdIoStatusNormal) return written;
    return QdIoWriteCString(valueText.chars, valueText.length, longValues ? 4 : 2, false, stream);
  });
}

QdIoStatus QdArrayReadFromFile(QdArrayRef array, bool mapped, QdFileHandle *stream) {
  uint32_t word;
  QdIoStatus status = QdIoReadUInt32(&word, stream);
  if (status != kQdIoStatusNormal) return status;
  uint32_t count = word & kLegacyCountMask;
  uint32_t valueLengthSize = (word & kLegacyLongValues) != 0 ? 4 : 2;
  // Each entry takes at least three bytes; the count allocates nothing, and running out of
  // input part way fails the read, keeping the entries read.
  if (uint64_t(count) * 3 > QdOsGetRemaining(stream)) return kQdIoStatusError;
  for (uint32_t i = 0; i < count; i++) {
    char *chars;
    uint32_t length;
    status = QdIoReadCString(&chars, &length, 1, true, mapped, stream);
    if (status != kQdIoStatusNormal) return status;
    QdAutoRef<QdNameRef> key;
    bool made = QdNameCreateWithNativeChars(chars != nullptr ? chars : "", length, &key);
    QdMemoryDeallocate(chars);
    if (!made) return kQdIoStatusError;
    status = QdIoReadCString(&chars, &length, valueLengthSize, false, false, stream);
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

// The measures walk no deeper than the writer goes: past the cap the write fails, so what they
// count there does not matter, and a pathological value cannot exhaust the stack.
uint32_t MeasureEntries(QdArrayRef array, bool nestedOnly, uint32_t depth);

// The bytes an entry takes on the stream: its stored size, except that an empty array, in
// itself or nested, takes one byte less. The measure feeds the lengths of the records around
// the array, so it must be exact.
uint32_t EntryBytes(QdNameRef key, QdValueRef value, uint32_t depth) {
  if (!QdValueIsArray(value)) return QdArrayEntryStoredSize(key, value);
  uint32_t keyLength = NativeLength(QdNameGetString(key));
  if (QdArrayIsEmpty(QdArrayRef(value))) return keyLength + 10;
  return keyLength + 11 + MeasureEntries(QdArrayRef(value), false, depth + 1);
}

uint32_t MeasureEntries(QdArrayRef array, bool nestedOnly, uint32_t depth) {
  uint32_t total = 0;
  if (depth > kQdIoArrayMaxDepth) return total;
  ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    if (!nestedOnly || QdValueIsArray(value)) total += EntryBytes(key, value, depth);
    return kQdIoStatusNormal;
  });
  return total;
}

uint32_t StoredSize(QdNameRef key, QdValueRef value, uint32_t depth);

uint32_t SumStoredSizes(QdArrayRef array, uint32_t depth) {
  uint32_t total = 0;
  if (depth > kQdIoArrayMaxDepth) return total;
  ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    total += StoredSize(key, value, depth);
    return kQdIoStatusNormal;
  });
  return total;
}

uint32_t StoredSize(QdNameRef key, QdValueRef value, uint32_t depth) {
  uint32_t keyLength = NativeLength(QdNameGetString(key));
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return keyLength + 6;
    case kQdValueTypeCodeNumber:
      return keyLength + 14;
    case kQdValueTypeCodeArray:
      // An empty array is written as an empty text, yet its size counts one byte more.
      if (QdArrayIsEmpty(QdArrayRef(value))) return keyLength + 11;
      return keyLength + 11 + SumStoredSizes(QdArrayRef(value), depth + 1);
    default: {
      QdAutoRef<QdStringRef> text;
      if (!QdValueCopyAsString(value, &text)) return 0;
      return keyLength + 10 + CountedNativeLength(text);
    }
  }
}

QdIoStatus WriteObjectStreamArray(QdArrayRef array, bool nestedOnly, uint32_t depth,
                                  QdObjectOutputStream *stream) {
  // What the reader would refuse is not written either.
  if (depth > kQdIoArrayMaxDepth) return kQdIoStatusError;
  QdIoStatus status = stream->writeUInt32(QdArrayGetCount(array));
  if (status != kQdIoStatusNormal) return status;
  status = ForEachEntry(array, [&](QdNameRef key, QdValueRef value) -> QdIoStatus {
    if (nestedOnly && !QdValueIsArray(value)) return kQdIoStatusNormal;
    uint8_t type;
    QdAutoRef<QdStringRef> text;
    if (!ClassifyEntry(value, &type, &text)) return kQdIoStatusError;
    QdIoStatus written = stream->writeUInt8(type);
    if (written == kQdIoStatusNormal)
      written = stream->writeUInt32(StoredSize(key, value, depth) - 1);
    if (written == kQdIoStatusNormal) written = stream->writeStringRef(QdNameGetString(key), false);
    if (written != kQdIoStatusNormal) return written;
    switch (type) {
      case kEntryNull:
        return kQdIoStatusNormal;
      case kEntryNumber:
        return stream->writeFloat64(QdNumberFetchAsReal(QdNumberRef(value)));
      case kEntryArray:
        return WriteObjectStreamArray(QdArrayRef(value), false, depth + 1, stream);
      default: {
        NativeText native;
        if (text && !native.make(text)) return kQdIoStatusError;
        written = stream->writeUInt32(native.length);
        return written == kQdIoStatusNormal ? stream->writeBytes(native.chars, native.length)
                                            : written;
      }
    }
  });
  return status == kQdIoStatusNormal ? stream->writeUInt8(kEntryEnd) : status;
}

}  // namespace

uint32_t QdArrayEntryStoredSize(QdNameRef key, QdValueRef value) {
  return StoredSize(key, value, 1);
}

uint32_t QdArrayMeasureForObjectStream(QdArrayRef array, bool nestedOnly) {
  if (nestedOnly && !QdArrayHasNestedArray(array)) return 0;
  return MeasureEntries(array, nestedOnly, 1) + 5;
}

QdIoStatus QdArrayWriteToObjectStream(QdArrayRef array, bool nestedOnly,
                                      QdObjectOutputStream *stream) {
  return WriteObjectStreamArray(array, nestedOnly, 1, stream);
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
      if (length > stream->available()) return kQdIoStatusError;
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
      if (depth >= kQdIoArrayMaxDepth) return kQdIoStatusError;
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
    status = stream->readStringRef(&keyText, false);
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
