// The callback table and the security table handed to first-interface libraries. Each entry
// takes three operands and a status word (0 success, 1 failure) and returns a C string or null;
// the entries come in twins for native text and UTF-8. Strings marked "library frees" are
// malloc blocks; "scratch" strings live until the handler call in progress returns.
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "engine/app/app.h"
#include "engine/externals/call_state.h"
#include "engine/externals/external_v1.h"
#include "engine/externals/v1_callbacks.h"
#include "engine/stack/stack.h"

// Carries C-string requests from libraries into the engine. A table entry fixes the encoding as a
// template argument and passes its untyped operands to a worker, which turns them into engine
// strings or names, acts on the running handler's variables, the globals, the default stack or the
// screen, and answers through the status word. Variable access and evaluation need a handler call
// in progress, since they start from the current context; results kept as scratch need the scratch
// list as well. The two getters at the end hand out the callback and security tables.
bool QdExternalV1MakeString(const char *text, size_t length, QdExternalV1Encoding encoding,
                            QdStringRef *r_string) {
  bool ok = encoding == kQdExternalV1Utf8
                ? QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text),
                                          static_cast<uint32_t>(length), kQdStringEncodingUTF8,
                                          false, r_string)
                : QdStringCreateWithNativeChars(text, static_cast<uint32_t>(length), r_string);
  if (!ok) QdErrorReset();
  return ok;
}

// For zero-terminated text. A null pointer answers false before strlen can touch it, so workers
// may pass operands on unchecked.
bool QdExternalV1MakeString(const char *text, QdExternalV1Encoding encoding,
                            QdStringRef *r_string) {
  return text != nullptr && QdExternalV1MakeString(text, strlen(text), encoding, r_string);
}

// Decodes to a string first, so that the same name given in native text or in UTF-8 leads to the
// same engine name. A failure leaves no pending engine error behind.
bool QdExternalV1MakeName(const char *text, QdExternalV1Encoding encoding, QdNameRef *r_name) {
  QdAutoRef<QdStringRef> string;
  if (!QdExternalV1MakeString(text, encoding, &string)) return false;
  if (QdNameCreate(string, r_name)) return true;
  QdErrorReset();
  return false;
}

// The block returned belongs to the caller, who either hands it to the library or puts it on the
// scratch list. The length is written only on success, so callers that read it after a failure
// must have set it themselves.
char *QdExternalV1CopyText(QdStringRef text, QdExternalV1Encoding encoding, uint32_t *r_length) {
  char *chars = nullptr;
  uint32_t count = 0;
  bool ok = encoding == kQdExternalV1Utf8
                ? QdStringConvertToUTF8(text, &chars, &count)
                : QdStringNormalizeAndConvertToNative(text, &chars, &count);
  if (!ok) {
    QdErrorReset();
    return nullptr;
  }
  if (r_length != nullptr) *r_length = count;
  return chars;
}

// Sets the status and returns null in one expression, so that a worker can leave with a single
// return statement.
char *QdExternalV1Fail(int32_t *r_status) {
  *r_status = 1;
  return nullptr;
}

// A null result with status 0 is a success that has no text to give, as the setters report it.
char *QdExternalV1Succeed(int32_t *r_status, char *result) {
  *r_status = 0;
  return result;
}

namespace {

using Encoding = QdExternalV1Encoding;
constexpr Encoding kNative = kQdExternalV1Native;
constexpr Encoding kUtf8 = kQdExternalV1Utf8;

// Null means that either the conversion to a string or the encoding failed; the callers don't tell
// the two apart.
char *CopyValueText(QdExecContext &ctx, QdValueRef value, Encoding encoding,
                    uint32_t *r_length = nullptr) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.convertToString(value, &text)) return nullptr;
  return QdExternalV1CopyText(text, encoding, r_length);
}

// A variable of the running handler, evaluated as a container.
class FoundVariable {
 public:
  // Fails when no handler is running, when the name is unusable or when the handler has no such
  // variable. The reference goes into reference_ as soon as it is found, so it is freed on every
  // later path. The other methods count on this one having succeeded.
  bool find(const char *name, Encoding encoding) {
    ctx_ = QdExternalCurrentContext();
    QdAutoRef<QdNameRef> key;
    QdVarRef *reference = nullptr;
    if (ctx_ == nullptr || !QdExternalV1MakeName(name, encoding, &key) ||
        ctx_->findVariable(key, reference) != kQdParseStatusNormal || reference == nullptr)
      return false;
    reference_.reset(reference);
    return reference_->evalContainer(*ctx_, container_);
  }
  // Extends the path by the key; a null or empty key keeps the whole variable.
  bool narrow(const char *key, Encoding encoding) {
    if (key == nullptr || key[0] == '\0') return true;
    QdAutoRef<QdNameRef> name;
    // The key is added to the path already held, so a second call would go one level deeper
    // instead of replacing the first key.
    return QdExternalV1MakeName(key, encoding, &name) && container_.appendKey(name);
  }
  // Dereferences ctx_, which is null until find has met a running handler.
  QdExecContext &ctx() { return *ctx_; }
  QdContainer &container() { return container_; }

 private:
  QdExecContext *ctx_ = nullptr;
  std::unique_ptr<QdVarRef> reference_;
  QdContainer container_;
};

// ---- Scripts and expressions ----

// Whether the statements compile as the body of a temporary handler in the object, tried with
// the error lists locked: a library learns of a parse failure from the status word alone, and
// the program reports nothing for it.
bool CompilesQuietly(QdObject *object, QdStringRef statements) {
  QdAutoRef<QdStringRef> wrapped;
  // The line ends around the statements keep the first and last of them off the handler's own
  // opening and closing lines.
  if (!QdStringFormat(&wrapped, "on message\n%@\nend message\n", statements)) {
    QdErrorReset();
    return false;
  }
  // A throwaway list: the parse serves only as a test, and RunStatements passes the plain text to
  // doScript afterwards.
  QdHandlerList list;
  ++gErrorLock;
  // The outcome is held in a variable so that the lock is undone whether or not the parse
  // succeeds. As a counter, the lock also nests inside one already held.
  const bool compiled = list.parse(object, wrapped);
  --gErrorLock;
  return compiled;
}

// The stack and its card are tested first because the compile test needs the card as its object.
// Any status other than normal from the script is reported as a failure.
char *RunStatements(const void *statements, Encoding encoding, int32_t *r_status) {
  QdAutoRef<QdStringRef> text;
  QdStack *stack = static_cast<QdStack *>(gDefaultStack.get());
  if (stack == nullptr || stack->currentCard == nullptr ||
      !QdExternalV1MakeString(QdExternalV1Text(statements), encoding, &text) ||
      !CompilesQuietly(stack->currentCard, text))
    return QdExternalV1Fail(r_status);
  // The engine's recursion limit stays in force: a library that runs script from its handler
  // cannot take the engine past its stack depth.
  QdExecStatus status = stack->currentCard->doScript(text, nullptr, true);
  return status == kQdExecStatusNormal ? QdExternalV1Succeed(r_status) : QdExternalV1Fail(r_status);
}

char *Evaluate(const void *expression, Encoding encoding, int32_t *r_status) {
  QdExecContext *ctx = QdExternalCurrentContext();
  QdAutoRef<QdStringRef> text;
  if (ctx == nullptr || !QdExternalV1MakeString(QdExternalV1Text(expression), encoding, &text))
    return QdExternalV1Fail(r_status);
  // The evaluation runs in a copy of the running context, and the error test below asks that copy,
  // not the calling handler's context.
  QdExecContext nested(*ctx);
  QdAutoRef<QdValueRef> value;
  // A failure is told by the status word alone: what the evaluation added to an empty error
  // list leaves it again, so the calling script's later errors are reported without it.
  const bool had_errors = gExecErrors->getCount() != 0;
  QdExecEvalStringAsValue(nested, text, &value);
  if (nested.hasError()) {
    if (!had_errors) gExecErrors->clear();
    return QdExternalV1Fail(r_status);
  }
  char *result = CopyValueText(nested, value, encoding);
  return result != nullptr ? QdExternalV1Succeed(r_status, result) : QdExternalV1Fail(r_status);
}

// ---- Globals and variables ----

char *GetGlobal(const void *name, Encoding encoding, int32_t *r_status) {
  QdAutoRef<QdNameRef> key;
  if (!QdExternalV1MakeName(QdExternalV1Text(name), encoding, &key))
    return QdExternalV1Fail(r_status);
  // Only looks the global up: an unknown name is a failure here, whereas SetGlobal creates the
  // global.
  QdVariable *global = QdVariableFindGlobal(key);
  if (global == nullptr) return QdExternalV1Fail(r_status);
  // A context without object or handler is enough to convert the value, so globals can be read
  // when no handler is running.
  QdExecContext ctx(nullptr, nullptr, nullptr);
  char *result = CopyValueText(ctx, global->getValueRef(), encoding);
  return result != nullptr ? QdExternalV1Succeed(r_status, result) : QdExternalV1Fail(r_status);
}

// The value is converted before the global is ensured, so text that cannot be decoded does not
// leave a new global behind.
char *SetGlobal(const void *name, const void *value, Encoding encoding, int32_t *r_status) {
  QdAutoRef<QdNameRef> key;
  QdAutoRef<QdStringRef> text;
  QdVariable *global = nullptr;
  if (!QdExternalV1MakeName(QdExternalV1Text(name), encoding, &key) ||
      !QdExternalV1MakeString(QdExternalV1Text(value), encoding, &text) ||
      !QdVariableEnsureGlobal(key, &global) || !global->setValue(text))
    return QdExternalV1Fail(r_status);
  return QdExternalV1Succeed(r_status);
}

// Copies the value out of the container and gives the library its own text block, which is not on
// the scratch list.
char *GetVariable(const void *name, Encoding encoding, int32_t *r_status) {
  FoundVariable found;
  QdAutoRef<QdValueRef> value;
  if (!found.find(QdExternalV1Text(name), encoding) ||
      !found.container().copyValue(found.ctx(), &value))
    return QdExternalV1Fail(r_status);
  char *result = CopyValueText(found.ctx(), value, encoding);
  return result != nullptr ? QdExternalV1Succeed(r_status, result) : QdExternalV1Fail(r_status);
}

// The text is ready before the container is written, so a failed conversion leaves the variable as
// it was.
char *SetVariable(const void *name, const void *value, Encoding encoding, int32_t *r_status) {
  FoundVariable found;
  QdAutoRef<QdStringRef> text;
  if (!found.find(QdExternalV1Text(name), encoding) ||
      !QdExternalV1MakeString(QdExternalV1Text(value), encoding, &text) ||
      !found.container().set(found.ctx(), text, kQdPutInto))
    return QdExternalV1Fail(r_status);
  return QdExternalV1Succeed(r_status);
}

// The element (or the whole variable) as text into the record; the text is scratch.
char *GetElement(const void *name, const void *key, const void *record, Encoding names,
                 Encoding text_encoding, int32_t *r_status) {
  // The table's common signature makes each operand const, but this record is the output, so the
  // const is cast away.
  auto *out = static_cast<QdExternalString *>(const_cast<void *>(record));
  FoundVariable found;
  QdAutoRef<QdValueRef> value;
  // The scratch list is tested up front because the text needs an owner: the library gets only a
  // pointer in its record and is not meant to free it. Names and text have separate encodings, so
  // position 44 can take UTF-8 names and give native text.
  if (out == nullptr || gExternalScratchList == nullptr ||
      !found.find(QdExternalV1Text(name), names) || !found.narrow(QdExternalV1Text(key), names) ||
      !found.container().copyValue(found.ctx(), &value))
    return QdExternalV1Fail(r_status);
  uint32_t length = 0;
  char *text = CopyValueText(found.ctx(), value, text_encoding, &length);
  if (text == nullptr) return QdExternalV1Fail(r_status);
  // The record is filled in only once the text exists; every failure above leaves it untouched.
  out->buffer = QdExternalScratchKeep(text);
  out->length = length;
  return QdExternalV1Succeed(r_status);
}

char *SetElement(const void *name, const void *key, const void *record, Encoding names,
                 Encoding text_encoding, int32_t *r_status) {
  auto *in = static_cast<const QdExternalString *>(record);
  FoundVariable found;
  QdAutoRef<QdStringRef> text;
  // A null buffer is accepted with length 0 and stands for the empty string; with any other length
  // there would be nothing to read. The length is explicit, so the text needs no closing zero
  // byte.
  if (in == nullptr || (in->buffer == nullptr && in->length != 0) ||
      !found.find(QdExternalV1Text(name), names) || !found.narrow(QdExternalV1Text(key), names) ||
      !QdExternalV1MakeString(in->buffer != nullptr ? in->buffer : "", in->length, text_encoding,
                              &text) ||
      !found.container().set(found.ctx(), text, kQdPutInto))
    return QdExternalV1Fail(r_status);
  return QdExternalV1Succeed(r_status);
}

// Works in two calls. With count 0 it only reports the number of elements, so that the library can
// allocate its vectors; with a count it fills them. For an array of five, a count of 0 becomes 5,
// a count of 3 fetches three elements, and a count of 8 is lowered to 5.
char *GetArray(const void *name, const void *record, Encoding keys, Encoding values,
               int32_t *r_status) {
  auto *array = static_cast<QdExternalArray *>(const_cast<void *>(record));
  FoundVariable found;
  QdAutoRef<QdValueRef> value;
  if (array == nullptr || gExternalScratchList == nullptr ||
      !found.find(QdExternalV1Text(name), kNative) ||
      !found.container().copyValue(found.ctx(), &value))
    return QdExternalV1Fail(r_status);
  // A variable that holds no array succeeds with a count of 0, so a library can tell it from a
  // variable that does not exist.
  if (QdValueGetTypeCode(value) != kQdValueTypeCodeArray) {
    array->count = 0;
    return QdExternalV1Succeed(r_status);
  }
  // Borrowed from value, which keeps the elements alive until the function returns.
  QdArrayRef elements = QdArrayRef(value.get());
  const uint32_t available = QdArrayGetCount(elements);
  if (array->count == 0) {
    array->count = available;
    return QdExternalV1Succeed(r_status);
  }
  // Lowering the count keeps the loop within the array and tells the library how many of its slots
  // were filled.
  if (array->count > available) array->count = available;
  uintptr_t cursor = 0;
  QdNameRef key = nullptr;
  QdValueRef element = nullptr;
  for (uint32_t i = 0; i < array->count && QdArrayIterate(elements, &cursor, &key, &element); ++i) {
    // Either vector may be null, so a library can fetch the keys alone or the values alone.
    if (array->keys != nullptr)
      array->keys[i] = QdExternalScratchKeep(QdExternalV1CopyText(QdNameGetString(key), keys));
    if (array->values != nullptr) {
      uint32_t length = 0;
      char *text = CopyValueText(found.ctx(), element, values, &length);
      // An element that cannot be given as text becomes a one-byte empty string, so that one such
      // element does not fail the whole fetch. Length is reset because the failed conversion may
      // not have set it.
      if (text == nullptr) {
        text = static_cast<char *>(calloc(1, 1));
        length = 0;
      }
      array->values[i].buffer = QdExternalScratchKeep(text);
      // Should even that one byte not be had, the null buffer is paired with length 0.
      array->values[i].length = text != nullptr ? length : 0;
    }
  }
  return QdExternalV1Succeed(r_status);
}

// Replaces the whole variable. Values without keys are numbered from 1, so three of them land
// under "1", "2" and "3". A failure partway returns at once, with the earlier elements already
// stored.
char *SetArray(const void *name, const void *record, Encoding keys, Encoding values,
               int32_t *r_status) {
  auto *array = static_cast<const QdExternalArray *>(record);
  FoundVariable found;
  if (array == nullptr || (array->count != 0 && array->values == nullptr) ||
      !found.find(QdExternalV1Text(name), kNative))
    return QdExternalV1Fail(r_status);
  QdExecContext &ctx = found.ctx();
  // Removing the old content first keeps elements that are absent from the new array from
  // surviving. With a count of 0 this is the only change made.
  if (!found.container().remove(ctx)) return QdExternalV1Fail(r_status);
  for (uint32_t i = 0; i < array->count; ++i) {
    const QdExternalString &element = array->values[i];
    QdAutoRef<QdStringRef> text;
    QdAutoRef<QdNameRef> key;
    // Room enough for any 32-bit number: 4294967295 takes ten digits and the closing zero.
    char number[16];
    snprintf(number, sizeof number, "%u", i + 1);
    // Decided for each element, so a null among the keys falls back to its position. The digits
    // made here are plain ASCII and are read as native text, whatever the encoding of the
    // library's own keys.
    const bool named = array->keys != nullptr && array->keys[i] != nullptr;
    // Looked up afresh for each element because narrow extends the path. Reusing one object would
    // put the second value under the first key, as in a, then a and b.
    FoundVariable target;
    if (!QdExternalV1MakeString(element.buffer != nullptr ? element.buffer : "",
                                element.buffer != nullptr ? element.length : 0, values, &text) ||
        !target.find(QdExternalV1Text(name), kNative) ||
        !target.narrow(named ? array->keys[i] : number, named ? keys : kNative) ||
        !target.container().set(target.ctx(), text, kQdPutInto))
      return QdExternalV1Fail(r_status);
  }
  return QdExternalV1Succeed(r_status);
}

// ---- Run loop, libraries and text ----

char *AddRunloopAction(const void *callback, const void *context, const void *r_handle,
                       int32_t *r_status) {
  // Stored through the library's pointer only after the action was added. The same pointer is what
  // position 24 later expects.
  QdRunloopAction *action = nullptr;
  if (callback == nullptr || r_handle == nullptr || gScreen == nullptr ||
      !gScreen->addRunloopAction(reinterpret_cast<QdRunloopCallback>(const_cast<void *>(callback)),
                                 const_cast<void *>(context), &action))
    return QdExternalV1Fail(r_status);
  *static_cast<void **>(const_cast<void *>(r_handle)) = action;
  return QdExternalV1Succeed(r_status);
}

char *LoadLibrary(const void *name, const void *r_handle, int32_t *r_status) {
  if (name == nullptr || r_handle == nullptr) return QdExternalV1Fail(r_status);
  // Found only in the program's folder, as the externals themselves are.
  QdSLibraryRef library = QdLibraryLoadWithCString(QdExternalV1Text(name));
  // On success the handle belongs to the library, which gives it back through position 52; on
  // failure its handle variable is not written.
  if (library == nullptr) return QdExternalV1Fail(r_status);
  *static_cast<void **>(const_cast<void *>(r_handle)) = library;
  return QdExternalV1Succeed(r_status);
}

// Decodes from one encoding and encodes to the other. The result is scratch, so it must not be
// freed by the library, and the conversion fails when there is no scratch list.
char *ConvertText(const void *text, Encoding from, Encoding to, int32_t *r_status) {
  QdAutoRef<QdStringRef> string;
  if (text == nullptr || gExternalScratchList == nullptr ||
      !QdExternalV1MakeString(QdExternalV1Text(text), from, &string))
    return QdExternalV1Fail(r_status);
  char *converted = QdExternalV1CopyText(string, to);
  return converted != nullptr ? QdExternalV1Succeed(r_status, QdExternalScratchKeep(converted))
                              : QdExternalV1Fail(r_status);
}

// ---- The table ----

template <Encoding kEncoding, bool kById>
char *GetFieldEntry(const void *a, const void *b, const void *, int32_t *s) {
  // The table holds plain function pointers, which can carry no extra data, so encoding and lookup
  // mode are template arguments. The entries below follow the same pattern.
  return QdExternalV1GetField(a, b, kEncoding, kById, s);
}
template <Encoding kEncoding, bool kById>
char *SetFieldEntry(const void *a, const void *b, const void *c, int32_t *s) {
  return QdExternalV1SetField(a, b, c, kEncoding, kById, s);
}
template <Encoding kEncoding, bool kByReference>
char *ShowImageEntry(const void *a, const void *b, const void *, int32_t *s) {
  return QdExternalV1ShowImage(a, b, kEncoding, kByReference, s);
}
char *StackToWindowEntry(const void *a, const void *b, const void *, int32_t *s) {
  return QdExternalV1StackToWindowRect(a, b, s);
}
char *WindowToStackEntry(const void *a, const void *b, const void *, int32_t *s) {
  return QdExternalV1WindowToStackRect(a, b, s);
}
char *DisplayHandleEntry(const void *, const void *, const void *c, int32_t *s) {
  // The output pointer arrives as the third operand; the first two are ignored.
  return QdExternalV1GetDisplayHandle(c, s);
}

// The default stack calls the function on each of its idle ticks, the first after the idle
// rate.
char *SetIdleCallback(const void *callback, const void *, const void *, int32_t *) {
  QdStack *stack = static_cast<QdStack *>(gDefaultStack.get());
  if (stack == nullptr) return nullptr;
  // Set even when null, which takes the earlier function away; a null one schedules no idle
  // message below. No status is written here or in SetIdleRate, which have no use for the word.
  stack->idleCallback = reinterpret_cast<void (*)()>(const_cast<void *>(callback));
  if (gScreen != nullptr && callback != nullptr)
    gScreen->addPendingMessage(stack, gNameIdle, gIdleRate);
  return nullptr;
}

char *SetIdleRate(const void *rate, const void *, const void *, int32_t *) {
  // The operand is the rate itself carried in a pointer-sized word, not the address of one, so it
  // must not be dereferenced.
  gIdleRate = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rate));
  return nullptr;
}

template <Encoding kEncoding>
char *RunStatementsEntry(const void *a, const void *, const void *, int32_t *s) {
  return RunStatements(a, kEncoding, s);
}
template <Encoding kEncoding>
char *EvaluateEntry(const void *a, const void *, const void *, int32_t *s) {
  return Evaluate(a, kEncoding, s);
}
template <Encoding kEncoding>
char *GetGlobalEntry(const void *a, const void *, const void *, int32_t *s) {
  return GetGlobal(a, kEncoding, s);
}
template <Encoding kEncoding>
char *SetGlobalEntry(const void *a, const void *b, const void *, int32_t *s) {
  return SetGlobal(a, b, kEncoding, s);
}
template <Encoding kEncoding>
char *GetVariableEntry(const void *a, const void *, const void *, int32_t *s) {
  return GetVariable(a, kEncoding, s);
}
template <Encoding kEncoding>
char *SetVariableEntry(const void *a, const void *b, const void *, int32_t *s) {
  return SetVariable(a, b, kEncoding, s);
}
template <Encoding kNames, Encoding kText>
char *GetElementEntry(const void *a, const void *b, const void *c, int32_t *s) {
  return GetElement(a, b, c, kNames, kText, s);
}
template <Encoding kNames, Encoding kText>
char *SetElementEntry(const void *a, const void *b, const void *c, int32_t *s) {
  return SetElement(a, b, c, kNames, kText, s);
}
template <Encoding kKeys, Encoding kValues>
char *GetArrayEntry(const void *a, const void *, const void *c, int32_t *s) {
  // The record is the third operand, as it is for single elements; the second is unused.
  return GetArray(a, c, kKeys, kValues, s);
}
template <Encoding kKeys, Encoding kValues>
char *SetArrayEntry(const void *a, const void *, const void *c, int32_t *s) {
  return SetArray(a, c, kKeys, kValues, s);
}
char *AddRunloopEntry(const void *a, const void *b, const void *c, int32_t *s) {
  return AddRunloopAction(a, b, c, s);
}
char *RemoveRunloopEntry(const void *a, const void *, const void *, int32_t *s) {
  if (a == nullptr || gScreen == nullptr) return QdExternalV1Fail(s);
  // The handle must be one that AddRunloopAction stored.
  gScreen->removeRunloopAction(static_cast<QdRunloopAction *>(const_cast<void *>(a)));
  return QdExternalV1Succeed(s);
}
char *WaitEntry(const void *, const void *, const void *, int32_t *s) {
  if (gScreen == nullptr) return QdExternalV1Fail(s);
  gScreen->wait(60.0, true, true);
  // Success means that the wait returned, not why it ended.
  return QdExternalV1Succeed(s);
}
char *LoadLibraryEntry(const void *a, const void *b, const void *, int32_t *s) {
  return LoadLibrary(a, b, s);
}
char *UnloadLibraryEntry(const void *a, const void *, const void *, int32_t *s) {
  // Gives back the handle from LoadLibrary. Addresses looked up in the library must not be used
  // once it is unloaded.
  QdLibraryRelease(static_cast<QdSLibraryRef>(const_cast<void *>(a)));
  return QdExternalV1Succeed(s);
}
char *LookupSymbolEntry(const void *a, const void *b, const void *c, int32_t *s) {
  if (a == nullptr || b == nullptr || c == nullptr) return QdExternalV1Fail(s);
  void *address = QdLibraryLookupCSymbol(static_cast<QdSLibraryRef>(const_cast<void *>(a)),
                                         QdExternalV1Text(b));
  // A missing symbol leaves the library's variable as it was, so the status has to be tested
  // before the address is used.
  if (address == nullptr) return QdExternalV1Fail(s);
  *static_cast<void **>(const_cast<void *>(c)) = address;
  return QdExternalV1Succeed(s);
}
template <Encoding kFrom, Encoding kTo>
char *ConvertEntry(const void *a, const void *, const void *, int32_t *s) {
  return ConvertText(a, kFrom, kTo, s);
}
char *LibraryPathEntry(const void *a, const void *, const void *, int32_t *s) {
  if (a == nullptr) return QdExternalV1Fail(s);
  // The path is handed over directly and not kept as scratch.
  char *path = QdLibraryCopyNativePathUtf8(static_cast<QdSLibraryRef>(const_cast<void *>(a)));
  return path != nullptr ? QdExternalV1Succeed(s, path) : QdExternalV1Fail(s);
}

// Libraries call by position, so the order must match the enum in the public header, and an unused
// slot stays as null rather than being closed up. Name and number positions share one function,
// while the id positions differ in the second template argument. Where there are two encodings,
// the first is for names or keys and the second for the text.
QdExternalV1Entry gCallbacks[kQdExternalV1CallbackCount] = {
    SetIdleCallback,                    // 0
    nullptr,                            // 1
    SetIdleRate,                        // 2
    RunStatementsEntry<kNative>,        // 3
    RunStatementsEntry<kNative>,        // 4
    EvaluateEntry<kNative>,             // 5
    GetGlobalEntry<kNative>,            // 6
    SetGlobalEntry<kNative>,            // 7
    GetFieldEntry<kNative, false>,      // 8 by name
    GetFieldEntry<kNative, false>,      // 9 by number
    GetFieldEntry<kNative, true>,       // 10
    SetFieldEntry<kNative, false>,      // 11 by name
    SetFieldEntry<kNative, false>,      // 12 by number
    SetFieldEntry<kNative, true>,       // 13
    ShowImageEntry<kNative, false>,     // 14 by name
    ShowImageEntry<kNative, false>,     // 15 by number
    ShowImageEntry<kNative, true>,      // 16
    GetVariableEntry<kNative>,          // 17
    SetVariableEntry<kNative>,          // 18
    GetElementEntry<kNative, kNative>,  // 19
    SetElementEntry<kNative, kNative>,  // 20
    GetArrayEntry<kNative, kNative>,    // 21
    SetArrayEntry<kNative, kNative>,    // 22
    AddRunloopEntry,                    // 23
    RemoveRunloopEntry,                 // 24
    WaitEntry,                          // 25
    StackToWindowEntry,                 // 26
    WindowToStackEntry,                 // 27
    RunStatementsEntry<kUtf8>,          // 28
    EvaluateEntry<kUtf8>,               // 29
    GetGlobalEntry<kUtf8>,              // 30
    SetGlobalEntry<kUtf8>,              // 31
    GetFieldEntry<kUtf8, false>,        // 32
    GetFieldEntry<kUtf8, false>,        // 33
    GetFieldEntry<kUtf8, true>,         // 34
    SetFieldEntry<kUtf8, false>,        // 35
    SetFieldEntry<kUtf8, false>,        // 36
    SetFieldEntry<kUtf8, true>,         // 37
    ShowImageEntry<kUtf8, false>,       // 38
    ShowImageEntry<kUtf8, false>,       // 39
    ShowImageEntry<kUtf8, true>,        // 40
    GetVariableEntry<kUtf8>,            // 41
    SetVariableEntry<kUtf8>,            // 42
    GetElementEntry<kUtf8, kUtf8>,      // 43
    GetElementEntry<kUtf8, kNative>,    // 44
    SetElementEntry<kUtf8, kUtf8>,      // 45
    SetElementEntry<kUtf8, kNative>,    // 46
    GetArrayEntry<kUtf8, kUtf8>,        // 47
    GetArrayEntry<kUtf8, kNative>,      // 48
    SetArrayEntry<kUtf8, kUtf8>,        // 49
    SetArrayEntry<kUtf8, kNative>,      // 50
    LoadLibraryEntry,                   // 51
    UnloadLibraryEntry,                 // 52
    LookupSymbolEntry,                  // 53
    DisplayHandleEntry,                 // 54
    ConvertEntry<kNative, kUtf8>,       // 55
    ConvertEntry<kUtf8, kNative>,       // 56
    LibraryPathEntry,                   // 57
    nullptr,                            // 58
};

// ---- Security ----

bool HostAllowed(const char *host, Encoding encoding) {
  // With network access granted, the host is not looked at, so even a null one passes. Otherwise a
  // host that is null or cannot be decoded is refused before the domain is asked about.
  if (QdSecureAllowsNetwork()) return true;
  QdAutoRef<QdStringRef> name;
  return QdExternalV1MakeString(host, encoding, &name) && QdModeIsDomainTrusted(name);
}

int32_t DiskAllowed(const char *) {
  // The host operand is there only to fit the common signature of the checks.
  return QdSecureAllowsDisk();
}
int32_t NativeHostAllowed(const char *host) {
  return HostAllowed(host, kNative);
}
int32_t Utf8HostAllowed(const char *host) {
  return HostAllowed(host, kUtf8);
}
// Loading further libraries is what the external category governs.
int32_t LibraryAllowed(const char *) {
  return QdSecureAllowsExternal();
}

// The second three repeat the first three for UTF-8 callers. Only the host check reads its text,
// so the disk and library checks serve both halves unchanged.
QdExternalV1SecurityCheck gSecurity[kQdExternalV1SecurityCount] = {
    DiskAllowed,     NativeHostAllowed, LibraryAllowed, DiskAllowed,
    Utf8HostAllowed, LibraryAllowed,    nullptr};

}  // namespace

// Gives out the table itself, not a copy, viewed as untyped words because its slots are handed
// over as void pointers. It is static, so the pointer stays valid while the program runs and
// nobody frees it.
void **QdExternalV1GetCallbacks() {
  return reinterpret_cast<void **>(gCallbacks);
}

void **QdExternalV1GetSecurityCallbacks() {
  return reinterpret_cast<void **>(gSecurity);
}
