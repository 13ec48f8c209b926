// Arrays of "com.zortavel.array": keys are taken as strings and looked up as names, caselessly.
// Keys and elements are listed in the array's own slot order, the same for both.
#include "vm/stdlib/list.h"
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// Implements the array handlers as thin C functions over the foundation's array calls. String keys
// are first turned into names, which are then looked up, stored or removed. Listing and searching
// walk the array through QdArrayApply with a callback and a small context struct, while the repeat
// handlers resume from a cursor kept in the caller's iterator. Changes go through Mutate, which
// leaves the target as it was when a step fails. Stored turns a null element into kQdNull both
// when storing and when searching, so the two agree.
QdValueRef Stored(QdValueRef value) {
  return value != nullptr ? value : kQdNull;
}

// Context for ListEntry: the list being built and whether it takes keys or elements.
struct Listing {
  QdProperListRef list;
  bool keys;
};

// A failed push returns false, which List sees as a failed walk and answers by dropping the list.
bool ListEntry(void *context, QdArrayRef, QdNameRef key, QdValueRef value) {
  auto *listing = static_cast<Listing *>(context);
  return QdProperListPushElementOntoBack(listing->list,
                                         listing->keys ? QdNameGetString(key) : value);
}

bool List(QdArrayRef target, bool keys, QdProperListRef *r_value) {
  Listing listing = {nullptr, keys};
  if (!QdProperListCreateMutable(&listing.list)) return false;
  if (!QdArrayApply(target, ListEntry, &listing)) {
    // The partly filled list still belongs to this function, so a failed walk has to release it.
    QdValueRelease(listing.list);
    return false;
  }
  return QdProperListCopyAndRelease(listing.list, r_value);
}

struct Search {
  QdValueRef needle;
  bool found = false;
};

bool MatchEntry(void *context, QdArrayRef, QdNameRef, QdValueRef value) {
  auto *search = static_cast<Search *>(context);
  search->found = QdValueIsEqualTo(value, search->needle);
  // False stops the walk at the first match, so a later unequal element cannot overwrite found.
  return !search->found;
}

// Runs the change on a mutable copy that then replaces the target.
template <typename Change>
bool Mutate(QdArrayRef *x_target, Change change) {
  QdArrayRef copy;
  if (!QdArrayMutableCopy(*x_target, &copy)) return false;
  // Either failure leaves the working copy to be released here, with *x_target not yet touched.
  if (!change(copy) || !QdArrayCopyAndRelease(copy, &copy)) {
    QdValueRelease(copy);
    return false;
  }
  QdValueRelease(*x_target);
  *x_target = copy;
  return true;
}

// Moves an iteration on by one entry. The caller's slot holds the cursor itself, not an address,
// and is written back only when there was an entry.
bool Step(void **x_iterator, QdArrayRef container, QdNameRef *r_key, QdValueRef *r_value) {
  auto cursor = reinterpret_cast<uintptr_t>(*x_iterator);
  if (!QdArrayIterate(container, &cursor, r_key, r_value)) return false;
  *x_iterator = reinterpret_cast<void *>(cursor);
  return true;
}

}  // namespace

extern "C" {

bool QdArrayEvalKeysOf(QdArrayRef target, QdProperListRef *r_value) {
  return List(target, true, r_value);
}

bool QdArrayEvalElementsOf(QdArrayRef target, QdProperListRef *r_value) {
  return List(target, false, r_value);
}

bool QdArrayEvalIsAmongTheKeysOfCaseless(QdStringRef needle, bool is_not, QdArrayRef target,
                                         bool *r_result) {
  QdAutoRef<QdNameRef> key;
  if (!QdNameCreate(needle, &key)) return false;
  // The value goes unused; only the key's presence counts. Comparing with is_not flips the answer,
  // so a present key gives false when is_not is true.
  QdValueRef value;
  *r_result = QdArrayFetchValue(target, false, key, &value) != is_not;
  return true;
}

bool QdArrayEvalIsAmongTheElementsOf(QdValueRef needle, bool is_not, QdArrayRef target,
                                     bool *r_result) {
  Search search;
  search.needle = Stored(needle);
  // The walk's result is ignored because a match also ends it with false; search.found holds the
  // answer.
  QdArrayApply(target, MatchEntry, &search);
  *r_result = search.found != is_not;
  return true;
}

bool QdArrayEvalNumberOfElementsIn(QdArrayRef target, uint32_t *r_count) {
  *r_count = QdArrayGetCount(target);
  return true;
}

bool QdArrayFetchElementOfCaseless(QdArrayRef target, QdStringRef key, QdValueRef *r_value) {
  QdAutoRef<QdNameRef> name;
  if (!QdNameCreate(key, &name)) return false;
  QdValueRef value;
  // An absent key is an error here, not an empty result.
  if (!QdArrayFetchValue(target, false, name, &value))
    return QdStdlibThrow("array key does not exist");
  *r_value = QdValueRetain(value);
  return true;
}

// The name is made before the array is copied, so a key that cannot become a name costs no copy.
bool QdArrayStoreElementOfCaseless(QdValueRef value, QdArrayRef *x_target, QdStringRef key) {
  QdAutoRef<QdNameRef> name;
  return QdNameCreate(key, &name) && Mutate(x_target, [&](QdArrayRef array) {
           return QdArrayStoreValue(array, false, name, Stored(value));
         });
}

bool QdArrayDeleteElementOfCaseless(QdArrayRef *x_target, QdStringRef key) {
  QdAutoRef<QdNameRef> name;
  return QdNameCreate(key, &name) &&
         Mutate(x_target, [&](QdArrayRef array) { return QdArrayRemoveValue(array, false, name); });
}

bool QdArrayEvalEmpty(QdArrayRef *r_value) {
  *r_value = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
  return true;
}

// The caller gets its own reference to the element, to be released by the caller.
bool QdArrayRepeatForEachElement(void **x_iterator, QdValueRef *r_iterand, QdArrayRef container) {
  QdNameRef key;
  QdValueRef value;
  if (!Step(x_iterator, container, &key, &value)) return false;
  *r_iterand = QdValueRetain(value);
  return true;
}

bool QdArrayRepeatForEachKey(void **x_iterator, QdStringRef *r_iterand, QdArrayRef container) {
  QdNameRef key;
  QdValueRef value;
  if (!Step(x_iterator, container, &key, &value)) return false;
  *r_iterand = static_cast<QdStringRef>(QdValueRetain(QdNameGetString(key)));
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibArrayModuleImage[];
// The image is declared without a bound, so its size has to come as a symbol of its own.
extern "C" const size_t kQdStdlibArrayModuleImageSize;

// The list the module definition works from; a new handler needs an entry here besides its body.
#define QD_ARRAY_HANDLERS(X)             \
  X(QdArrayEvalKeysOf)                   \
  X(QdArrayEvalElementsOf)               \
  X(QdArrayEvalIsAmongTheKeysOfCaseless) \
  X(QdArrayEvalIsAmongTheElementsOf)     \
  X(QdArrayEvalNumberOfElementsIn)       \
  X(QdArrayFetchElementOfCaseless)       \
  X(QdArrayStoreElementOfCaseless)       \
  X(QdArrayDeleteElementOfCaseless)      \
  X(QdArrayEvalEmpty)                    \
  X(QdArrayRepeatForEachElement)         \
  X(QdArrayRepeatForEachKey)

QD_STDLIB_DEFINE_MODULE("com.zortavel.array", kQdStdlibArrayModuleImage, QD_ARRAY_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
