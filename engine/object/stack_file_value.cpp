// The stack file's compact lengths, strings in their native and Unicode forms, and tagged values:
// the form arrays and custom property sets take from version 7000 on, and clipboard blobs.
#include <string.h>

#include <vector>

#include "engine/object/stack_file_io.h"
#include "engine/object/value_utilities.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/data.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

// Turns values into bytes led by a one-byte tag, and back again. QdIoWriteArray picks the tag from
// the value's type and calls itself for elements; ReadValue switches on the tag and recurses,
// through ReadElements for sequences and lists. Empty names, strings, data, arrays and lists have
// tags of their own and no body. Names, strings and array keys share the Unicode form, which
// starts with a compact length. Neither a version nor a total size goes with a value, so the
// reader and the writer must change together.
QdIoStatus ReadUInt16(uint16_t *r_value, QdIoFile *file) {
  uint8_t bytes[2];
  QdIoStatus status = file->read(bytes, 2);
  if (status == kQdIoStatusNormal) *r_value = uint16_t(bytes[0] << 8 | bytes[1]);
  return status;
}

QdIoStatus WriteUInt16(uint16_t value, QdIoFile *file) {
  uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
  return file->write(bytes, 2);
}

// These numbers are stored in files, so an existing tag must keep its value. A tag added after
// kTagList also has to move the upper bound that ReadValue checks.
enum : uint8_t {
  kTagNull = 0,
  kTagFalse = 1,
  kTagTrue = 2,
  kTagInteger = 3,
  kTagReal = 4,
  kTagEmptyName = 5,
  kTagName = 6,
  kTagEmptyString = 7,
  kTagString = 8,
  kTagEmptyData = 9,
  kTagData = 10,
  kTagEmptyArray = 11,
  kTagSequence = 12,
  kTagKeyedArray = 13,
  kTagEmptyList = 14,
  kTagList = 15,
};

// Picks the failure to report where a read and the creation after it share one error path: a
// failed read keeps its own status, while kQdIoStatusNormal means the creation failed and becomes
// kQdIoStatusError.
QdIoStatus Fail(QdIoStatus status) {
  return status != kQdIoStatusNormal ? status : kQdIoStatusError;
}

QdIoStatus ReadValue(QdValueRef *r_value, QdIoFile *file, uint32_t depth);

// The elements of a sequence or a proper list; each takes at least one byte.
QdIoStatus ReadElements(std::vector<QdAutoRef<QdValueRef>> &elements, QdIoFile *file,
                        uint32_t depth) {
  uint32_t count;
  QdIoStatus status = QdIoReadUInt32(&count, file);
  if (status != kQdIoStatusNormal) return status;
  // Bounds the resize below: a stored count of 1000000 with 20 bytes left fails here instead of
  // allocating a million slots.
  if (count > file->remaining()) return kQdIoStatusError;
  elements.resize(count);
  // Stops at the first element that fails; those already read are released with the caller's
  // vector.
  for (uint32_t i = 0; i < count && status == kQdIoStatusNormal; i++)
    status = ReadValue(&elements[i], file, depth);
  return status;
}

// Starts r_value at null, so an early failure leaves no stale reference in it. The depth is the
// level this value has if it is a container. Scalars and the empty kinds return from inside the
// switch; sequences, keyed arrays and lists drop out of it to the code below.
QdIoStatus ReadValue(QdValueRef *r_value, QdIoFile *file, uint32_t depth) {
  *r_value = nullptr;
  uint8_t tag;
  QdIoStatus status = QdIoReadUInt8(&tag, file);
  if (status != kQdIoStatusNormal) return status;
  switch (tag) {
    case kTagNull:
      *r_value = QdValueRetain(kQdNull);
      return kQdIoStatusNormal;
    case kTagFalse:
    case kTagTrue:
      *r_value = QdValueRetain(tag == kTagTrue ? kQdTrue : kQdFalse);
      return kQdIoStatusNormal;
    case kTagInteger: {
      uint32_t bits;
      if ((status = QdIoReadUInt32(&bits, file)) != kQdIoStatusNormal) return status;
      // The cast brings the sign back: FF FF FF FF is read as 4294967295 and becomes -1.
      return QdNumberCreateWithInteger(int32_t(bits), (QdNumberRef *)r_value) ? kQdIoStatusNormal
                                                                              : kQdIoStatusError;
    }
    case kTagReal: {
      // Reals are stored in the host's byte order.
      double real;
      if ((status = file->read(&real, sizeof(real))) != kQdIoStatusNormal) return status;
      return QdNumberCreateWithReal(real, (QdNumberRef *)r_value) ? kQdIoStatusNormal
                                                                  : kQdIoStatusError;
    }
    case kTagEmptyName:
      *r_value = QdValueRetain(kQdEmptyName);
      return kQdIoStatusNormal;
    case kTagEmptyString:
      *r_value = QdValueRetain(kQdEmptyString);
      return kQdIoStatusNormal;
    case kTagName:
    case kTagString: {
      QdStringRef string;
      // The 0 is the native length size, which the Unicode form does not use.
      if ((status = QdIoReadString(&string, file, 0, true)) != kQdIoStatusNormal) return status;
      if (tag == kTagString) {
        *r_value = string;
        return kQdIoStatusNormal;
      }
      // The name takes over the string only on success, so the failing branch has to release it.
      return QdNameCreateAndRelease(string, (QdNameRef *)r_value)
                 ? kQdIoStatusNormal
                 : (QdValueRelease(string), kQdIoStatusError);
    }
    case kTagEmptyData:
      *r_value = QdValueRetain(kQdEmptyData);
      return kQdIoStatusNormal;
    case kTagData: {
      uint32_t length;
      if ((status = QdIoReadUInt32(&length, file)) != kQdIoStatusNormal) return status;
      if (length > file->remaining()) return kQdIoStatusError;
      uint8_t *bytes;
      // Asks for at least one byte, because this tag can still be followed by a length of 0.
      if (!QdMemoryAllocate(length > 0 ? length : 1, (void **)&bytes)) return kQdIoStatusError;
      // On success the data takes over the bytes. The deallocation serves both a failed read and a
      // failed creation, and Fail tells the two apart.
      if ((status = file->read(bytes, length)) != kQdIoStatusNormal ||
          !QdDataCreateWithBytesAndRelease(bytes, length, (QdDataRef *)r_value)) {
        QdMemoryDeallocate(bytes);
        return Fail(status);
      }
      return kQdIoStatusNormal;
    }
    case kTagEmptyArray:
      *r_value = QdValueRetain(kQdEmptyArray);
      return kQdIoStatusNormal;
    case kTagEmptyList:
      return QdProperListCreate(nullptr, 0, (QdProperListRef *)r_value) ? kQdIoStatusNormal
                                                                        : kQdIoStatusError;
    default:
      break;
  }
  // Past this line the tag is 12, 13 or 15, since the others up to 15 have returned above.
  if (tag > kTagList) return kQdIoStatusError;
  // The containers, whose nesting is capped so stored bytes cannot exhaust the stack.
  if (depth > kQdArrayMaxNestingDepth) return kQdIoStatusError;
  if (tag == kTagKeyedArray) {
    uint32_t count;
    if ((status = QdIoReadUInt32(&count, file)) != kQdIoStatusNormal) return status;
    QdAutoRef<QdArrayRef> array;
    if (!QdArrayCreateMutable(&array)) return kQdIoStatusError;
    // The count needs no check against the input: nothing is allocated from it, and one that is
    // too high ends in a failed read when the bytes run out.
    for (uint32_t i = 0; i < count; i++) {
      QdAutoRef<QdStringRef> keyText;
      QdAutoRef<QdNameRef> key;
      QdAutoRef<QdValueRef> element;
      if ((status = QdIoReadString(&keyText, file, 0, true)) != kQdIoStatusNormal) return status;
      if (!QdNameCreate(keyText, &key)) return kQdIoStatusError;
      // The element lies one level deeper than its array, which is what makes the nesting check
      // above take effect.
      if ((status = ReadValue(&element, file, depth + 1)) != kQdIoStatusNormal) return status;
      if (!QdArrayStoreValue(array, true, key, element)) return kQdIoStatusError;
    }
    *r_value = array.take();
    return kQdIoStatusNormal;
  }
  std::vector<QdAutoRef<QdValueRef>> elements;
  if ((status = ReadElements(elements, file, depth + 1)) != kQdIoStatusNormal) return status;
  if (tag == kTagList) {
    // A borrowed copy of the pointers, for a call that wants a plain array; elements still owns
    // the references until the return.
    std::vector<QdValueRef> plain(elements.begin(), elements.end());
    return QdProperListCreate(plain.data(), uint32_t(plain.size()), (QdProperListRef *)r_value)
               ? kQdIoStatusNormal
               : kQdIoStatusError;
  }
  QdAutoRef<QdArrayRef> array;
  if (!QdArrayCreateMutable(&array)) return kQdIoStatusError;
  // A sequence is stored without keys, so the position restores them: elements[0] goes to index 1.
  for (uint32_t i = 0; i < elements.size(); i++)
    if (!QdArrayStoreValueAtIndex(array, int32_t(i + 1), elements[i])) return kQdIoStatusError;
  *r_value = array.take();
  return kQdIoStatusNormal;
}

// The tag must come first, as it is what tells ReadValue that a count follows.
QdIoStatus WriteCount(uint8_t tag, uint32_t count, QdIoFile *file) {
  QdIoStatus status = QdIoWriteUInt8(tag, file);
  return status == kQdIoStatusNormal ? QdIoWriteUInt32(count, file) : status;
}

}  // namespace

// Bit 15 of the first word says whether a second one follows. For 100000 the words are 0x86A0 and
// 3: 3 << 15 is 98304, and the low 15 bits of the first add 0x06A0, or 1696.
QdIoStatus QdIoReadCompactLength(uint32_t *r_length, QdIoFile *file) {
  uint16_t first, second;
  QdIoStatus status = ReadUInt16(&first, file);
  if (status != kQdIoStatusNormal) return status;
  if ((first & 0x8000) == 0) {
    *r_length = first;
    return kQdIoStatusNormal;
  }
  if ((status = ReadUInt16(&second, file)) != kQdIoStatusNormal) return status;
  *r_length = uint32_t(second) << 15 | (first & 0x7FFF);
  return kQdIoStatusNormal;
}

QdIoStatus QdIoWriteCompactLength(uint32_t length, QdIoFile *file) {
  if (length <= 0x3FFF) return WriteUInt16(uint16_t(length), file);
  // Forcing bit 15 on loses nothing, because the length's own bit 15 also travels as the lowest
  // bit of the second word. A length of 0x4000 goes out as 0xC000 and 0.
  QdIoStatus status = WriteUInt16(uint16_t(length | 0x8000), file);
  return status == kQdIoStatusNormal ? WriteUInt16(uint16_t(length >> 15), file) : status;
}

QdIoStatus QdIoReadString(QdStringRef *r_string, QdIoFile *file, uint32_t nativeLengthSize,
                          bool unicode) {
  // Both need these starting values: QdIoReadCString leaves them untouched when the length itself
  // cannot be read, and the deallocation below runs on that path too.
  char *chars = nullptr;
  uint32_t length = 0;
  QdIoStatus status;
  if (unicode) {
    if ((status = QdIoReadCompactLength(&length, file)) != kQdIoStatusNormal) return status;
    if (length > file->remaining()) return kQdIoStatusError;
    if (!QdMemoryAllocate(length > 0 ? length : 1, (void **)&chars)) return kQdIoStatusError;
    status = file->read(chars, length);
  } else {
    status = QdIoReadCString(&chars, &length, file, nativeLengthSize, true, true);
  }
  // A string is made only after a good read. A native length of 0 leaves chars null, hence the
  // empty literal in its place.
  bool made =
      status == kQdIoStatusNormal &&
      (unicode ? QdStringCreateWithBytes((const uint8_t *)chars, length, kQdStringEncodingUTF8,
                                         false, r_string)
               : QdStringCreateWithNativeChars(chars != nullptr ? chars : "", length, r_string));
  QdMemoryDeallocate(chars);
  // The status can still be normal here when only the creation failed; Fail turns that into an
  // error.
  return made ? kQdIoStatusNormal : Fail(status);
}

QdIoStatus QdIoWriteString(QdStringRef string, QdIoFile *file, uint32_t nativeLengthSize,
                           bool unicode) {
  if (!unicode) {
    uint32_t length;
    const char *chars = QdStringGetNativeCharPtrAndLength(string, &length);
    return QdIoWriteCString(chars, length, file, nativeLengthSize, true);
  }
  char *utf8;
  uint32_t length;
  if (!QdStringConvertToUTF8(string, &utf8, &length)) return kQdIoStatusError;
  // The length counts UTF-8 bytes, not characters: a lone é stores 2.
  QdIoStatus status = QdIoWriteCompactLength(length, file);
  if (status == kQdIoStatusNormal) status = file->write(utf8, length);
  QdMemoryDeallocate(utf8);
  return status;
}

QdIoStatus QdIoReadArray(QdValueRef *r_value, QdIoFile *file) {
  // The outermost container is level 1, so one at level kQdArrayMaxNestingDepth is still read and
  // a non-empty one inside it fails. Empty containers return before the depth check.
  return ReadValue(r_value, file, 1);
}

// A type that the switch does not know fails without writing anything for itself, but the tags and
// counts of the containers around it are already in the file. After a failure the output is
// therefore incomplete and cannot be read back as a value.
QdIoStatus QdIoWriteArray(QdValueRef value, QdIoFile *file) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return QdIoWriteUInt8(kTagNull, file);
    case kQdValueTypeCodeBoolean:
      // Compares identity with the kQdTrue constant, not content.
      return QdIoWriteUInt8(value == kQdTrue ? kTagTrue : kTagFalse, file);
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = QdNumberRef(value);
      // The tag keeps the two kinds of number apart, so an integer comes back as an integer: 4
      // big-endian bytes for it, the 8 bytes of a double for a real.
      if (QdNumberIsInteger(number)) {
        QdIoStatus status = QdIoWriteUInt8(kTagInteger, file);
        return status == kQdIoStatusNormal
                   ? QdIoWriteUInt32(uint32_t(QdNumberFetchAsInteger(number)), file)
                   : status;
      }
      double real = QdNumberFetchAsReal(number);
      QdIoStatus status = QdIoWriteUInt8(kTagReal, file);
      return status == kQdIoStatusNormal ? file->write(&real, sizeof(real)) : status;
    }
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeString: {
      // Names and strings have the same body and differ only in the tag, which decides whether
      // ReadValue makes a name of the text.
      bool isName = QdValueGetTypeCode(value) == kQdValueTypeCodeName;
      QdStringRef string = isName ? QdNameGetString(QdNameRef(value)) : QdStringRef(value);
      if (QdStringIsEmpty(string))
        return QdIoWriteUInt8(isName ? kTagEmptyName : kTagEmptyString, file);
      QdIoStatus status = QdIoWriteUInt8(isName ? kTagName : kTagString, file);
      return status == kQdIoStatusNormal ? QdIoWriteString(string, file, 0, true) : status;
    }
    case kQdValueTypeCodeData: {
      QdDataRef data = QdDataRef(value);
      if (QdDataIsEmpty(data)) return QdIoWriteUInt8(kTagEmptyData, file);
      QdIoStatus status = WriteCount(kTagData, QdDataGetLength(data), file);
      return status == kQdIoStatusNormal
                 ? file->write(QdDataGetBytePtr(data), QdDataGetLength(data))
                 : status;
    }
    case kQdValueTypeCodeArray: {
      QdArrayRef array = QdArrayRef(value);
      uint32_t count = QdArrayGetCount(array);
      if (count == 0) return QdIoWriteUInt8(kTagEmptyArray, file);
      // Decides the layout: a sequence writes just its elements in index order, while another
      // array writes a key before each element, in the order the iteration gives.
      bool sequence = QdArrayIsSequence(array);
      QdIoStatus status = WriteCount(sequence ? kTagSequence : kTagKeyedArray, count, file);
      if (sequence) {
        for (uint32_t i = 1; i <= count && status == kQdIoStatusNormal; i++) {
          QdValueRef element;
          // The count is already written, so a missing element has to fail; passing over it would
          // make the reader take the bytes that follow as an element.
          if (!QdArrayFetchValueAtIndex(array, int32_t(i), &element)) return kQdIoStatusError;
          status = QdIoWriteArray(element, file);
        }
        return status;
      }
      uintptr_t iterator = 0;
      QdNameRef key;
      QdValueRef element;
      while (status == kQdIoStatusNormal && QdArrayIterate(array, &iterator, &key, &element)) {
        // The key carries no tag, because ReadValue expects a string at this place; the tagged
        // element follows it.
        status = QdIoWriteString(QdNameGetString(key), file, 0, true);
        if (status == kQdIoStatusNormal) status = QdIoWriteArray(element, file);
      }
      return status;
    }
    case kQdValueTypeCodeProperList: {
      QdProperListRef list = QdProperListRef(value);
      uint32_t count = QdProperListGetLength(list);
      if (count == 0) return QdIoWriteUInt8(kTagEmptyList, file);
      QdIoStatus status = WriteCount(kTagList, count, file);
      for (uint32_t i = 0; i < count && status == kQdIoStatusNormal; i++)
        status = QdIoWriteArray(QdProperListFetchElementAtIndex(list, i), file);
      return status;
    }
    default:
      return kQdIoStatusError;
  }
}
