// Copies between immutable and mutable strings. A mutable string is copied by moving its
// buffer into a new immutable string and referring to it (copy on write); text is copied back
// only when the mutable string next changes.
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/string.h"

namespace {

// Texts at least this long keep their buffer's spare room when frozen into a copy; shorter ones
// are compacted, so the many small copies a script makes hold no slack.
constexpr uint32_t kKeptRoomLength = 4096;

inline QdStringRef Retained(QdStringRef string) {
  return static_cast<QdStringRef>(QdValueRetain(string));
}

// Moves the text of a direct mutable string into a new immutable string and makes the mutable
// string indirect to it. r_frozen borrows the new string (the mutable string holds it).
bool Freeze(QdStringRef string, QdStringRef *r_frozen) {
  QdStringRef frozen;
  if (string->length == 0) {
    frozen = Retained(kQdEmptyString);
    QdStringFreeText(string);
  } else if (QdStringHasInlineText(string)) {
    // Text in the mutable record's own room cannot move: the copy gets text of its own.
    if (!QdStringCreateWithText(string->native, string->length, QdStringIsUnicodeRecord(string),
                                &frozen))
      return false;
    frozen->flags |= QdStringSameTextFlags(string);
  } else {
    __QdString *record;
    if (!QdStringCreateRecord(&record)) return false;
    // A long text keeps its spare room: the mutable string takes the buffer back when the copy
    // is gone, so a loop that appends and reads the text in turn neither shrinks nor regrows it.
    const bool keep_room = string->length >= kKeptRoomLength;
    if (!keep_room && !QdStringCompactBuffer(string)) {
      QdValueRelease(record);
      return false;
    }
    record->length = string->length;
    record->capacity = keep_room ? string->capacity : 0;
    record->native = string->native;
    record->flags |= QdStringSameTextFlags(string);
    frozen = record;
  }
  string->native = nullptr;
  string->target = frozen;
  string->flags &= ~0xFCu;
  string->flags |= kQdStringFlagIsIndirect | kQdStringFlagIsMutable;
  *r_frozen = frozen;
  return true;
}

bool CreateIndirect(QdStringRef target, QdStringRef *r_copy) {
  __QdString *record;
  if (!QdStringCreateRecord(&record)) return false;
  record->target = Retained(target);
  record->flags |= kQdStringFlagIsIndirect | kQdStringFlagIsMutable;
  *r_copy = record;
  return true;
}

// A new immutable string of a range of a direct record's text, in its form.
bool CreateRangeCopy(const __QdString *direct, QdRange range, QdStringRef *r_copy) {
  if (range.length == 0) {
    *r_copy = Retained(kQdEmptyString);
    return true;
  }
  bool unicode = QdStringIsUnicodeRecord(direct);
  size_t unit = unicode ? sizeof(char16_t) : sizeof(char);
  if (!QdStringCreateWithText(direct->native + size_t(range.offset) * unit, range.length, unicode,
                              r_copy))
    return false;
  if (unicode) (*r_copy)->flags |= direct->flags & kQdStringFlagCanBeNative;
  return true;
}

}  // namespace

extern "C" {

bool QdStringCopy(QdStringRef string, QdStringRef *r_copy) {
  if (!QdStringFlagIsSet(string, kQdStringFlagIsMutable)) {
    *r_copy = Retained(string);
    return true;
  }
  if (!QdStringFlagIsSet(string, kQdStringFlagIsIndirect)) {
    QdStringRef frozen;
    if (!Freeze(string, &frozen)) return false;
  }
  *r_copy = Retained(string->target);
  return true;
}

bool QdStringCopyAndRelease(QdStringRef string, QdStringRef *r_copy) {
  if (!QdStringFlagIsSet(string, kQdStringFlagIsMutable)) {
    *r_copy = string;
    return true;
  }
  if (QdStringFlagIsSet(string, kQdStringFlagIsIndirect)) {
    *r_copy = Retained(string->target);
    QdValueRelease(string);
    return true;
  }
  if (string->references == 1) {
    if (!QdStringRefreshNativeView(string) || !QdStringCompactBuffer(string)) return false;
    string->flags &= ~(kQdStringFlagIsMutable | kQdStringFlagHasNumber);
    *r_copy = string;
    return true;
  }
  if (!QdStringCopy(string, r_copy)) return false;
  QdValueRelease(string);
  return true;
}

bool QdStringMutableCopy(QdStringRef string, QdStringRef *r_copy) {
  QdStringRef target = string;
  if (QdStringFlagIsSet(string, kQdStringFlagIsMutable)) {
    if (!QdStringFlagIsSet(string, kQdStringFlagIsIndirect) && !Freeze(string, &target))
      return false;
    target = string->target;
  }
  return CreateIndirect(target, r_copy);
}

bool QdStringMutableCopyAndRelease(QdStringRef string, QdStringRef *r_copy) {
  // An interned string must stay immutable: its text is the key of its table entry.
  if (string->references == 1 && !QdStringFlagIsSet(string, kQdValueFlagInterned)) {
    // Text held in the record stays there: a mutable string moves it out when it outgrows it.
    string->flags |= kQdStringFlagIsMutable;
    if (!QdStringFlagIsSet(string, kQdStringFlagIsIndirect)) QdStringForgetTextStamp(string);
    *r_copy = string;
    return true;
  }
  if (!QdStringMutableCopy(string, r_copy)) return false;
  QdValueRelease(string);
  return true;
}

bool QdStringCopySubstring(QdStringRef string, QdRange range, QdStringRef *r_copy) {
  __QdString *direct = QdStringGetDirect(string);
  QdRange clamped = QdStringClampRange(range, direct->length);
  if (clamped.offset == 0 && clamped.length == direct->length) return QdStringCopy(string, r_copy);
  return CreateRangeCopy(direct, clamped, r_copy);
}

bool QdStringCopySubstringAndRelease(QdStringRef string, QdRange range, QdStringRef *r_copy) {
  if (!QdStringCopySubstring(string, range, r_copy)) return false;
  QdValueRelease(string);
  return true;
}

bool QdStringMutableCopySubstring(QdStringRef string, QdRange range, QdStringRef *r_copy) {
  __QdString *direct = QdStringGetDirect(string);
  QdRange clamped = QdStringClampRange(range, direct->length);
  bool unicode = QdStringIsUnicodeRecord(direct);
  __QdString *record;
  if (!QdStringCreateRecord(&record)) return false;
  record->flags |= kQdStringFlagIsMutable |
                   (unicode ? kQdStringFlagIsUnicode | (direct->flags & kQdStringFlagCanBeNative)
                            : kQdStringFlagsNativeText);
  // Room for the range and one more unit.
  if (!QdStringExpandAt(record, 0, clamped.length + 1)) {
    QdValueRelease(record);
    return false;
  }
  size_t unit = unicode ? sizeof(char16_t) : sizeof(char);
  memcpy(record->native, direct->native + size_t(clamped.offset) * unit,
         size_t(clamped.length) * unit);
  memset(record->native + size_t(clamped.length) * unit, 0, unit);
  record->length = clamped.length;
  *r_copy = record;
  return true;
}

bool QdStringMutableCopySubstringAndRelease(QdStringRef string, QdRange range,
                                            QdStringRef *r_copy) {
  if (!QdStringMutableCopySubstring(string, range, r_copy)) return false;
  QdValueRelease(string);
  return true;
}

bool QdStringNativeCopy(QdStringRef string, QdStringRef *r_copy) {
  return QdStringCopyInForm(string, false, r_copy);
}

bool QdStringUnicodeCopy(QdStringRef string, QdStringRef *r_copy) {
  return QdStringCopyInForm(string, true, r_copy);
}

}  // extern "C"
