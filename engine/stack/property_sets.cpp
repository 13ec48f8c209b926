// Custom property sets in stack files: the set records that follow each class's record, in the
// array-value form from 7000 and the legacy text form before, and the look-up of sets.
#include <cstring>
#include <vector>

#include "engine/stack/object_record.h"
#include "engine/stack/object_stream.h"
#include "engine/stack/stack_file_header.h"

namespace {

// Keeps an object's custom property sets as a linked list and moves them to and from a stack file
// in one of two shapes. From 7000 on, a set is a tag, a name and one whole array. Before that,
// flat values are written as text, while nested arrays travel apart through the object streams and
// are matched to their sets by position in the list. Sets that the nested reader had to make get
// their names when the legacy loader comes to the same position, so list order must not change
// between the two.
constexpr uint8_t kPropertySetTag = 24;
// Set in the count word when a value is too long for a two-byte length; the length of each value
// in that array then takes four bytes. Three entries, one of them long, give the word 0x40000003.
constexpr uint32_t kLongValuesBit = 0x40000000;
constexpr uint32_t kLongValue = 65535;

// The set starts with a null properties pointer, so code that uses it must allow for null or make
// the array. It holds its own reference to the name, and a null name becomes the empty one.
// Returns null when memory runs out.
QdObjectPropertySet *CreateSet(QdNameRef name) {
  QdObjectPropertySet *set = nullptr;
  if (!QdMemoryNewZeroedArray(1, sizeof(QdObjectPropertySet), reinterpret_cast<void **>(&set)))
    return nullptr;
  set->name = static_cast<QdNameRef>(QdValueRetain(name != nullptr ? name : kQdEmptyName));
  return set;
}

// Walking by the address of each link means an empty list needs no special case: the first set
// lands in object->propertySets itself. Adding at the tail keeps the order of the file, which the
// legacy positions depend on.
void AppendSet(QdObject *object, QdObjectPropertySet *set) {
  QdObjectPropertySet **tail = &object->propertySets;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = set;
}

// An empty array counts as nested too, so it is left out of the flat text form and goes with the
// nested arrays.
bool IsNested(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
}

// The text a value is stored as in the legacy form; false for kinds that have none.
bool CopyAsString(QdValueRef value, QdStringRef *r_string) {
  // The kind of the value is lost here: a number or boolean comes back from QdArrayReadFromFile as
  // a string. Arrays would reach the default case, so the callers deal with them beforehand.
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeString:
      return QdStringCopy(static_cast<QdStringRef>(value), r_string);
    case kQdValueTypeCodeName:
      return QdStringCopy(QdNameGetString(static_cast<QdNameRef>(value)), r_string);
    case kQdValueTypeCodeBoolean:
      return QdStringCopy(value == kQdTrue ? kQdTrueString : kQdFalseString, r_string);
    case kQdValueTypeCodeNull:
      return QdStringCopy(kQdEmptyString, r_string);
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = static_cast<QdNumberRef>(value);
      if (QdNumberIsInteger(number))
        return QdStringFormat(r_string, "%d", QdNumberFetchAsInteger(number));
      // Fifteen significant digits: 2.5 stays 2.5 and one third becomes 0.333333333333333, so a
      // real can lose its last bits on the way through text.
      return QdStringFormat(r_string, "%.15g", QdNumberFetchAsReal(number));
    }
    case kQdValueTypeCodeData: {
      QdDataRef data = static_cast<QdDataRef>(value);
      return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                                           QdDataGetLength(data), r_string);
    }
    default:
      return false;
  }
}

}  // namespace

namespace {

// The kind byte that opens an entry in the object-stream form. WriteStreamArray uses
// kStreamEntryNumber for whole and real numbers alike; ReadStreamArray also accepts
// kStreamEntryReal and treats it the same way.
enum : uint8_t {
  kStreamEntryEnd = 0,
  kStreamEntryNull = 1,
  kStreamEntryText = 2,
  kStreamEntryNumber = 3,
  kStreamEntryReal = 4,
  kStreamEntryArray = 5,
};

bool HasNested(QdArrayRef array) {
  if (array == nullptr) return false;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value))
    if (IsNested(value)) return true;
  return false;
}

// Converts the string just to count its bytes, so that the measure agrees with what the writer
// stores after the same conversion. A string that cannot be converted counts as 0.
uint32_t NativeLength(QdStringRef string) {
  char *bytes = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToNative(string, &bytes, &count)) return 0;
  QdMemoryDeallocate(bytes);
  return count;
}

// One entry's bytes on the stream and the size word the format records for it, which counts
// differently (its readers skip the word).
struct EntrySize {
  uint64_t bytes;
  uint64_t word;
};

EntrySize MeasureArray(QdArrayRef array, bool nestedOnly, uint64_t *r_words);

// Must stay in step with WriteStreamArray. The head is the kind byte, the size word, the key's
// bytes and one byte more. With a two-byte key the head is 8, so a number takes 16 bytes and a
// three-byte text 15, and their size words are 16 and 15 as well.
EntrySize MeasureEntry(QdNameRef key, QdValueRef value) {
  uint64_t a = NativeLength(QdNameGetString(key));
  uint64_t head = 1 + 4 + a + 1;
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeNull) return {head, a + 6};
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeNumber) return {head + 8, a + 14};
  if (IsNested(value)) {
    QdArrayRef nested = static_cast<QdArrayRef>(value);
    // Stored as empty text, so just a four-byte length of zero follows the head. The size word is
    // one more than the bytes: with a two-byte key, 13 against 12. That extra one carries into the
    // words of the entries that enclose this array.
    if (QdArrayGetCount(nested) == 0) return {head + 4, a + 11};
    uint64_t words = 0;
    EntrySize inner = MeasureArray(nested, false, &words);
    return {head + inner.bytes, a + 11 + words};
  }
  QdAutoRef<QdStringRef> text;
  uint64_t length = CopyAsString(value, &text) ? NativeLength(text) : 0;
  return {head + 4 + length, a + 10 + length};
}

// The bytes of an array in the object-stream form, and the sum of its entries' size words.
EntrySize MeasureArray(QdArrayRef array, bool nestedOnly, uint64_t *r_words) {
  // Four bytes of count and the closing kStreamEntryEnd. An array with a single 16-byte entry
  // measures 21.
  uint64_t bytes = 4 + 1, words = 0;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value)) {
    if (nestedOnly && !IsNested(value)) continue;
    EntrySize entry = MeasureEntry(key, value);
    bytes += entry.bytes;
    words += entry.word;
  }
  *r_words = words;
  return {bytes, 0};
}

// The top level of a set is written with nestedOnly, because QdArrayWriteToFile stores its flat
// values. Inside a nested array every value is written, since nothing else carries it. Nesting
// beyond kQdIoArrayMaxDepth is an error here and in the reader, which bounds the recursion.
QdIoStatus WriteStreamArray(QdArrayRef array, bool nestedOnly, uint32_t depth,
                            QdObjectOutputStream &out) {
  if (depth > kQdIoArrayMaxDepth) return kQdIoStatusError;
  // This count takes in the entries that nestedOnly skips. ReadStreamArray does not use it and
  // stops at the end byte instead.
  QdIoStatus status = out.writeUInt32(QdArrayGetCount(array));
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (status == kQdIoStatusNormal && QdArrayIterate(array, &iterator, &key, &value)) {
    if (nestedOnly && !IsNested(value)) continue;
    bool nested = IsNested(value) && QdArrayGetCount(static_cast<QdArrayRef>(value)) > 0;
    QdValueTypeCode type = QdValueGetTypeCode(value);
    uint8_t kind = type == kQdValueTypeCodeNull     ? kStreamEntryNull
                   : type == kQdValueTypeCodeNumber ? kStreamEntryNumber
                   : nested                         ? kStreamEntryArray
                                                    : kStreamEntryText;
    status = out.writeUInt8(kind);
    if (status == kQdIoStatusNormal)
      status = out.writeUInt32(uint32_t(MeasureEntry(key, value).word));
    if (status == kQdIoStatusNormal) status = out.writeStringRef(QdNameGetString(key), false);
    if (status != kQdIoStatusNormal) break;
    if (kind == kStreamEntryNumber) {
      status = out.writeFloat64(QdNumberFetchAsReal(static_cast<QdNumberRef>(value)));
    } else if (kind == kStreamEntryArray) {
      status = WriteStreamArray(static_cast<QdArrayRef>(value), false, depth + 1, out);
    } else if (kind == kStreamEntryText) {
      // An empty nested array is stored as empty text.
      QdAutoRef<QdStringRef> text;
      char *bytes = nullptr;
      uint32_t count = 0;
      if (!(IsNested(value) ? QdStringCopy(kQdEmptyString, &text) : CopyAsString(value, &text)) ||
          !QdStringConvertToNative(text, &bytes, &count))
        return kQdIoStatusError;
      status = out.writeUInt32(count);
      if (status == kQdIoStatusNormal) status = out.writeBytes(bytes, count);
      QdMemoryDeallocate(bytes);
    }
  }
  if (status == kQdIoStatusNormal) status = out.writeUInt8(kStreamEntryEnd);
  return status;
}

// Adds to the array it is given without clearing it, so after an error the array keeps the entries
// read up to that point.
QdIoStatus ReadStreamArray(QdArrayRef array, uint32_t depth, QdObjectInputStream &in) {
  if (depth > kQdIoArrayMaxDepth) return kQdIoStatusError;
  uint32_t count;
  QdIoStatus status = in.readUInt32(&count);
  for (;;) {
    // On the first pass this tests the read of the count; later passes arrive with a normal
    // status.
    if (status != kQdIoStatusNormal) return status;
    uint8_t kind;
    uint32_t size;
    status = in.readUInt8(&kind);
    if (status != kQdIoStatusNormal || kind == kStreamEntryEnd) return status;
    QdAutoRef<QdStringRef> key_text;
    status = in.readUInt32(&size);
    if (status == kQdIoStatusNormal) status = in.readStringRef(&key_text, false);
    if (status != kQdIoStatusNormal) return status;
    QdAutoRef<QdNameRef> key;
    if (!QdNameCreate(key_text, &key)) return kQdIoStatusError;
    QdAutoRef<QdValueRef> value;
    switch (kind) {
      // A stored null comes back as the empty string, not as null.
      case kStreamEntryNull:
        value = QdAutoRef<QdValueRef>::Retained(kQdEmptyString);
        break;
      case kStreamEntryText: {
        uint32_t length;
        status = in.readUInt32(&length);
        if (status != kQdIoStatusNormal) return status;
        // Checked before the buffer is made, so a damaged length cannot ask for gigabytes of
        // memory.
        if (length > in.available()) return kQdIoStatusError;
        std::vector<char> bytes(length);
        status = in.readBytes(bytes.data(), length);
        if (status != kQdIoStatusNormal) return status;
        QdStringRef text = nullptr;
        if (!QdStringCreateWithNativeChars(bytes.data(), length, &text)) return kQdIoStatusError;
        value.reset(text);
        break;
      }
      case kStreamEntryNumber:
      case kStreamEntryReal: {
        double real;
        status = in.readFloat64(&real);
        QdNumberRef number = nullptr;
        if (status != kQdIoStatusNormal || !QdNumberCreateWithReal(real, &number))
          return status != kQdIoStatusNormal ? status : kQdIoStatusError;
        value.reset(number);
        break;
      }
      case kStreamEntryArray: {
        QdArrayRef nested = nullptr;
        if (!QdArrayCreateMutable(&nested)) return kQdIoStatusError;
        // The holder takes the array before the recursive read, so an early return releases a
        // partly filled one.
        value.reset(nested);
        status = ReadStreamArray(nested, depth + 1, in);
        if (status != kQdIoStatusNormal) return status;
        break;
      }
      default:
        return kQdIoStatusError;
    }
    if (!QdArrayStoreValue(array, true, key, value)) return kQdIoStatusError;
  }
}

}  // namespace

bool QdObjectHasNestedPropertySets(const QdObject *object) {
  for (const QdObjectPropertySet *set = object->propertySets; set != nullptr; set = set->next)
    if (HasNested(set->properties)) return true;
  return false;
}

// Mirrors QdObjectWriteNestedPropertySets: four bytes for the closing zero, then four for the
// position and the array's own bytes for each set that has nested values. An object without any
// measures 4, so 0 is free to mean that the total does not fit in 32 bits.
uint32_t QdObjectMeasureNestedPropertySets(QdObject *object) {
  uint64_t bytes = 4;
  for (QdObjectPropertySet *set = object->propertySets; set != nullptr; set = set->next) {
    if (!HasNested(set->properties)) continue;
    uint64_t words;
    bytes += 4 + MeasureArray(set->properties, true, &words).bytes;
  }
  return bytes > UINT32_MAX ? 0 : uint32_t(bytes);
}

// Each array is preceded by the place of its set in the list, counted from 1, and a zero ends the
// part. If the third set alone has nested values, the positions written are 3 and 0.
QdIoStatus QdObjectWriteNestedPropertySets(QdObject *object, QdObjectOutputStream &out) {
  uint32_t position = 0;
  QdIoStatus status = kQdIoStatusNormal;
  for (QdObjectPropertySet *set = object->propertySets;
       set != nullptr && status == kQdIoStatusNormal; set = set->next) {
    // Counted before the test below, so a set without nested values still takes up a position and
    // the reader lands on the right set.
    ++position;
    if (!HasNested(set->properties)) continue;
    status = out.writeUInt32(position);
    if (status == kQdIoStatusNormal) status = WriteStreamArray(set->properties, true, 0, out);
  }
  if (status == kQdIoStatusNormal) status = out.writeUInt32(0);
  return status;
}

QdIoStatus QdObjectReadNestedPropertySets(QdObject *object, QdObjectInputStream &in) {
  for (;;) {
    uint32_t position;
    QdIoStatus status = in.readUInt32(&position);
    if (status != kQdIoStatusNormal || position == 0) return status;
    // No object has this many sets; a larger position is damage, not a set to make.
    if (position > 4096) return kQdIoStatusError;
    QdObjectPropertySet **slot = &object->propertySets;
    for (uint32_t i = 1;; ++i) {
      // Sets missing on the way are made with an empty name: position 3 on an object with no sets
      // makes three. The legacy loader later names those after the first.
      if (*slot == nullptr && (*slot = CreateSet(kQdEmptyName)) == nullptr) return kQdIoStatusError;
      if (i == position) break;
      slot = &(*slot)->next;
    }
    QdObjectPropertySet *set = *slot;
    if (set->properties == nullptr && !QdArrayCreateMutable(&set->properties))
      return kQdIoStatusError;
    status = ReadStreamArray(set->properties, 0, in);
    if (status != kQdIoStatusNormal) return status;
  }
}

// Writes the flat values as text and leaves out nested arrays. It takes two passes because the
// count and the width of the value lengths stand before the entries. A null array is written as a
// count of zero.
QdIoStatus QdArrayWriteToFile(QdArrayRef array, QdFileHandle *stream) {
  uint32_t count = 0;
  bool long_values = false;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (array != nullptr && QdArrayIterate(array, &iterator, &key, &value)) {
    if (IsNested(value)) continue;
    ++count;
    QdValueTypeCode type = QdValueGetTypeCode(value);
    if ((type == kQdValueTypeCodeString &&
         QdStringGetLength(static_cast<QdStringRef>(value)) > kLongValue) ||
        (type == kQdValueTypeCodeData &&
         QdDataGetLength(static_cast<QdDataRef>(value)) > kLongValue))
      long_values = true;
  }
  QdIoStatus status = QdIoWriteUInt32(count | (long_values ? kLongValuesBit : 0), stream);
  iterator = 0;
  while (status == kQdIoStatusNormal && array != nullptr &&
         QdArrayIterate(array, &iterator, &key, &value)) {
    // Must skip the same values as the first pass, or the count already written would not match
    // the entries.
    if (IsNested(value)) continue;
    QdAutoRef<QdStringRef> text;
    char *key_bytes = nullptr, *value_bytes = nullptr;
    uint32_t key_length = 0, value_length = 0;
    if (!CopyAsString(value, &text) ||
        !QdStringConvertToNative(QdNameGetString(key), &key_bytes, &key_length) ||
        !QdStringConvertToNative(text, &value_bytes, &value_length)) {
      QdMemoryDeallocate(key_bytes);
      return kQdIoStatusError;
    }
    // An empty key is written as a zero-length text with its terminator, never as no text.
    if (key_length == 0)
      status = QdIoWriteBytes("\x01", 1, 2, stream);
    else
      status = QdIoWriteCString(key_bytes, key_length, 1, true, stream);
    // The width holds for the whole array, short values included, since the reader learns it once
    // from the count word.
    if (status == kQdIoStatusNormal)
      status = QdIoWriteCString(value_bytes, value_length, long_values ? 4 : 2, false, stream);
    QdMemoryDeallocate(key_bytes);
    QdMemoryDeallocate(value_bytes);
  }
  return status;
}

// Adds to the array without clearing it, so nested values read earlier stay beside the flat ones.
// The values come back as strings.
QdIoStatus QdArrayReadFromFile(QdArrayRef array, QdFileHandle *stream) {
  uint32_t word;
  QdIoStatus status = QdIoReadUInt32(&word, stream);
  if (status != kQdIoStatusNormal) return status;
  // The top bit is dropped along with the width flag and has no effect. A word of 0x40000003 gives
  // 3 entries with four-byte value lengths.
  uint32_t count = word & ~(kLongValuesBit | 0x80000000u);
  uint32_t width = (word & kLongValuesBit) != 0 ? 4 : 2;
  // Each entry takes at least three bytes.
  if (uint64_t(count) * 3 > QdOsGetRemaining(stream)) return kQdIoStatusError;
  for (uint32_t i = 0; i < count; ++i) {
    char *key_bytes = nullptr, *value_bytes = nullptr;
    uint32_t key_length = 0, value_length = 0;
    status = QdIoReadCString(&key_bytes, &key_length, 1, true, true, stream);
    if (status != kQdIoStatusNormal) return status;
    status = QdIoReadCString(&value_bytes, &value_length, width, false, false, stream);
    QdAutoRef<QdNameRef> key;
    QdAutoRef<QdStringRef> value;
    bool ok =
        status == kQdIoStatusNormal &&
        QdNameCreateWithNativeChars(key_bytes != nullptr ? key_bytes : "", key_length, &key) &&
        QdStringCreateWithNativeChars(value_bytes != nullptr ? value_bytes : "", value_length,
                                      &value) &&
        QdArrayStoreValue(array, true, key, value);
    // The chain above stops at its first failure without returning, so both buffers are freed here
    // on every outcome.
    QdMemoryDeallocate(key_bytes);
    QdMemoryDeallocate(value_bytes);
    if (!ok) return status != kQdIoStatusNormal ? status : kQdIoStatusError;
  }
  return kQdIoStatusNormal;
}

// With emptyMeansCurrent, a null or empty name stands for the head of the list, which is null when
// the object has no sets. Otherwise names are compared without regard to case, and a null name
// looks for the empty one.
QdObjectPropertySet *QdObjectFindPropertySet(QdObject *object, QdNameRef name,
                                             bool emptyMeansCurrent) {
  if (emptyMeansCurrent && (name == nullptr || QdNameIsEmpty(name))) return object->propertySets;
  for (QdObjectPropertySet *set = object->propertySets; set != nullptr; set = set->next)
    if (QdNameIsEqualToCaseless(set->name, name != nullptr ? name : kQdEmptyName)) return set;
  return nullptr;
}

// An object without sets first gets an empty-named one, so a named set never becomes the head. A
// new set goes right behind the head: a list of default and A becomes default, B, A once B is
// added. Null means memory ran out.
QdObjectPropertySet *QdObjectFindOrCreatePropertySet(QdObject *object, QdNameRef name,
                                                     bool emptyMeansCurrent) {
  if (object->propertySets == nullptr) {
    object->propertySets = CreateSet(kQdEmptyName);
    if (object->propertySets == nullptr) return nullptr;
  }
  QdObjectPropertySet *set = QdObjectFindPropertySet(object, name, emptyMeansCurrent);
  if (set != nullptr) return set;
  set = CreateSet(name);
  if (set == nullptr) return nullptr;
  set->next = object->propertySets->next;
  object->propertySets->next = set;
  return set;
}

// No end mark is written. The loader takes the first byte other than kPropertySetTag as the end,
// so whatever follows the sets must begin with a different value.
QdIoStatus QdObjectSavePropertySets(QdObject *object, QdFileHandle *stream, uint32_t version) {
  bool modern = version >= kQdStackFileVersion7000;
  QdIoStatus status = kQdIoStatusNormal;
  for (QdObjectPropertySet *set = object->propertySets;
       set != nullptr && status == kQdIoStatusNormal; set = set->next) {
    // Before 7000 the default set lives in the object record itself.
    if (!modern && QdNameIsEmpty(set->name)) continue;
    status = QdIoWriteUInt8(kPropertySetTag, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteName(set->name, modern, 2, stream);
    if (status != kQdIoStatusNormal) break;
    if (modern)
      status = QdIoWriteArray(set->properties != nullptr ? set->properties : kQdEmptyArray, stream);
    else
      status = QdArrayWriteToFile(set->properties, stream);
  }
  return status;
}

// In the legacy form, previous marks the last set dealt with; if another follows it, that one is
// filled in instead of a new one being made. A set joins the object before its array is read, so
// it stays there after a failed read.
QdIoStatus QdObjectLoadPropertySets(QdObject *object, QdFileHandle *stream, uint32_t version) {
  bool modern = version >= kQdStackFileVersion7000;
  // Before 7000 the named sets follow the default one, which the record made first.
  QdObjectPropertySet *previous = modern ? nullptr : object->propertySets;
  for (;;) {
    uint8_t tag;
    QdIoStatus status = QdIoReadUInt8(&tag, stream);
    if (status != kQdIoStatusNormal) return status;
    if (tag != kPropertySetTag)
      return QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
    QdAutoRef<QdNameRef> name;
    status = QdIoReadName(&name, modern, 2, stream);
    if (status != kQdIoStatusNormal) return status;
    QdObjectPropertySet *set = nullptr;
    if (!modern && previous == nullptr) {
      // A named set with no default before it: the default is made empty so that it stays first.
      if (QdObjectFindOrCreatePropertySet(object, kQdEmptyName, false) == nullptr)
        return kQdIoStatusError;
      previous = object->propertySets;
    }
    if (!modern && previous->next != nullptr) {
      // The set the nested arrays made at this position takes the name.
      set = previous->next;
      QdValueRelease(set->name);
      set->name = static_cast<QdNameRef>(QdValueRetain(name.get()));
    } else {
      set = CreateSet(name);
      if (set == nullptr) return kQdIoStatusError;
      AppendSet(object, set);
    }
    // Each legacy name uses up one position: if the nested reader made sets 2 and 3, the first
    // name goes to set 2 and the next to set 3.
    previous = set;
    if (modern) {
      QdAutoRef<QdValueRef> value;
      status = QdIoReadArray(&value, stream);
      if (status != kQdIoStatusNormal) return kQdIoStatusError;
      if (QdValueGetTypeCode(value) != kQdValueTypeCodeArray) return kQdIoStatusError;
      QdArrayRef array = static_cast<QdArrayRef>(value.get());
      // The reader's own mutable array is taken as it is; shared constants are copied.
      if (QdArrayIsMutable(array) && QdValueGetRetainCount(array) == 1)
        set->properties = static_cast<QdArrayRef>(value.take());
      else if (!QdArrayMutableCopy(array, &set->properties))
        return kQdIoStatusError;
    } else {
      // A set made by the nested reader may already have its array, and replacing it would lose
      // the nested values.
      if (set->properties == nullptr && !QdArrayCreateMutable(&set->properties))
        return kQdIoStatusError;
      status = QdArrayReadFromFile(set->properties, stream);
      if (status != kQdIoStatusNormal) return status;
    }
  }
}
