// Array values in stack files: a type byte, then the value's payload; arrays and proper lists
// hold further values. Nesting is capped and every count is checked against what the stream
// still holds, so hostile input cannot recurse or allocate without bound.
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
  QdIoArrayImage *image = nullptr;
  ~QdIoKeyCache() {
    for (auto &[text, name] : table) QdValueRelease(name);
    for (CachedKey &key : by_position) QdValueRelease(key.name);
    if (image != nullptr) image->release();
  }
};

namespace {

QdIoKeyCache *gKeyCache = nullptr;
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

QdIoStatus ReadKey(uint32_t position, QdNameRef *r_key, QdFileHandle *stream) {
  if (gKeyCache == nullptr || stream->readView(0) == nullptr)
    return QdIoReadName(r_key, true, 0, false, stream);
  uint32_t length;
  QdIoStatus status = QdIoReadCompactLength(&length, stream);
  if (status != kQdIoStatusNormal) return status;
  const uint8_t *bytes = stream->readView(length);
  if (bytes == nullptr) return kQdIoStatusError;
  std::vector<CachedKey> &by_position = gKeyCache->by_position;
  if (position < by_position.size()) {
    CachedKey &last = by_position[position];
    if (last.name != nullptr && last.bytes.size() == length &&
        memcmp(last.bytes.data(), bytes, length) == 0) {
      *r_key = static_cast<QdNameRef>(QdValueRetain(last.name));
      return kQdIoStatusNormal;
    }
  }
  status = LookUpKey(bytes, length, r_key);
  if (status != kQdIoStatusNormal || position >= kKeyCacheLimit) return status;
  if (position >= by_position.size()) by_position.resize(position + 1);
  CachedKey &slot = by_position[position];
  QdValueRelease(slot.name);
  slot.bytes.assign(reinterpret_cast<const char *>(bytes), length);
  slot.name = static_cast<QdNameRef>(QdValueRetain(*r_key));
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
      status = ReadKey(i, &key, stream);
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
  QdArrayRef array = nullptr, mutable_array = nullptr;
  if (!QdArrayCreate(true, entries.keys.data(), entries.values.data(), count, &array) ||
      !QdArrayMutableCopyAndRelease(array, &mutable_array)) {
    QdValueRelease(array);
    return kQdIoStatusError;
  }
  return Give(mutable_array, r_value);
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

// Steps over array values in a block of memory, checking everything ReadValue checks, and
// making nothing: the bytes that pass are what ReadValue reads without an error of its own.
struct Scanner {
  const uint8_t *next;
  const uint8_t *end;  // the end of the whole stream, which counts are checked against

  uint64_t left() const { return uint64_t(end - next); }
  bool skip(uint64_t count) {
    if (count > left()) return false;
    next += count;
    return true;
  }
  bool readUInt32(uint32_t *r_value) {
    if (left() < 4) return false;
    *r_value = uint32_t(next[0]) << 24 | uint32_t(next[1]) << 16 | uint32_t(next[2]) << 8 | next[3];
    next += 4;
    return true;
  }
  // A compact length and the text it counts.
  bool skipText() {
    if (left() < 2) return false;
    uint32_t length = uint32_t(next[0]) << 8 | next[1];
    next += 2;
    if ((length & 0x8000) != 0) {
      if (left() < 2) return false;
      length = (uint32_t(next[0]) << 8 | next[1]) << 15 | (length & 0x7FFF);
      next += 2;
    }
    return length <= kLongestText && skip(length);
  }
  bool readCount(uint32_t *r_count) { return readUInt32(r_count) && *r_count <= left(); }

  bool value(uint32_t depth) {
    if (depth > kQdIoArrayMaxDepth || left() < 1) return false;
    uint8_t type = *next++;
    uint32_t count;
    switch (type) {
      case kTypeNull:
      case kTypeFalse:
      case kTypeTrue:
      case kTypeEmptyName:
      case kTypeEmptyString:
      case kTypeEmptyData:
      case kTypeEmptyArray:
      case kTypeEmptyList:
        return true;
      case kTypeInteger:
        return skip(4);
      case kTypeReal:
        return skip(8);
      case kTypeName:
      case kTypeString:
        return skipText();
      case kTypeData:
        return readUInt32(&count) && skip(count);
      case kTypeSequence:
      case kTypeKeyedArray:
        if (!readCount(&count) || (type == kTypeSequence && count >= uint32_t(INT32_MAX)))
          return false;
        for (uint32_t i = 0; i < count; ++i)
          if ((type == kTypeKeyedArray && !skipText()) || !value(depth + 1)) return false;
        return true;
      case kTypeList:
        if (!readCount(&count)) return false;
        for (uint32_t i = 0; i < count; ++i)
          if (!value(depth + 1)) return false;
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

QdIoStatus QdIoSkipArray(QdFileHandle *stream, bool *r_is_array) {
  uint64_t left = QdOsGetRemaining(stream);
  const uint8_t *start = stream->readView(0);
  if (start == nullptr) return kQdIoStatusError;
  Scanner scanner{start, start + left};
  if (!scanner.value(0)) return kQdIoStatusError;
  uint8_t type = *start;
  *r_is_array = type == kTypeEmptyArray || type == kTypeSequence || type == kTypeKeyedArray;
  return stream->readView(uint64_t(scanner.next - start)) != nullptr ? kQdIoStatusNormal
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
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes() + offset, count);
  if (stream == nullptr) return kQdIoStatusError;
  // The image's own cache serves while its arrays are made, inside a load of another file too.
  if (keys_ == nullptr) keys_ = new QdIoKeyCache;
  QdIoKeyCache *outer = std::exchange(gKeyCache, keys_);
  QdIoStatus status = QdIoReadArray(r_value, stream);
  gKeyCache = outer;
  QdOsCloseFile(stream);
  return status;
}

QdIoStatus QdIoReadArray(QdValueRef *r_value, QdFileHandle *stream) {
  return ReadValue(r_value, 0, stream);
}

QdIoStatus QdIoWriteArray(QdValueRef value, QdFileHandle *stream) {
  return WriteValue(value, 0, stream);
}
