// The binding-string grammar: "<builtin>"; [c:][library>]function[!convention][?thread];
// objc:[library>]class.[+|-]method[?thread]; java:class>[get.|set.]name(arguments)return
// [!kind][?thread]. Each part is split off at its separator from the front.
#include "foundation/foundation.h"
#include "vm/machine/foreign_binding.h"
#include "vm/machine/runtime_errors.h"

namespace {

// The rest of a binding while its parts are split off the front.
struct Rest {
  // Takes its own reference because QdScriptSplitPrefixAtChar releases the text it is handed and
  // puts another in its place. The caller's string is left alone, and the destructor releases
  // whatever text remains after the last split.
  explicit Rest(QdStringRef text) : text(static_cast<QdStringRef>(QdValueRetain(text))) {}
  ~Rest() { QdValueRelease(text); }
  QdStringRef text;
};

bool Is(QdStringRef text, const char *word) {
  return QdStringIsEqualToCString(text, word, kQdStringOptionCompareExact);
}

bool IsCaseless(QdStringRef text, const char *word) {
  return QdStringIsEqualToCString(text, word, kQdStringOptionCompareCaseless);
}

// The convention number of a name: its position in the table, 1 for "default" or no name.
bool CallingConventionOf(QdStringRef name, uint32_t *r_number) {
  static const char *const kNames[] = {"default",  "sysv",  "stdcall", "thiscall",
                                       "fastcall", "cdecl", "pascal",  "register"};
  // ParseC passes null here when the binding has no "!" part.
  if (name == nullptr || QdStringIsEmpty(name)) {
    *r_number = 1;
    return true;
  }
  for (uint32_t i = 0; i < sizeof kNames / sizeof kNames[0]; i++) {
    // The table order is the numbering: "cdecl" at index 5 gives 5, while "default" and "sysv"
    // both give 1.
    if (!IsCaseless(name, kNames[i])) continue;
    *r_number = i == 0 ? 1 : i;
    return true;
  }
  return QdScriptThrowUnknownCallingConventionError();
}

// A null or empty word means no affinity and gives 0; a word other than "ui", in whatever case,
// raises an error.
bool ThreadAffinityOf(QdStringRef word, uint32_t *r_affinity) {
  if (word == nullptr || QdStringIsEmpty(word)) {
    *r_affinity = 0;
    return true;
  }
  if (IsCaseless(word, "ui")) {
    *r_affinity = 1;
    return true;
  }
  return QdScriptThrowUnknownThreadAffinityError();
}

// For "libm>cos!cdecl?ui" the splits give library "libm", prefix "cos", before "cdecl" and thread
// "ui". The library goes straight into the binding, so after a failure here
// QdScriptParseBindingString has to free it.
bool ParseC(QdStringRef text, QdScriptBinding *binding) {
  Rest rest(text);
  QdAutoRef<QdStringRef> prefix, before, thread, convention;
  if (!QdScriptSplitPrefixAtChar(&rest.text, '>', &binding->library) ||
      !QdScriptSplitPrefixAtChar(&rest.text, '!', &prefix) ||
      !QdStringDivideAtChar(rest.text, '?', kQdStringOptionCompareExact, &before, &thread))
    return false;
  // An empty prefix means no convention followed a "!", so the text before "?" is the function
  // itself: "cos?ui" gives function "cos" and leaves the convention null.
  if (QdStringIsEmpty(prefix)) {
    binding->function = before.take();
  } else {
    binding->function = prefix.take();
    convention.reset(before.take());
  }
  if (QdStringIsEmpty(binding->function)) return QdScriptThrowNoFunctionInBindingError();
  return CallingConventionOf(convention, &binding->calling_convention) &&
         ThreadAffinityOf(thread, &binding->thread_affinity);
}

bool ParseObjc(QdStringRef text, QdScriptBinding *binding) {
  Rest rest(text);
  QdAutoRef<QdStringRef> method, thread;
  if (!QdScriptSplitPrefixAtChar(&rest.text, '>', &binding->library) ||
      !QdScriptSplitPrefixAtChar(&rest.text, '.', &binding->class_name) ||
      !QdScriptSplitPrefixAtChar(&rest.text, '?', &method))
    return false;
  // The split leaves the method as the prefix only when a thread word follows "?". Without one the
  // prefix is empty and the method is still in the rest. Retained adds a reference because the
  // destructor of rest releases its own.
  if (QdStringIsEmpty(method)) {
    method = QdAutoRef<QdStringRef>::Retained(rest.text);
  } else {
    thread = QdAutoRef<QdStringRef>::Retained(rest.text);
  }
  if (QdStringIsEmpty(method)) return QdScriptThrowNoFunctionInBindingError();
  uint32_t length = QdStringGetLength(method);
  bool is_class = QdStringBeginsWithCString(method, "+", kQdStringOptionCompareExact);
  bool is_instance = QdStringBeginsWithCString(method, "-", kQdStringOptionCompareExact);
  binding->is_class_method = is_class;
  // The sign is dropped from the stored name: "+alloc" has length 6, so the range (1, 5) gives
  // "alloc". A method without a sign counts as an instance method.
  if (is_class || is_instance) {
    if (!QdStringCopySubstring(method, QdRangeMake(1, length - 1), &binding->method)) return false;
  } else {
    binding->method = method.take();
  }
  return ThreadAffinityOf(thread, &binding->thread_affinity);
}

bool ParseJava(QdStringRef text, QdScriptBinding *binding) {
  Rest rest(text);
  QdAutoRef<QdStringRef> field, signature, kind, thread;
  // The class must come off first, since the dots in a name such as "java.lang.Math" would
  // otherwise be taken for the one that ends a "get." or "set." prefix.
  if (!QdScriptSplitPrefixAtChar(&rest.text, '>', &binding->class_name) ||
      !QdScriptSplitPrefixAtChar(&rest.text, '.', &field) ||
      !QdScriptSplitPrefixAtChar(&rest.text, '!', &signature))
    return false;
  // With a kind word the "!" split has already taken the signature, so what stands before "?" is
  // the kind; otherwise it is the signature. "abs(I)I!static?ui" gives "abs(I)I", "static" and
  // "ui".
  bool divided =
      QdStringIsEmpty(signature)
          ? QdStringDivideAtChar(rest.text, '?', kQdStringOptionCompareExact, &signature, &thread)
          : QdStringDivideAtChar(rest.text, '?', kQdStringOptionCompareExact, &kind, &thread);
  if (!divided || !QdScriptSplitJavaSignature(signature, &binding->method, &binding->arguments,
                                              &binding->return_type))
    return false;
  int32_t call_kind =
      QdScriptJavaCallKindFromString(field, binding->method, kind ? kind.get() : kQdEmptyString);
  if (call_kind < 0) return QdScriptThrowUnknownCallingConventionError();
  binding->call_kind = static_cast<uint32_t>(call_kind);
  return ThreadAffinityOf(thread, &binding->thread_affinity);
}

}  // namespace

extern "C" {

bool QdScriptSplitPrefixAtChar(QdStringRef *x_text, uint32_t character, QdStringRef *r_prefix) {
  QdAutoRef<QdStringRef> head, tail;
  if (!QdStringDivideAtChar(*x_text, character, kQdStringOptionCompareExact, &head, &tail))
    return false;
  // An empty tail covers both a missing separator and one at the very end: "cos" and "cos!" both
  // leave "cos" as the text with an empty prefix.
  if (QdStringIsEmpty(tail)) {
    *r_prefix = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    QdValueRelease(*x_text);
    *x_text = head.take();
    return true;
  }
  *r_prefix = head.take();
  QdValueRelease(*x_text);
  *x_text = tail.take();
  return true;
}

bool QdScriptSplitJavaSignature(QdStringRef text, QdStringRef *r_name, QdStringRef *r_arguments,
                                QdStringRef *r_return) {
  uint32_t open, close;
  // Requiring "(" before ")" also keeps the unsigned range lengths below from wrapping. Text
  // without such a pair is all name, with empty arguments and return type.
  if (!QdStringFirstIndexOfChar(text, '(', 0, kQdStringOptionCompareExact, &open) ||
      !QdStringFirstIndexOfChar(text, ')', 0, kQdStringOptionCompareExact, &close) ||
      close < open) {
    *r_name = static_cast<QdStringRef>(QdValueRetain(text));
    *r_arguments = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    *r_return = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  uint32_t length = QdStringGetLength(text);
  QdAutoRef<QdStringRef> name, arguments, returned;
  // The arguments keep their parentheses: "abs(I)I" has open 3 and close 5, giving "abs", "(I)"
  // and "I". The outputs are set only once all three copies succeed.
  if (!QdStringCopySubstring(text, QdRangeMake(0, open), &name) ||
      !QdStringCopySubstring(text, QdRangeMake(open, close + 1 - open), &arguments) ||
      !QdStringCopySubstring(text, QdRangeMake(close + 1, length - close - 1), &returned))
    return false;
  *r_name = name.take();
  *r_arguments = arguments.take();
  *r_return = returned.take();
  return true;
}

int32_t QdScriptJavaCallKindFromString(QdStringRef field_prefix, QdStringRef method,
                                       QdStringRef kind_word) {
  // These two names are tested first, so they decide the kind whatever the prefix or kind word
  // says.
  if (Is(method, "new")) return 3;
  if (Is(method, "interface")) return 4;
  bool is_static = IsCaseless(kind_word, "static");
  // For a field only "static" changes the number, so "get" gives 7 with it and 5 with other words.
  if (Is(field_prefix, "get")) return is_static ? 7 : 5;
  if (Is(field_prefix, "set")) return is_static ? 8 : 6;
  if (is_static) return 1;
  if (IsCaseless(kind_word, "nonvirtual")) return 2;
  if (QdStringIsEmpty(kind_word) || IsCaseless(kind_word, "instance")) return 0;
  return -1;
}

bool QdScriptParseBindingString(QdStringRef binding, QdScriptBinding *r_binding) {
  *r_binding = {};
  // Tested before any splitting, because ParseC would cut this text at its ">" and take "<builtin"
  // for a function name.
  if (Is(binding, "<builtin>")) {
    r_binding->language = kQdScriptBindingLanguageBuiltin;
    return true;
  }
  Rest rest(binding);
  QdAutoRef<QdStringRef> language;
  if (!QdScriptSplitPrefixAtChar(&rest.text, ':', &language)) return false;
  // An unrecognised language still parses successfully with the language left unknown;
  // QdScriptBindForeignHandler then raises the error for it.
  bool parsed = true;
  if (QdStringIsEmpty(language) || Is(language, "c")) {
    r_binding->language = kQdScriptBindingLanguageC;
    parsed = ParseC(rest.text, r_binding);
  } else if (Is(language, "objc")) {
    r_binding->language = kQdScriptBindingLanguageObjc;
    parsed = ParseObjc(rest.text, r_binding);
  } else if (Is(language, "java")) {
    r_binding->language = kQdScriptBindingLanguageJava;
    parsed = ParseJava(rest.text, r_binding);
  }
  // The parsers fill the binding as they go, so a failure can leave some strings set. They are
  // released here, and the caller frees only a binding that parsed.
  if (!parsed) QdScriptFreeBinding(r_binding);
  return parsed;
}

void QdScriptFreeBinding(QdScriptBinding *binding) {
  QdStringRef *strings[] = {&binding->library, &binding->function,  &binding->class_name,
                            &binding->method,  &binding->arguments, &binding->return_type};
  for (QdStringRef *string : strings) {
    // Strings the language did not use are null here. Clearing each pointer keeps a freed binding
    // from holding stale references.
    QdValueRelease(*string);
    *string = nullptr;
  }
}

}  // extern "C"
