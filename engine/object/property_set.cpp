// Custom property sets: the operations of one set, the object's list of sets (the first is
// current, the default set has the empty name, names compare caselessly), and their stored
// forms: from version 7000 on each set is a record of its own; before, named sets follow the
// object's record and nested arrays, which the legacy array form cannot hold, go into the
// extended attributes.
#include <string.h>

#include "engine/object/object_base.h"
#include "engine/object/stack_file_io.h"
#include "engine/object/value_utilities.h"
#include "foundation/api/array.h"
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
  QdValueRelease(set->properties);
  QdMemoryDeallocate(set);
}

bool QdObjectPropertySet::getKeys(QdStringRef *r_keys) const {
  return QdArrayKeysToList(getArray(), '\n', r_keys);
}

void QdObjectPropertySet::clear() {
  QdValueRelease(properties);
  properties = nullptr;
}

bool QdObjectPropertySet::setKeys(QdStringRef keys) {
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
  if (properties == nullptr) {
    *r_array = QdArrayRef(QdValueRetain(kQdEmptyArray));
    return true;
  }
  return QdArrayCopy(properties, r_array);
}

bool QdObjectPropertySet::setArray(QdArrayRef array) {
  QdArrayRef copy;
  if (!QdArrayMutableCopy(array, &copy)) return false;
  QdValueRelease(properties);
  properties = copy;
  return true;
}

QdArrayRef QdObjectPropertySet::getArray() const {
  return properties != nullptr ? properties : kQdEmptyArray;
}

bool QdObjectPropertySet::getMutableArray(QdArrayRef *r_array) {
  if (properties == nullptr && !QdArrayCreateMutable(&properties)) return false;
  *r_array = QdArrayRef(QdValueRetain(properties));
  return true;
}

QdObjectPropertySet *QdObjectPropertySet::clone() const {
  QdObjectPropertySet *copy = QdObjectPropertySetCreate(name);
  if (copy != nullptr && properties != nullptr &&
      !QdArrayMutableCopy(properties, &copy->properties)) {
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
  return set->properties != nullptr && QdArrayHasNestedArray(set->properties);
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

QdIoStatus ReadLegacyInto(QdObjectPropertySet *set, QdIoFile *file) {
  if (set->properties == nullptr && !QdArrayCreateMutable(&set->properties))
    return kQdIoStatusError;
  return QdArrayReadFromFile(set->properties, file);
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

}  // namespace

bool QdObject::hasNestedCustomArrays() const {
  for (const QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next)
    if (HoldsNestedArrays(set)) return true;
  return false;
}

uint32_t QdObject::measureNestedPropertySets() const {
  uint32_t total = 0;
  for (const QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next)
    if (HoldsNestedArrays(set)) total += 4 + QdArrayMeasureForObjectStream(set->properties, true);
  return total;
}

uint32_t QdObject::saveDefaultPropertySet(QdIoFile *file) {
  QdObjectPropertySet *defaultSet = findPropertySet(kQdEmptyName, false);
  return QdArrayWriteToFile(defaultSet != nullptr ? defaultSet->getArray() : kQdEmptyArray, file);
}

uint32_t QdObject::loadDefaultPropertySet(QdIoFile *file) {
  QdObjectPropertySet *defaultSet = findPropertySet(kQdEmptyName, false);
  if (defaultSet == nullptr) {
    defaultSet = QdObjectPropertySetCreate(kQdEmptyName);
    if (defaultSet == nullptr) return kQdIoStatusError;
    defaultSet->next = propertySets;
    propertySets = defaultSet;
  }
  return ReadLegacyInto(defaultSet, file);
}

uint32_t QdObject::saveNestedPropertySets(QdIoFile *file) {
  QdObjectOutputStream stream(file);
  QdIoStatus status = ForEachStoredSet(this, [&](uint32_t number, QdObjectPropertySet *set) {
    if (!HoldsNestedArrays(set)) return kQdIoStatusNormal;
    QdIoStatus written = QdIoWriteUInt32(number, file);
    return written == kQdIoStatusNormal ? QdArrayWriteToObjectStream(set->properties, true, &stream)
                                        : written;
  });
  return status == kQdIoStatusNormal ? QdIoWriteUInt32(0, file) : status;
}

uint32_t QdObject::loadNestedPropertySets(QdIoFile *file) {
  QdObjectInputStream stream(file);
  for (;;) {
    uint32_t position;
    QdIoStatus status = QdIoReadUInt32(&position, file);
    if (status != kQdIoStatusNormal || position == 0) return status;
    // Every set a position asks for holds at least a few stored bytes, so a position past what
    // remains of the input is malformed rather than a reason to make millions of sets.
    uint32_t count = 0;
    for (QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next) count++;
    if (position > count && position - count > file->remaining()) return kQdIoStatusError;
    QdObjectPropertySet *set = SetAtPosition(&propertySets, position);
    if (set == nullptr) return kQdIoStatusError;
    if (set->properties == nullptr && !QdArrayCreateMutable(&set->properties))
      return kQdIoStatusError;
    status = QdArrayReadFromObjectStream(set->properties, &stream);
    if (status != kQdIoStatusNormal) return status;
  }
}

uint32_t QdObject::savePropertySets(QdIoFile *file, uint32_t version) {
  if (version >= 7000) {
    // Every set from the current one on, with its name in the Unicode form and its array as a
    // tagged value.
    for (QdObjectPropertySet *set = propertySets; set != nullptr; set = set->next) {
      QdIoStatus status = QdIoWriteUInt8(kPropertySetTag, file);
      if (status == kQdIoStatusNormal)
        status = QdIoWriteString(QdNameGetString(set->name), file, 0, true);
      if (status == kQdIoStatusNormal) status = QdIoWriteArray(set->getArray(), file);
      if (status != kQdIoStatusNormal) return status;
    }
    return kQdIoStatusNormal;
  }
  return ForEachStoredSet(this, [&](uint32_t number, QdObjectPropertySet *set) {
    if (number == 1) return kQdIoStatusNormal;
    QdIoStatus status = QdIoWriteUInt8(kPropertySetTag, file);
    if (status == kQdIoStatusNormal)
      status = QdIoWriteString(QdNameGetString(set->name), file, 2, false);
    return status == kQdIoStatusNormal ? QdArrayWriteToFile(set->getArray(), file) : status;
  });
}

namespace {

// Reads the tag of the next set record and the set's name; the name stays null, and the tag
// byte is stepped back over, when no set record follows.
QdIoStatus ReadSetHeader(QdIoFile *file, bool unicode, QdNameRef *r_name) {
  *r_name = nullptr;
  uint8_t tag;
  QdIoStatus status = QdIoReadUInt8(&tag, file);
  if (status != kQdIoStatusNormal) return status;
  if (tag != kPropertySetTag) return file->stepBack(1);
  QdStringRef text;
  status = QdIoReadString(&text, file, unicode ? 0 : 2, unicode);
  if (status != kQdIoStatusNormal) return status;
  if (QdNameCreateAndRelease(text, r_name)) return kQdIoStatusNormal;
  QdValueRelease(text);
  return kQdIoStatusError;
}

// The sets of version 7000 on, appended in file order; the first becomes current.
QdIoStatus LoadTaggedSets(QdObjectPropertySet **x_head, QdIoFile *file) {
  QdObjectPropertySet **tail = x_head;
  while (*tail != nullptr) tail = &(*tail)->next;
  for (;;) {
    QdNameRef setName;
    QdIoStatus status = ReadSetHeader(file, true, &setName);
    if (status != kQdIoStatusNormal || setName == nullptr) return status;
    QdObjectPropertySet *set = QdObjectPropertySetCreate(setName);
    QdValueRelease(setName);
    if (set == nullptr) return kQdIoStatusError;
    *tail = set;
    tail = &set->next;
    QdValueRef array = nullptr;
    status = QdIoReadArray(&array, file);
    bool stored =
        status == kQdIoStatusNormal && QdValueIsArray(array) && set->setArray(QdArrayRef(array));
    QdValueRelease(array);
    if (!stored) return kQdIoStatusError;
  }
}

}  // namespace

uint32_t QdObject::loadPropertySets(QdIoFile *file, uint32_t version) {
  if (version >= 7000) return LoadTaggedSets(&propertySets, file);
  // Named sets follow the first set in order, taking over sets that the extended attributes
  // made for their nested arrays.
  QdObjectPropertySet **slot = propertySets != nullptr ? &propertySets->next : &propertySets;
  for (;;) {
    QdNameRef setName;
    QdIoStatus status = ReadSetHeader(file, false, &setName);
    if (status != kQdIoStatusNormal || setName == nullptr) return status;
    if (*slot == nullptr) *slot = QdObjectPropertySetCreate(setName);
    if (*slot == nullptr) {
      QdValueRelease(setName);
      return kQdIoStatusError;
    }
    QdValueRelease((*slot)->name);
    (*slot)->name = setName;
    status = ReadLegacyInto(*slot, file);
    if (status != kQdIoStatusNormal) return status;
    slot = &(*slot)->next;
  }
}
