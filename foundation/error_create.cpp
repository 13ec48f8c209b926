// Error types and the creation of error values: the four core error types, the message
// template language ("%{key}" looked up in the error's information, "%%" for a percent sign),
// the creators that take key and value pairs, and the throwers built on them.
#include <string.h>

#include "foundation/api/array.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/error.h"
#include "foundation/error_create.h"
#include "foundation/type_info.h"

namespace {

// A growing run of UTF-16 units from the foundation allocator.
class QdErrorUnitBuffer {
 public:
  QdErrorUnitBuffer() = default;
  QdErrorUnitBuffer(const QdErrorUnitBuffer &) = delete;
  QdErrorUnitBuffer &operator=(const QdErrorUnitBuffer &) = delete;
  ~QdErrorUnitBuffer() {
    // The buffer owns its block on every path, so callers may return at any point without freeing
    // it.
    if (units_ != nullptr) QdMemoryDeallocate(units_);
  }

  // Makes room by doubling and then copies. The units must not point into this buffer, because
  // growing may move the block they would be read from.
  bool append(const char16_t *units, uint32_t count) {
    // Empty runs are common, for example between two adjacent placeholders, and return before a
    // possibly null units_ could reach memcpy.
    if (count == 0) return true;
    uint64_t wanted = static_cast<uint64_t>(count_) + count;
    // The sum is taken in 64 bits so it cannot wrap. The limit of 2147483647 units keeps the size
    // in bytes within 32 bits.
    if (wanted > UINT32_MAX / sizeof(char16_t)) return QdErrorThrowOutOfMemory();
    if (wanted > capacity_) {
      // Capacity starts at 32 and doubles until it fits: 40 units appended to an empty buffer give
      // 64.
      uint64_t capacity = capacity_ == 0 ? 32 : capacity_;
      while (capacity < wanted) capacity *= 2;
      // Near the limit doubling overshoots, so the exact size is used. With a capacity of
      // 1073741824 and one unit more wanted, doubling gives 2147483648, which is over the limit,
      // and the capacity becomes 1073741825.
      if (capacity > UINT32_MAX / sizeof(char16_t)) capacity = wanted;
      void *block;
      // The result goes to a separate variable so that units_ still holds the old pointer for the
      // destructor if this fails.
      if (!QdMemoryReallocate(units_, capacity * sizeof(char16_t), &block)) return false;
      units_ = static_cast<char16_t *>(block);
      capacity_ = static_cast<uint32_t>(capacity);
    }
    memcpy(units_ + count_, units, count * sizeof(char16_t));
    count_ = static_cast<uint32_t>(wanted);
    return true;
  }

  // Goes through a temporary block, which is freed before the result of the append is returned, so
  // success and failure clean up alike.
  bool appendString(QdStringRef string) {
    uint32_t length = QdStringGetLength(string);
    if (length == 0) return true;
    void *block;
    if (!QdMemoryAllocate(static_cast<size_t>(length) * sizeof(char16_t), &block)) return false;
    char16_t *units = static_cast<char16_t *>(block);
    QdStringGetChars(string, kQdRangeAll, units);
    bool appended = append(units, length);
    QdMemoryDeallocate(units);
    return appended;
  }

  // units_ stays with the buffer and is still freed by the destructor. If nothing was appended,
  // the call passes a null pointer with a count of zero.
  bool createString(QdStringRef *r_string) {
    return QdStringCreateWithChars(units_, count_, r_string);
  }

 private:
  char16_t *units_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};

// Appends the value stored under the placeholder's key, looked up caselessly; a missing key or
// missing information appends nothing.
bool QdErrorAppendPlaceholder(QdErrorUnitBuffer &buffer, QdArrayRef info, const char16_t *key,
                              uint32_t key_length) {
  if (info == nullptr) return true;
  QdNameRef name;
  if (!QdNameCreateWithChars(key, key_length, &name)) return false;
  QdValueRef value;
  bool found = QdArrayFetchValue(info, false, name, &value);
  // The name serves only the lookup, so it is released before the result is tested and neither
  // path leaks it.
  QdValueRelease(name);
  if (!found) return true;
  QdStringRef text;
  if (!QdStringFormat(&text, "%@", value)) {
    // A value the formatter cannot render contributes nothing; an allocation failure fails.
    return !QdErrorIsPending();
  }
  bool appended = buffer.appendString(text);
  QdValueRelease(text);
  return appended;
}

// Copies literal runs and expands placeholders in one pass from left to right. Expanded text goes
// straight to the buffer and is not scanned again, so a value containing "%{x}" appears as it is.
bool QdErrorFormatTemplate(const char16_t *units, uint32_t length, QdArrayRef info,
                           QdErrorUnitBuffer &buffer) {
  uint32_t i = 0;
  while (i < length) {
    // Literal text is gathered up to the next percent sign and appended in one call rather than
    // unit by unit.
    uint32_t run = i;
    while (run < length && units[run] != u'%') run++;
    if (!buffer.append(units + i, run - i)) return false;
    i = run;
    if (i == length) break;
    // units[i] is '%'.
    if (i + 2 < length && units[i + 1] == u'{') {
      // For "%{type}" at i = 0, key is 2, end stops at 6 on the brace, the key length is 4 and
      // scanning resumes at 7.
      uint32_t key = i + 2;
      uint32_t end = key;
      while (end < length && units[end] != u'}') end++;
      // Without a closing brace the rest of the template is taken as text without its "%{", and
      // formatting ends: "a%{bc" gives "abc".
      if (end == length) return buffer.append(units + key, length - key);
      if (!QdErrorAppendPlaceholder(buffer, info, units + key, end - key)) return false;
      i = end + 1;
    } else if (i + 1 < length && units[i + 1] == u'%') {
      if (!buffer.append(u"%", 1)) return false;
      // Both signs are passed over, so the second cannot open a placeholder: "%%{x}" gives the
      // literal text "%{x}".
      i += 2;
    } else {
      // A percent sign that starts nothing stands for itself, as in "50% off". A template ending
      // in "%{" also comes here, and both characters are kept.
      if (!buffer.append(u"%", 1)) return false;
      i += 1;
    }
  }
  return true;
}

bool QdErrorFormatMessage(QdStringRef message_template, QdArrayRef info, QdStringRef *r_message) {
  QdErrorUnitBuffer buffer;
  // A null template counts as an empty one and gives an empty message, not a failure.
  uint32_t length = message_template == nullptr ? 0 : QdStringGetLength(message_template);
  if (length != 0) {
    void *block;
    if (!QdMemoryAllocate(static_cast<size_t>(length) * sizeof(char16_t), &block)) return false;
    char16_t *units = static_cast<char16_t *>(block);
    QdStringGetChars(message_template, kQdRangeAll, units);
    bool formatted = QdErrorFormatTemplate(units, length, info, buffer);
    // Freed before the result is checked, so a failed format does not leak the copy of the
    // template.
    QdMemoryDeallocate(units);
    if (!formatted) return false;
  }
  return buffer.createString(r_message);
}

// Pairs (C-string key, value) up to a null key; pairs with a null value are left out and a
// later pair replaces an earlier one of the same key.
bool QdErrorCreateInfoFromPairs(va_list pairs, QdArrayRef *r_info) {
  QdArrayRef info;
  if (!QdArrayCreateMutable(&info)) return false;
  for (;;) {
    // The list is read as const char *, so the terminator must be passed with that type; callers
    // in this module cast nullptr for this reason.
    const char *key = va_arg(pairs, const char *);
    if (key == nullptr) break;
    // The value is read before it is tested, which keeps the list in step when a null value is
    // skipped. Values must be passed as QdValueRef, hence the casts at the call sites.
    QdValueRef value = va_arg(pairs, QdValueRef);
    if (value == nullptr) continue;
    QdNameRef name;
    if (!QdNameCreateWithNativeChars(key, static_cast<uint32_t>(strlen(key)), &name)) {
      QdValueRelease(info);
      return false;
    }
    bool stored = QdArrayStoreValue(info, true, name, value);
    QdValueRelease(name);
    if (!stored) {
      QdValueRelease(info);
      return false;
    }
  }
  *r_info = info;
  return true;
}

// Common path of the creators that take pairs. The same pairs fill the template's placeholders and
// stay with the error as its information.
bool QdErrorCreateWithPairs(QdErrorRef *r_error, QdTypeInfoRef type, QdStringRef message_template,
                            va_list pairs) {
  QdArrayRef info;
  if (!QdErrorCreateInfoFromPairs(pairs, &info)) return false;
  bool created = QdErrorCreateWithMessage(type, message_template, info, r_error);
  // The error holds its own reference to the information by now, so the one from its creation is
  // dropped whether or not the error was made.
  QdValueRelease(info);
  return created;
}

// Returns false even when the throw succeeds, so a thrower can return this result directly as its
// own failure.
bool QdErrorThrowCreated(bool created, QdErrorRef error) {
  if (!created) return false;
  QdErrorThrow(error);
  // Drops the reference that creation gave to the thrower.
  QdValueRelease(error);
  return false;
}

// The global field is the address of the variable that receives the finished type, which lets one
// loop create the types and another release them.
struct QdCoreErrorType {
  QdTypeInfoRef *global;
  const char *name;
  const char *message_template;
};

const QdCoreErrorType kQdCoreErrorTypes[] = {
    {&kQdOutOfMemoryErrorTypeInfo, "zortavel.lang.OutOfMemoryError", "out of memory"},
    {&kQdGenericErrorTypeInfo, "zortavel.lang.GenericError", "%{reason}"},
    {&kQdUnboundTypeErrorTypeInfo, "zortavel.lang.UnboundTypeError",
     "attempt to use unbound named type %{type}"},
    {&kQdUnimplementedErrorTypeInfo, "zortavel.lang.UnimplementedError", "%{reason}"},
};

bool QdErrorCreateNameWithCString(const char *text, QdNameRef *r_name) {
  return QdNameCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), r_name);
}

// The name and template strings are needed only during creation and are released on both outcomes;
// the new type is written straight to the entry's global.
bool QdErrorCreateCoreType(const QdCoreErrorType &entry, QdNameRef domain) {
  QdNameRef name;
  if (!QdErrorCreateNameWithCString(entry.name, &name)) return false;
  QdStringRef message_template;
  if (!QdStringCreateWithCString(entry.message_template, &message_template)) {
    QdValueRelease(name);
    return false;
  }
  bool created = QdNamedErrorTypeInfoCreate(name, domain, message_template, entry.global);
  QdValueRelease(message_template);
  QdValueRelease(name);
  return created;
}

}  // namespace

extern "C" {

bool QdErrorCreateCoreTypes(void) {
  // Error types are type information; their value steps are needed to intern them.
  QdTypeInfoRegisterValueOps();
  QdNameRef domain;
  if (!QdErrorCreateNameWithCString("runtime", &domain)) return false;
  bool created = true;
  for (const QdCoreErrorType &entry : kQdCoreErrorTypes) {
    created = QdErrorCreateCoreType(entry, domain);
    // Stops at the first failure but still falls through to release the domain. Types made before
    // it stay in their globals.
    if (!created) break;
  }
  QdValueRelease(domain);
  return created;
}

// Each global is cleared after its release so that none is left pointing at a type that may be
// gone.
void QdErrorReleaseCoreTypes(void) {
  for (const QdCoreErrorType &entry : kQdCoreErrorTypes) {
    QdValueRelease(*entry.global);
    *entry.global = nullptr;
  }
}

bool QdErrorTypeInfoCreate(QdNameRef domain, QdStringRef message_template, QdTypeInfoRef *r_type) {
  // An immutable copy, so that a mutable template cannot change under the type.
  QdStringRef message;
  if (!QdStringCopy(message_template, &message)) return false;
  QdTypeInfoRef type;
  if (!QdTypeInfoCreateRecord(kQdTypeInfoKindError, &type)) {
    // The record does not own the message until the assignment below, so it has to be released
    // here.
    QdValueRelease(message);
    return false;
  }
  type->error.domain = static_cast<QdNameRef>(QdValueRetain(domain));
  type->error.message = message;
  // The record is handed over together with its domain reference and message, and is not touched
  // here afterwards. Callers must use the type returned through r_type.
  return QdTypeInfoInternRecord(type, r_type);
}

// Builds the unnamed error type first and then binds the name to it. The local reference to the
// unnamed type is dropped on both outcomes, and the caller receives the named one.
bool QdNamedErrorTypeInfoCreate(QdNameRef type_name, QdNameRef domain, QdStringRef message_template,
                                QdTypeInfoRef *r_type) {
  QdTypeInfoRef error_type;
  if (!QdErrorTypeInfoCreate(domain, message_template, &error_type)) return false;
  bool created = QdTypeInfoCreateNamedAndBind(type_name, error_type, r_type);
  QdValueRelease(error_type);
  return created;
}

bool QdErrorCreate(QdTypeInfoRef type, QdArrayRef info, QdErrorRef *r_error) {
  return QdErrorCreateWithMessage(type, QdErrorTypeInfoGetMessage(type), info, r_error);
}

bool QdErrorCreateWithMessage(QdTypeInfoRef type, QdStringRef message_template, QdArrayRef info,
                              QdErrorRef *r_error) {
  QdValueRef record;
  if (!QdValueCreateRaw(kQdValueTypeCodeError, sizeof(__QdError), &record)) return false;
  QdErrorRef error = static_cast<QdErrorRef>(record);
  // The message is made before the type and information are retained, so a failure here has only
  // the record to release.
  if (!QdErrorFormatMessage(message_template, info, &error->message)) {
    QdValueRelease(error);
    return false;
  }
  error->type_info = static_cast<QdTypeInfoRef>(QdValueRetain(type));
  // An absent information array is not assigned, nor is the backtrace; both rely on
  // QdValueCreateRaw leaving those fields null.
  if (info != nullptr) error->info = static_cast<QdArrayRef>(QdValueRetain(info));
  *r_error = error;
  return true;
}

bool QdErrorCreateS(QdErrorRef *r_error, QdTypeInfoRef type, ...) {
  va_list pairs;
  va_start(pairs, type);
  bool created = QdErrorCreateV(r_error, type, pairs);
  va_end(pairs);
  return created;
}

// Reads through the caller's list, so the caller must call va_end on it and not read further pairs
// from it.
bool QdErrorCreateV(QdErrorRef *r_error, QdTypeInfoRef type, va_list pairs) {
  return QdErrorCreateWithPairs(r_error, type, QdErrorTypeInfoGetMessage(type), pairs);
}

bool QdErrorCreateWithMessageS(QdErrorRef *r_error, QdTypeInfoRef type,
                               QdStringRef message_template, ...) {
  va_list pairs;
  va_start(pairs, message_template);
  bool created = QdErrorCreateWithMessageV(r_error, type, message_template, pairs);
  va_end(pairs);
  return created;
}

bool QdErrorCreateWithMessageV(QdErrorRef *r_error, QdTypeInfoRef type,
                               QdStringRef message_template, va_list pairs) {
  return QdErrorCreateWithPairs(r_error, type, message_template, pairs);
}

QdNameRef QdErrorGetDomain(QdErrorRef error) {
  return QdErrorTypeInfoGetDomain(error->type_info);
}

bool QdErrorCreateAndThrow(QdTypeInfoRef type, ...) {
  va_list pairs;
  va_start(pairs, type);
  QdErrorRef error;
  bool created = QdErrorCreateV(&error, type, pairs);
  // The list is closed before throwing, as the pairs have been consumed by then.
  va_end(pairs);
  return QdErrorThrowCreated(created, error);
}

bool QdErrorCreateAndThrowWithMessage(QdTypeInfoRef type, QdStringRef message_template, ...) {
  va_list pairs;
  va_start(pairs, message_template);
  QdErrorRef error;
  bool created = QdErrorCreateWithMessageV(&error, type, message_template, pairs);
  va_end(pairs);
  return QdErrorThrowCreated(created, error);
}

bool QdErrorThrowUnboundType(QdTypeInfoRef named_type) {
  // A named type is reported by its name and another type by itself. Both branches are cast to
  // QdValueRef because the argument list is read back as that type.
  QdValueRef subject = QdTypeInfoIsNamed(named_type)
                           ? static_cast<QdValueRef>(QdNamedTypeInfoGetName(named_type))
                           : static_cast<QdValueRef>(named_type);
  return QdErrorCreateAndThrow(kQdUnboundTypeErrorTypeInfo, "type", subject,
                               static_cast<const char *>(nullptr));
}

// A null reason is left out as a pair, so "%{reason}" finds nothing and the message is empty.
bool QdErrorThrowUnimplemented(QdStringRef reason) {
  return QdErrorCreateAndThrow(kQdUnimplementedErrorTypeInfo, "reason",
                               static_cast<QdValueRef>(reason), static_cast<const char *>(nullptr));
}

bool QdErrorThrowGeneric(QdStringRef reason) {
  return QdErrorCreateAndThrow(kQdGenericErrorTypeInfo, "reason", static_cast<QdValueRef>(reason),
                               static_cast<const char *>(nullptr));
}

// The caller's pairs must end with a null const char * even when the template has no placeholders.
bool QdErrorThrowGenericWithMessage(QdStringRef message_template, ...) {
  va_list pairs;
  va_start(pairs, message_template);
  QdErrorRef error;
  bool created =
      QdErrorCreateWithMessageV(&error, kQdGenericErrorTypeInfo, message_template, pairs);
  va_end(pairs);
  return QdErrorThrowCreated(created, error);
}

}  // extern "C"
