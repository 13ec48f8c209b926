// The two byte forms of arrays and base conversion (see exec_array_encoding.h). Every count and
// length read from the bytes is checked against what remains before it is used.
#include "engine/exec/exec_array_encoding.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/stream/stream.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/byte_order.h"

namespace {

// The first byte of the encoded data names its form. The encoder writes 5 or 6; the decoder also
// takes 2, for an empty array.
constexpr uint8_t kFormLegacy = 5;
constexpr uint8_t kFormCurrent = 6;
constexpr uint8_t kFormEmpty = 2;

// Tags of the current form.
enum : uint8_t {
  // These values are written into the data, so changing one would make arrays encoded earlier
  // unreadable. Booleans and empty values are told by the tag alone, with no length or content
  // after it.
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
  kTagArray = 13,
  kTagEmptyList = 14,
  kTagList = 15,
};

// Kinds of the legacy form's entries.
enum : uint8_t { kKindNull = 1, kKindText = 2, kKindNumber = 3, kKindArray = 5 };

using Bytes = std::vector<uint8_t>;

// Only the low 16 bits are kept, high byte first; PutU32 and PutCompactLength split wider values
// before calling this.
void PutU16(Bytes &out, uint32_t v) {
  uint8_t bytes[2];
  QdWriteBE16(bytes, static_cast<uint16_t>(v));
  out.insert(out.end(), bytes, bytes + 2);
}
void PutU32(Bytes &out, uint32_t v) {
  PutU16(out, v >> 16);
  PutU16(out, v & 0xffff);
}
// A short length takes one word. A longer one sets the top bit of the first word, which holds the
// low 15 bits of the length, and puts the bits from 15 up in a second. 40000 is 0x9c40: the words
// are 0x9c40 and 1, and the reader gets 0x1c40 + 0x8000 = 40000 back.
void PutCompactLength(Bytes &out, uint32_t length) {
  if (length <= 0x3fff) {
    PutU16(out, length);
  } else {
    PutU16(out, (length & 0xffff) | 0x8000);
    PutU16(out, length >> 15);
  }
}

bool PutUtf8(Bytes &out, QdStringRef string) {
  std::string text;
  if (!QdExecCopyUtf8(string, text)) return false;
  // The length counts UTF-8 bytes, not characters, so one accented letter may count as two.
  PutCompactLength(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  return true;
}

// An array of n elements that holds every index from 1 to n can have no other key, so finding them
// all is proof enough. The count limit keeps the int32_t index from overflowing.
bool IsSequence(QdArrayRef array) {
  uint32_t count = QdArrayGetCount(array);
  if (count > INT32_MAX) return false;
  for (uint32_t i = 1; i <= count; ++i) {
    QdValueRef element;
    if (!QdArrayFetchValueAtIndex(array, static_cast<int32_t>(i), &element)) return false;
  }
  return true;
}

// Appends a tag and then its content, calling itself for the elements of arrays and lists. On
// failure `out` keeps what was written so far, so the caller must throw it away.
bool WriteTagged(Bytes &out, QdValueRef value, uint32_t depth) {
  // Deeper nesting would not read back, and would recurse without bound.
  if (depth > kQdArrayDecodeMaxDepth) return false;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      out.push_back(kTagNull);
      return true;
    case kQdValueTypeCodeBoolean:
      // Booleans are told apart by identity with the shared kQdTrue object.
      out.push_back(value == kQdTrue ? kTagTrue : kTagFalse);
      return true;
    case kQdValueTypeCodeNumber: {
      auto number = static_cast<QdNumberRef>(value);
      if (QdNumberIsInteger(number)) {
        out.push_back(kTagInteger);
        // The sign survives as two's complement: -1 is written as ff ff ff ff and cast back by the
        // reader.
        PutU32(out, static_cast<uint32_t>(QdNumberFetchAsInteger(number)));
      } else {
        out.push_back(kTagReal);
        double real = QdNumberFetchAsReal(number);
        uint64_t bits;
        memcpy(&bits, &real, sizeof bits);
        // Reals go lowest byte first, unlike the integers and counts around them. 1.0 becomes six
        // zero bytes, then f0 3f. Shifting the bits makes this the same on every host.
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
      }
      return true;
    }
    case kQdValueTypeCodeName: {
      auto name = static_cast<QdNameRef>(value);
      // Names and strings have tags of their own, so a value reads back as the type it had.
      if (QdNameIsEmpty(name)) {
        out.push_back(kTagEmptyName);
        return true;
      }
      out.push_back(kTagName);
      return PutUtf8(out, QdNameGetString(name));
    }
    case kQdValueTypeCodeString: {
      auto string = static_cast<QdStringRef>(value);
      if (QdStringGetLength(string) == 0) {
        out.push_back(kTagEmptyString);
        return true;
      }
      out.push_back(kTagString);
      return PutUtf8(out, string);
    }
    case kQdValueTypeCodeData: {
      auto data = static_cast<QdDataRef>(value);
      uint32_t length = QdDataGetLength(data);
      if (length == 0) {
        out.push_back(kTagEmptyData);
        return true;
      }
      out.push_back(kTagData);
      PutU32(out, length);
      const uint8_t *bytes = QdDataGetBytePtr(data);
      out.insert(out.end(), bytes, bytes + length);
      return true;
    }
    case kQdValueTypeCodeArray: {
      auto array = static_cast<QdArrayRef>(value);
      uint32_t count = QdArrayGetCount(array);
      if (count == 0) {
        out.push_back(kTagEmptyArray);
        return true;
      }
      // A sequence leaves out its keys, as the reader can number the elements from 1 again; this
      // is also why they must be written in index order.
      if (IsSequence(array)) {
        out.push_back(kTagSequence);
        PutU32(out, count);
        for (uint32_t i = 1; i <= count; ++i) {
          QdValueRef element;
          // The result needs no check because IsSequence has just fetched every one of these
          // indexes.
          QdArrayFetchValueAtIndex(array, static_cast<int32_t>(i), &element);
          if (!WriteTagged(out, element, depth + 1)) return false;
        }
        return true;
      }
      out.push_back(kTagArray);
      PutU32(out, count);
      // Each entry is its key as bare UTF-8 text, with no tag since a key is always a name,
      // followed by the tagged element.
      uintptr_t iterator = 0;
      QdNameRef key;
      QdValueRef element;
      while (QdArrayIterate(array, &iterator, &key, &element))
        if (!PutUtf8(out, QdNameGetString(key)) || !WriteTagged(out, element, depth + 1)) return false;
      return true;
    }
    case kQdValueTypeCodeProperList: {
      auto list = static_cast<QdProperListRef>(value);
      uint32_t count = QdProperListGetLength(list);
      out.push_back(count == 0 ? kTagEmptyList : kTagList);
      if (count == 0) return true;
      PutU32(out, count);
      for (uint32_t i = 0; i < count; ++i)
        if (!WriteTagged(out, QdProperListFetchElementAtIndex(list, i), depth + 1)) return false;
      return true;
    }
    default:
      // A value of any other type makes the whole encoding fail rather than being left out.
      return false;
  }
}

// The legacy form's text of a value: booleans, names, strings and data as native text, an empty
// array as the empty text.
bool NativeText(QdValueRef value, std::string &r_text) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeBoolean:
      r_text = value == kQdTrue ? "true" : "false";
      return true;
    case kQdValueTypeCodeData: {
      auto data = static_cast<QdDataRef>(value);
      r_text.assign(reinterpret_cast<const char *>(QdDataGetBytePtr(data)), QdDataGetLength(data));
      return true;
    }
    case kQdValueTypeCodeArray:
      // WriteLegacyArray sends non-empty arrays down its nested path, so only an empty one reaches
      // this case from there.
      r_text.clear();
      return true;
    case kQdValueTypeCodeName:
      // A name is replaced by its string and then converted by the string case below.
      value = QdNameGetString(static_cast<QdNameRef>(value));
      [[fallthrough]];
    case kQdValueTypeCodeString: {
      char *chars = nullptr;
      uint32_t count = 0;
      if (!QdStringConvertToNative(static_cast<QdStringRef>(value), &chars, &count)) return false;
      r_text.assign(chars, count);
      QdMemoryDeallocate(chars);
      return true;
    }
    default:
      return false;
  }
}

// Writes the count, the entries and a closing zero byte. Each entry is a kind byte, a 32-bit size,
// the key ended by a zero byte, and the content. This form has few kinds, so booleans, names and
// data come back from it as strings.
bool WriteLegacyArray(Bytes &out, QdArrayRef array, uint32_t depth) {
  if (depth > kQdArrayDecodeMaxDepth) return false;
  PutU32(out, QdArrayGetCount(array));
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (QdArrayIterate(array, &iterator, &key, &element)) {
    uint8_t type = QdValueGetTypeCode(element);
    // An empty array does not count as nested and is stored as empty text, so it reads back as an
    // empty string.
    bool nested = type == kQdValueTypeCodeArray && QdArrayGetCount(static_cast<QdArrayRef>(element));
    uint8_t kind = type == kQdValueTypeCodeNull     ? kKindNull
                   : type == kQdValueTypeCodeNumber ? kKindNumber
                   : nested                         ? kKindArray
                                                    : kKindText;
    out.push_back(kind);
    // The size is not known yet, so four zero bytes hold its place and are filled in once the
    // content is written. The place is kept as an index because a pointer would go stale when the
    // vector grows.
    size_t size_at = out.size();
    PutU32(out, 0);
    std::string key_text;
    if (!NativeText(key, key_text)) return false;
    out.insert(out.end(), key_text.begin(), key_text.end());
    out.push_back(0);
    if (kind == kKindNumber) {
      double real = QdNumberFetchAsReal(static_cast<QdNumberRef>(element));
      uint64_t bits;
      memcpy(&bits, &real, sizeof bits);
      // Reals go highest byte first here, the reverse of the current form's order, so the two
      // cannot share code.
      PutU32(out, static_cast<uint32_t>(bits >> 32));
      PutU32(out, static_cast<uint32_t>(bits));
    } else if (kind == kKindText) {
      std::string text;
      if (!NativeText(element, text)) return false;
      PutU32(out, static_cast<uint32_t>(text.size()));
      out.insert(out.end(), text.begin(), text.end());
    } else if (kind == kKindArray && !WriteLegacyArray(out, static_cast<QdArrayRef>(element), depth + 1)) {
      return false;
    }
    // The entry's size after its kind byte.
    size_t size = out.size() - size_at;
    if (size > UINT32_MAX) return false;
    for (int i = 0; i < 4; ++i)
      out[size_at + i] = static_cast<uint8_t>(size >> (8 * (3 - i)));
  }
  out.push_back(0);
  return true;
}

// A cursor over untrusted bytes: every read checks what remains.
struct Reader {
  // The reader borrows these bytes, which must outlive it. The two fields must move together,
  // since `remaining` is the only bound on `at`.
  const uint8_t *at;
  size_t remaining;

  bool u8(uint8_t &r) {
    if (remaining < 1) return false;
    r = *at++;
    --remaining;
    return true;
  }
  bool u16(uint32_t &r) {
    if (remaining < 2) return false;
    r = QdReadBE16(at);
    at += 2;
    remaining -= 2;
    return true;
  }
  // A failure between the halves leaves the cursor two bytes on; callers give up on the first
  // failed read, so it is never put back.
  bool u32(uint32_t &r) {
    uint32_t high, low;
    if (!u16(high) || !u16(low)) return false;
    r = (high << 16) | low;
    return true;
  }
  bool compactLength(uint32_t &r) {
    uint32_t first, second;
    if (!u16(first)) return false;
    if ((first & 0x8000) == 0) {
      r = first;
      return true;
    }
    if (!u16(second) || second > (UINT32_MAX >> 15)) return false;
    // The first word's marker bit is dropped and the second word supplies bits 15 and up, undoing
    // PutCompactLength.
    r = (first & 0x7fff) | (second << 15);
    return true;
  }
  bool bytes(uint32_t count, const uint8_t *&r) {
    if (count > remaining) return false;
    // This is a pointer into the source bytes, not a copy, so it is good only while they are.
    r = at;
    at += count;
    remaining -= count;
    return true;
  }
};

bool ReadUtf8String(Reader &in, QdStringRef *r_string) {
  uint32_t length;
  const uint8_t *bytes;
  return in.compactLength(length) && in.bytes(length, bytes) &&
         QdStringCreateWithBytes(bytes, length, kQdStringEncodingUTF8, false, r_string);
}

bool ReadUtf8Name(Reader &in, QdNameRef *r_name) {
  QdAutoRef<QdStringRef> string;
  return ReadUtf8String(in, &string) && QdNameCreate(string, r_name);
}

// Declared ahead because ReadTaggedArray and ReadTagged call each other.
bool ReadTagged(Reader &in, uint32_t depth, QdAutoRef<QdValueRef> &r_value);

// Each element takes at least one byte, so a count above what remains is refused before any
// work is done for it.
bool ReadCount(Reader &in, uint32_t &r_count) {
  return in.u32(r_count) && r_count <= in.remaining;
}

bool ReadTaggedArray(Reader &in, uint32_t depth, bool keyed, QdAutoRef<QdValueRef> &r_value) {
  uint32_t count;
  QdAutoRef<QdArrayRef> array;
  if (!ReadCount(in, count) || !QdArrayCreateMutable(&array)) return false;
  for (uint32_t i = 1; i <= count; ++i) {
    QdAutoRef<QdNameRef> key;
    // Keyed entries carry their own names, while a sequence's names are made from the position,
    // counting from 1 as the writer did.
    if (keyed ? !ReadUtf8Name(in, &key) : !QdNameCreateWithIndex(static_cast<int32_t>(i), &key))
      return false;
    QdAutoRef<QdValueRef> element;
    // Keys are stored with case counted, so two that differ only in case stay separate elements.
    if (!ReadTagged(in, depth + 1, element) || !QdArrayStoreValue(array, true, key, element))
      return false;
  }
  // Ownership passes to the caller only when every element has been read; an earlier return
  // releases the half-filled array.
  r_value.reset(array.take());
  return true;
}

bool ReadTagged(Reader &in, uint32_t depth, QdAutoRef<QdValueRef> &r_value) {
  uint8_t tag;
  // The depth is checked before anything is read, which bounds the recursion for nested input by
  // the same limit the writer keeps.
  if (depth > kQdArrayDecodeMaxDepth || !in.u8(tag)) return false;
  switch (tag) {
    case kTagNull:
      // Null, the booleans and the empty values are shared objects, so a reference is taken for
      // r_value to release later.
      r_value = QdAutoRef<QdValueRef>::Retained(kQdNull);
      return true;
    case kTagFalse:
    case kTagTrue:
      r_value = QdAutoRef<QdValueRef>::Retained(tag == kTagTrue ? kQdTrue : kQdFalse);
      return true;
    case kTagInteger: {
      uint32_t bits;
      QdNumberRef number;
      if (!in.u32(bits) || !QdNumberCreateWithInteger(static_cast<int32_t>(bits), &number))
        return false;
      r_value.reset(number);
      return true;
    }
    case kTagReal: {
      const uint8_t *bytes;
      if (!in.bytes(8, bytes)) return false;
      uint64_t bits = 0;
      // The lowest byte comes first in the data, so reading starts from the last byte and shifts
      // each earlier one in beneath it.
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
      double real;
      memcpy(&real, &bits, sizeof real);
      QdNumberRef number;
      if (!QdNumberCreateWithReal(real, &number)) return false;
      r_value.reset(number);
      return true;
    }
    case kTagEmptyName:
      r_value = QdAutoRef<QdValueRef>::Retained(kQdEmptyName);
      return true;
    case kTagName: {
      QdNameRef name;
      if (!ReadUtf8Name(in, &name)) return false;
      r_value.reset(name);
      return true;
    }
    case kTagEmptyString:
      r_value = QdAutoRef<QdValueRef>::Retained(kQdEmptyString);
      return true;
    case kTagString: {
      QdStringRef string;
      if (!ReadUtf8String(in, &string)) return false;
      r_value.reset(string);
      return true;
    }
    case kTagEmptyData:
      r_value = QdAutoRef<QdValueRef>::Retained(kQdEmptyData);
      return true;
    case kTagData: {
      uint32_t length;
      const uint8_t *bytes;
      QdDataRef data;
      if (!in.u32(length) || !in.bytes(length, bytes) ||
          !QdDataCreateWithBytes(bytes, length, &data))
        return false;
      r_value.reset(data);
      return true;
    }
    case kTagEmptyArray: {
      QdArrayRef array;
      if (!QdArrayCreateMutable(&array)) return false;
      r_value.reset(array);
      return true;
    }
    case kTagSequence:
    case kTagArray:
      return ReadTaggedArray(in, depth, tag == kTagArray, r_value);
    case kTagEmptyList:
      r_value = QdAutoRef<QdValueRef>::Retained(kQdEmptyProperList);
      return true;
    case kTagList: {
      uint32_t count;
      if (!ReadCount(in, count)) return false;
      // The elements own their references, so if a later one fails those already read are
      // released. The count was bounded by the bytes left, which limits this allocation too.
      std::vector<QdAutoRef<QdValueRef>> elements(count);
      for (auto &element : elements)
        if (!ReadTagged(in, depth + 1, element)) return false;
      // The list call wants bare references, so these are borrowed from `elements`, which must
      // stay alive until the list has been made.
      std::vector<QdValueRef> plain;
      plain.reserve(count);
      for (auto &element : elements) plain.push_back(element);
      QdProperListRef list;
      if (!QdProperListCreate(plain.data(), count, &list)) return false;
      r_value.reset(list);
      return true;
    }
    default:
      return false;
  }
}

bool ReadNativeText(const uint8_t *bytes, uint32_t length, QdStringRef *r_string) {
  return QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), length, r_string);
}

// Fills an array the caller has made and owns, and may leave it partly filled on failure. A nested
// array is read from its own entry's bytes, including its count and closing zero byte.
bool ReadLegacyArray(Reader &in, uint32_t depth, QdArrayRef array) {
  uint32_t count;
  if (depth > kQdArrayDecodeMaxDepth || !ReadCount(in, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t kind;
    uint32_t size;
    // The size includes its own four bytes, which have just been read, so it must be at least 4
    // before 4 is taken off; otherwise the unsigned subtraction would wrap to a huge length.
    if (!in.u8(kind) || !in.u32(size) || size < 4 || size - 4 > in.remaining) return false;
    // The entry must end exactly where its size says.
    Reader entry{in.at, size - 4};
    // The outer cursor steps over the whole entry now, and the content is read through `entry`
    // alone, so a bad length inside it cannot reach the next entry.
    in.at += size - 4;
    in.remaining -= size - 4;
    const void *zero = memchr(entry.at, 0, entry.remaining);
    if (zero == nullptr) return false;
    uint32_t key_length = static_cast<uint32_t>(static_cast<const uint8_t *>(zero) - entry.at);
    QdAutoRef<QdStringRef> key_text;
    QdAutoRef<QdNameRef> key;
    const uint8_t *key_bytes;
    // The closing zero byte is consumed with the key but left out of its text. The search found it
    // inside the entry, so adding 1 cannot pass the end.
    if (!entry.bytes(key_length + 1, key_bytes) ||
        !ReadNativeText(key_bytes, key_length, &key_text) || !QdNameCreate(key_text, &key))
      return false;
    QdAutoRef<QdValueRef> element;
    if (kind == kKindNull) {
      element = QdAutoRef<QdValueRef>::Retained(kQdNull);
    } else if (kind == kKindText) {
      uint32_t length;
      const uint8_t *bytes;
      QdStringRef text;
      if (!entry.u32(length) || !entry.bytes(length, bytes) || !ReadNativeText(bytes, length, &text))
        return false;
      element.reset(text);
    } else if (kind == kKindNumber) {
      uint32_t high, low;
      if (!entry.u32(high) || !entry.u32(low)) return false;
      uint64_t bits = (uint64_t(high) << 32) | low;
      double real;
      memcpy(&real, &bits, sizeof real);
      QdNumberRef number;
      if (!QdNumberCreateWithReal(real, &number)) return false;
      element.reset(number);
    } else if (kind == kKindArray) {
      QdArrayRef nested;
      if (!QdArrayCreateMutable(&nested)) return false;
      // The new array is handed to `element` before it is filled, so a failure in the recursion
      // releases it.
      element.reset(nested);
      if (!ReadLegacyArray(entry, depth + 1, nested)) return false;
    } else {
      return false;
    }
    // Bytes left over in an entry mean that its size and content disagree, and the data is
    // refused.
    if (entry.remaining != 0 || !QdArrayStoreValue(array, true, key, element)) return false;
  }
  uint8_t end;
  return in.u8(end) && end == 0;
}

}  // namespace

bool QdExecCopyUtf8(QdStringRef string, std::string &r_text) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUTF8(string, &chars, &count)) return false;
  // The count is used rather than a terminator, so zero bytes inside the text are kept. The buffer
  // belongs to this function and is freed once copied.
  r_text.assign(chars, count);
  QdMemoryDeallocate(chars);
  return true;
}

bool QdStackFileVersionParseText(QdStringRef text, uint32_t &r_version) {
  char *chars = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToNative(text, &chars, &count)) return false;
  std::string native(chars, count);
  QdMemoryDeallocate(chars);
  int major = 0, minor = 0, patch = 0;
  // Major and minor are required, while a missing patch stays 0. "7.0" gives 7000 and "5.5.1"
  // gives 5000 + 500 + 10 = 5510.
  if (sscanf(native.c_str(), "%d.%d.%d", &major, &minor, &patch) < 2) return false;
  // The sum is made in 64 bits so that huge numbers in the text fail the range test below instead
  // of overflowing.
  int64_t version = int64_t(major) * 1000 + int64_t(minor) * 100 + int64_t(patch) * 10;
  if (version < kQdStackFileVersionOldest || version > kQdStackFileVersionNewest) return false;
  r_version = static_cast<uint32_t>(version);
  return true;
}

void QdExecArraysEvalArrayencode(QdExecContext &ctx, QdArrayRef array, QdStringRef version,
                                 QdDataRef &r_data) {
  // With no version given, the current form is written. A given version must parse, and above 8098
  // only kQdStackFileVersion8100 is accepted.
  uint32_t value = kQdStackFileVersion7000;
  if (version != nullptr &&
      (!QdStackFileVersionParseText(version, value) || (value > 8098 && value != kQdStackFileVersion8100))) {
    ctx.throwError(kQdExecErrorBadStackFileVersion);
    return;
  }
  Bytes out;
  bool written;
  // The version serves only to choose the form and is not itself stored; the decoder goes by the
  // first byte.
  if (value >= kQdStackFileVersion7000) {
    out.push_back(kFormCurrent);
    written = WriteTagged(out, array, 0);
  } else {
    out.push_back(kFormLegacy);
    written = WriteLegacyArray(out, array, 0);
  }
  if (!written || out.size() > UINT32_MAX ||
      !QdDataCreateWithBytes(out.data(), static_cast<uint32_t>(out.size()), &r_data))
    ctx.setStatus(kQdExecStatusError);
}

void QdExecArraysEvalArraydecode(QdExecContext &ctx, QdDataRef data, QdArrayRef &r_array) {
  Reader in{QdDataGetBytePtr(data), QdDataGetLength(data)};
  uint8_t form;
  QdAutoRef<QdValueRef> value;
  bool read = false;
  if (in.u8(form)) {
    // An empty array in this form is the one byte alone, so nothing after it is read.
    if (form == kFormEmpty) {
      read = QdArrayCreateMutable(reinterpret_cast<QdArrayRef *>(&value));
    } else if (form >= kFormCurrent) {
      // The value must use up the data exactly and must be an array: a lone string or number reads
      // well as a tagged value but is refused here, which makes the cast at the end valid.
      read = ReadTagged(in, 0, value) && in.remaining == 0 &&
             QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
    } else {
      QdArrayRef array;
      read = QdArrayCreateMutable(&array);
      value.reset(array);
      read = read && ReadLegacyArray(in, 0, array);
    }
  }
  // Damaged data sets only the error status, with no error number, and r_array is left as it was.
  if (!read) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  r_array = static_cast<QdArrayRef>(value.take());
}

void QdExecArraysEvalBaseconvert(QdExecContext &ctx, QdStringRef text, uint32_t source_base,
                                 uint32_t destination_base, QdStringRef &r_text) {
  // Digits run from 0 to 9 and then A to Z, which makes 36 the largest base, and base 1 has no
  // place values. The source is checked first, so when both bases are bad its error is the one
  // raised.
  if (source_base < 2 || source_base > 36) {
    ctx.throwError(kQdExecErrorBadSourceBase);
    return;
  }
  if (destination_base < 2 || destination_base > 36) {
    ctx.throwError(kQdExecErrorBadDestinationBase);
    return;
  }
  // The sign is kept apart from the magnitude, which gives the magnitude all 32 bits, and both are
  // passed on to the formatter.
  bool negative = false, error = false;
  uint32_t magnitude = 0;
  if (!QdBaseConvParseInteger(text, source_base, &negative, &magnitude, &error)) {
    ctx.throwError(kQdExecErrorBadBaseDigits, text);
    return;
  }
  if (!QdBaseConvFormatInteger(magnitude, negative, destination_base, &r_text))
    ctx.setStatus(kQdExecStatusError);
}
