// Variables: reading through the own-name state and key paths, replacing, appending,
// prepending and range edits in place on mutable strings, data and arrays, removal, the
// environment of "$" globals, and globals made when first needed.
#include "engine/script/variable.h"

#include <stdlib.h>
#include <string.h>

#include "engine/script/eval_context.h"
#include "engine/script/secure_mode.h"

// Head of a singly linked list joined through each variable's next. New globals go in at the
// front, and the list owns them: QdVariableDestroyGlobals deletes each one.
QdVariable *gGlobalVariables = nullptr;
// May be null. When set, reportChange calls it last, after any environment or message box update.
QdVariableObserver gVariableObserver = nullptr;

namespace {

// The null test comes first because the put commands may pass a null value, which has no type code
// to ask for.
bool IsDataValue(QdValueRef value) {
  return value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeData;
}

// "$#" and "$0" to "$9" are the program's arguments, never the process environment.
bool NamesEnvironment(QdNameRef name) {
  // Only the second character decides: "$PATH" gives 'P' and true, "$1" and "$10" both give '1'
  // and false, and a lone "$" is too short. The first character is not tested here, so callers
  // check isEnvironment before asking.
  QdStringRef text = QdNameGetString(name);
  if (QdStringGetLength(text) < 2) return false;
  char16_t second = QdStringGetCharAtIndex(text, 1);
  return second != '#' && !(second >= '0' && second <= '9');
}

// The environment name of a "$" variable (its name without "$") as UTF-8.
bool CopyEnvironmentName(QdNameRef name, char **r_name) {
  QdAutoRef<QdStringRef> rest;
  // The range starts after the "$" and runs to the end, so "$HOME" gives "HOME". The caller frees
  // the result with QdMemoryDeallocate, and starts its pointer at null so that it can do so even
  // when a step fails.
  return QdStringCopySubstring(QdNameGetString(name), QdRangeMake(1, UINT32_MAX), &rest) &&
         QdStringConvertToUTF8String(rest, r_name);
}

bool CopyText(QdExecContext &ctx, QdValueRef value, QdStringRef *r_text) {
  return QdExecConvertToString(ctx, value, r_text);
}

// Replaces the held value with the incoming one, which is left empty.
void MoveExecValue(QdExecValue &held, QdExecValue &incoming) {
  // The payload changes owner by plain assignment, with no retain. The old value must be released
  // before it is overwritten, and the incoming one emptied afterwards, or two holders would
  // release the same reference. The two arguments must be different objects.
  QdExecValueRelease(held);
  held = incoming;
  incoming.type = kQdExecValueTypeNone;
  incoming.payload.bits = 0;
}

}  // namespace

// A null name becomes the empty name, so name_ can be passed to the name functions without a null
// test.
QdVariable::QdVariable(QdNameRef name)
    : name_(QdAutoRef<QdNameRef>::Retained(name != nullptr ? name : kQdEmptyName)) {}

QdVariable::~QdVariable() {
  QdExecValueRelease(value_);
}

// Takes over the caller's reference without retaining it, so callers pass a fresh copy or retain
// first. The old value is released before the new one is set: a reference merely borrowed from
// value_ must not be passed in.
void QdVariable::replaceValue(QdValueRef reference) {
  QdExecValueRelease(value_);
  QdExecValueSetValueRef(value_, reference);
}

// Puts the variable in the state where it reads as its own name. The name is retained because
// replaceValue takes a reference over, while name_ keeps its own.
void QdVariable::setOwnName() {
  replaceValue(QdValueRetain(name_.get()));
  holdsOwnName_ = true;
}

// The write paths call this first, so that an edit starts from nothing and not from the name: with
// x in this state, putting "a" after x gives "a", not "xa". The value is dropped only while it is
// still the name; the flag is cleared in either case.
void QdVariable::clearOwnName() {
  if (holdsOwnName_ && value_.type == kQdExecValueTypeNameRef &&
      QdNameIsEqualToCaseless(value_.payload.nameRef, name_))
    QdExecValueRelease(value_);
  holdsOwnName_ = false;
}

// The result is borrowed from the variable and may be gone after its next write, so a caller that
// keeps it must copy it. A native number is boxed in place, which changes the type held in value_;
// that is why this method is not const. An empty variable, or one whose boxing fails, reads as the
// empty string.
QdValueRef QdVariable::getValueRef() {
  if (holdsOwnName_) return name_;
  if (value_.type == kQdExecValueTypeNone || !QdExecValueBoxInPlace(value_)) return kQdEmptyString;
  return value_.payload.valueRef;
}

bool QdVariable::copyValue(QdValueRef *r_value) {
  return QdExecCopyValue(getValueRef(), r_value);
}

// Like getValueRef, lends its result. A value that is no array and a key that is not there both
// give the empty string, so a caller cannot tell a missing element from one that holds empty.
QdValueRef QdVariable::peekAt(QdExecContext &ctx, QdNamePath path) {
  if (path.count == 0) return getValueRef();
  QdValueRef element;
  if (isArray() && QdArrayFetchValueOnPath(value_.payload.arrayRef, ctx.getCaseSensitive(),
                                           path.names, path.count, &element))
    return element;
  return kQdEmptyString;
}

QdValueRef QdVariable::peekAtNativeKey(QdExecContext &ctx, const char *chars, uint32_t length) {
  QdValueRef element;
  if (isArray() && QdArrayFetchValueWithNativeKey(value_.payload.arrayRef, ctx.getCaseSensitive(),
                                                  chars, length, &element))
    return element;
  return kQdEmptyString;
}

bool QdVariable::copyElementAtNativeKey(QdExecContext &ctx, const char *chars, uint32_t length,
                                        QdValueRef *r_value) {
  return QdExecCopyValue(peekAtNativeKey(ctx, chars, length), r_value);
}

bool QdVariable::copyElement(QdExecContext &ctx, QdNamePath path, QdValueRef *r_value) {
  return QdExecCopyValue(peekAt(ctx, path), r_value);
}

// Bypasses getValueRef, so a held native number is not boxed by being read.
bool QdVariable::copyExecValue(QdExecValue &r_value) const {
  return value_.copy(r_value);
}

// True only for a value held as a name; an empty string held as a string gives false.
bool QdVariable::isEmptyName() const {
  return value_.type == kQdExecValueTypeNameRef && QdNameIsEmpty(value_.payload.nameRef);
}

// Tells whether data put into this target can be joined as bytes. If not, the edit is done as
// text, which is what happens for a string or name with non-native characters.
bool QdVariable::canHoldBytes(QdExecContext &ctx, QdNamePath path) {
  // Data and native numbers are answered here without peekAt, which would box the number only to
  // look at its kind. In the own-name state the name itself has to be examined, so the shortcut is
  // not taken.
  if (path.count == 0 && !holdsOwnName_ &&
      (value_.type == kQdExecValueTypeDataRef || value_.type >= kQdExecValueTypeUInt))
    return true;
  QdValueRef examined = peekAt(ctx, path);
  switch (QdValueGetTypeCode(examined)) {
    case kQdValueTypeCodeString:
      return QdStringIsNative(static_cast<QdStringRef>(examined));
    case kQdValueTypeCodeName:
      return QdStringIsNative(QdNameGetString(static_cast<QdNameRef>(examined)));
    default:
      return true;
  }
}

// There is no context here, so the change is not reported: neither the environment nor the
// observer hears of it. The case flag has no effect with an empty path.
bool QdVariable::setValue(QdValueRef value) {
  return setValueOnPath(kQdNoPath, false, value);
}

// Afterwards value_ holds an array that can be edited in place. On failure the variable keeps what
// it had.
bool QdVariable::ensureMutableArray() {
  if (isArray()) {
    if (QdArrayIsMutable(value_.payload.arrayRef)) return true;
    QdArrayRef mutable_array;
    if (!QdArrayMutableCopyAndRelease(value_.payload.arrayRef, &mutable_array)) return false;
    // The copy function has already released the old array, so the payload is simply overwritten;
    // going through replaceValue would release it a second time.
    value_.payload.arrayRef = mutable_array;
    return true;
  }
  // Any value that is no array is discarded: with 5 in x, storing under x["a"] leaves an array
  // with the one key "a".
  QdArrayRef fresh;
  if (!QdArrayCreateMutable(&fresh)) return false;
  replaceValue(fresh);
  return true;
}

// Common part of the element stores: copies the value, makes sure there is a mutable array, then
// lets store place the copy under its kind of key.
template <typename Store>
bool QdVariable::storeElementCopy(QdValueRef value, Store store) {
  // The copy is made before the array is touched, because the value may be borrowed from this very
  // variable and ensureMutableArray can release what the variable holds. The local reference is
  // dropped on return, whether or not the store worked.
  QdValueRef copy;
  if (!QdExecCopyValue(value != nullptr ? value : kQdNull, &copy)) return false;
  QdAutoRef<QdValueRef> held(copy);
  return ensureMutableArray() && store(value_.payload.arrayRef, copy);
}

// Stores without reporting; callers that have a context call notifyChanged after it succeeds. A
// null value is stored as kQdNull.
bool QdVariable::setValueOnPath(QdNamePath path, bool case_sensitive, QdValueRef value) {
  clearOwnName();
  if (path.count != 0) {
    return storeElementCopy(value, [&](QdArrayRef array, QdValueRef copy) {
      return QdArrayStoreValueOnPath(array, case_sensitive, path.names, path.count, copy);
    });
  }
  // Storing the immutable text the variable already holds changes nothing: a command that
  // leaves the same word in "it" on every run skips the copy and the release.
  if (value != nullptr && QdExecValueTypeIsRef(value_.type) && value_.payload.valueRef == value &&
      QdValueGetTypeCode(value) == kQdValueTypeCodeString &&
      !QdStringIsMutable(static_cast<QdStringRef>(value)))
    return true;
  // Copied before replaceValue releases the old value, since the two may be the same object. A
  // failed copy leaves the old value in place.
  QdValueRef copy;
  if (!QdExecCopyValue(value != nullptr ? value : kQdNull, &copy)) return false;
  replaceValue(copy);
  return true;
}

bool QdVariable::set(QdExecContext &ctx, QdValueRef value, QdPutMode mode) {
  return setElement(ctx, value, kQdNoPath, mode);
}

// Only "into" is handled and reported here. The before and after modes go to modify, whose helpers
// report the change themselves, so it is not reported twice.
bool QdVariable::setElement(QdExecContext &ctx, QdValueRef value, QdNamePath path, QdPutMode mode) {
  if (mode != kQdPutInto) return modify(ctx, value, path, mode);
  if (!setValueOnPath(path, ctx.getCaseSensitive(), value)) return false;
  notifyChanged(ctx, true);
  return true;
}

bool QdVariable::setExecValueWhole(QdExecContext &ctx, QdExecValue &value, QdPutMode mode) {
  return setExecValue(ctx, value, kQdNoPath, mode);
}

// Takes the value over without copying it, unlike setExecValue, and so has no failure to return. A
// mutable string handed in must have no other holder, because later appends edit it in place.
void QdVariable::takeAnyExecValue(QdExecContext &ctx, QdExecValue &value) {
  if (holdsOwnName_) clearOwnName();
  // A reference typed by its kind already is held as it comes.
  bool typed = value.type > kQdExecValueTypeValueRef && value.type <= kQdExecValueTypeNumberRef &&
               value.payload.valueRef != nullptr;
  // Reached by a reference of the general type, a null reference or no value at all. These go
  // through replaceValue to get a specific type, which the tests for strings, data and arrays
  // elsewhere depend on. Typed references and native payloads are moved as they are.
  if (!typed && (QdExecValueTypeIsRef(value.type) || value.type == kQdExecValueTypeNone)) {
    QdValueRef taken = value.payload.valueRef;
    // Emptied before the store, so that the caller's later release does not free a reference the
    // variable now owns.
    value.type = kQdExecValueTypeNone;
    value.payload.bits = 0;
    // Typed by its kind; the null value leaves the variable empty.
    replaceValue(taken);
    if (value_.type == kQdExecValueTypeNone) QdExecValueRelease(value_);
  } else {
    MoveExecValue(value_, value);
  }
  notifyChanged(ctx, true);
}

// Consumes the value in every mode, on failure as well as success, so the caller has nothing left
// to release.
bool QdVariable::setExecValue(QdExecContext &ctx, QdExecValue &value, QdNamePath path,
                              QdPutMode mode) {
  if (mode != kQdPutInto) return modifyWithExecValue(ctx, value, path, mode);
  if (path.count == 0) {
    clearOwnName();
    if (QdExecValueTypeIsRef(value.type) || value.type == kQdExecValueTypeNone) {
      QdValueRef incoming = value.payload.valueRef;
      // The variable gets a copy of its own; the caller's reference is then released even if the
      // store failed.
      bool stored = setValueOnPath(kQdNoPath, false, incoming != nullptr ? incoming : kQdNull);
      QdExecValueRelease(value);
      if (!stored) return false;
      // The null value of an empty payload leaves the variable empty.
      if (value_.type == kQdExecValueTypeNone) QdExecValueRelease(value_);
    } else {
      // A native payload stays native, so a counter held as a double is never boxed.
      MoveExecValue(value_, value);
    }
  } else {
    bool case_sensitive = ctx.getCaseSensitive();
    return setExecValueElement(ctx, value, [&](QdArrayRef array, QdValueRef copy) {
      return QdArrayStoreValueOnPath(array, case_sensitive, path.names, path.count, copy);
    });
  }
  notifyChanged(ctx, true);
  return true;
}

// Boxes the value and hands it to storeElementCopy. The caller's value is marked empty at the
// start, so each early return leaves it with nothing to release.
template <typename Store>
bool QdVariable::setExecValueElement(QdExecContext &ctx, QdExecValue &value, Store store) {
  QdExecPayload boxed;
  QdExecValueType type = value.type;
  value.type = kQdExecValueTypeNone;
  if (type == kQdExecValueTypeDouble) {
    // A native number (a counter's value, say) is boxed directly, as the conversion boxes it.
    QdNumberRef number;
    if (!QdNumberCreateWithReal(value.payload.doubleValue, &number)) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    // An error already pending stops the store. The number just made has no holder yet, so it must
    // be released here.
    if (ctx.hasError()) {
      QdValueRelease(number);
      return false;
    }
    boxed.valueRef = number;
  } else if (!ctx.convertToType(type, value.payload, kQdExecValueTypeValueRef, boxed)) {
    return false;
  }
  value.payload.bits = 0;
  // Owns the boxed value until return, as storeElementCopy stores its own copy. Conversion comes
  // before clearOwnName, so a value that cannot be converted leaves the variable in its own-name
  // state.
  QdAutoRef<QdValueRef> held(boxed.valueRef);
  clearOwnName();
  if (!storeElementCopy(held, store)) return false;
  notifyChanged(ctx, true);
  return true;
}

bool QdVariable::setExecValueAtNativeKey(QdExecContext &ctx, QdExecValue &value, const char *chars,
                                         uint32_t length, bool just_read) {
  bool case_sensitive = ctx.getCaseSensitive();
  // The caller has just looked this key up, so loading the probe ahead of time would gain nothing.
  if (just_read) {
    return setExecValueElement(ctx, value, [&](QdArrayRef array, QdValueRef copy) {
      return QdArrayStoreValueWithNativeKey(array, case_sensitive, chars, length, copy);
    });
  }
  // The array's probe for the key loads while the value is boxed and copied.
  uint32_t hash =
      QdArrayPrefetchNativeKey(isArray() ? value_.payload.arrayRef : nullptr, chars, length);
  // The hash was taken before the store, which may swap the array for a mutable copy or create a
  // first one. It therefore has to depend on the key's characters alone and not on the array it
  // was asked with.
  return setExecValueElement(ctx, value, [&](QdArrayRef array, QdValueRef copy) {
    return QdArrayStoreValueWithHashedNativeKey(array, case_sensitive, chars, length, hash, copy);
  });
}

// Chooses between bytes and text for a put before or after. Bytes are used only when the value is
// data and the target can hold bytes; any other pairing is joined as text.
bool QdVariable::modify(QdExecContext &ctx, QdValueRef value, QdNamePath path, QdPutMode mode) {
  clearOwnName();
  if (IsDataValue(value) && canHoldBytes(ctx, path))
    return modifyWithData(ctx, static_cast<QdDataRef>(value), path, mode);
  QdAutoRef<QdStringRef> text;
  if (!CopyText(ctx, value, &text)) return false;
  return modifyWithString(ctx, text, path, mode);
}

// Same choice as modify, but consumes the value. Whichever way it goes, the value is released or
// handed to the conversion, so the caller must not use it afterwards.
bool QdVariable::modifyWithExecValue(QdExecContext &ctx, QdExecValue &value, QdNamePath path,
                                     QdPutMode mode) {
  clearOwnName();
  // Text put after or before a whole variable that holds text of its own already edits that
  // text in place, as the general way below ends up doing after converting the value to text.
  if (path.count == 0 && value_.type == kQdExecValueTypeStringRef &&
      QdStringIsMutable(value_.payload.stringRef) &&
      (value.type == kQdExecValueTypeStringRef || value.type == kQdExecValueTypeNameRef)) {
    QdStringRef text = value.type == kQdExecValueTypeStringRef
                           ? value.payload.stringRef
                           : QdNameGetString(value.payload.nameRef);
    bool edited = mode == kQdPutBefore ? QdStringPrepend(value_.payload.stringRef, text)
                                       : QdStringAppend(value_.payload.stringRef, text);
    // Released before the result is looked at, so a failed edit does not leak it.
    QdExecValueRelease(value);
    if (!edited) return false;
    notifyChanged(ctx, true);
    return true;
  }
  // Must be worked out before the value is marked empty below, since it reads both its type and
  // its payload.
  bool bytes = QdExecValueTypeIsRef(value.type) && IsDataValue(value.payload.valueRef) &&
               canHoldBytes(ctx, path);
  QdExecValueType type = value.type;
  value.type = kQdExecValueTypeNone;
  QdExecPayload converted;
  if (!ctx.convertToType(type, value.payload,
                         bytes ? kQdExecValueTypeDataRef : kQdExecValueTypeStringRef, converted)) {
    value.payload.bits = 0;
    // The conversion's error status is cleared, so the failure is told by the return value alone.
    ctx.setStatus(kQdExecStatusNormal);
    return false;
  }
  value.payload.bits = 0;
  QdAutoRef<QdValueRef> held(converted.valueRef);
  return bytes ? modifyWithData(ctx, static_cast<QdDataRef>(held.get()), path, mode)
               : modifyWithString(ctx, static_cast<QdStringRef>(held.get()), path, mode);
}

// Appends characters to a mutable string without making a string object for them. Otherwise the
// general path runs, and its ensureMutableString makes later calls quick: with an immutable "ab",
// adding "c" swaps in a mutable copy and gives "abc", and the next call edits that copy directly.
bool QdVariable::modifyWithNativeChars(QdExecContext &ctx, const char *chars, uint32_t count,
                                       QdPutMode mode) {
  if (value_.type == kQdExecValueTypeStringRef && QdStringIsMutable(value_.payload.stringRef)) {
    clearOwnName();
    bool edited = mode == kQdPutBefore
                      ? QdStringPrependNativeChars(value_.payload.stringRef, chars, count)
                      : QdStringAppendNativeChars(value_.payload.stringRef, chars, count);
    if (!edited) return false;
    notifyChanged(ctx, true);
    return true;
  }
  // Ownership of the new string passes to modifyWithExecValue, so it is not released here.
  QdExecValue value;
  value.type = kQdExecValueTypeStringRef;
  if (!QdStringCreateWithNativeChars(chars, count, &value.payload.stringRef)) return false;
  return modifyWithExecValue(ctx, value, kQdNoPath, mode);
}

// On success value_ holds a mutable string, so callers may use payload.stringRef at once. The own
// name is dropped first and so does not become part of the text.
bool QdVariable::ensureMutableString(QdExecContext &ctx) {
  clearOwnName();
  if (value_.type == kQdExecValueTypeStringRef) {
    if (QdStringIsMutable(value_.payload.stringRef)) return true;
    // As with arrays, the copy function consumes the old string, so its reference is overwritten
    // and not released again.
    QdStringRef mutable_string;
    if (!QdStringMutableCopyAndRelease(value_.payload.stringRef, &mutable_string)) return false;
    value_.payload.stringRef = mutable_string;
    return true;
  }
  // A value that is no string: its text as a fresh mutable string. Out of line so that the
  // common case above, a string already mutable, saves no registers for it.
  auto make_fresh = [this, &ctx]() __attribute__((noinline)) {
    // Stays null when the variable is empty or its value has no text; both then start from an
    // empty string. A number 12 becomes "12", so putting "a" after it gives "12a".
    QdStringRef fresh = nullptr;
    if (value_.type != kQdExecValueTypeNone) {
      QdAutoRef<QdStringRef> text;
      if (CopyText(ctx, getValueRef(), &text)) {
        if (!QdStringMutableCopy(text, &fresh)) return false;
      } else {
        // A value that cannot become text is simply replaced, so the error from the attempt must
        // not stay in the context.
        ctx.setStatus(kQdExecStatusNormal);
      }
    }
    if (fresh == nullptr && !QdStringCreateMutable(0, &fresh)) return false;
    replaceValue(fresh);
    return true;
  };
  return make_fresh();
}

// The counterpart of ensureMutableString for bytes, with the same rules: an empty or unconvertible
// value starts as empty data, and the conversion's error is cleared.
bool QdVariable::ensureMutableData(QdExecContext &ctx) {
  clearOwnName();
  if (value_.type == kQdExecValueTypeDataRef) {
    if (QdDataIsMutable(value_.payload.dataRef)) return true;
    QdDataRef mutable_data;
    if (!QdDataMutableCopyAndRelease(value_.payload.dataRef, &mutable_data)) return false;
    value_.payload.dataRef = mutable_data;
    return true;
  }
  QdDataRef fresh = nullptr;
  if (value_.type != kQdExecValueTypeNone) {
    QdAutoRef<QdDataRef> bytes;
    if (QdExecConvertToData(ctx, getValueRef(), &bytes)) {
      if (!QdDataMutableCopy(bytes, &fresh)) return false;
    } else {
      ctx.setStatus(kQdExecStatusNormal);
    }
  }
  if (fresh == nullptr && !QdDataCreateMutable(0, &fresh)) return false;
  replaceValue(fresh);
  return true;
}

// Edits the whole variable in place, but an element through a copy that is stored back. With "12"
// under a key, putting "3" after it reads "12", builds "123" and stores that. A missing element
// reads as empty, so the edit creates it.
bool QdVariable::modifyWithString(QdExecContext &ctx, QdStringRef text, QdNamePath path,
                                  QdPutMode mode) {
  clearOwnName();
  if (path.count == 0) {
    if (!ensureMutableString(ctx)) return false;
    bool edited = mode == kQdPutBefore ? QdStringPrepend(value_.payload.stringRef, text)
                                       : QdStringAppend(value_.payload.stringRef, text);
    if (!edited) return false;
  } else {
    // The element is only borrowed from the array, so it is copied and not edited where it lies.
    // The read and the store use the same case rule from the context and so reach the same key.
    QdAutoRef<QdStringRef> element, edited;
    if (!CopyText(ctx, peekAt(ctx, path), &element) || !QdStringMutableCopy(element, &edited))
      return false;
    bool done = mode == kQdPutBefore ? QdStringPrepend(edited, text) : QdStringAppend(edited, text);
    if (!done || !setValueOnPath(path, ctx.getCaseSensitive(), edited)) return false;
  }
  notifyChanged(ctx, true);
  return true;
}

// Follows modifyWithString step for step, with the element converted to data before it is copied.
bool QdVariable::modifyWithData(QdExecContext &ctx, QdDataRef bytes, QdNamePath path,
                                QdPutMode mode) {
  clearOwnName();
  if (path.count == 0) {
    if (!ensureMutableData(ctx)) return false;
    bool edited = mode == kQdPutBefore ? QdDataPrepend(value_.payload.dataRef, bytes)
                                       : QdDataAppend(value_.payload.dataRef, bytes);
    if (!edited) return false;
  } else {
    QdAutoRef<QdDataRef> element, edited;
    if (!QdExecConvertToData(ctx, peekAt(ctx, path), &element) ||
        !QdDataMutableCopy(element, &edited))
      return false;
    bool done = mode == kQdPutBefore ? QdDataPrepend(edited, bytes) : QdDataAppend(edited, bytes);
    if (!done || !setValueOnPath(path, ctx.getCaseSensitive(), edited)) return false;
  }
  notifyChanged(ctx, true);
  return true;
}

// Replaces a range of the variable or of one element, as bytes or as text by the same test as
// modify.
bool QdVariable::replaceRange(QdExecContext &ctx, QdValueRef value, QdRange range,
                              QdNamePath path) {
  clearOwnName();
  bool bytes = IsDataValue(value) && canHoldBytes(ctx, path);
  if (path.count == 0) {
    if (bytes) {
      if (!ensureMutableData(ctx) ||
          !QdDataReplace(value_.payload.dataRef, range, static_cast<QdDataRef>(value)))
        return false;
    } else {
      QdAutoRef<QdStringRef> text;
      // The new text is taken before ensureMutableString runs, because the value may be what this
      // variable holds and that call can release it.
      if (!CopyText(ctx, value, &text) || !ensureMutableString(ctx) ||
          !QdStringReplace(value_.payload.stringRef, range, text))
        return false;
    }
  } else {
    // Borrowed, and valid only until setValueOnPath below changes the array; its contents are
    // copied before then.
    QdValueRef element = peekAt(ctx, path);
    QdAutoRef<QdValueRef> edited;
    if (bytes) {
      QdAutoRef<QdDataRef> old_bytes;
      QdDataRef copy;
      if (!QdExecConvertToData(ctx, element, &old_bytes) || !QdDataMutableCopy(old_bytes, &copy))
        return false;
      // Handed to the holder before the edit, so that a failed replace still releases the copy.
      edited.reset(copy);
      if (!QdDataReplace(copy, range, static_cast<QdDataRef>(value))) return false;
    } else {
      QdAutoRef<QdStringRef> text, old_text;
      QdStringRef copy;
      if (!CopyText(ctx, value, &text) || !CopyText(ctx, element, &old_text) ||
          !QdStringMutableCopy(old_text, &copy))
        return false;
      edited.reset(copy);
      if (!QdStringReplace(copy, range, text)) return false;
    }
    if (!setValueOnPath(path, ctx.getCaseSensitive(), edited)) return false;
  }
  notifyChanged(ctx, true);
  return true;
}

// Deletes by replacing the range with an empty value of the matching kind. Empty data keeps
// replaceRange on its byte path; an empty string would turn held data into text.
bool QdVariable::deleteRange(QdExecContext &ctx, QdRange range, QdNamePath path) {
  bool bytes = IsDataValue(peekAt(ctx, path));
  return replaceRange(ctx, bytes ? static_cast<QdValueRef>(kQdEmptyData) : kQdEmptyString, range,
                      path);
}

bool QdVariable::remove(QdExecContext &ctx, QdNamePath path) {
  clearOwnName();
  if (path.count > 0) {
    // An element of something that is no array does not exist, so there is nothing to remove and
    // that counts as success. The variable is not turned into an array.
    if (!isArray()) return true;
    // The comma discards the result of the removal, so a missing key is no failure. Only failing
    // to get a mutable array gives false.
    return ensureMutableArray() &&
           (QdArrayRemoveValueOnPath(value_.payload.arrayRef, ctx.getCaseSensitive(), path.names,
                                     path.count),
            true);
  }
  // No change is reported from here, so reportChange does not run and the process environment has
  // to be updated below.
  QdExecValueRelease(value_);
  if (isEnvironment && NamesEnvironment(name_)) {
    // Changing the process environment is process access, which secure mode can deny.
    if (!QdSecureCheckProcess(ctx.getLine(), ctx.getColumn())) {
      ctx.setStatus(kQdExecStatusError);
      return false;
    }
    char *env_name = nullptr;
    if (CopyEnvironmentName(name_, &env_name)) unsetenv(env_name);
    QdMemoryDeallocate(env_name);
  }
  return true;
}

// The string is made first, so a failure leaves the old value and the own-name state untouched.
// The flag can be cleared directly because replaceValue releases whatever was held, the name
// included. As in setValue, no change is reported.
bool QdVariable::setNativeString(const char *chars, uint32_t count) {
  QdStringRef text;
  if (!QdStringCreateWithNativeChars(chars, count, &text)) return false;
  holdsOwnName_ = false;
  replaceValue(text);
  return true;
}

// The number is kept native and is boxed only if something later asks for a reference. The old
// payload must be released before its storage is reused.
void QdVariable::setDouble(double value) {
  holdsOwnName_ = false;
  QdExecValueRelease(value_);
  value_.type = kQdExecValueTypeDouble;
  value_.payload.doubleValue = value;
}

// Passes a new value on to whatever mirrors this variable: the process environment, or else the
// message box, and then the observer. If secure mode denies the environment change, the status is
// set to error and the observer is not called.
void QdVariable::reportChange(QdExecContext &ctx, bool watches) {
  if (isEnvironment && NamesEnvironment(name_)) {
    if (!QdSecureCheckProcess(ctx.getLine(), ctx.getColumn())) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    QdAutoRef<QdStringRef> text;
    char *env_name = nullptr, *env_value = nullptr;
    // The environment is changed only when value and name both convert; otherwise it keeps its old
    // entry. Both pointers start at null, so the two frees below hold for a chain that stopped
    // early.
    if (CopyText(ctx, getValueRef(), &text) && CopyEnvironmentName(name_, &env_name) &&
        QdStringConvertToUTF8String(text, &env_value))
      setenv(env_name, env_value, 1);
    QdMemoryDeallocate(env_name);
    QdMemoryDeallocate(env_value);
  } else if (isMessageVariable) {
    QdAutoRef<QdStringRef> text;
    if (CopyText(ctx, getValueRef(), &text)) ctx.sendMsgChanged(text);
  }
  if (gVariableObserver != nullptr) gVariableObserver(ctx, this, watches);
}

bool QdVariableCreate(QdNameRef name, QdVariable **r_variable) {
  *r_variable = new QdVariable(name);
  return true;
}

// The constructor turns the null name into the empty name.
bool QdVariableCreateUnnamed(QdVariable **r_variable) {
  return QdVariableCreate(nullptr, r_variable);
}

void QdVariableDestroy(QdVariable *variable) {
  delete variable;
}

bool QdVariableIsEmpty(const QdVariable *variable) {
  return variable->isEmpty();
}

bool QdVariableSetValue(QdVariable *variable, QdValueRef value) {
  return variable->setValue(value);
}

// The global found last: a loop that uses one global, the message box above all, finds it
// without walking the list. Globals leave the list only all at once.
static QdVariable *gLastGlobalFound = nullptr;

// Globals put off until first needed, and the global that was first in the list when they were
// put off: they go in front of it, behind every global made since, as if they had been made
// at that moment.
static void (*gDeferredGlobalsMaker)() = nullptr;
static QdVariable *gDeferredGlobalsPlace = nullptr;

// There is room for one maker only, so one put off earlier is run first and its globals are not
// lost.
void QdVariableDeferGlobals(void (*maker)()) {
  QdVariableMakeDeferredGlobals();
  gDeferredGlobalsMaker = maker;
  gDeferredGlobalsPlace = gGlobalVariables;
}

void QdVariableMakeDeferredGlobals() {
  void (*maker)() = gDeferredGlobalsMaker;
  if (maker == nullptr) return;
  // Cleared before the maker runs: making a "$" global looks it up first, and that lookup would
  // otherwise call back into this function.
  gDeferredGlobalsMaker = nullptr;
  // The globals made since are set aside while the maker puts its own in front of the place,
  // then go back in front of those.
  QdVariable *later = nullptr, *last_later = nullptr;
  if (gGlobalVariables != gDeferredGlobalsPlace) {
    // Say A was first when the maker was put off, and B and C came later, so the list is C, B, A.
    // C and B are set aside, the maker puts $x in front of A, and joining gives C, B, $x, A. The
    // walk ends because the place stays in the list until all globals are destroyed.
    later = last_later = gGlobalVariables;
    while (last_later->next != gDeferredGlobalsPlace) last_later = last_later->next;
    gGlobalVariables = gDeferredGlobalsPlace;
  }
  maker();
  if (later != nullptr) {
    last_later->next = gGlobalVariables;
    gGlobalVariables = later;
  }
}

QdVariable *QdVariableFindGlobal(QdNameRef name) {
  // Compares the name object itself, which costs less than a caseless comparison. A name spelled
  // in another case misses here and is found by the walk below.
  if (gLastGlobalFound != nullptr && gLastGlobalFound->getName() == name) return gLastGlobalFound;
  // Only "$" names are put off, so only they need the deferred globals made first.
  if (gDeferredGlobalsMaker != nullptr) {
    QdStringRef text = QdNameGetString(name);
    if (QdStringGetLength(text) > 0 && QdStringGetCharAtIndex(text, 0) == '$')
      QdVariableMakeDeferredGlobals();
  }
  for (QdVariable *global = gGlobalVariables; global != nullptr; global = global->next) {
    if (QdNameIsEqualToCaseless(global->getName(), name)) {
      // Only a hit is remembered. A failed search leaves the earlier entry, which is still a valid
      // global.
      gLastGlobalFound = global;
      return global;
    }
  }
  return nullptr;
}

QdVariable *QdVariableFindGlobalByCString(const char *name) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithCString(name, &text)) return nullptr;
  // Looks for an existing name and does not create one. If there is none, no global made so far
  // can carry it, so the list need not be walked.
  QdNameRef key = QdNameLookupCaseless(text);
  return key != nullptr ? QdVariableFindGlobal(key) : nullptr;
}

// Returns the existing global when there is one, so repeated calls give the same variable. A new
// one goes to the front of the list, which owns it from then on.
bool QdVariableEnsureGlobal(QdNameRef name, QdVariable **r_variable) {
  QdVariable *global = QdVariableFindGlobal(name);
  if (global == nullptr) {
    global = new QdVariable(name);
    QdStringRef text = QdNameGetString(name);
    // A "$" global starts with the value from the process environment. If there is no such entry,
    // it stays empty.
    if (QdStringGetLength(text) > 0 && QdStringGetCharAtIndex(text, 0) == '$') {
      char *env_name = nullptr;
      const char *env_value = nullptr;
      // The returned text belongs to the environment: it is copied into a string below and must
      // not be freed.
      if (CopyEnvironmentName(name, &env_name)) env_value = getenv(env_name);
      QdStringRef value;
      if (env_value != nullptr &&
          QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(env_value),
                                  static_cast<uint32_t>(strlen(env_value)), kQdStringEncodingUTF8,
                                  false, &value)) {
        global->setValue(value);
        // setValue stored a copy, so the reference made here is released.
        QdValueRelease(value);
      }
      QdMemoryDeallocate(env_name);
      // Set after the first value is stored, and for each "$" name, "$1" included.
      // NamesEnvironment later keeps such arguments from being written to or removed from the
      // environment.
      global->isEnvironment = true;
    }
    global->isGlobal = true;
    global->next = gGlobalVariables;
    gGlobalVariables = global;
  }
  *r_variable = global;
  return true;
}

void QdVariableDestroyGlobals() {
  // This pointer and the deferred place refer to globals about to be deleted, so both are cleared
  // before a later lookup could follow them.
  gLastGlobalFound = nullptr;
  // Globals put off and never needed are never made.
  gDeferredGlobalsMaker = nullptr;
  gDeferredGlobalsPlace = nullptr;
  while (gGlobalVariables != nullptr) {
    QdVariable *global = gGlobalVariables;
    // The head moves on before the delete, because next cannot be read from a deleted global.
    gGlobalVariables = global->next;
    delete global;
  }
}
