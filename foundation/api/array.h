// Arrays: values keyed by names, looked up exactly or caselessly at the caller's choice, in an
// open-addressing table. Immutable arrays are shared; a mutable array shares the table of the
// array it was copied from until its first change. The changing functions require a mutable
// array.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Called for each entry of QdArrayApply; false stops the walk.
typedef bool (*QdArrayApplyCallback)(void *context, QdArrayRef array, QdNameRef key,
                                     QdValueRef value);

// Creation and copies.
QD_EXPORT bool QdArrayCreate(bool case_sensitive, const QdNameRef *keys, const QdValueRef *values,
                             uint32_t count, QdArrayRef *r_array);
// A new immutable array of the model's keys, the key stored i-th with the i-th of count values
// (the model's count), laid out as the model is unless it has removed entries: arrays sharing
// keys are made without placing each again. Of a QdArrayCreate model, what QdArrayCreate makes.
QD_EXPORT bool QdArrayCreateWithKeysOf(QdArrayRef model, const QdValueRef *values, uint32_t count,
                                       QdArrayRef *r_array);
// As QdArrayCreateWithKeysOf, taking over the references to the values when the array is made
// (on failure they stay the caller's).
QD_EXPORT bool QdArrayCreateWithKeysOfAndRelease(QdArrayRef model, const QdValueRef *values,
                                                 uint32_t count, QdArrayRef *r_array);
QD_EXPORT bool QdArrayCreateMutable(QdArrayRef *r_array);
QD_EXPORT bool QdArrayCopy(QdArrayRef array, QdArrayRef *r_copy);
QD_EXPORT bool QdArrayCopyAndRelease(QdArrayRef array, QdArrayRef *r_copy);
QD_EXPORT bool QdArrayMutableCopy(QdArrayRef array, QdArrayRef *r_copy);
QD_EXPORT bool QdArrayMutableCopyAndRelease(QdArrayRef array, QdArrayRef *r_copy);
QD_EXPORT bool QdArrayIsMutable(QdArrayRef array);
QD_EXPORT uint32_t QdArrayGetCount(QdArrayRef array);
QD_EXPORT bool QdArrayIsEmpty(QdArrayRef array);

// Single keys. Fetched values are borrowed; a missing key fetches false with no error pending,
// and removes with true.
QD_EXPORT bool QdArrayFetchValue(QdArrayRef array, bool case_sensitive, QdNameRef key,
                                 QdValueRef *r_value);
// The name of native characters that are about to be a key of the array (which may be null),
// as QdNameCreateWithNativeChars makes it: hashing the text once, the name table's bucket and
// the array's first probe for it start loading together, so that their waits overlap.
QD_EXPORT bool QdArrayCreateKeyWithNativeChars(QdArrayRef array, const char *chars, uint32_t count,
                                               QdNameRef *r_key);
// The value of the key whose text is the native characters, found as fetching by the name of
// that text finds it, without making or looking up the name.
QD_EXPORT bool QdArrayFetchValueWithNativeKey(QdArrayRef array, bool case_sensitive,
                                              const char *chars, uint32_t count,
                                              QdValueRef *r_value);
QD_EXPORT bool QdArrayStoreValue(QdArrayRef array, bool case_sensitive, QdNameRef key,
                                 QdValueRef value);
// Stores the value under the key whose text is the native characters, as storing under the
// name of that text does; a key the array lacks is made without entering the name table until
// the key is handed out (iteration, QdArrayApply), so that text keys held by one array cost
// one record each.
QD_EXPORT bool QdArrayStoreValueWithNativeKey(QdArrayRef array, bool case_sensitive,
                                              const char *chars, uint32_t count, QdValueRef value);
// The hash of native characters about to be a key of the array (which may be null), starting
// to load where a store by that text probes, so that the wait overlaps the caller's work until
// it stores with QdArrayStoreValueWithHashedNativeKey.
QD_EXPORT uint32_t QdArrayPrefetchNativeKey(QdArrayRef array, const char *chars, uint32_t count);
QD_EXPORT bool QdArrayStoreValueWithHashedNativeKey(QdArrayRef array, bool case_sensitive,
                                                    const char *chars, uint32_t count,
                                                    uint32_t hash, QdValueRef value);
QD_EXPORT bool QdArrayRemoveValue(QdArrayRef array, bool case_sensitive, QdNameRef key);

// Integer keys: the names of their decimal texts, compared exactly.
QD_EXPORT bool QdArrayFetchValueAtIndex(QdArrayRef array, int32_t index, QdValueRef *r_value);
QD_EXPORT bool QdArrayStoreValueAtIndex(QdArrayRef array, int32_t index, QdValueRef value);
QD_EXPORT bool QdArrayRemoveValueAtIndex(QdArrayRef array, int32_t index);

// Paths of keys, one per level of nested arrays. Storing creates the missing levels.
QD_EXPORT bool QdArrayFetchValueOnPath(QdArrayRef array, bool case_sensitive, const QdNameRef *path,
                                       uint32_t count, QdValueRef *r_value);
QD_EXPORT bool QdArrayStoreValueOnPath(QdArrayRef array, bool case_sensitive, const QdNameRef *path,
                                       uint32_t count, QdValueRef value);
QD_EXPORT bool QdArrayRemoveValueOnPath(QdArrayRef array, bool case_sensitive,
                                        const QdNameRef *path, uint32_t count);

// Traversal in slot order. The iterator starts at 0; keys and values are borrowed.
QD_EXPORT bool QdArrayApply(QdArrayRef array, QdArrayApplyCallback callback, void *context);
QD_EXPORT bool QdArrayIterate(QdArrayRef array, uintptr_t *x_iterator, QdNameRef *r_key,
                              QdValueRef *r_value);

// The values of the keys 1 to count as a proper list; null (and true) when one is missing.
QD_EXPORT bool QdArrayConvertToProperList(QdArrayRef array, QdProperListRef *r_list);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdArrayInitialize(void);
QD_EXPORT void QdArrayFinalize(void);

QD_EXPORT extern QdArrayRef kQdEmptyArray;

QD_EXTERN_C_END

#ifdef __cplusplus
#include "foundation/api/memory.h"

// Path forms that take a span of names.
inline bool QdArrayFetchValueOnPath(QdArrayRef array, bool case_sensitive, QdSpan<QdNameRef> path,
                                    QdValueRef *r_value) {
  return QdArrayFetchValueOnPath(array, case_sensitive, path.data,
                                 static_cast<uint32_t>(path.count), r_value);
}
inline bool QdArrayStoreValueOnPath(QdArrayRef array, bool case_sensitive, QdSpan<QdNameRef> path,
                                    QdValueRef value) {
  return QdArrayStoreValueOnPath(array, case_sensitive, path.data,
                                 static_cast<uint32_t>(path.count), value);
}
inline bool QdArrayRemoveValueOnPath(QdArrayRef array, bool case_sensitive,
                                     QdSpan<QdNameRef> path) {
  return QdArrayRemoveValueOnPath(array, case_sensitive, path.data,
                                  static_cast<uint32_t>(path.count));
}
#endif
