// Array values in stack files: a type byte, then the value's payload; arrays and proper lists
// hold further values. Nesting is capped and every count is checked against what the stream
// still holds, so hostile input cannot recurse or allocate without bound.
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/stream/byte_walker.h"
#include "engine/stream/stack_file_io.h"

namespace {

enum : uint8_t {
  kTypeNull = 0,
  kTypeFalse = 1,
  kTypeTrue = 2,
  kTypeInteger = 3,
  kTypeReal = 4,
  kTypeEmptyName = 5,
  kTypeName = 6,
  kTypeEmptyString = 7,
  kTypeString = 8,
  kTypeEmptyData = 9,
  kTypeData = 10,
  kTypeEmptyArray = 11,
  kTypeSequence = 12,
  kTypeKeyedArray = 13,
  kTypeEmptyList = 14,
  kTypeList = 15,
};

// The keys met while a scope lives, retained, by their UTF-8 bytes; null outside a scope. The
// objects of a stack file mostly share their keys in the same order, so the key last met at
// each position of an array is tried before the table.
struct CachedKey {
  std::string bytes;
  QdNameRef name = nullptr;
};
}  // namespace

// The load's own cache also holds the image of the file being read, once a set keeps part
// of it.
struct QdIoKeyCache {
  std::unordered_map<std::string, QdNameRef> table;
  std::vector<CachedKey> by_position;
  // Keys looked up that by_position did not hold at their position, which may have changed it.
  uint64_t misses = 0;
  // The last keyed array made whose keys were then by_position's first entries, distinct, and
  // the misses count at that time. While the count stays the same, an array whose keys all
  // match by position has the model's keys in the model's order, and is made from its table.
  QdArrayRef model = nullptr;
  uint64_t model_misses = 0;
  // The values of an array being made from the model, kept between arrays for their room.
  std::vector<QdValueRef> model_values;
  QdIoArrayImage *image = nullptr;
  ~QdIoKeyCache() {
    for (auto &[text, name] : table) QdValueRelease(name);
    for (CachedKey &key : by_position) QdValueRelease(key.name);
    QdValueRelease(model);
    if (image != nullptr) image->release();
  }
};

namespace {

QdIoKeyCache *gKeyCache = nullptr;

// Whether two runs of length bytes, at least a Word long, are equal, compared in their first and
// last Words, which between them cover every byte.
template <typename Word>
inline bool SameEnds(const uint8_t *left, const uint8_t *right, uint32_t length) {
  Word ends[4];
  memcpy(&ends[0], left, sizeof(Word));
  memcpy(&ends[1], right, sizeof(Word));
  memcpy(&ends[2], left + length - sizeof(Word), sizeof(Word));
  memcpy(&ends[3], right + length - sizeof(Word), sizeof(Word));
  return ((ends[0] ^ ends[1]) | (ends[2] ^ ends[3])) == 0;
}

// Whether two runs of length bytes are equal; short ones, as keys are, without a call.
inline bool SameBytes(const uint8_t *left, const uint8_t *right, uint32_t length) {
  if (length > 16) return memcmp(left, right, length) == 0;
  if (length >= 8) return SameEnds<uint64_t>(left, right, length);
  if (length >= 4) return SameEnds<uint32_t>(left, right, length);
  for (uint32_t i = 0; i < length; ++i)
    if (left[i] != right[i]) return false;
  return true;
}

constexpr size_t kKeyCacheLimit = 4096;

// Finds or makes the key of these bytes through the table, keeping it for later look-ups.
QdIoStatus LookUpKey(const uint8_t *bytes, uint32_t length, QdNameRef *r_key) {
  std::string text(reinterpret_cast<const char *>(bytes), length);
  auto hit = gKeyCache->table.find(text);
  if (hit != gKeyCache->table.end()) {
    *r_key = static_cast<QdNameRef>(QdValueRetain(hit->second));
    return kQdIoStatusNormal;
  }
  QdStringRef string = nullptr;
  QdNameRef name = nullptr;
  if (!QdStringCreateWithBytes(bytes, length, kQdStringEncodingUTF8, false, &string) ||
      !QdNameCreateAndRelease(string, &name))
    return kQdIoStatusError;
  if (gKeyCache->table.size() < kKeyCacheLimit)
    gKeyCache->table.emplace(std::move(text), static_cast<QdNameRef>(QdValueRetain(name)));
  *r_key = name;
  return kQdIoStatusNormal;
}

// The key of these bytes at a position of an array, through the key cache (which must be set):
// the key last met at that position first, then the table.
QdIoStatus KeyFromCache(uint32_t position, const uint8_t *bytes, uint32_t length,
                        QdNameRef *r_key) {
  std::vector<CachedKey> &by_position = gKeyCache->by_position;
  if (position < by_position.size()) {
    CachedKey &last = by_position[position];
    if (last.name != nullptr && last.bytes.size() == length &&
        SameBytes(reinterpret_cast<const uint8_t *>(last.bytes.data()), bytes, length)) {
      *r_key = static_cast<QdNameRef>(QdValueRetain(last.name));
      return kQdIoStatusNormal;
    }
  }
  gKeyCache->misses++;
  QdIoStatus status = LookUpKey(bytes, length, r_key);
  if (status != kQdIoStatusNormal || position >= kKeyCacheLimit) return status;
  if (position >= by_position.size()) by_position.resize(position + 1);
  CachedKey &slot = by_position[position];
  QdValueRelease(slot.name);
  slot.bytes.assign(reinterpret_cast<const char *>(bytes), length);
  slot.name = static_cast<QdNameRef>(QdValueRetain(*r_key));
  return kQdIoStatusNormal;
}

// The key of UTF-8 bytes in memory, through the key cache while one is set.
QdIoStatus KeyOfBytes(uint32_t position, const uint8_t *bytes, uint32_t length, QdNameRef *r_key) {
  if (gKeyCache != nullptr) return KeyFromCache(position, bytes, length, r_key);
  QdStringRef string = nullptr;
  QdNameRef name = nullptr;
  if (!QdIoCreateStringWithUtf8(bytes, length, &string) || !QdNameCreateAndRelease(string, &name))
    return kQdIoStatusError;
  *r_key = name;
  return kQdIoStatusNormal;
}

QdIoStatus Give(QdValueRef value, QdValueRef *r_value) {
  if (value == nullptr) return kQdIoStatusError;
  *r_value = value;
  return kQdIoStatusNormal;
}

QdIoStatus Retained(QdValueRef value, QdValueRef *r_value) {
  return Give(QdValueRetain(value), r_value);
}

// Every element takes at least its type byte, so a count can never exceed the bytes left.
QdIoStatus ReadCount(uint32_t *r_count, QdFileHandle *stream) {
  uint32_t count;
  QdIoStatus status = QdIoReadUInt32(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  if (count > QdOsGetRemaining(stream)) return kQdIoStatusError;
  *r_count = count;
  return kQdIoStatusNormal;
}

QdIoStatus ReadValue(QdValueRef *r_value, uint32_t depth, QdFileHandle *stream);

// Owns the keys and values read so far of one array.
struct Entries {
  std::vector<QdNameRef> keys;
  std::vector<QdValueRef> values;
  ~Entries() {
    for (QdNameRef key : keys) QdValueRelease(key);
    for (QdValueRef value : values) QdValueRelease(value);
  }
};

// The mutable array of the entries read, stored in their order.
QdIoStatus MakeArray(const Entries &entries, uint32_t count, QdValueRef *r_value) {
  QdArrayRef array = nullptr, mutable_array = nullptr;
  if (!QdArrayCreate(true, entries.keys.data(), entries.values.data(), count, &array) ||
      !QdArrayMutableCopyAndRelease(array, &mutable_array)) {
    QdValueRelease(array);
    return kQdIoStatusError;
  }
  return Give(mutable_array, r_value);
}

// The mutable array of keyed entries whose keys came through the key cache: misses is the
// cache's count of misses before the first key was read, own_misses the keys' own. It is made
// from the model's table when every key matched by position and the model is still the
// cache's; otherwise it is stored one by one, and kept as the model when only its own keys
// changed the cache, which then holds them as its first entries.
bool MakeCachedArray(const Entries &entries, uint32_t count, uint64_t misses, uint64_t own_misses,
                     QdValueRef *r_value) {
  QdIoKeyCache *cache = gKeyCache;
  bool matched = cache->misses == misses;
  QdArrayRef array = nullptr;
  if (matched && cache->model != nullptr && cache->model_misses == misses &&
      QdArrayGetCount(cache->model) == count) {
    if (!QdArrayCreateWithKeysOf(cache->model, entries.values.data(), count, &array)) return false;
  } else {
    if (!QdArrayCreate(true, entries.keys.data(), entries.values.data(), count, &array))
      return false;
    if (count > 0 && count <= kKeyCacheLimit && QdArrayGetCount(array) == count &&
        cache->misses - misses == own_misses) {
      QdValueRelease(cache->model);
      cache->model = QdArrayRef(QdValueRetain(array));
      cache->model_misses = cache->misses;
    }
  }
  QdArrayRef mutable_array = nullptr;
  if (!QdArrayMutableCopyAndRelease(array, &mutable_array)) {
    QdValueRelease(array);
    return false;
  }
  *r_value = mutable_array;
  return true;
}

QdIoStatus ReadSequence(bool keyed, QdValueRef *r_value, uint32_t depth, QdFileHandle *stream) {
  uint32_t count;
  QdIoStatus status = ReadCount(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  // The entries are gathered first so that the array is made once at its full size.
  Entries entries;
  entries.keys.reserve(count);
  entries.values.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    QdNameRef key = nullptr;
    if (keyed) {
      status = QdIoReadName(&key, true, 0, false, stream);
      if (status != kQdIoStatusNormal) return status;
    } else if (i >= uint32_t(INT32_MAX) || !QdNameCreateWithIndex(int32_t(i + 1), &key)) {
      return kQdIoStatusError;
    }
    entries.keys.push_back(key);
    QdValueRef element = nullptr;
    status = ReadValue(&element, depth + 1, stream);
    if (status != kQdIoStatusNormal) return status;
    entries.values.push_back(element);
  }
  return MakeArray(entries, count, r_value);
}

QdIoStatus ReadList(QdValueRef *r_value, uint32_t depth, QdFileHandle *stream) {
  uint32_t count;
  QdIoStatus status = ReadCount(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  QdAutoRef<QdProperListRef> list;
  if (!QdProperListCreateMutable(&list)) return kQdIoStatusError;
  for (uint32_t i = 0; i < count; ++i) {
    QdAutoRef<QdValueRef> element;
    status = ReadValue(&element, depth + 1, stream);
    if (status != kQdIoStatusNormal) return status;
    if (!QdProperListPushElementOntoBack(list, element)) return kQdIoStatusError;
  }
  return Give(list.take(), r_value);
}

QdIoStatus ReadValue(QdValueRef *r_value, uint32_t depth, QdFileHandle *stream) {
  if (depth > kQdIoArrayMaxDepth) return kQdIoStatusError;
  uint8_t type;
  QdIoStatus status = QdIoReadUInt8(&type, stream);
  if (status != kQdIoStatusNormal) return status;
  switch (type) {
    case kTypeNull:
      return Retained(kQdNull, r_value);
    case kTypeFalse:
      return Retained(kQdFalse, r_value);
    case kTypeTrue:
      return Retained(kQdTrue, r_value);
    case kTypeInteger: {
      int32_t integer;
      status = QdIoReadInt32(&integer, stream);
      if (status != kQdIoStatusNormal) return status;
      QdNumberRef number = nullptr;
      if (!QdNumberCreateWithInteger(integer, &number)) return kQdIoStatusError;
      return Give(number, r_value);
    }
    case kTypeReal: {
      double real;
      status = QdIoReadFloat64(&real, stream);
      if (status != kQdIoStatusNormal) return status;
      QdNumberRef number = nullptr;
      if (!QdNumberCreateWithReal(real, &number)) return kQdIoStatusError;
      return Give(number, r_value);
    }
    case kTypeEmptyName:
      return Retained(kQdEmptyName, r_value);
    case kTypeName:
    case kTypeString: {
      QdStringRef string = nullptr;
      status = QdIoReadString(&string, true, 0, false, stream);
      if (status != kQdIoStatusNormal) return status;
      if (type == kTypeString) return Give(string, r_value);
      QdNameRef name = nullptr;
      if (!QdNameCreateAndRelease(string, &name)) return kQdIoStatusError;
      return Give(name, r_value);
    }
    case kTypeEmptyString:
      return Retained(kQdEmptyString, r_value);
    case kTypeEmptyData:
      return Retained(kQdEmptyData, r_value);
    case kTypeData: {
      uint32_t length;
      status = QdIoReadUInt32(&length, stream);
      if (status != kQdIoStatusNormal) return status;
      if (length > QdOsGetRemaining(stream)) return kQdIoStatusError;
      void *block = nullptr;
      if (!QdMemoryAllocate(length > 0 ? length : 1, &block)) return kQdIoStatusError;
      QdDataRef data = nullptr;
      if (QdIoReadBytes(block, length, stream) != kQdIoStatusNormal ||
          !QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), length, &data)) {
        QdMemoryDeallocate(block);
        return kQdIoStatusError;
      }
      return Give(data, r_value);
    }
    case kTypeEmptyArray:
      return Retained(kQdEmptyArray, r_value);
    case kTypeSequence:
      return ReadSequence(false, r_value, depth, stream);
    case kTypeKeyedArray:
      return ReadSequence(true, r_value, depth, stream);
    case kTypeEmptyList:
      return Retained(kQdEmptyProperList, r_value);
    case kTypeList:
      return ReadList(r_value, depth, stream);
    default:
      return kQdIoStatusError;
  }
}

// True when the keys are exactly the integers 1 to count.
bool IsSequence(QdArrayRef array) {
  uint32_t count = QdArrayGetCount(array);
  if (count >= uint32_t(INT32_MAX)) return false;
  for (uint32_t i = 1; i <= count; ++i) {
    QdValueRef element;
    if (!QdArrayFetchValueAtIndex(array, int32_t(i), &element)) return false;
  }
  return true;
}

QdIoStatus WriteValue(QdValueRef value, uint32_t depth, QdFileHandle *stream);

QdIoStatus WriteArray(QdArrayRef array, uint32_t depth, QdFileHandle *stream) {
  uint32_t count = QdArrayGetCount(array);
  if (count == 0) return QdIoWriteUInt8(kTypeEmptyArray, stream);
  bool sequence = IsSequence(array);
  QdIoStatus status = QdIoWriteUInt8(sequence ? kTypeSequence : kTypeKeyedArray, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(count, stream);
  if (sequence) {
    for (uint32_t i = 1; i <= count && status == kQdIoStatusNormal; ++i) {
      QdValueRef element = nullptr;
      QdArrayFetchValueAtIndex(array, int32_t(i), &element);
      status = WriteValue(element, depth + 1, stream);
    }
    return status;
  }
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef element;
  while (status == kQdIoStatusNormal && QdArrayIterate(array, &iterator, &key, &element)) {
    status = QdIoWriteName(key, true, 0, stream);
    if (status == kQdIoStatusNormal) status = WriteValue(element, depth + 1, stream);
  }
  return status;
}

QdIoStatus WriteList(QdProperListRef list, uint32_t depth, QdFileHandle *stream) {
  uint32_t count = QdProperListGetLength(list);
  if (count == 0) return QdIoWriteUInt8(kTypeEmptyList, stream);
  QdIoStatus status = QdIoWriteUInt8(kTypeList, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(count, stream);
  for (uint32_t i = 0; i < count && status == kQdIoStatusNormal; ++i)
    status = WriteValue(QdProperListFetchElementAtIndex(list, i), depth + 1, stream);
  return status;
}

QdIoStatus WriteTyped(uint8_t type, QdStringRef text, QdFileHandle *stream) {
  QdIoStatus status = QdIoWriteUInt8(type, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteString(text, true, 0, stream);
  return status;
}

QdIoStatus WriteValue(QdValueRef value, uint32_t depth, QdFileHandle *stream) {
  // What the reader would refuse is not written either.
  if (depth > kQdIoArrayMaxDepth || value == nullptr) return kQdIoStatusError;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return QdIoWriteUInt8(kTypeNull, stream);
    case kQdValueTypeCodeBoolean:
      return QdIoWriteUInt8(value == kQdTrue ? kTypeTrue : kTypeFalse, stream);
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = static_cast<QdNumberRef>(value);
      QdIoStatus status;
      if (QdNumberIsInteger(number)) {
        status = QdIoWriteUInt8(kTypeInteger, stream);
        if (status == kQdIoStatusNormal)
          status = QdIoWriteInt32(QdNumberFetchAsInteger(number), stream);
      } else {
        status = QdIoWriteUInt8(kTypeReal, stream);
        if (status == kQdIoStatusNormal)
          status = QdIoWriteFloat64(QdNumberFetchAsReal(number), stream);
      }
      return status;
    }
    case kQdValueTypeCodeName: {
      QdNameRef name = static_cast<QdNameRef>(value);
      if (QdNameIsEmpty(name)) return QdIoWriteUInt8(kTypeEmptyName, stream);
      return WriteTyped(kTypeName, QdNameGetString(name), stream);
    }
    case kQdValueTypeCodeString: {
      QdStringRef string = static_cast<QdStringRef>(value);
      if (QdStringIsEmpty(string)) return QdIoWriteUInt8(kTypeEmptyString, stream);
      return WriteTyped(kTypeString, string, stream);
    }
    case kQdValueTypeCodeData: {
      QdDataRef data = static_cast<QdDataRef>(value);
      uint32_t length = QdDataGetLength(data);
      if (length == 0) return QdIoWriteUInt8(kTypeEmptyData, stream);
      QdIoStatus status = QdIoWriteUInt8(kTypeData, stream);
      if (status == kQdIoStatusNormal) status = QdIoWriteUInt32(length, stream);
      if (status == kQdIoStatusNormal)
        status = QdIoWriteBytes(QdDataGetBytePtr(data), 1, length, stream);
      return status;
    }
    case kQdValueTypeCodeArray:
      return WriteArray(static_cast<QdArrayRef>(value), depth, stream);
    case kQdValueTypeCodeProperList:
      return WriteList(static_cast<QdProperListRef>(value), depth, stream);
    default:
      return kQdIoStatusError;
  }
}

// The longest text a string holds; the one compact length above it makes no string.
constexpr uint32_t kLongestText = 0x7FFFFFFE;

// Walks array values in a block of memory, checking everything ReadValue checks. A skip makes
// nothing; a read makes the value from the bytes in place. Both take the same steps, so the
// bytes a skip passes are exactly those a read accepts, and a read fails only for want of
// memory on bytes a skip passed.
struct Walker : QdIoByteWalker {
  // A compact length and the text it counts.
  bool readText(const uint8_t **r_bytes, uint32_t *r_length) {
    uint32_t length;
    if (!readCompactLength(&length)) return false;
    *r_length = length;
    return length <= kLongestText && (*r_bytes = take(length)) != nullptr;
  }
  bool readCount(uint32_t *r_count) { return readUInt32(r_count) && *r_count <= left(); }
  // Steps over a compact length and its text, as readText accepts them: a short one, as most
  // are, in a few steps.
  bool skipText() {
    if (left() >= 2 && next[0] < 0x80) {
      uint32_t length = uint32_t(next[0]) << 8 | next[1];
      if (length > left() - 2) return false;
      next += 2 + length;
      return true;
    }
    const uint8_t *bytes;
    uint32_t length;
    return readText(&bytes, &length);
  }

  // Steps over one value and, when making, makes it in r_value too.
  template <bool kMake>
  bool value(uint32_t depth, QdValueRef *r_value) {
    if (depth > kQdIoArrayMaxDepth || left() < 1) return false;
    uint8_t type = *next++;
    const uint8_t *bytes;
    uint32_t count;
    switch (type) {
      case kTypeNull:
        return give<kMake>(kQdNull, r_value);
      case kTypeFalse:
        return give<kMake>(kQdFalse, r_value);
      case kTypeTrue:
        return give<kMake>(kQdTrue, r_value);
      case kTypeEmptyName:
        return give<kMake>(kQdEmptyName, r_value);
      case kTypeEmptyString:
        return give<kMake>(kQdEmptyString, r_value);
      case kTypeEmptyData:
        return give<kMake>(kQdEmptyData, r_value);
      case kTypeEmptyArray:
        return give<kMake>(kQdEmptyArray, r_value);
      case kTypeEmptyList:
        return give<kMake>(kQdEmptyProperList, r_value);
      case kTypeInteger:
        if (!readUInt32(&count)) return false;
        return !kMake || makeInteger(int32_t(count), r_value);
      case kTypeReal:
        if ((bytes = take(8)) == nullptr) return false;
        return !kMake || makeReal(bytes, r_value);
      case kTypeName:
      case kTypeString:
        if (!readText(&bytes, &count)) return false;
        return !kMake || makeText(type == kTypeName, bytes, count, r_value);
      case kTypeData:
        if (!readUInt32(&count) || (bytes = take(count)) == nullptr) return false;
        return !kMake || makeData(bytes, count, r_value);
      case kTypeSequence:
      case kTypeKeyedArray:
        if (!readCount(&count) || (type == kTypeSequence && count >= uint32_t(INT32_MAX)))
          return false;
        return sequence<kMake>(type == kTypeKeyedArray, count, depth, r_value);
      case kTypeList:
        return readCount(&count) && list<kMake>(count, depth, r_value);
      default:
        return false;
    }
  }

  // Steps over an element: a text, what most elements are, without a call.
  bool skipElement(uint32_t depth) {
    if (left() >= 1 && (*next == kTypeString || *next == kTypeName) &&
        depth <= kQdIoArrayMaxDepth) {
      ++next;
      return skipText();
    }
    return value<false>(depth, nullptr);
  }

  // A constant value, given only when making.
  template <bool kMake>
  static bool give(QdValueRef constant, QdValueRef *r_value) {
    if constexpr (kMake) *r_value = QdValueRetain(constant);
    return true;
  }

  static bool makeInteger(int32_t integer, QdValueRef *r_value) {
    QdNumberRef number = nullptr;
    if (!QdNumberCreateWithInteger(integer, &number)) return false;
    *r_value = number;
    return true;
  }

  // Reals travel in host order, as QdIoReadFloat64 reads them.
  static bool makeReal(const uint8_t *bytes, QdValueRef *r_value) {
    double real;
    memcpy(&real, bytes, sizeof real);
    QdNumberRef number = nullptr;
    if (!QdNumberCreateWithReal(real, &number)) return false;
    *r_value = number;
    return true;
  }

  static bool makeText(bool name, const uint8_t *bytes, uint32_t length, QdValueRef *r_value) {
    QdStringRef string = nullptr;
    if (length == 0)
      string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    else if (QdIoBytesAreAscii(bytes, length)
                 ? !QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), length,
                                                  &string)
                 : !QdIoCreateStringWithUtf8(bytes, length, &string))
      return false;
    if (!name) {
      *r_value = string;
      return true;
    }
    QdNameRef made = nullptr;
    if (!QdNameCreateAndRelease(string, &made)) return false;
    *r_value = made;
    return true;
  }

  static bool makeData(const uint8_t *bytes, uint32_t length, QdValueRef *r_value) {
    QdDataRef data = nullptr;
    if (!QdDataCreateWithBytes(bytes, length, &data)) return false;
    *r_value = data;
    return true;
  }

  // Makes the mutable keyed array of count entries that follows when its keys are stored as the
  // same bytes, in the same order, as the key cache's model's, from the model's table: no key is
  // looked up, and each value goes into the array as it is made. Where the keys differ, or an
  // element holds further values (whose keys could change the cache meanwhile), it makes nothing
  // and leaves the walker where it was, for the general reading, which also meets any fault.
  bool sequenceFromModel(uint32_t count, uint32_t depth, QdValueRef *r_value) {
    QdIoKeyCache *cache = gKeyCache;
    if (cache == nullptr || cache->model == nullptr || cache->model_misses != cache->misses ||
        count > cache->by_position.size() || QdArrayGetCount(cache->model) != count ||
        depth + 1 > kQdIoArrayMaxDepth)
      return false;
    const uint8_t *start = next;
    std::vector<QdValueRef> &values = cache->model_values;
    auto abandon = [&] {
      for (QdValueRef value : values) QdValueRelease(value);
      values.clear();
      next = start;
      return false;
    };
    values.clear();
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t *bytes;
      uint32_t length;
      if (!readText(&bytes, &length)) return abandon();
      const std::string &key = cache->by_position[i].bytes;
      if (key.size() != length ||
          !SameBytes(reinterpret_cast<const uint8_t *>(key.data()), bytes, length) || left() < 1 ||
          *next == kTypeSequence || *next == kTypeKeyedArray || *next == kTypeList)
        return abandon();
      // A text, what most elements are, is made without the general step.
      QdValueRef element = nullptr;
      if (*next == kTypeString) {
        ++next;
        if (!readText(&bytes, &length) || !makeText(false, bytes, length, &element))
          return abandon();
      } else if (!value<true>(depth + 1, &element)) {
        return abandon();
      }
      values.push_back(element);
    }
    QdArrayRef array = nullptr;
    if (!QdArrayCreateWithKeysOfAndRelease(cache->model, values.data(), count, &array))
      return abandon();
    values.clear();
    // Held by no one else, the array becomes mutable in place.
    QdArrayRef mutable_array = nullptr;
    if (!QdArrayMutableCopyAndRelease(array, &mutable_array)) {
      QdValueRelease(array);
      next = start;
      return false;
    }
    *r_value = mutable_array;
    return true;
  }

  template <bool kMake>
  bool sequence(bool keyed, uint32_t count, uint32_t depth, QdValueRef *r_value) {
    if constexpr (!kMake) {
      for (uint32_t i = 0; i < count; ++i)
        if ((keyed && !skipText()) || !skipElement(depth + 1)) return false;
      return true;
    }
    if (keyed && count > 0 && sequenceFromModel(count, depth, r_value)) return true;
    // The entries are gathered first so that the array is made once at its full size.
    Entries entries;
    entries.keys.reserve(count);
    entries.values.reserve(count);
    QdIoKeyCache *cache = keyed ? gKeyCache : nullptr;
    uint64_t misses = cache != nullptr ? cache->misses : 0, own_misses = 0;
    for (uint32_t i = 0; i < count; ++i) {
      QdNameRef key = nullptr;
      if (keyed) {
        const uint8_t *bytes;
        uint32_t length;
        if (!readText(&bytes, &length)) return false;
        uint64_t before = cache != nullptr ? cache->misses : 0;
        if (KeyOfBytes(i, bytes, length, &key) != kQdIoStatusNormal) return false;
        if (cache != nullptr) own_misses += cache->misses - before;
      } else if (!QdNameCreateWithIndex(int32_t(i + 1), &key)) {
        return false;
      }
      entries.keys.push_back(key);
      QdValueRef element = nullptr;
      if (!value<true>(depth + 1, &element)) return false;
      entries.values.push_back(element);
    }
    if (cache != nullptr) return MakeCachedArray(entries, count, misses, own_misses, r_value);
    return MakeArray(entries, count, r_value) == kQdIoStatusNormal;
  }

  template <bool kMake>
  bool list(uint32_t count, uint32_t depth, QdValueRef *r_value) {
    if constexpr (!kMake) {
      for (uint32_t i = 0; i < count; ++i)
        if (!value<false>(depth + 1, nullptr)) return false;
      return true;
    }
    QdAutoRef<QdProperListRef> made;
    if (!QdProperListCreateMutable(&made)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      QdAutoRef<QdValueRef> element;
      if (!value<true>(depth + 1, &element) || !QdProperListPushElementOntoBack(made, element))
        return false;
    }
    *r_value = made.take();
    return true;
  }
};

// Reads an array value of a handle over memory in place, leaving the handle after it.
QdIoStatus ReadInPlace(const uint8_t *start, QdValueRef *r_value, QdFileHandle *stream) {
  Walker walker{{start, start + QdOsGetRemaining(stream)}};
  QdValueRef value = nullptr;
  if (!walker.value<true>(0, &value)) return kQdIoStatusError;
  if (stream->readView(uint64_t(walker.next - start)) == nullptr) {
    QdValueRelease(value);
    return kQdIoStatusError;
  }
  *r_value = value;
  return kQdIoStatusNormal;
}

}  // namespace

QdIoStatus QdIoSkipArray(QdFileHandle *stream, bool *r_is_array) {
  uint64_t left = QdOsGetRemaining(stream);
  const uint8_t *start = stream->readView(0);
  if (start == nullptr) return kQdIoStatusError;
  Walker walker{{start, start + left}};
  if (!walker.value<false>(0, nullptr)) return kQdIoStatusError;
  uint8_t type = *start;
  *r_is_array = type == kTypeEmptyArray || type == kTypeSequence || type == kTypeKeyedArray;
  return stream->readView(uint64_t(walker.next - start)) != nullptr ? kQdIoStatusNormal
                                                                    : kQdIoStatusError;
}

QdIoKeyCacheScope::QdIoKeyCacheScope() : owner_(gKeyCache == nullptr) {
  if (owner_) gKeyCache = new QdIoKeyCache;
}

QdIoKeyCacheScope::~QdIoKeyCacheScope() {
  if (!owner_) return;
  delete gKeyCache;
  gKeyCache = nullptr;
}

QdIoArrayImage::QdIoArrayImage(QdDataRef data) : data_(QdDataRef(QdValueRetain(data))) {}

QdIoArrayImage::~QdIoArrayImage() {
  delete keys_;
  QdValueRelease(data_);
}

QdIoArrayImage *QdIoArrayImage::ForStream(QdFileHandle *stream) {
  QdDataRef data = stream->image();
  if (gKeyCache == nullptr || data == nullptr) return nullptr;
  if (gKeyCache->image == nullptr || gKeyCache->image->data_ != data) {
    if (gKeyCache->image != nullptr) gKeyCache->image->release();
    gKeyCache->image = new QdIoArrayImage(data);
  }
  return gKeyCache->image;
}

QdIoArrayImage *QdIoArrayImage::retain() {
  references_++;
  return this;
}

void QdIoArrayImage::release() {
  if (--references_ == 0) delete this;
}

const uint8_t *QdIoArrayImage::bytes() const {
  return QdDataGetBytePtr(data_);
}

QdIoStatus QdIoArrayImage::readArray(uint32_t offset, uint32_t count, QdValueRef *r_value) {
  if (uint64_t(offset) + count > QdDataGetLength(data_)) return kQdIoStatusError;
  // The image's own cache serves while its arrays are made, inside a load of another file too.
  if (keys_ == nullptr) keys_ = new QdIoKeyCache;
  QdIoKeyCache *outer = std::exchange(gKeyCache, keys_);
  Walker walker{{bytes() + offset, bytes() + offset + count}};
  QdValueRef value = nullptr;
  bool made = walker.value<true>(0, &value);
  gKeyCache = outer;
  if (!made) return kQdIoStatusError;
  *r_value = value;
  return kQdIoStatusNormal;
}

QdIoStatus QdIoReadArray(QdValueRef *r_value, QdFileHandle *stream) {
  // Over memory the value is made from the bytes in place; other handles are read through.
  if (const uint8_t *start = stream->readView(0)) return ReadInPlace(start, r_value, stream);
  return ReadValue(r_value, 0, stream);
}

QdIoStatus QdIoWriteArray(QdValueRef value, QdFileHandle *stream) {
  return WriteValue(value, 0, stream);
}
