// The table of engine services a named-interface library receives in "QdExternalInitialize":
// variable objects and their typed values, arrays, objects by weak handle, messages,
// properties, the wait loop and the running script's context. Every entry answers with a
// status code; none adds a script error.
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/app/app.h"
#include "engine/externals/call_state.h"
#include "engine/externals/external_v2.h"
#include "engine/externals/v2_values.h"
#include "engine/stack/stack.h"

namespace {

using Variable = QdExternalVariableRef;

// The context is read at the moment of the call, so the pair is built anew inside each entry that
// needs it and is not kept from one entry to the next.
QdExternalOptions Options(uint32_t word) {
  return {word, QdExternalCurrentContext()};
}

// Turns the success flag of an engine value call into a status code. A false flag always becomes
// the out-of-memory code, whatever the engine's own reason was, so callers that can name a better
// reason must return it themselves.
uint32_t Made(bool ok) {
  if (ok) return kQdExternalErrorNone;
  // A failed value call may leave an engine error pending. It has to be dropped here, or it would
  // surface later in the script although the library was already told by the status code.
  QdErrorReset();
  return kQdExternalErrorOutOfMemory;
}

// The text must not be null, since strlen reads it at once; the callers test for null first. The
// result goes through Made just for its clean-up, so after false no error is pending and a caller
// may return a status of its own choice.
bool MakeUtf8(const char *text, QdStringRef *r_string) {
  return Made(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text), strlen(text),
                                      kQdStringEncodingUTF8, false, r_string)) ==
         kQdExternalErrorNone;
}

// ---- Main-thread requests ----

struct Request {
  // Filled in by RunOnMainThread on the calling thread and read by RunRequest when the
  // notification is delivered, which can be after RunOnMainThread has returned. That is why the
  // pair lives on the heap.
  QdExternalRunCallback callback;
  void *context;
};

// Takes ownership of the request first, so it is freed whether the callback runs or the
// notification was cancelled. A cancelled request never reaches the library's callback.
void RunRequest(void *user_data, bool cancelled) {
  std::unique_ptr<Request> request(static_cast<Request *>(user_data));
  if (!cancelled) request->callback(request->context);
}

// Runs the callback directly or queues it. Either "now" flag calls it in place on the engine
// thread and queues it with waiting elsewhere. Without them at least one of NoWait and Unsafe must
// be given: NoWait alone queues with wait false and safe true, Unsafe alone with wait true and
// safe false, both together with both false.
uint32_t RunOnMainThread(QdExternalRunCallback callback, void *context, uint32_t options) {
  if (callback == nullptr) return kQdExternalErrorNoValue;
  const bool now = (options & (kQdExternalRunNow | kQdExternalRunNowToo)) != 0;
  if (now) {
    // The "now" flags may be combined with each other but with no other bit, so a mixed word is
    // refused before anything runs.
    if ((options & ~uint32_t(kQdExternalRunNow | kQdExternalRunNowToo)) != 0)
      return kQdExternalErrorNotImplemented;
    // Engine objects may only be touched on the engine thread: a request from another
    // thread waits there for its turn instead.
    if (QdNotifyIsEngineThread()) {
      callback(context);
      return kQdExternalErrorNone;
    }
    // From here on only the "now" variable describes the request: it forces wait to true and safe
    // to false below.
    options = 0;
  } else if ((options & (kQdExternalRunNoWait | kQdExternalRunUnsafe)) == 0) {
    return kQdExternalErrorNotImplemented;
  }
  const bool wait = (options & kQdExternalRunNoWait) == 0 || now;
  const bool safe = (options & kQdExternalRunUnsafe) == 0 && !now;
  auto *request = new Request{callback, context};
  // A successful push hands the request over to RunRequest, which deletes it. With waiting it may
  // already be gone when the push returns, so it must not be read afterwards; only a failed push
  // leaves it to be deleted here.
  if (QdNotifyPush(RunRequest, request, wait, safe, true)) return kQdExternalErrorNone;
  delete request;
  return kQdExternalErrorOutOfMemory;
}

// ---- Variables ----

uint32_t VariableCreate(Variable *r_variable) {
  if (r_variable == nullptr) return kQdExternalErrorNoVariable;
  *r_variable = QdExternalVariableCreateTemporary();
  return kQdExternalErrorNone;
}

// Adds a reference that the library must give back through VariableRelease. A null variable is
// answered with a status and is not passed on.
uint32_t VariableRetain(Variable variable) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  QdExternalVariableRetain(variable);
  return kQdExternalErrorNone;
}

uint32_t VariableRelease(Variable variable) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  QdExternalVariableRelease(variable);
  return kQdExternalErrorNone;
}

// The query decides how wide the answer is: the yes-or-no queries write one byte, the format and
// the retain count write a 32-bit number. The library must supply room to match, because r_value
// carries no type.
uint32_t VariableQuery(Variable variable, uint32_t query, void *r_value) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  if (r_value == nullptr) return kQdExternalErrorNoValue;
  QdValueRef value = variable->getValueRef();
  // A variable without a value counts as empty, and empty in turn counts as both an array and a
  // sequence below. A cleared variable therefore answers 1 to IsAnArray, IsASequence and IsEmpty
  // alike.
  const bool empty = value == nullptr || QdValueIsEmpty(value);
  const bool array = value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
  auto *byte = static_cast<uint8_t *>(r_value);
  switch (query) {
    case kQdExternalVariableIsTemporary:
      *byte = variable->isTemporary();
      return kQdExternalErrorNone;
    case kQdExternalVariableIsTransient:
      *byte = variable->isTransient();
      return kQdExternalErrorNone;
    case kQdExternalVariableFormat: {
      uint32_t kind = 0;
      // A missing value is looked up as the null type, so it gets kind 1 like text, names,
      // booleans and data. A type not listed keeps kind 0, and the query still succeeds.
      switch (value != nullptr ? QdValueGetTypeCode(value) : kQdValueTypeCodeNull) {
        case kQdValueTypeCodeNumber:
          kind = 2;
          break;
        case kQdValueTypeCodeArray:
          kind = 4;
          break;
        case kQdValueTypeCodeNull:
        case kQdValueTypeCodeBoolean:
        case kQdValueTypeCodeName:
        case kQdValueTypeCodeString:
        case kQdValueTypeCodeData:
          kind = 1;
          break;
        default:
          break;
      }
      *static_cast<uint32_t *>(r_value) = kind;
      return kQdExternalErrorNone;
    }
    // Only temporary variables report their reference count; for the others the answer is 0, which
    // does not mean that the variable is gone.
    case kQdExternalVariableRetainCount:
      *static_cast<uint32_t *>(r_value) = variable->isTemporary() ? variable->references : 0;
      return kQdExternalErrorNone;
    case kQdExternalVariableIsAnArray:
      *byte = array || empty;
      return kQdExternalErrorNone;
    case kQdExternalVariableIsASequence:
      *byte = empty || (array && QdArrayIsSequence(QdArrayRef(value)));
      return kQdExternalErrorNone;
    case kQdExternalVariableIsEmpty:
      *byte = empty;
      return kQdExternalErrorNone;
    default:
      return kQdExternalErrorInvalidVariableQuery;
  }
}

// Clearing stores the empty string rather than taking the value away, so a later fetch or count
// finds an empty value instead of answering that there is none.
uint32_t VariableClear(Variable variable) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  return Made(variable->setValue(kQdEmptyString));
}

uint32_t VariableExchange(Variable a, Variable b) {
  if (a == nullptr || b == nullptr) return kQdExternalErrorNoVariable;
  // Both values are held before either variable is written. The first setValue replaces what a
  // held, and without the extra reference that value might not survive until it is stored in b.
  QdAutoRef<QdValueRef> first = QdAutoRef<QdValueRef>::Retained(a->getValueRef());
  QdAutoRef<QdValueRef> second = QdAutoRef<QdValueRef>::Retained(b->getValueRef());
  if (first.get() == nullptr || second.get() == nullptr) return kQdExternalErrorNoValue;
  return Made(a->setValue(second) && b->setValue(first));
}

// Stores a copy of another variable's value or a value made from C data. For the variable type the
// pointer is the source variable itself, not the address of one, and it is dealt with before
// QdExternalMakeValue sees the options. A failed conversion returns before setValue, so the
// variable keeps its old value.
uint32_t VariableStore(Variable variable, uint32_t options, const void *value) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  if (value == nullptr) return kQdExternalErrorNoValue;
  if ((options & kQdExternalTypeMask) == kQdExternalTypeVariable) {
    QdValueRef source = static_cast<Variable>(const_cast<void *>(value))->getValueRef();
    if (source == nullptr) return kQdExternalErrorNoValue;
    return Made(variable->setValue(source));
  }
  QdAutoRef<QdValueRef> made;
  const uint32_t status = QdExternalMakeValue(Options(options), value, &made);
  if (status != kQdExternalErrorNone) return status;
  return Made(variable->setValue(made));
}

// The counterpart of VariableStore. For the variable type r_value is the destination variable,
// which must exist already; for the other types it is the memory the converted value is written
// to.
uint32_t VariableFetch(Variable variable, uint32_t options, void *r_value) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  if (r_value == nullptr) return kQdExternalErrorNoValue;
  QdValueRef value = variable->getValueRef();
  if ((options & kQdExternalTypeMask) == kQdExternalTypeVariable) {
    if (value == nullptr) return kQdExternalErrorNoValue;
    return Made(static_cast<Variable>(r_value)->setValue(value));
  }
  // A missing value is an error for an ordinary variable, but for a transient one null is passed
  // on to the conversion, which decides the answer.
  if (value == nullptr && !variable->isTransient()) return kQdExternalErrorNoValue;
  // The buffer slot is a field of the variable, so what is put there outlasts this call. WriteKey
  // passes no slot, and WriteDelimiter passes a local one that starts out null.
  return QdExternalFetchValue(value, Options(options), r_value, &variable->nativeBuffer);
}

uint32_t VariableAppend(Variable variable, uint32_t options, const void *value) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  if (value == nullptr) return kQdExternalErrorNoValue;
  // One set of options serves both conversions, so the old text and the added text are formed
  // under the same settings.
  QdExternalOptions context = Options(options);
  QdAutoRef<QdStringRef> current, added, joined;
  // Both texts are complete before the variable is written, so a variable can be appended to
  // itself: one that holds "ab" reads "ab" twice and ends as "abab". A failure on the way leaves
  // it unchanged.
  uint32_t status = QdExternalValueToString(variable->getValueRef(), context, &current);
  if (status != kQdExternalErrorNone) return status;
  if ((options & kQdExternalTypeMask) == kQdExternalTypeVariable)
    status = QdExternalValueToString(
        static_cast<Variable>(const_cast<void *>(value))->getValueRef(), context, &added);
  else
    status = QdExternalMakeText(context, value, &added);
  if (status != kQdExternalErrorNone) return status;
  if (!QdStringCreateWithStrings(&joined, current, added)) return Made(false);
  return Made(variable->setValue(joined));
}

// Fills the slots of the table that offer no service. It reads no arguments and writes nothing, so
// a library that calls such a slot gets just the status.
uint32_t NotSupported() {
  return kQdExternalErrorNotImplemented;
}

// ---- Arrays ----

uint32_t CountElements(Variable variable, uint32_t *r_count) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  QdValueRef value = variable->getValueRef();
  if (value == nullptr) return kQdExternalErrorNoValue;
  if (r_count == nullptr) return kQdExternalErrorNoValue;
  // An empty value counts as an array with no elements, as in VariableQuery, so a fresh or cleared
  // variable gives 0. Other values that are not arrays are an error and leave the count unwritten.
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) {
    *r_count = QdArrayGetCount(QdArrayRef(value));
  } else if (QdValueIsEmpty(value)) {
    *r_count = 0;
  } else {
    return kQdExternalErrorNotAnArray;
  }
  return kQdExternalErrorNone;
}

// The key as the key type asks: a new C string, a number or a variable.
uint32_t WriteKey(QdNameRef key, QdExternalOptions options, void *r_key) {
  QdStringRef text = QdNameGetString(key);
  switch (options.word & kQdExternalTypeMask) {
    case kQdExternalTypeVariable:
      // Here r_key is an existing variable that takes the key, whereas the C string types below
      // treat r_key as the address of a pointer to fill in.
      return Made(static_cast<Variable>(r_key)->setValue(key));
    case kQdExternalTypeBoolean:
    case kQdExternalTypeInteger:
    case kQdExternalTypeCardinal:
    case kQdExternalTypeReal:
      // The key's text is converted as a value would be, so a key "12" can be asked for as an
      // integer. Number and boolean results need no text buffer, hence the null slot.
      return QdExternalFetchValue(text, options, r_key, nullptr);
    case kQdExternalTypeNativeString:
    case kQdExternalTypeNativeCString:
    case kQdExternalTypeUTF8CString: {
      char *chars = nullptr;
      uint32_t count = 0;
      const bool utf8 = (options.word & kQdExternalTypeMask) == kQdExternalTypeUTF8CString;
      // The characters are newly made for this call and no pointer to them is kept here, so they
      // pass to the library. The native string form also hands over the length; the two C string
      // forms give just the pointer.
      if (!(utf8 ? QdStringConvertToUTF8(text, &chars, &count)
                 : QdStringNormalizeAndConvertToNative(text, &chars, &count)))
        return Made(false);
      if ((options.word & kQdExternalTypeMask) == kQdExternalTypeNativeString) {
        auto *out = static_cast<QdExternalString *>(r_key);
        out->buffer = chars;
        out->length = count;
      } else {
        *static_cast<char **>(r_key) = chars;
      }
      return kQdExternalErrorNone;
    }
    default:
      return kQdExternalErrorBadType;
  }
}

uint32_t Iterate(Variable variable, uintptr_t *iterator, uint32_t options, void *r_key,
                 Variable *r_element) {
  // Each call takes one step through the array, with the position kept in the library's iterator
  // between calls. The array is read from the variable anew each time, so the variable should not
  // be changed while a walk is under way.
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  if (iterator == nullptr) return kQdExternalErrorNoIterator;
  QdValueRef value = variable->getValueRef();
  if (value == nullptr) return kQdExternalErrorNoValue;
  if (QdValueGetTypeCode(value) != kQdValueTypeCodeArray) {
    *iterator = 0;
    // An empty value is a walk that ends at once: the iterator is 0 and the status is success.
    // Other values that are not arrays set the iterator to 0 too, but answer with an error.
    return QdValueIsEmpty(value) ? kQdExternalErrorNone : kQdExternalErrorNotAnArray;
  }
  // Without a place for the key no step is taken and the iterator stays as it is. Asking for the
  // element alone is an error.
  if (r_key == nullptr) return r_element != nullptr ? kQdExternalErrorNoVariable : 0;
  QdNameRef key = nullptr;
  QdValueRef element = nullptr;
  // The end of the array gives the same status as a successful step, and the key and element are
  // left unwritten, so the status alone does not tell the library that the walk is over.
  if (!QdArrayIterate(QdArrayRef(value), iterator, &key, &element)) return kQdExternalErrorNone;
  if (r_element != nullptr) *r_element = QdExternalVariableCreateTemporary(element);
  return WriteKey(key, Options(options), r_key);
}

// The key of an element lookup or removal as a name; 8 for key types other than C strings.
uint32_t KeyName(uint32_t options, const void *key, QdNameRef *r_name) {
  // Numbers and variables are refused as keys here, although WriteKey can hand keys out in those
  // forms. A key read as an integer must be turned into text before it can be used for a lookup.
  const uint32_t type = options & kQdExternalTypeMask;
  if (type != kQdExternalTypeNativeCString && type != kQdExternalTypeUTF8CString)
    return kQdExternalErrorBadType;
  // The key argument is the address of a char pointer, not the text itself, so there are two nulls
  // to catch: the address and the pointer stored there.
  const char *text = key != nullptr ? *static_cast<const char *const *>(key) : nullptr;
  if (text == nullptr) return kQdExternalErrorNoValue;
  QdAutoRef<QdStringRef> string;
  bool ok = type == kQdExternalTypeUTF8CString
                ? MakeUtf8(text, &string)
                : QdStringCreateWithNativeChars(text, strlen(text), &string);
  if (!ok) return Made(false);
  return Made(QdNameCreate(string, r_name));
}

uint32_t RemoveElement(Variable variable, uint32_t options, const void *key) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  QdValueRef value = variable->getValueRef();
  if (value == nullptr) return kQdExternalErrorNoValue;
  if (QdValueGetTypeCode(value) != kQdValueTypeCodeArray) return kQdExternalErrorNotAnArray;
  QdAutoRef<QdNameRef> name;
  uint32_t status = KeyName(options, key, &name);
  if (status != kQdExternalErrorNone) return status;
  QdAutoRef<QdArrayRef> copy;
  // The variable's array may be shared with other holders, so the element is removed from a
  // mutable copy, which then replaces the value. If the copy or the removal fails, the variable
  // still has its old array.
  if (!QdArrayMutableCopy(QdArrayRef(value), &copy)) return Made(false);
  if (!QdArrayRemoveValue(copy, QdExternalCaseSensitive(Options(options)), name)) {
    QdErrorReset();
    return kQdExternalErrorAborted;
  }
  return Made(variable->setValue(copy));
}

uint32_t LookupElement(Variable variable, uint32_t options, const void *key, bool create,
                       Variable *r_element) {
  if (variable == nullptr) return kQdExternalErrorNoVariable;
  QdValueRef value = variable->getValueRef();
  if (value == nullptr) return kQdExternalErrorNoValue;
  if (r_element == nullptr) return kQdExternalErrorNoValue;
  QdAutoRef<QdArrayRef> array;
  // From here one reference stands for the array to search, whether it is the variable's own or
  // the empty array that an empty variable starts from when an element is to be created.
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) {
    array = QdAutoRef<QdArrayRef>::Retained(QdArrayRef(value));
  } else if (!QdValueIsEmpty(value)) {
    // Just an empty value may turn into an array. Text or a number is refused even with create
    // set, so a lookup cannot wipe out such a value.
    return kQdExternalErrorNotAnArray;
  } else if (!create) {
    *r_element = nullptr;
    // A missing element is no error: the status is success and the element is null, so the library
    // must test the pointer. For an empty variable this answer comes before the key is read, so a
    // bad key type goes unreported here.
    return kQdExternalErrorNone;
  } else {
    array = QdAutoRef<QdArrayRef>::Retained(kQdEmptyArray);
  }
  QdAutoRef<QdNameRef> name;
  uint32_t status = KeyName(options, key, &name);
  if (status != kQdExternalErrorNone) return status;
  const bool case_sensitive = QdExternalCaseSensitive(Options(options));
  QdValueRef element = nullptr;
  if (QdArrayFetchValue(array, case_sensitive, name, &element)) {
    *r_element = QdExternalVariableCreateTemporary(element);
    return kQdExternalErrorNone;
  }
  if (!create) {
    *r_element = nullptr;
    return kQdExternalErrorNone;
  }
  QdAutoRef<QdArrayRef> grown;
  // The three steps run in order and stop at the first failure, with setValue last, so a failed
  // copy or store leaves the variable untouched. For an empty variable and the key "a", the
  // variable ends as an array whose one element "a" is the empty string.
  if (!QdArrayMutableCopy(array, &grown) ||
      !QdArrayStoreValue(grown, case_sensitive, name, kQdEmptyString) || !variable->setValue(grown))
    return Made(false);
  *r_element = QdExternalVariableCreateTemporary();
  return kQdExternalErrorNone;
}

// ---- Objects ----

QdObjectProxy *Proxy(QdExternalObjectRef object) {
  // The library's object reference is the proxy pointer under another type. The proxy can outlast
  // its object, so entries that need the object fetch it through QdObjectProxyGetObject and test
  // for null each time.
  return reinterpret_cast<QdObjectProxy *>(object);
}

// The local handle lets go of the proxy when this function returns, so a reference is added for
// the library first. The library owes one ObjectRelease for each object handed out this way.
uint32_t GiveHandle(QdObject *object, QdExternalObjectRef *r_object) {
  QdObjectHandle handle(object);
  QdObjectProxy *proxy = handle.getProxy();
  if (proxy == nullptr) return kQdExternalErrorOutOfMemory;
  QdObjectProxyRetain(proxy);
  *r_object = reinterpret_cast<QdExternalObjectRef>(proxy);
  return kQdExternalErrorNone;
}

uint32_t ObjectResolve(const char *chunk, QdExternalObjectRef *r_object) {
  if (chunk == nullptr) return kQdExternalErrorNoObjectChunk;
  // With nowhere to put the object the chunk is not resolved at all, so success here says nothing
  // about whether it names an existing object.
  if (r_object == nullptr) return kQdExternalErrorNone;
  QdAutoRef<QdStringRef> text;
  if (!MakeUtf8(chunk, &text)) return kQdExternalErrorOutOfMemory;
  QdObjectPtr found;
  const uint32_t status = QdExternalResolveChunk(text, &found);
  if (status != kQdExternalErrorNone) return status;
  return GiveHandle(found.object, r_object);
}

uint32_t ObjectExists(QdExternalObjectRef object, bool *r_exists) {
  if (object == nullptr) return kQdExternalErrorNoObject;
  // A deleted object is a normal answer, false with a success status; only a null reference is an
  // error.
  if (r_exists != nullptr) *r_exists = QdObjectProxyIsValid(Proxy(object));
  return kQdExternalErrorNone;
}

uint32_t ObjectRetain(QdExternalObjectRef object) {
  if (object == nullptr) return kQdExternalErrorNoObject;
  QdObjectProxyRetain(Proxy(object));
  return kQdExternalErrorNone;
}

// Gives up the library's reference to the proxy, from GiveHandle or ObjectRetain. The object
// itself is not deleted by this.
uint32_t ObjectRelease(QdExternalObjectRef object) {
  if (object == nullptr) return kQdExternalErrorNoObject;
  QdObjectProxyRelease(Proxy(object));
  return kQdExternalErrorNone;
}

// A parameter chain made of the variables' values, freed with it.
struct Parameters {
  // The vector owns the parameters while their next pointers link them without owning. Growing the
  // vector moves the unique_ptrs but not the parameters they point to, so links already set stay
  // valid.
  std::vector<std::unique_ptr<QdParameter>> chain;
  QdParameter *first() { return chain.empty() ? nullptr : chain.front().get(); }
};

uint32_t ObjectDispatch(QdExternalObjectRef object, uint32_t type, const char *message,
                        Variable *arguments, uint32_t count, uint32_t *r_status) {
  // The status code tells whether the message could be sent; what the handlers made of it goes to
  // r_status. A handler that fails with a script error therefore still gives a success code here.
  if (object == nullptr) return kQdExternalErrorNoObject;
  if (message == nullptr) return kQdExternalErrorNoObjectMessage;
  if (arguments == nullptr && count != 0) return kQdExternalErrorNoObjectArguments;
  QdObject *target = QdObjectProxyGetObject(Proxy(object));
  if (target == nullptr) return kQdExternalErrorObjectDoesNotExist;
  Parameters parameters;
  for (uint32_t i = 0; i < count; ++i) {
    auto parameter = std::make_unique<QdParameter>();
    // A null argument, or a variable without a value, is sent as the empty string, so the
    // parameters keep their positions: with the second of three missing, the handler still gets
    // the third as its third.
    QdValueRef value = arguments[i] != nullptr ? arguments[i]->getValueRef() : nullptr;
    parameter->setValue(value != nullptr ? value : kQdEmptyString);
    if (!parameters.chain.empty()) parameters.chain.back()->next = parameter.get();
    parameters.chain.push_back(std::move(parameter));
  }
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdNameRef> name;
  if (!MakeUtf8(message, &text) || !QdNameCreate(text, &name)) return Made(false);
  const QdHandlerType kind = type != 0 ? kQdHandlerTypeFunction : kQdHandlerTypeMessage;
  // The front scripts run before the target and may delete it. The handle notices that, while the
  // plain target pointer would not, so it is checked before the pointer is used again.
  QdObjectHandle held(target);
  QdExecStatus status = QdFrontScriptsHandleMessage(kind, name, parameters.first());
  // The target is asked only if the front scripts let the message go on. If they stopped it, or
  // the target is gone, the status of the front scripts is the one reported.
  if (QdMessageStatusGoesOn(status) && held.isValid())
    status =
        QdMessageStatusAfter(status, target->handleMessage(kind, name, parameters.first(), target));
  if (r_status != nullptr) {
    switch (status) {
      // A normal end with an abort pending is reported as an exit, so that the library can stop
      // its own work too instead of taking the message as simply handled.
      case kQdExecStatusNormal:
        *r_status = QdExecAbortPending() ? kQdExternalDispatchExit : kQdExternalDispatchHandled;
        break;
      case kQdExecStatusNotHandled:
        *r_status = kQdExternalDispatchNotHandled;
        break;
      case kQdExecStatusPass:
        *r_status = kQdExternalDispatchPassed;
        break;
      case kQdExecStatusError:
        *r_status = kQdExternalDispatchError;
        break;
      default:
        break;
    }
  }
  return kQdExternalErrorNone;
}

// ---- Waiting ----

uint32_t Wait(uint32_t options) {
  // Without a screen there is nothing to wait on and the call returns at once. Just the lowest bit
  // of the options is passed on. The status is success however the wait ended, so a library
  // waiting for something must test its own condition again.
  if (gScreen != nullptr) gScreen->wait(60.0, (options & 1) != 0, true);
  return kQdExternalErrorNone;
}

uint32_t BreakWait() {
  QdNotifyWake();
  return kQdExternalErrorNone;
}

// ---- Properties ----

constexpr uint32_t kCustomPropertyId = 361;

// The property keyword the whole text names, else the custom-property id.
uint32_t PropertyId(QdStringRef name) {
  QdScriptPoint point;
  point.initFromString(name);
  QdTokenClass token;
  const QdKeywordEntry *row = nullptr;
  if (point.next(token) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableFactors, row) != kQdParseStatusNormal || row == nullptr ||
      row->type != kQdSymbolTypeProperty)
    return kCustomPropertyId;
  // The name must end after the keyword. A property keyword followed by a second word falls back
  // to the custom-property id, so the full text is used as a custom name instead of being cut to
  // its first word.
  const QdParseStatus rest = point.next(token);
  if (rest != kQdParseStatusEndOfFile && rest != kQdParseStatusEndOfLine) return kCustomPropertyId;
  return row->which;
}

// Shared by ObjectGet and ObjectSet, which differ in the last argument alone. The variable is the
// source when setting and the destination when getting, so it is required both ways.
uint32_t Property(QdExternalObjectRef object, const char *name, const char *key, Variable value,
                  bool set) {
  if (object == nullptr) return kQdExternalErrorNoObject;
  if (name == nullptr) return kQdExternalErrorNoPropertyName;
  if (value == nullptr) return kQdExternalErrorNoPropertyValue;
  QdObject *target = QdObjectProxyGetObject(Proxy(object));
  if (target == nullptr) return kQdExternalErrorObjectDoesNotExist;
  QdAutoRef<QdStringRef> name_text, key_text;
  QdAutoRef<QdNameRef> property, index;
  if (!MakeUtf8(name, &name_text) || !QdNameCreate(name_text, &property) ||
      (key != nullptr && (!MakeUtf8(key, &key_text) || !QdNameCreate(key_text, &index))))
    return Made(false);
  // The access runs in a context of its own, built on the target. Its status is read below to
  // choose the code, and a failure does not put the calling script's context into an error state.
  QdExecContext ctx(target, nullptr, nullptr);
  const uint32_t id = PropertyId(name_text);
  const bool custom = id == kCustomPropertyId;
  // A custom property with a key names the set and the property; without one the object's
  // current set holds it.
  QdNameRef set_name = custom && key != nullptr ? property.get() : target->getPropertySetName();
  QdNameRef property_name = custom && key != nullptr ? index.get() : property.get();
  QdExecValue given, result;
  bool ok;
  if (set) {
    given.type = kQdExecValueTypeValueRef;
    // The value is retained because QdExecValueRelease gives up a reference after the call, and
    // the variable must keep its own. A variable without a value sets the property to the empty
    // string.
    given.payload.valueRef =
        QdValueRetain(value->getValueRef() != nullptr ? value->getValueRef() : kQdEmptyString);
    ok = custom ? target->setCustomProperty(&ctx, set_name, property_name, 0, &given)
                : target->setProperty(&ctx, 0, id, index.get(), false, given);
    QdExecValueRelease(given);
  } else {
    ok = custom ? target->getCustomProperty(&ctx, set_name, property_name, 0, &result)
                : target->getProperty(&ctx, 0, id, index.get(), false, &result);
  }
  if (!ok) {
    QdExecValueRelease(result);
    // An exit from all handlers during the access, for instance from a script run by it, is told
    // apart from an ordinary failure, so the library can stop rather than carry on.
    return ctx.getStatus() == kQdExecStatusExitAll ? kQdExternalErrorExited
                                                   : kQdExternalErrorAborted;
  }
  if (set) return kQdExternalErrorNone;
  QdExecPayload payload;
  // Properties come back in various types, while a variable holds a value reference, so the result
  // is converted first. The destination variable is written last and keeps its old value if the
  // conversion fails.
  if (!ctx.convertToType(result.type, result.payload, kQdExecValueTypeValueRef, payload) ||
      ctx.hasError())
    return kQdExternalErrorOutOfMemory;
  QdAutoRef<QdValueRef> got(payload.valueRef);
  return Made(value->setValue(got));
}

uint32_t ObjectGet(QdExternalObjectRef object, uint32_t, const char *name, const char *key,
                   Variable value) {
  return Property(object, name, key, value, false);
}

uint32_t ObjectSet(QdExternalObjectRef object, uint32_t, const char *name, const char *key,
                   Variable value) {
  return Property(object, name, key, value, true);
}

uint32_t InterfaceQuery(uint32_t query, double *r_value) {
  if (query != 2) return kQdExternalErrorInvalidInterfaceQuery;
  // Screen pixels per logical pixel come from the display; without one they are the same.
  auto *screen = dynamic_cast<QdUiScreen *>(gScreen);
  const double scale = screen != nullptr ? screen->getPixelScale() : 1.0;
  // The answer is the inverse of the display's scale: a scale of 2 gives 0.5, and no display gives
  // 1. A null pointer is accepted and just tests that the query is known.
  if (r_value != nullptr) *r_value = 1.0 / scale;
  return kQdExternalErrorNone;
}

// Redraws a control, all of it or the rectangle {left, top, right, bottom} taken from its
// top-left corner; other objects are left as they are.
uint32_t ObjectUpdate(QdExternalObjectRef object, uint32_t options, const int32_t *rect) {
  if (object == nullptr) return kQdExternalErrorNoObject;
  QdObject *target = QdObjectProxyGetObject(Proxy(object));
  if (target == nullptr) return kQdExternalErrorObjectDoesNotExist;
  // The cast to QdControl below depends on this test: types up to kQdChunkTypeMarked are not
  // treated as controls. They answer success, since there is nothing of theirs to redraw.
  if (target->getChunkType() <= kQdChunkTypeMarked) return kQdExternalErrorNone;
  auto *control = static_cast<QdControl *>(target);
  if ((options & 1) == 0) {
    control->layerRedrawAll();
    return kQdExternalErrorNone;
  }
  if (rect == nullptr) return kQdExternalErrorNoValue;
  auto coordinate = [](int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
  auto extent = [](int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, UINT16_MAX)); };
  // The sums are made in 64 bits so that large values from the library cannot overflow before they
  // are clamped to the 16-bit rectangle. A control at 100, 50 with {10, 5, 40, 25} redraws from
  // 110, 55 with width 30 and height 20; a right edge left of the left one gives width 0.
  const int64_t left = int64_t(control->rect.x) + rect[0], top = int64_t(control->rect.y) + rect[1];
  control->layerRedrawRect(QdRectangle{coordinate(left), coordinate(top),
                                       extent(int64_t(rect[2]) - rect[0]),
                                       extent(int64_t(rect[3]) - rect[1])});
  return kQdExternalErrorNone;
}

// ---- Script and context ----

uint32_t Evaluate(const char *expression, uint32_t, void *, uint32_t, Variable result) {
  // The expression runs in the context of the script that called the library, so it sees that
  // script's settings. With no script running there is nothing to evaluate in, and the call is
  // answered as aborted.
  QdExecContext *ctx = QdExternalCurrentContext();
  if (result == nullptr) return kQdExternalErrorNoVariable;
  QdAutoRef<QdStringRef> text;
  if (ctx == nullptr || expression == nullptr || !MakeUtf8(expression, &text))
    return kQdExternalErrorAborted;
  QdAutoRef<QdValueRef> value;
  QdExecEvalStringAsValue(*ctx, text, &value);
  if (ctx->getStatus() == kQdExecStatusError) {
    // The error is reported by the status code, so the context is set back to normal; otherwise
    // the calling script would stop as well. Statuses other than an error are left in the context.
    ctx->setStatus(kQdExecStatusNormal);
    return kQdExternalErrorAborted;
  }
  return Made(result->setValue(value.get() != nullptr ? value.get() : kQdEmptyString));
}

uint32_t Execute(const char *statements, uint32_t, void *, uint32_t) {
  QdExecContext *ctx = QdExternalCurrentContext();
  QdAutoRef<QdStringRef> text;
  if (ctx == nullptr || statements == nullptr || !MakeUtf8(statements, &text))
    return kQdExternalErrorAborted;
  // Runs in the calling script's context, as Evaluate does, and clears an error in the same way,
  // but gives no value back.
  QdExecDoScript(*ctx, text, 0, 0);
  if (ctx->getStatus() == kQdExecStatusError) {
    ctx->setStatus(kQdExecStatusNormal);
    return kQdExternalErrorAborted;
  }
  return kQdExternalErrorNone;
}

// The native forms hand the library a new string of its own, not a shared buffer.
uint32_t WriteDelimiter(QdStringRef delimiter, uint32_t options, void *r_value) {
  const uint32_t type = options & kQdExternalTypeMask;
  // Delimiters are handed out as text only. The comparison relies on the order of the type
  // constants: those below kQdExternalTypeNativeString are refused, so a new text type must not be
  // placed under it.
  if (type < kQdExternalTypeNativeString || !QdExternalIsKnownType(options))
    return kQdExternalErrorBadType;
  char *handed = nullptr;
  return QdExternalFetchValue(delimiter, {options, nullptr}, r_value, &handed);
}

// The query decides what r_value points to: a byte for the flags, an object reference for objects,
// a variable for the result and it, or the form named in the options for delimiters. Objects come
// with a reference that the library must release.
uint32_t ContextQuery(uint32_t query, uint32_t options, void *r_value) {
  if (r_value == nullptr) return kQdExternalErrorNoValue;
  QdExecContext *ctx = QdExternalCurrentContext();
  // With no script running, the flags and delimiters are answered from a fresh context, so these
  // queries succeed with default settings instead of failing.
  QdExecContext defaults(nullptr, nullptr, nullptr);
  const QdExecContext &settings = ctx != nullptr ? *ctx : defaults;
  auto *byte = static_cast<uint8_t *>(r_value);
  auto *handle = static_cast<QdExternalObjectRef *>(r_value);
  switch (query) {
    case kQdExternalContextMe:
      if (ctx == nullptr || ctx->getObject() == nullptr) return kQdExternalErrorOutOfMemory;
      return GiveHandle(ctx->getObject(), handle);
    case kQdExternalContextTarget:
      // The target may have been deleted since the message was sent, so the handle is tested
      // before its object is handed out.
      if (!gTarget.getHandle().isValid()) return kQdExternalErrorNoObject;
      return GiveHandle(gTarget.getHandle().get(), handle);
    case kQdExternalContextResult:
      *static_cast<Variable *>(r_value) = QdExternalGetResultVariable();
      return kQdExternalErrorNone;
    case kQdExternalContextIt:
      *static_cast<Variable *>(r_value) = QdExternalGetItVariable();
      return kQdExternalErrorNone;
    case kQdExternalContextCaseSensitive:
      *byte = settings.getCaseSensitive();
      return kQdExternalErrorNone;
    case kQdExternalContextConvertOctals:
      *byte = settings.getConvertOctals();
      return kQdExternalErrorNone;
    case kQdExternalContextWholeMatches:
      *byte = settings.getWholeMatches();
      return kQdExternalErrorNone;
    case kQdExternalContextItemDelimiter:
      return WriteDelimiter(settings.getItemDelimiter(), options, r_value);
    case kQdExternalContextLineDelimiter:
      return WriteDelimiter(settings.getLineDelimiter(), options, r_value);
    case kQdExternalContextColumnDelimiter:
      return WriteDelimiter(settings.getColumnDelimiter(), options, r_value);
    case kQdExternalContextRowDelimiter:
      return WriteDelimiter(settings.getRowDelimiter(), options, r_value);
    case kQdExternalContextDefaultStack:
      if (!gDefaultStack.isValid()) return kQdExternalErrorNoDefaultStack;
      return GiveHandle(gDefaultStack.get(), handle);
    case kQdExternalContextDefaultCard: {
      QdStack *stack = static_cast<QdStack *>(gDefaultStack.get());
      if (stack == nullptr) return kQdExternalErrorNoDefaultStack;
      if (stack->currentCard == nullptr) return kQdExternalErrorNoObject;
      return GiveHandle(stack->currentCard, handle);
    }
    case kQdExternalContextUnicodeAware:
      *byte = 1;
      return kQdExternalErrorNone;
    default:
      return kQdExternalErrorInvalidContextQuery;
  }
}

// The older form has no options argument. Delimiters are therefore given as a native character;
// the type passed for the rest is not read by their cases. The range test needs the four delimiter
// queries to stay next to each other in the enumeration.
uint32_t ContextQueryLegacy(uint32_t query, void *r_value) {
  if (query >= kQdExternalContextItemDelimiter && query <= kQdExternalContextRowDelimiter)
    return ContextQuery(query, kQdExternalTypeNativeChar, r_value);
  return ContextQuery(query, kQdExternalTypeVariable, r_value);
}

// The entries are matched to the fields of QdExternalV2Interface by position, so their order must
// follow the structure exactly. Neighbours with the same signature, such as retain and release or
// get and set, could be swapped without a compile error.
const QdExternalV2Interface kInterface = {
    QD_EXTERNAL_INTERFACE_V2,
    RunOnMainThread,
    ContextQueryLegacy,
    VariableCreate,
    VariableRetain,
    VariableRelease,
    VariableQuery,
    VariableClear,
    VariableExchange,
    VariableStore,
    VariableFetch,
    VariableAppend,
    NotSupported,
    NotSupported,
    CountElements,
    Iterate,
    RemoveElement,
    LookupElement,
    ObjectResolve,
    ObjectExists,
    ObjectRetain,
    ObjectRelease,
    ObjectDispatch,
    Wait,
    BreakWait,
    ObjectGet,
    ObjectSet,
    InterfaceQuery,
    ObjectUpdate,
    Evaluate,
    Execute,
    ContextQuery,
};

}  // namespace

// The table is constant and lives as long as the engine's code is loaded, so a library may keep
// the pointer and must not free it.
const QdExternalV2Interface *QdExternalV2GetInterface() {
  return &kInterface;
}
