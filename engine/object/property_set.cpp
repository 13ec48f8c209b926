// Custom property sets: the operations of one set, the object's list of sets (the first is
// current, the default set has the empty name, names compare caselessly), and their stored
// forms: from version 7000 on each set is a record of its own; before, named sets follow the
// object's record and nested arrays, which the legacy array form cannot hold, go into the
// extended attributes.
#include <string.h>

#include "engine/object/object_base.h"
#include "engine/object/value_utilities.h"
#include "engine/stream/stream.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

QdObjectPropertySet *QdObjectPropertySetCreate(QdNameRef name) {
  QdObjectPropertySet *set;
  if (!QdMemoryNewZeroedArray(1, sizeof(QdObjectPropertySet), (void **)&set)) return nullptr;
  set->name = QdNameRef(QdValueRetain(name));
  return set;
}

void QdObjectPropertySetDestroy(QdObjectPropertySet *set) {
  QdValueRelease(set->name);
  set->destroyContents();
  QdMemoryDeallocate(set);
}

void QdObjectPropertySet::destroyContents() {
  QdValueRelease(properties);
  properties = nullptr;
  if (storedImage != nullptr) storedImage->release();
  storedImage = nullptr;
}

void QdObjectPropertySet::setStored(QdIoArrayImage *image, uint32_t offset, uint32_t count) {
  image->retain();
  destroyContents();
  storedImage = image;
  storedOffset = offset;
  storedCount = count;
}

const uint8_t *QdObjectPropertySet::getStored(uint32_t *r_count) const {
  if (storedImage == nullptr) return nullptr;
  *r_count = storedCount;
  return storedImage->bytes() + storedOffset;
}

namespace {

// Makes a read array value into a mutable array for a set: the reader's own mutable array is
// taken as it is; shared constants are copied.
QdIoStatus TakeSetArray(QdIoStatus status, QdAutoRef<QdValueRef> &value, QdArrayRef *r_array) {
  if (status != kQdIoStatusNormal || !QdValueIsArray(value)) return kQdIoStatusError;
  QdArrayRef array = QdArrayRef(value.get());
  if (QdArrayIsMutable(array) && QdValueGetRetainCount(array) == 1)
    *r_array = QdArrayRef(value.take());
  else if (!QdArrayMutableCopy(array, r_array))
    return kQdIoStatusError;
  return kQdIoStatusNormal;
}

}  // namespace

bool QdObjectPropertySet::decode() const {
  if (storedImage == nullptr) return true;
  QdAutoRef<QdValueRef> value;
  QdArrayRef array = nullptr;
  // The bytes passed the scan when loaded, so only a lack of memory fails here.
  if (TakeSetArray(storedImage->readArray(storedOffset, storedCount, &value), value, &array) !=
      kQdIoStatusNormal)
    return false;
  QdValueRelease(properties);
  properties = array;
  storedImage->release();
  storedImage = nullptr;
  return true;
}

bool QdObjectPropertySet::getKeys(QdStringRef *r_keys) const {
  return decode() && QdArrayKeysToList(getArray(), '\n', r_keys);
}

void QdObjectPropertySet::clear() {
  destroyContents();
}

bool QdObjectPropertySet::setKeys(QdStringRef keys) {
  if (!decode()) return false;
  QdArrayRef array;
  if (!QdArrayCreateMutable(&array)) return false;
  uint32_t length;
  const char *chars = QdStringGetNativeCharPtrAndLength(keys, &length);
  // A final line feed ends the last line rather than starting an empty one.
  uint32_t end = length > 0 && chars[length - 1] == '\n' ? length - 1 : length;
  for (uint32_t start = 0; start <= end;) {
    const char *feed = (const char *)memchr(chars + start, '\n', end - start);
    uint32_t stop = feed != nullptr ? uint32_t(feed - chars) : end;
    QdNameRef key;
    QdValueRef value = kQdEmptyString;
    bool stored = QdNameCreateWithNativeChars(chars + start, stop - start, &key);
    if (stored && properties != nullptr) QdArrayFetchValue(properties, false, key, &value);
    stored = stored && QdArrayStoreValue(array, true, key, value);
    if (stored) QdValueRelease(key);
    if (!stored) {
      QdValueRelease(array);
      return false;
    }
    start = stop + 1;
  }
  QdValueRelease(properties);
  properties = array;
  return true;
}

bool QdObjectPropertySet::copyArray(QdArrayRef *r_array) const {
  if (!decode()) return false;
  if (properties == nullptr) {
    *r_array = QdArrayRef(QdValueRetain(kQdEmptyArray));
    return true;
  }
  return QdArrayCopy(properties, r_array);
}

bool QdObjectPropertySet::setArray(QdArrayRef array) {
  QdArrayRef copy;
  if (!QdArrayMutableCopy(array, &copy)) return false;
  destroyContents();
  properties = copy;
  return true;
}

QdArrayRef QdObjectPropertySet::getArray() const {
  // A set that cannot be made for want of memory reads as empty, and keeps its stored bytes.
  // One already made, as most are when read, is handed out without a call.
  if (storedImage != nullptr && !decode()) return kQdEmptyArray;
  return properties != nullptr ? properties : kQdEmptyArray;
}

bool QdObjectPropertySet::getMutableArray(QdArrayRef *r_array) {
  if (!decode() || (properties == nullptr && !QdArrayCreateMutable(&properties))) return false;
  *r_array = QdArrayRef(QdValueRetain(properties));
  return true;
}

void QdObjectPropertySet::adoptArray(QdArrayRef array) {
  destroyContents();
  properties = array;
}

bool QdObjectPropertySet::hasNestedArrays() const {
  return QdArrayHasNestedArray(getArray());
}

QdObjectPropertySet *QdObjectPropertySet::clone() const {
  QdObjectPropertySet *copy = QdObjectPropertySetCreate(name);
  if (copy == nullptr) return nullptr;
  // A set still as stored shares its bytes with the copy.
  if (storedImage != nullptr) {
    copy->setStored(storedImage, storedOffset, storedCount);
  } else if (properties != nullptr && !QdArrayMutableCopy(properties, &copy->properties)) {
    QdObjectPropertySetDestroy(copy);
    return nullptr;
  }
  return copy;
}

QdNameRef QdObject::getPropertySetName() const {
  return propertySets != nullptr ? propertySets->name : kQdEmptyName;
}

QdObjectPropertySet *QdObject::findPropertySet(QdNameRef setName, bool emptyMeansCurrent) const {
  if (emptyMeansCurrent && QdNameIsEmpty(setName)) return propertySets;
  for (QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next)
    if (QdNameIsEqualToCaseless(set->name, setName)) return set;
  return nullptr;
}

bool QdObject::findOrCreatePropertySet(QdNameRef setName, bool emptyMeansCurrent,
                                       QdObjectPropertySet **r_set) {
  if (propertySets == nullptr) {
    propertySets = QdObjectPropertySetCreate(kQdEmptyName);
    if (propertySets == nullptr) return false;
  }
  QdObjectPropertySet *set = findPropertySet(setName, emptyMeansCurrent);
  if (set == nullptr) {
    // A new set goes right after the current one, which stays current.
    set = QdObjectPropertySetCreate(setName);
    if (set == nullptr) return false;
    set->next = propertySets->next;
    propertySets->next = set;
  }
  *r_set = set;
  return true;
}

namespace {

bool HoldsNestedArrays(const QdObjectPropertySet *set) {
  return set->hasNestedArrays();
}

// The sets in the numbering of the stored forms: the default set first, then the named sets in
// list order.
template <typename Visit>
QdIoStatus ForEachStoredSet(QdObject *object, Visit visit) {
  QdObjectPropertySet *defaultSet = object->findPropertySet(kQdEmptyName, false);
  QdIoStatus status = kQdIoStatusNormal;
  if (defaultSet != nullptr) status = visit(1u, defaultSet);
  uint32_t number = 2;
  for (QdObjectPropertySet *set = object->propertySets;
       set != nullptr && status == kQdIoStatusNormal; set = set->next)
    if (set != defaultSet) status = visit(number++, set);
  return status;
}

QdIoStatus ReadLegacyInto(QdObjectPropertySet *set, bool mapped, QdFileHandle *stream) {
  QdAutoRef<QdArrayRef> array;
  if (!set->getMutableArray(&array)) return kQdIoStatusError;
  return QdArrayReadFromFile(array, mapped, stream);
}

// The set at a position of the list (1 is the first), appending unnamed sets up to it.
QdObjectPropertySet *SetAtPosition(QdObjectPropertySet **x_head, uint32_t position) {
  QdObjectPropertySet **slot = x_head;
  for (uint32_t i = 1;; i++) {
    if (*slot == nullptr && (*slot = QdObjectPropertySetCreate(kQdEmptyName)) == nullptr)
      return nullptr;
    if (i == position) return *slot;
    slot = &(*slot)->next;
  }
}

constexpr uint8_t kPropertySetTag = 24;
// No object has this many sets; a larger position in stored bytes is damage, not sets to make.
constexpr uint32_t kMaxStoredSetPosition = 4096;

}  // namespace

bool QdObject::hasNestedCustomArrays() const {
  for (const QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next)
    if (HoldsNestedArrays(set)) return true;
  return false;
}

uint32_t QdObject::measureNestedPropertySets() const {
  uint32_t total = 0;
  for (const QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next)
    if (HoldsNestedArrays(set)) total += 4 + QdArrayMeasureForObjectStream(set->getArray(), true);
  return total;
}

uint32_t QdObject::saveDefaultPropertySet(QdFileHandle *stream) {
  QdObjectPropertySet *defaultSet = findPropertySet(kQdEmptyName, false);
  return QdArrayWriteToFile(defaultSet != nullptr ? defaultSet->getArray() : kQdEmptyArray, stream);
}

uint32_t QdObject::loadDefaultPropertySet(QdFileHandle *stream, bool mapped) {
  QdObjectPropertySet *defaultSet = findPropertySet(kQdEmptyName, false);
  if (defaultSet == nullptr) {
    defaultSet = QdObjectPropertySetCreate(kQdEmptyName);
    if (defaultSet == nullptr) return kQdIoStatusError;
    defaultSet->next = propertySets;
    propertySets = defaultSet;
  }
  return ReadLegacyInto(defaultSet, mapped, stream);
}

uint32_t QdObject::saveNestedPropertySets(QdObjectOutputStream *stream) {
  QdIoStatus status =
      ForEachStoredSet(this, [&](uint32_t number, QdObjectPropertySet *set) -> QdIoStatus {
        if (!HoldsNestedArrays(set)) return kQdIoStatusNormal;
        QdIoStatus written = stream->writeUInt32(number);
        return written == kQdIoStatusNormal
                   ? QdArrayWriteToObjectStream(set->getArray(), true, stream)
                   : written;
      });
  return status == kQdIoStatusNormal ? stream->writeUInt32(0) : status;
}

uint32_t QdObject::loadNestedPropertySets(QdObjectInputStream *stream) {
  for (;;) {
    uint32_t position;
    QdIoStatus status = stream->readUInt32(&position);
    if (status != kQdIoStatusNormal || position == 0) return status;
    // Every set a position asks for holds at least a few stored bytes, so a position past what
    // remains of the input, or past any real number of sets, is malformed rather than a reason
    // to make millions of sets.
    uint32_t count = 0;
    for (QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next) count++;
    if (position > kMaxStoredSetPosition ||
        (position > count && position - count > stream->available()))
      return kQdIoStatusError;
    QdObjectPropertySet *set = SetAtPosition(&propertySets, position);
    if (set == nullptr) return kQdIoStatusError;
    QdAutoRef<QdArrayRef> array;
    if (!set->getMutableArray(&array)) return kQdIoStatusError;
    status = QdArrayReadFromObjectStream(array, stream);
    if (status != kQdIoStatusNormal) return status;
  }
}

uint32_t QdObject::savePropertySets(QdFileHandle *stream, uint32_t version) {
  if (version >= kQdStackFileVersion7000) {
    // Every set from the current one on, with its name in the Unicode form and its array as a
    // tagged value.
    // A set still as loaded is written back as its stored bytes.
    for (QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next) {
      QdIoStatus status = QdIoWriteUInt8(kPropertySetTag, stream);
      if (status == kQdIoStatusNormal) status = QdIoWriteName(set->name, true, 0, stream);
      uint32_t count;
      const uint8_t *stored = set->getStored(&count);
      if (status == kQdIoStatusNormal)
        status = stored != nullptr ? QdIoWriteBytes(stored, 1, count, stream)
                                   : QdIoWriteArray(set->getArray(), stream);
      if (status != kQdIoStatusNormal) return status;
    }
    return kQdIoStatusNormal;
  }
  return ForEachStoredSet(this, [&](uint32_t number, QdObjectPropertySet *set) -> QdIoStatus {
    if (number == 1) return kQdIoStatusNormal;
    QdIoStatus status = QdIoWriteUInt8(kPropertySetTag, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteName(set->name, false, 2, stream);
    return status == kQdIoStatusNormal ? QdArrayWriteToFile(set->getArray(), stream) : status;
  });
}

namespace {

// Reads the tag of the next set record and the set's name; the name stays null, and the tag
// byte is stepped back over, when no set record follows.
QdIoStatus ReadSetHeader(QdFileHandle *stream, bool unicode, bool mapped, QdNameRef *r_name) {
  *r_name = nullptr;
  uint8_t tag;
  QdIoStatus status = QdIoReadUInt8(&tag, stream);
  if (status != kQdIoStatusNormal) return status;
  if (tag != kPropertySetTag)
    return QdOsSeekRelative(stream, -1) ? kQdIoStatusNormal : kQdIoStatusError;
  return QdIoReadName(r_name, unicode, unicode ? 0 : 2, mapped, stream);
}

// Over a file read whole, a set's array is checked and kept as stored; elsewhere it is read.
QdIoStatus LoadTaggedArray(QdObjectPropertySet *set, QdFileHandle *stream) {
  if (QdIoArrayImage *image = QdIoArrayImage::ForStream(stream)) {
    uint64_t start = QdOsTell(stream);
    bool isArray = false;
    QdIoStatus status = QdIoSkipArray(stream, &isArray);
    if (status != kQdIoStatusNormal || !isArray) return kQdIoStatusError;
    set->setStored(image, uint32_t(start), uint32_t(QdOsTell(stream) - start));
    return kQdIoStatusNormal;
  }
  QdAutoRef<QdValueRef> value;
  QdArrayRef array = nullptr;
  QdIoStatus status = TakeSetArray(QdIoReadArray(&value, stream), value, &array);
  if (status == kQdIoStatusNormal) set->adoptArray(array);
  return status;
}

// The sets of version 7000 on, appended in file order; the first becomes current.
QdIoStatus LoadTaggedSets(QdObjectPropertySet **x_head, QdFileHandle *stream) {
  QdObjectPropertySet **tail = x_head;
  while (*tail != nullptr) tail = &(*tail)->next;
  for (;;) {
    QdNameRef setName;
    QdIoStatus status = ReadSetHeader(stream, true, false, &setName);
    if (status != kQdIoStatusNormal || setName == nullptr) return status;
    QdObjectPropertySet *set = QdObjectPropertySetCreate(setName);
    QdValueRelease(setName);
    if (set == nullptr) return kQdIoStatusError;
    *tail = set;
    tail = &set->next;
    status = LoadTaggedArray(set, stream);
    if (status != kQdIoStatusNormal) return status;
  }
}

}  // namespace

uint32_t QdObject::loadPropertySets(QdFileHandle *stream, uint32_t version, bool mapped) {
  if (version >= kQdStackFileVersion7000) return LoadTaggedSets(&propertySets, stream);
  // Named sets follow the first set in order, taking over sets that the extended attributes
  // made for their nested arrays. A named set without a first set before it makes the default
  // set, so that the default stays first.
  QdObjectPropertySet **slot = propertySets != nullptr ? &propertySets->next : nullptr;
  for (;;) {
    QdNameRef setName;
    QdIoStatus status = ReadSetHeader(stream, false, mapped, &setName);
    if (status != kQdIoStatusNormal || setName == nullptr) return status;
    if (slot == nullptr) {
      propertySets = QdObjectPropertySetCreate(kQdEmptyName);
      if (propertySets == nullptr) {
        QdValueRelease(setName);
        return kQdIoStatusError;
      }
      slot = &propertySets->next;
    }
    if (*slot == nullptr) *slot = QdObjectPropertySetCreate(setName);
    if (*slot == nullptr) {
      QdValueRelease(setName);
      return kQdIoStatusError;
    }
    QdValueRelease((*slot)->name);
    (*slot)->name = setName;
    status = ReadLegacyInto(*slot, mapped, stream);
    if (status != kQdIoStatusNormal) return status;
    slot = &(*slot)->next;
  }
}
