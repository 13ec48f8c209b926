// Strings of "com.zortavel.string": joining, replacing, case mapping in the "en_US" locale, and
// exact comparison.
#include "vm/stdlib/string.h"

#include "vm/stdlib/stdlib_shim.h"

namespace {

// Lets a slot that holds nothing take part in joining and replacing as the empty string. The
// constant comes back without an added reference, so callers use it as an argument and never
// release it.
QdStringRef OrEmpty(QdStringRef string) {
  return string != nullptr ? string : kQdEmptyString;
}

// Ends a handler that changes its target. The slot takes over the caller's reference to value, so
// the caller must not release it. Value has to be complete before this runs, because the old
// string it was built from is given up here. The result is true in every case, which lets the call
// close an && chain.
bool ReplaceSlot(QdStringRef *x_target, QdStringRef value) {
  QdValueRelease(*x_target);
  *x_target = value;
  return true;
}

// Map is fixed at compile time, so both case handlers share one body for the locale and the copy,
// and differ in the mapping call alone.
template <bool (*Map)(QdStringRef, QdLocaleRef)>
bool MapCase(QdStringRef source, QdStringRef *r_result) {
  QdLocaleRef locale;
  // The locale is named here instead of being taken from the user's settings, so those settings do
  // not choose the mapping rules.
  if (!QdLocaleCreateWithName(QdSTR("en_US"), &locale)) return false;
  QdStringRef copy = nullptr;
  // Map changes its argument in place, so it gets a private mutable copy and source stays as it
  // was. The last step turns that copy into the finished string and stores it in the same
  // variable.
  bool mapped = QdStringMutableCopy(source, &copy) && Map(copy, locale) &&
                QdStringCopyAndRelease(copy, &copy);
  // Released before the outcome is tested, so that success and failure both give the locale back.
  QdLocaleRelease(locale);
  if (!mapped) {
    QdValueRelease(copy);
    return false;
  }
  *r_result = copy;
  return true;
}

}  // namespace

extern "C" {

// With source "ab" and a target of "cd" the slot ends up with "abcd". If joining fails, && skips
// ReplaceSlot and the target keeps its old string.
bool QdStringExecPutStringBefore(QdStringRef source, QdStringRef *x_target) {
  QdStringRef joined;
  return QdStringCreateWithStrings(&joined, source, OrEmpty(*x_target)) &&
         ReplaceSlot(x_target, joined);
}

bool QdStringExecPutStringAfter(QdStringRef source, QdStringRef *x_target) {
  QdStringRef joined;
  return QdStringCreateWithStrings(&joined, OrEmpty(*x_target), source) &&
         ReplaceSlot(x_target, joined);
}

// The edit happens on a mutable copy, and the slot is touched only in the last step, so a failed
// replacement leaves the target unchanged.
bool QdStringExecReplace(QdStringRef pattern, QdStringRef replacement, QdStringRef *x_target) {
  QdStringRef copy;
  if (!QdStringMutableCopy(OrEmpty(*x_target), &copy)) return false;
  if (!QdStringFindAndReplace(copy, pattern, replacement, kQdStringOptionCompareExact) ||
      !QdStringCopyAndRelease(copy, &copy)) {
    QdValueRelease(copy);
    return false;
  }
  return ReplaceSlot(x_target, copy);
}

bool QdStringEvalConcatenate(QdStringRef left, QdStringRef right, QdStringRef *r_result) {
  return QdStringCreateWithStrings(r_result, left, right);
}

bool QdStringEvalConcatenateWithSpace(QdStringRef left, QdStringRef right, QdStringRef *r_result) {
  return QdStringCreateWithStringsAndSeparator(r_result, u' ', left, right);
}

bool QdStringEvalLowercaseOf(QdStringRef source, QdStringRef *r_result) {
  return MapCase<QdStringLowercase>(source, r_result);
}

bool QdStringEvalUppercaseOf(QdStringRef source, QdStringRef *r_result) {
  return MapCase<QdStringUppercase>(source, r_result);
}

bool QdStringEvalIsEqualTo(QdStringRef left, QdStringRef right, bool *r_value) {
  *r_value = QdStringIsEqualTo(left, right, kQdStringOptionCompareExact);
  return true;
}

bool QdStringEvalIsNotEqualTo(QdStringRef left, QdStringRef right, bool *r_value) {
  *r_value = !QdStringIsEqualTo(left, right, kQdStringOptionCompareExact);
  return true;
}

// The comparison gives a signed order: below 0 when left comes first, 0 when the strings are
// equal, above 0 otherwise. Equal strings are therefore neither less nor greater.
bool QdStringEvalIsLessThan(QdStringRef left, QdStringRef right, bool *r_value) {
  *r_value = QdStringCompareTo(left, right, kQdStringOptionCompareExact) < 0;
  return true;
}

bool QdStringEvalIsGreaterThan(QdStringRef left, QdStringRef right, bool *r_value) {
  *r_value = QdStringCompareTo(left, right, kQdStringOptionCompareExact) > 0;
  return true;
}

// The caller receives a reference of its own to the shared constant. Without the retain, the
// caller's later release would take away a reference it never had.
bool QdStringEvalEmpty(QdStringRef *r_value) {
  *r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibStringModuleImage[];
extern "C" const size_t kQdStdlibStringModuleImageSize;

// The module's handler table, written as a list that applies X to each name. A handler added above
// also needs an entry here to become part of the module.
#define QD_STRING_HANDLERS(X)         \
  X(QdStringExecPutStringBefore)      \
  X(QdStringExecPutStringAfter)       \
  X(QdStringExecReplace)              \
  X(QdStringEvalConcatenate)          \
  X(QdStringEvalConcatenateWithSpace) \
  X(QdStringEvalLowercaseOf)          \
  X(QdStringEvalUppercaseOf)          \
  X(QdStringEvalIsEqualTo)            \
  X(QdStringEvalIsNotEqualTo)         \
  X(QdStringEvalIsLessThan)           \
  X(QdStringEvalIsGreaterThan)        \
  X(QdStringEvalEmpty)

// The handlers keep no state between calls, so the module is given the hooks that do nothing for
// start and end.
QD_STDLIB_DEFINE_MODULE("com.zortavel.string", kQdStdlibStringModuleImage, QD_STRING_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
