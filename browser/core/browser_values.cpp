// Lists and dictionaries of tagged values. Their arrays come from the library's allocator hooks
// and grow geometrically, so appends stay linear; strings are engine C strings.
#include "browser/core/browser_values.h"

#include <string.h>

#include <new>
#include <type_traits>

#include "browser/core/browser_library.h"
#include "engine/object/object.h"

namespace {

// Stores script-style values in growable arrays and keeps ownership of strings and nested
// containers straight. The exported typed functions are thin: setters wrap their argument in a
// borrowed value and go through the whole-value setters, while getters check the tag and read the
// slot directly. Every stored value passes through QdBrowserValueSet, which takes its own string
// copy or container reference, and this function gives that up again. Dictionaries use parallel
// key and value arrays searched from the front. Bad indexes, missing keys, wrong types and null
// containers are reported by returning false.
void ReleasePayload(QdBrowserValue &value) {
  switch (value.type) {
    case kQdBrowserValueTypeUTF8String:
      QdCStringFree(value.string);
      break;
    case kQdBrowserValueTypeList:
      if (value.list != nullptr) value.list->release();
      break;
    case kQdBrowserValueTypeDictionary:
      if (value.dictionary != nullptr) value.dictionary->release();
      break;
    default:
      break;
  }
  // Zeroing sets the tag back to none and clears the pointer, so releasing the same value a second
  // time does nothing.
  memset(&value, 0, sizeof value);
}

// Makes sure the arrays hold `needed` elements, zero-filling the new ones; at least doubles.
template <typename T>
bool GrowArray(T *&x_array, uint32_t &x_capacity, uint32_t needed) {
  // A request for 0 elements on an empty container stops here, leaving the array null.
  if (needed <= x_capacity) return true;
  // Computed in 64 bits so that doubling a large capacity cannot wrap before the clamp below.
  // Examples: capacity 0 and needed 1 gives 4; capacity 4 and needed 5 gives 8; capacity 8 and
  // needed 20 gives 20.
  uint64_t capacity = uint64_t(x_capacity) * 2;
  if (capacity < needed) capacity = needed;
  if (capacity < 4) capacity = 4;
  if (capacity > UINT32_MAX) capacity = UINT32_MAX;
  void *grown;
  // The caller's array and capacity are written only after this succeeds. The first growth passes
  // a null block, as containers start with no array.
  if (!QdBrowserReallocate(x_array, size_t(capacity) * sizeof(T), &grown)) return false;
  // New slots must read as type none with null pointers, because storing into a slot first
  // releases whatever it seems to hold.
  memset(static_cast<T *>(grown) + x_capacity, 0, size_t(capacity - x_capacity) * sizeof(T));
  x_array = static_cast<T *>(grown);
  x_capacity = uint32_t(capacity);
  return true;
}

// A linear scan, so each keyed lookup costs time in proportion to the number of entries. Returns
// the index shared by the key and value arrays, or -1 when nothing matches.
int32_t FindKey(QdBrowserDictionaryRef dict, const char *key) {
  for (uint32_t i = 0; i < dict->count; ++i)
    if (QdCStringEqualCaseless(dict->keys[i], key)) return int32_t(i);
  return -1;
}

// Each payload type's tag and the slot of the value that holds it.
template <typename T>
struct Kind;
// Ties a C++ type to its tag and to a pointer to the matching union member, so that Make and Read
// are written once for all six payload types. A type without a row here fails to compile when
// used.
#define QD_BROWSER_VALUE_KIND(T, tag, field)                            \
  template <>                                                           \
  struct Kind<T> {                                                      \
    static constexpr QdBrowserValueType kTag = tag;                     \
    static constexpr T QdBrowserValue::*kSlot = &QdBrowserValue::field; \
  };
QD_BROWSER_VALUE_KIND(bool, kQdBrowserValueTypeBoolean, boolean)
QD_BROWSER_VALUE_KIND(int32_t, kQdBrowserValueTypeInteger, integer)
QD_BROWSER_VALUE_KIND(double, kQdBrowserValueTypeDouble, real)
QD_BROWSER_VALUE_KIND(char *, kQdBrowserValueTypeUTF8String, string)
QD_BROWSER_VALUE_KIND(QdBrowserListRef, kQdBrowserValueTypeList, list)
QD_BROWSER_VALUE_KIND(QdBrowserDictionaryRef, kQdBrowserValueTypeDictionary, dictionary)
#undef QD_BROWSER_VALUE_KIND

// A value that borrows its payload, for the whole-value setters to copy from.
template <typename T>
QdBrowserValue Make(T value) {
  // The empty braces zero the union's first member; the real payload is then written through the
  // member pointer for T.
  QdBrowserValue made{Kind<T>::kTag, {}};
  made.*Kind<T>::kSlot = value;
  return made;
}

// Kind has no row for const char *, so const strings are cast to the char * row. The cast does no
// harm because the value setters only clone the string. The inner call picks the template, which
// matches char * exactly, so this does not call itself.
QdBrowserValue Make(const char *value) {
  return Make(const_cast<char *>(value));
}

// Typed reads of a single value: each fails on a type mismatch and never converts. Strings are
// read as new copies, containers borrowed.
template <typename T>
bool Read(const QdBrowserValue &value, T *r_value) {
  // An integer element read as a double fails here and leaves the caller's variable untouched.
  if (value.type != Kind<T>::kTag) return false;
  // Strings leave by this branch, so the plain assignment below serves numbers, booleans and
  // borrowed containers.
  if constexpr (std::is_same_v<T, char *>) return QdCStringClone(value.string, r_value);
  *r_value = value.*Kind<T>::kSlot;
  return true;
}

// T is deduced from the wrapper's argument, and that alone decides the tag that gets stored.
template <typename T>
bool ListSet(QdBrowserListRef list, uint32_t index, T value) {
  return QdBrowserListSetValue(list, index, Make(value));
}
template <typename T>
bool ListAppend(QdBrowserListRef list, T value) {
  return QdBrowserListAppendValue(list, Make(value));
}
template <typename T>
bool ListGet(QdBrowserListRef list, uint32_t index, T *r_value) {
  // The bound is size, not capacity: slots between the two exist in memory but are not elements.
  if (list == nullptr || index >= list->size) return false;
  return Read(list->values[index], r_value);
}
template <typename T>
bool DictionarySet(QdBrowserDictionaryRef dict, const char *key, T value) {
  return QdBrowserDictionarySetValue(dict, key, Make(value));
}
template <typename T>
bool DictionaryGet(QdBrowserDictionaryRef dict, const char *key, T *r_value) {
  if (dict == nullptr) return false;
  int32_t at = FindKey(dict, key);
  // The index test must come first, since -1 would otherwise be used to index the values array.
  return at >= 0 && Read(dict->values[at], r_value);
}

}  // namespace

// Makes r_target hold its own copy of value. r_target must already be a valid or zero-filled
// value, because its old payload is released. On failure it keeps what it had.
bool QdBrowserValueSet(QdBrowserValue &r_target, const QdBrowserValue &value) {
  // Starts as a bitwise copy; the cases below turn a borrowed payload into an owned one. Working
  // on a copy also keeps the result intact if value and r_target are the same object.
  QdBrowserValue taken = value;
  switch (value.type) {
    case kQdBrowserValueTypeUTF8String:
      // A failed clone returns before the target is touched.
      if (!QdCStringClone(value.string, &taken.string)) return false;
      break;
    case kQdBrowserValueTypeList:
      // Containers are shared, not copied: a later change to the nested list shows through every
      // value that refers to it.
      if (value.list != nullptr) value.list->retain();
      break;
    case kQdBrowserValueTypeDictionary:
      if (value.dictionary != nullptr) value.dictionary->retain();
      break;
    default:
      break;
  }
  // Must follow the clone or retain above, as the old payload may be the very one being stored.
  ReleasePayload(r_target);
  r_target = taken;
  return true;
}

void QdBrowserValueClear(QdBrowserValue &x_value) {
  ReleasePayload(x_value);
}

// Elements go before the array that holds them. Releasing a nested container may destroy it in
// turn, if this was its last reference.
QdBrowserList::~QdBrowserList() {
  for (uint32_t i = 0; i < size; ++i) ReleasePayload(values[i]);
  QdBrowserDeallocate(values);
}

// Only the first count entries hold keys and payloads; the slots after them are still zero-filled.
QdBrowserDictionary::~QdBrowserDictionary() {
  for (uint32_t i = 0; i < count; ++i) {
    ReleasePayload(values[i]);
    QdCStringFree(keys[i]);
  }
  QdBrowserDeallocate(values);
  QdBrowserDeallocate(keys);
}

// Unlike the typed getters, this gives the caller its own string copy or container reference, to
// be dropped with QdBrowserValueClear. Whatever r_value held before is released, so it must start
// zero-filled or valid.
bool QdBrowserListGetValue(QdBrowserListRef list, uint32_t index, QdBrowserValue &r_value) {
  if (list == nullptr || index >= list->size) return false;
  return QdBrowserValueSet(r_value, list->values[index]);
}

// Replaces an existing element and never extends the list; index equal to size fails.
bool QdBrowserListSetValue(QdBrowserListRef list, uint32_t index, const QdBrowserValue &value) {
  if (list == nullptr || index >= list->size) return false;
  return QdBrowserValueSet(list->values[index], value);
}

bool QdBrowserListAppendValue(QdBrowserListRef list, const QdBrowserValue &value) {
  // Guards the size + 1 below, which would wrap to 0 at the largest count.
  if (list == nullptr || list->size == UINT32_MAX) return false;
  if (!GrowArray(list->values, list->capacity, list->size + 1)) return false;
  // A failed set after the growth leaves the extra element, of type none.
  list->size += 1;
  // The slot was zero-filled when the array grew, so the release inside the set finds nothing to
  // free.
  return QdBrowserValueSet(list->values[list->size - 1], value);
}

bool QdBrowserDictionaryGetValue(QdBrowserDictionaryRef dict, const char *key,
                                 QdBrowserValue &r_value) {
  if (dict == nullptr) return false;
  int32_t at = FindKey(dict, key);
  return at >= 0 && QdBrowserValueSet(r_value, dict->values[at]);
}

// Updates the entry in place when the key exists, else appends one. After setting "Name" and then
// "name" there is one entry, still spelled "Name", with the second value.
bool QdBrowserDictionarySetValue(QdBrowserDictionaryRef dict, const char *key,
                                 const QdBrowserValue &value) {
  if (dict == nullptr) return false;
  int32_t at = FindKey(dict, key);
  if (at >= 0) return QdBrowserValueSet(dict->values[at], value);
  if (dict->count == UINT32_MAX) return false;
  // Each array needs its own capacity while growing. With one shared variable the first call would
  // raise it, and the second would take the values array to be large enough already.
  uint32_t key_capacity = dict->capacity;
  if (!GrowArray(dict->keys, key_capacity, dict->count + 1) ||
      !GrowArray(dict->values, dict->capacity, dict->count + 1))
    return false;
  // Both arrays now hold at least count + 1; the capacity is the smaller of the two.
  if (key_capacity < dict->capacity) dict->capacity = key_capacity;
  // The value and the key copy are both completed in locals first, so a failure of either leaves
  // the entries as they were.
  QdBrowserValue stored{};
  if (!QdBrowserValueSet(stored, value)) return false;
  char *copy;
  if (!QdCStringClone(key, &copy)) {
    // The stored copy is not in the dictionary yet, so nothing else would free it.
    ReleasePayload(stored);
    return false;
  }
  dict->keys[dict->count] = copy;
  dict->values[dict->count] = stored;
  // Raised last, once both arrays are filled at this index, so a counted entry has both its key
  // and its value.
  dict->count += 1;
  return true;
}

extern "C" {

// The list starts with initial_size elements of type none that can be set by index at once;
// appends go after them. With initial_size 3 the size is 3 and the capacity 4.
bool QdBrowserListCreate(QdBrowserListRef *r_list, uint32_t initial_size) {
  auto *list = new (std::nothrow) QdBrowserList;
  if (list == nullptr) return false;
  if (!GrowArray(list->values, list->capacity, initial_size)) {
    // The new object has a count of 1, so this release destroys it, and r_list is left unwritten.
    list->release();
    return false;
  }
  list->size = initial_size;
  *r_list = list;
  return true;
}

QdBrowserListRef QdBrowserListRetain(QdBrowserListRef list) {
  if (list != nullptr) list->retain();
  return list;
}

void QdBrowserListRelease(QdBrowserListRef list) {
  if (list != nullptr) list->release();
}

bool QdBrowserListGetSize(QdBrowserListRef list, uint32_t *r_size) {
  if (list == nullptr) return false;
  *r_size = list->size;
  return true;
}

bool QdBrowserListGetType(QdBrowserListRef list, uint32_t index, QdBrowserValueType *r_type) {
  if (list == nullptr || index >= list->size) return false;
  *r_type = list->values[index].type;
  return true;
}

// The typed setters may change an element's type: setting a boolean over a string frees the
// string.
bool QdBrowserListSetBoolean(QdBrowserListRef list, uint32_t index, bool value) {
  return ListSet(list, index, value);
}
bool QdBrowserListSetInteger(QdBrowserListRef list, uint32_t index, int32_t value) {
  return ListSet(list, index, value);
}
bool QdBrowserListSetDouble(QdBrowserListRef list, uint32_t index, double value) {
  return ListSet(list, index, value);
}
// The text is cloned, so the caller keeps its own buffer.
bool QdBrowserListSetUTF8String(QdBrowserListRef list, uint32_t index, const char *value) {
  return ListSet(list, index, value);
}
// The list adds a reference of its own to the nested one, and the caller still owns the reference
// it came with.
bool QdBrowserListSetList(QdBrowserListRef list, uint32_t index, QdBrowserListRef value) {
  return ListSet(list, index, value);
}
bool QdBrowserListSetDictionary(QdBrowserListRef list, uint32_t index,
                                QdBrowserDictionaryRef value) {
  return ListSet(list, index, value);
}

bool QdBrowserListAppendBoolean(QdBrowserListRef list, bool value) {
  return ListAppend(list, value);
}
bool QdBrowserListAppendInteger(QdBrowserListRef list, int32_t value) {
  return ListAppend(list, value);
}
bool QdBrowserListAppendDouble(QdBrowserListRef list, double value) {
  return ListAppend(list, value);
}
bool QdBrowserListAppendUTF8String(QdBrowserListRef list, const char *value) {
  return ListAppend(list, value);
}
bool QdBrowserListAppendList(QdBrowserListRef list, QdBrowserListRef value) {
  return ListAppend(list, value);
}
bool QdBrowserListAppendDictionary(QdBrowserListRef list, QdBrowserDictionaryRef value) {
  return ListAppend(list, value);
}

// The typed getters need an exact tag match, so an element that was never set fails them all.
bool QdBrowserListGetBoolean(QdBrowserListRef list, uint32_t index, bool *r_value) {
  return ListGet(list, index, r_value);
}
bool QdBrowserListGetInteger(QdBrowserListRef list, uint32_t index, int32_t *r_value) {
  return ListGet(list, index, r_value);
}
bool QdBrowserListGetDouble(QdBrowserListRef list, uint32_t index, double *r_value) {
  return ListGet(list, index, r_value);
}
bool QdBrowserListGetUTF8String(QdBrowserListRef list, uint32_t index, char **r_value) {
  return ListGet(list, index, r_value);
}
// No reference is added: the result stays usable while this list still holds it, or until the
// caller's own retain is released.
bool QdBrowserListGetList(QdBrowserListRef list, uint32_t index, QdBrowserListRef *r_value) {
  return ListGet(list, index, r_value);
}
bool QdBrowserListGetDictionary(QdBrowserListRef list, uint32_t index,
                                QdBrowserDictionaryRef *r_value) {
  return ListGet(list, index, r_value);
}

// Here the number only reserves room and the count stays 0, whereas a new list really has its
// initial elements.
bool QdBrowserDictionaryCreate(QdBrowserDictionaryRef *r_dict, uint32_t initial_capacity) {
  auto *dict = new (std::nothrow) QdBrowserDictionary;
  if (dict == nullptr) return false;
  uint32_t key_capacity = 0;
  if (!GrowArray(dict->keys, key_capacity, initial_capacity) ||
      !GrowArray(dict->values, dict->capacity, initial_capacity)) {
    // The destructor copes with a half-built object: count is 0, so it just hands back the two
    // arrays, either of which may be null.
    dict->release();
    return false;
  }
  *r_dict = dict;
  return true;
}

QdBrowserDictionaryRef QdBrowserDictionaryRetain(QdBrowserDictionaryRef dict) {
  if (dict != nullptr) dict->retain();
  return dict;
}

void QdBrowserDictionaryRelease(QdBrowserDictionaryRef dict) {
  if (dict != nullptr) dict->release();
}

// Hands out the internal array itself without copying; it is null for a dictionary that has never
// allocated.
bool QdBrowserDictionaryGetKeys(QdBrowserDictionaryRef dict, char ***r_keys, uint32_t *r_count) {
  if (dict == nullptr) return false;
  *r_keys = dict->keys;
  *r_count = dict->count;
  return true;
}

bool QdBrowserDictionaryGetKeyCount(QdBrowserDictionaryRef dict, uint32_t *r_count) {
  if (dict == nullptr) return false;
  *r_count = dict->count;
  return true;
}

// Gives a fresh copy of one key, in insertion order, which outlives later changes to the
// dictionary.
bool QdBrowserDictionaryGetKey(QdBrowserDictionaryRef dict, uint32_t index, char **r_key) {
  if (dict == nullptr || index >= dict->count) return false;
  return QdCStringClone(dict->keys[index], r_key);
}

bool QdBrowserDictionaryGetType(QdBrowserDictionaryRef dict, const char *key,
                                QdBrowserValueType *r_type) {
  if (dict == nullptr) return false;
  int32_t at = FindKey(dict, key);
  if (at < 0) return false;
  *r_type = dict->values[at].type;
  return true;
}

// Creates the key if it is missing, unlike the list setters, which need an existing index.
bool QdBrowserDictionarySetBoolean(QdBrowserDictionaryRef dict, const char *key, bool value) {
  return DictionarySet(dict, key, value);
}
bool QdBrowserDictionarySetInteger(QdBrowserDictionaryRef dict, const char *key, int32_t value) {
  return DictionarySet(dict, key, value);
}
bool QdBrowserDictionarySetDouble(QdBrowserDictionaryRef dict, const char *key, double value) {
  return DictionarySet(dict, key, value);
}
bool QdBrowserDictionarySetUTF8String(QdBrowserDictionaryRef dict, const char *key,
                                      const char *value) {
  return DictionarySet(dict, key, value);
}
bool QdBrowserDictionarySetList(QdBrowserDictionaryRef dict, const char *key,
                                QdBrowserListRef value) {
  return DictionarySet(dict, key, value);
}
bool QdBrowserDictionarySetDictionary(QdBrowserDictionaryRef dict, const char *key,
                                      QdBrowserDictionaryRef value) {
  return DictionarySet(dict, key, value);
}

// False covers a null dictionary, a missing key and a value of another type alike;
// QdBrowserDictionaryGetType tells the last two apart.
bool QdBrowserDictionaryGetBoolean(QdBrowserDictionaryRef dict, const char *key, bool *r_value) {
  return DictionaryGet(dict, key, r_value);
}
bool QdBrowserDictionaryGetInteger(QdBrowserDictionaryRef dict, const char *key, int32_t *r_value) {
  return DictionaryGet(dict, key, r_value);
}
bool QdBrowserDictionaryGetDouble(QdBrowserDictionaryRef dict, const char *key, double *r_value) {
  return DictionaryGet(dict, key, r_value);
}
bool QdBrowserDictionaryGetUTF8String(QdBrowserDictionaryRef dict, const char *key,
                                      char **r_value) {
  return DictionaryGet(dict, key, r_value);
}
bool QdBrowserDictionaryGetList(QdBrowserDictionaryRef dict, const char *key,
                                QdBrowserListRef *r_value) {
  return DictionaryGet(dict, key, r_value);
}
bool QdBrowserDictionaryGetDictionary(QdBrowserDictionaryRef dict, const char *key,
                                      QdBrowserDictionaryRef *r_value) {
  return DictionaryGet(dict, key, r_value);
}

}  // extern "C"
