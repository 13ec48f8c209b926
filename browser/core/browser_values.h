// Lists and dictionaries of tagged values: how JavaScript values cross the browser interface.
// Elements are booleans, 32-bit integers, doubles, UTF-8 strings, lists or dictionaries; typed
// reads never convert. Dictionary keys match caselessly and keep their first spelling.
#pragma once

#include <stdint.h>

#include "browser/core/browser_object.h"

// Defines the tagged value and the two counted containers built from it, then two sets of
// functions over them. The C++ functions move whole values of whatever type, giving out owned
// payloads; the extern "C" ones fix one type each and pass strings, numbers and container
// references. Both sets work on the same arrays and can be mixed freely on one container.
// Containers are created with a count of 1, may nest by reference and free their contents when the
// last reference goes.
typedef int32_t QdBrowserValueType;
enum : int32_t {
  // Must stay 0, because cleared values and newly grown array slots are made by zero-filling and
  // are expected to read as none.
  kQdBrowserValueTypeNone = 0,
  kQdBrowserValueTypeBoolean = 1,
  kQdBrowserValueTypeInteger = 2,
  kQdBrowserValueTypeDouble = 3,
  kQdBrowserValueTypeUTF8String = 4,
  kQdBrowserValueTypeList = 5,
  kQdBrowserValueTypeDictionary = 6,
};

// A zero-filled value is of type none. A string is owned; a container is a counted reference.
struct QdBrowserValue {
  // Says which union member is live; release, copy and typed reads all go by it, so it has to
  // change together with the payload.
  QdBrowserValueType type;
  union {
    bool boolean;
    int32_t integer;
    double real;
    char *string;
    QdBrowserList *list;
    QdBrowserDictionary *dictionary;
  };
};

// Reference-counted array of values. The first size elements are live, and the slots from there to
// capacity are zero-filled.
class QdBrowserList : public QdBrowserRefCounted {
 public:
  ~QdBrowserList() override;
  QdBrowserValue *values = nullptr;
  // Never above capacity; indexes passed to the functions are checked against this.
  uint32_t size = 0;
  uint32_t capacity = 0;
};

// Entry i is keys[i] with values[i], in the order the keys were first added. No function here
// removes an entry, so an index stays with its key.
class QdBrowserDictionary : public QdBrowserRefCounted {
 public:
  ~QdBrowserDictionary() override;
  QdBrowserValue *values = nullptr;
  // Each key is a string copy owned by the dictionary and freed with it.
  char **keys = nullptr;
  // Room that both arrays are sure to have; one of them may really be longer after a growth that
  // failed halfway.
  uint32_t capacity = 0;
  uint32_t count = 0;
};

// Whole values. Setting takes the new payload before giving up the old one, so a container set
// into the slot that already holds it stays alive.
bool QdBrowserValueSet(QdBrowserValue &r_target, const QdBrowserValue &value);
// Frees the payload and leaves a value of type none, which can be cleared again or reused as a
// target.
void QdBrowserValueClear(QdBrowserValue &x_value);
// r_value must be zero-filled or valid on entry, since its old payload is released; the caller
// clears it afterwards.
bool QdBrowserListGetValue(QdBrowserListRef list, uint32_t index, QdBrowserValue &r_value);
bool QdBrowserListSetValue(QdBrowserListRef list, uint32_t index, const QdBrowserValue &value);
// Grows the array when it is full, which moves it, so pointers into values do not survive an
// append.
bool QdBrowserListAppendValue(QdBrowserListRef list, const QdBrowserValue &value);
bool QdBrowserDictionaryGetValue(QdBrowserDictionaryRef dict, const char *key,
                                 QdBrowserValue &r_value);
// Adds the key if it is missing. A failure leaves the existing entries and their values unchanged.
bool QdBrowserDictionarySetValue(QdBrowserDictionaryRef dict, const char *key,
                                 const QdBrowserValue &value);

extern "C" {

// The caller owns the one reference to the new list and gives it up with QdBrowserListRelease.
bool QdBrowserListCreate(QdBrowserListRef *r_list, uint32_t initial_size);
// Returns its argument so that it can be used inline; null is accepted and returned.
QdBrowserListRef QdBrowserListRetain(QdBrowserListRef list);
void QdBrowserListRelease(QdBrowserListRef list);
bool QdBrowserListGetSize(QdBrowserListRef list, uint32_t *r_size);
// Lets a caller pick the matching typed getter, as those fail on any other type.
bool QdBrowserListGetType(QdBrowserListRef list, uint32_t index, QdBrowserValueType *r_type);
// The index must be below the current size; use an append to make the list longer.
bool QdBrowserListSetBoolean(QdBrowserListRef list, uint32_t index, bool value);
bool QdBrowserListSetInteger(QdBrowserListRef list, uint32_t index, int32_t value);
bool QdBrowserListSetDouble(QdBrowserListRef list, uint32_t index, double value);
// Stores a copy of the string.
bool QdBrowserListSetUTF8String(QdBrowserListRef list, uint32_t index, const char *value);
// Stores a counted reference, not a copy of the nested list.
bool QdBrowserListSetList(QdBrowserListRef list, uint32_t index, QdBrowserListRef value);
bool QdBrowserListSetDictionary(QdBrowserListRef list, uint32_t index,
                                QdBrowserDictionaryRef value);
bool QdBrowserListAppendBoolean(QdBrowserListRef list, bool value);
bool QdBrowserListAppendInteger(QdBrowserListRef list, int32_t value);
bool QdBrowserListAppendDouble(QdBrowserListRef list, double value);
bool QdBrowserListAppendUTF8String(QdBrowserListRef list, const char *value);
bool QdBrowserListAppendList(QdBrowserListRef list, QdBrowserListRef value);
bool QdBrowserListAppendDictionary(QdBrowserListRef list, QdBrowserDictionaryRef value);
bool QdBrowserListGetBoolean(QdBrowserListRef list, uint32_t index, bool *r_value);
bool QdBrowserListGetInteger(QdBrowserListRef list, uint32_t index, int32_t *r_value);
bool QdBrowserListGetDouble(QdBrowserListRef list, uint32_t index, double *r_value);
// A new copy owned by the caller (null for a null string).
bool QdBrowserListGetUTF8String(QdBrowserListRef list, uint32_t index, char **r_value);
// Borrowed.
bool QdBrowserListGetList(QdBrowserListRef list, uint32_t index, QdBrowserListRef *r_value);
// Borrowed as well: retain it to keep it beyond this list's hold on it.
bool QdBrowserListGetDictionary(QdBrowserListRef list, uint32_t index,
                                QdBrowserDictionaryRef *r_value);

// The dictionary starts empty; initial_capacity merely saves early growth, and 0 is allowed.
bool QdBrowserDictionaryCreate(QdBrowserDictionaryRef *r_dict, uint32_t initial_capacity);
QdBrowserDictionaryRef QdBrowserDictionaryRetain(QdBrowserDictionaryRef dict);
void QdBrowserDictionaryRelease(QdBrowserDictionaryRef dict);
// The key array is borrowed and valid until the dictionary changes.
bool QdBrowserDictionaryGetKeys(QdBrowserDictionaryRef dict, char ***r_keys, uint32_t *r_count);
bool QdBrowserDictionaryGetKeyCount(QdBrowserDictionaryRef dict, uint32_t *r_count);
// The caller owns the returned copy, in contrast to the borrowed array above.
bool QdBrowserDictionaryGetKey(QdBrowserDictionaryRef dict, uint32_t index, char **r_key);
// Fails for a missing key and leaves r_type unwritten.
bool QdBrowserDictionaryGetType(QdBrowserDictionaryRef dict, const char *key,
                                QdBrowserValueType *r_type);
bool QdBrowserDictionarySetBoolean(QdBrowserDictionaryRef dict, const char *key, bool value);
bool QdBrowserDictionarySetInteger(QdBrowserDictionaryRef dict, const char *key, int32_t value);
bool QdBrowserDictionarySetDouble(QdBrowserDictionaryRef dict, const char *key, double value);
bool QdBrowserDictionarySetUTF8String(QdBrowserDictionaryRef dict, const char *key,
                                      const char *value);
bool QdBrowserDictionarySetList(QdBrowserDictionaryRef dict, const char *key,
                                QdBrowserListRef value);
bool QdBrowserDictionarySetDictionary(QdBrowserDictionaryRef dict, const char *key,
                                      QdBrowserDictionaryRef value);
bool QdBrowserDictionaryGetBoolean(QdBrowserDictionaryRef dict, const char *key, bool *r_value);
bool QdBrowserDictionaryGetInteger(QdBrowserDictionaryRef dict, const char *key, int32_t *r_value);
bool QdBrowserDictionaryGetDouble(QdBrowserDictionaryRef dict, const char *key, double *r_value);
// A new copy owned by the caller, as with the list's string getter.
bool QdBrowserDictionaryGetUTF8String(QdBrowserDictionaryRef dict, const char *key, char **r_value);
// Borrowed from the dictionary; setting the same key again may drop the reference behind it.
bool QdBrowserDictionaryGetList(QdBrowserDictionaryRef dict, const char *key,
                                QdBrowserListRef *r_value);
bool QdBrowserDictionaryGetDictionary(QdBrowserDictionaryRef dict, const char *key,
                                      QdBrowserDictionaryRef *r_value);

}  // extern "C"
