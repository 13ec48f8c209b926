// How string text is held: new records, resolving indirect records, growth of mutable buffers,
// conversion between native and UTF-16 form in place, the character check and the native
// rendering handed out for text that cannot be made native in place.
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/record_heap.h"
#include "foundation/string.h"

namespace {

inline size_t UnitSize(const __QdString *direct) {
  return QdStringIsUnicodeRecord(direct) ? sizeof(char16_t) : sizeof(char);
}

inline bool IsHighSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The smallest geometric buffer (64 units, doubled) that holds the length and a terminator.
uint64_t GrowthUnits(uint32_t length) {
  uint64_t units = 64;
  while (units < uint64_t(length) + 1) units *= 2;
  return units;
}

// Converts UTF-16 text to native bytes into a new buffer of capacity + 1 bytes when every unit
// has a native form; r_exact tells whether it had.
bool TryExactNative(const __QdString *direct, char **r_chars, bool *r_exact) {
  uint32_t capacity = QdStringBufferCapacity(direct);
  void *block;
  if (!QdMemoryAllocate(size_t(capacity) + 1, &block)) return false;
  char *chars = static_cast<char *>(block);
  for (uint32_t i = 0; i < direct->length; ++i) {
    if (!QdUnicodeCharMapToNative(direct->units[i], &chars[i])) {
      QdMemoryDeallocate(chars);
      *r_exact = false;
      return true;
    }
  }
  chars[direct->length] = '\0';
  *r_chars = chars;
  *r_exact = true;
  return true;
}

void ReplaceWithNative(__QdString *direct, char *chars, uint32_t length, uint32_t capacity) {
  QdStringFreeText(direct);
  direct->native = chars;
  direct->length = length;
  direct->capacity = capacity;
  QdStringForgetTextStamp(direct);
  direct->flags &= ~(kQdStringFlagIsUnicode | kQdStringFlagIsChecked | kQdStringFlagHasNumber);
  direct->flags |= kQdStringFlagsNativeText;
}

// Whether the string may change form in place: nobody else holds it and it is not an entry of
// the uniquing table.
bool IsPrivate(const __QdString *string) {
  return string->references == 1 && (string->flags & kQdValueFlagInterned) == 0;
}

}  // namespace

extern "C" {

bool QdStringCreateRecord(__QdString **r_string) {
  QdValueRef value;
  if (!QdValueCreateRaw(kQdValueTypeCodeString, sizeof(__QdString), &value)) return false;
  *r_string = static_cast<__QdString *>(value);
  return true;
}

bool QdStringCreateWithText(const void *text, uint32_t length, bool unicode,
                            QdStringRef *r_string) {
  if (length == 0) {
    *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  size_t unit = unicode ? sizeof(char16_t) : sizeof(char);
  size_t bytes = size_t(length) * unit;
  if (bytes + unit > kQdStringInlineTextBytes) {
    void *block;
    if (!QdMemoryAllocate(bytes + unit, &block)) return false;
    memcpy(block, text, bytes);
    memset(static_cast<char *>(block) + bytes, 0, unit);
    if (QdStringCreateWithBuffer(block, length, 0, unicode, r_string)) return true;
    QdMemoryDeallocate(block);
    return false;
  }
  return QdStringCreateInRecord(text, length, unicode, r_string);
}

bool QdStringReuseWithNativeChars(QdStringRef string, const char *chars, uint32_t count) {
  constexpr uint32_t kRefused = kQdStringFlagIsIndirect | kQdStringFlagIsMutable |
                                kQdStringFlagIsUnicode | kQdStringFlagIsConstant |
                                kQdValueFlagInterned;
  if (count == 0 || !IsPrivate(string) || (string->flags & kRefused) != 0) return false;
  size_t room;
  if (QdStringHasInlineText(string)) {
    // Text no longer than the one there fits without asking the heap for the record's size.
    room = string->length;
    if (count > room) room = QdRecordUsableSize(string) - sizeof(__QdString) - 1;
    if (room > kQdStringInlineTextBytes - 1) room = kQdStringInlineTextBytes - 1;
  } else {
    room = QdStringBufferCapacity(string);
    // A large buffer is not kept for a much shorter text.
    if (room > 2 * size_t(count) + kQdStringInlineTextBytes) return false;
  }
  if (count > room) return false;
  memcpy(string->native, chars, count);
  string->native[count] = '\0';
  string->length = count;
  if (!QdStringHasInlineText(string)) string->capacity = uint32_t(room);
  // Whatever was known of the old text goes with it, as a new record would start.
  QdStringDropNativeView(string);
  QdStringForgetTextStamp(string);
  QdStringNoteNativeChange(string);
  return true;
}

void QdStringFreeText(__QdString *direct) {
  if (!QdStringHasInlineText(direct)) QdMemoryDeallocate(direct->native);
}

bool QdStringCreateWithBuffer(void *buffer, uint32_t length, uint32_t capacity, bool unicode,
                              QdStringRef *r_string) {
  if (length == 0) {
    QdMemoryDeallocate(buffer);
    *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  if ((size_t(length) + 1) * (unicode ? sizeof(char16_t) : sizeof(char)) <=
      kQdStringInlineTextBytes) {
    if (!QdStringCreateWithText(buffer, length, unicode, r_string)) return false;
    QdMemoryDeallocate(buffer);
    return true;
  }
  __QdString *string;
  if (!QdStringCreateRecord(&string)) return false;
  string->length = length;
  string->capacity = capacity;
  string->native = static_cast<char *>(buffer);
  string->flags |= unicode ? kQdStringFlagIsUnicode : kQdStringFlagsNativeText;
  *r_string = string;
  return true;
}

bool QdStringResolveIndirect(QdStringRef string) {
  if (!QdStringFlagIsSet(string, kQdStringFlagIsIndirect)) return true;
  __QdString *target = string->target;
  if (IsPrivate(target) && !QdStringHasInlineText(target)) {
    // Nobody else sees the target: take over its buffer instead of copying it.
    string->length = target->length;
    string->capacity = QdStringBufferCapacity(target);
    string->native = target->native;
    string->numeric_value = target->numeric_value;
    string->flags |= target->flags & 0xFF & ~(kQdStringFlagIsIndirect | kQdStringFlagIsMutable);
    target->native = nullptr;
    target->length = 0;
    target->capacity = 0;
    QdStringForgetTextStamp(target);
  } else {
    size_t bytes = (size_t(target->length) + 1) * UnitSize(target);
    void *block;
    if (!QdMemoryAllocateCopy(target->native, bytes, &block)) return false;
    uint32_t length = target->length;
    uint32_t text_flags = QdStringSameTextFlags(target);
    string->length = length;
    string->capacity = length;
    string->native = static_cast<char *>(block);
    string->flags &= ~0xFCu;
    string->flags |= text_flags;
  }
  string->flags &= ~kQdStringFlagIsIndirect;
  QdValueRelease(target);
  return true;
}

bool QdStringExpandAt(QdStringRef string, uint32_t index, uint32_t count) {
  if (count >= 0x7FFFFFFF || uint64_t(string->length) + count > kQdStringMaxLength)
    return QdErrorThrowOutOfMemory();
  uint32_t length = string->length;
  if (index > length) index = length;
  uint32_t new_length = length + count;
  size_t unit = UnitSize(string);
  if (string->capacity == 0 || string->capacity < new_length) {
    uint64_t units = GrowthUnits(new_length);
    void *block;
    if (string->native == nullptr) {
      if (!QdMemoryAllocate(size_t(units) * unit, &block)) return false;
      memset(block, 0, unit);
    } else if (QdStringHasInlineText(string)) {
      // Text outgrowing the record's own room moves to a buffer, which later growth reallocates.
      if (!QdMemoryAllocate(size_t(units) * unit, &block)) return false;
      memcpy(block, string->native, (size_t(length) + 1) * unit);
    } else if (!QdMemoryReallocate(string->native, size_t(units) * unit, &block)) {
      return false;
    }
    string->native = static_cast<char *>(block);
    string->capacity = uint32_t(units - 1);
  }
  char *base = string->native;
  memmove(base + (size_t(index) + count) * unit, base + size_t(index) * unit,
          (size_t(length - index) + 1) * unit);
  string->length = new_length;
  string->flags &= ~(kQdStringFlagHasNumber | kQdStringFlagIsChecked);
  return true;
}

void QdStringShrinkAt(QdStringRef string, uint32_t index, uint32_t count) {
  uint32_t length = string->length;
  if (index > length) index = length;
  if (count > length - index) count = length - index;
  size_t unit = UnitSize(string);
  char *base = string->native;
  memmove(base + size_t(index) * unit, base + (size_t(index) + count) * unit,
          (size_t(length - index - count) + 1) * unit);
  string->length = length - count;
  string->flags &= ~(kQdStringFlagHasNumber | kQdStringFlagIsChecked);
}

bool QdStringCompactBuffer(QdStringRef string) {
  if (string->capacity == 0) return true;
  if (QdStringHasInlineText(string)) {
    // The record's room cannot shrink; it just stops counting as room.
    string->capacity = 0;
    return true;
  }
  void *block;
  if (!QdMemoryReallocate(string->native, (size_t(string->length) + 1) * UnitSize(string), &block))
    return false;
  string->native = static_cast<char *>(block);
  string->capacity = 0;
  return true;
}

bool QdStringRenderNative(const char16_t *units, uint32_t count, char **r_chars,
                          uint32_t *r_count) {
  char16_t *normal = nullptr;
  uint32_t normal_length = 0;
  if (count != 0 && !QdUnicodeNormaliseNFC(units, count, &normal, &normal_length))
    return QdErrorThrowOutOfMemory();
  void *block;
  if (!QdMemoryAllocate(size_t(normal_length) + 1, &block)) {
    QdMemoryDeallocate(normal);
    return false;
  }
  char *chars = static_cast<char *>(block);
  uint32_t written = 0;
  uint32_t i = 0;
  while (i < normal_length) {
    // One grapheme cluster: code points up to the next boundary.
    uint32_t start = i;
    int32_t left = 0;
    for (;;) {
      uint32_t codepoint = normal[i];
      uint32_t size = 1;
      if (IsHighSurrogate(codepoint) && i + 1 < normal_length && IsLowSurrogate(normal[i + 1])) {
        codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (normal[i + 1] - 0xDC00);
        size = 2;
      }
      if (i != start && QdUnicodeIsGraphemeClusterBoundary(left, int32_t(codepoint))) break;
      left = int32_t(codepoint);
      i += size;
      if (i >= normal_length) break;
    }
    // A cluster of one unit with a native form is that byte; any other cluster is one "?".
    if (i - start != 1 || !QdUnicodeCharMapToNative(normal[start], &chars[written]))
      chars[written] = '?';
    ++written;
  }
  chars[written] = '\0';
  QdMemoryDeallocate(normal);
  *r_chars = chars;
  *r_count = written;
  return true;
}

bool QdStringMakeNative(QdStringRef string, uint32_t *r_length) {
  if (!QdStringResolveIndirect(string)) return false;
  if (QdStringIsUnicodeRecord(string)) {
    char *chars;
    bool exact;
    if (!TryExactNative(string, &chars, &exact)) return false;
    if (exact) {
      ReplaceWithNative(string, chars, string->length, string->capacity);
    } else {
      uint32_t count;
      if (!QdStringRenderNative(string->units, string->length, &chars, &count)) return false;
      ReplaceWithNative(string, chars, count, 0);
    }
  }
  if (r_length != nullptr) *r_length = string->length;
  return true;
}

bool QdStringMakeUnicode(QdStringRef string) {
  if (!QdStringResolveIndirect(string)) return false;
  if (QdStringIsUnicodeRecord(string)) return true;
  uint32_t capacity = QdStringBufferCapacity(string);
  void *block;
  if (!QdMemoryAllocate((size_t(capacity) + 1) * sizeof(char16_t), &block)) return false;
  char16_t *units = static_cast<char16_t *>(block);
  QdUnicodeMapRunFromNative(string->native, string->length + 1, units);
  QdStringFreeText(string);
  string->units = units;
  string->flags |= kQdStringFlagIsUnicode | kQdStringFlagsNativeText;
  string->flags &= ~(kQdStringFlagIsChecked | kQdStringFlagHasNumber);
  return true;
}

bool QdStringCopyInForm(QdStringRef string, bool unicode, QdStringRef *r_copy) {
  if (QdStringIsUnicodeRecord(QdStringGetDirect(string)) == unicode)
    return QdStringCopy(string, r_copy);
  QdStringRef copy;
  if (!QdStringMutableCopy(string, &copy)) return false;
  bool converted = unicode ? QdStringMakeUnicode(copy) : QdStringMakeNative(copy, nullptr);
  if (!converted || !QdStringCompactBuffer(copy)) {
    QdValueRelease(copy);
    return false;
  }
  return QdStringCopyAndRelease(copy, r_copy);
}

void QdStringCheckCharacters(QdStringRef string) {
  __QdString *direct = QdStringGetDirect(string);
  uint32_t flags = direct->flags;
  if ((flags & kQdStringFlagIsUnicode) == 0 ||
      (flags & (kQdStringFlagIsChecked | kQdStringFlagCanBeNative)) != 0)
    return;
  const char16_t *units = direct->units;
  uint32_t length = direct->length;
  uint32_t i = 0;
  for (; i < length; ++i) {
    char16_t unit = units[i];
    char16_t next = i + 1 < length ? units[i + 1] : 0;
    if (IsHighSurrogate(unit) && IsLowSurrogate(next)) {
      flags &= ~kQdStringFlagsNativeText;
      break;
    }
    if (!QdUnicodeIsGraphemeClusterBoundary(unit, next)) {
      flags &= ~(kQdStringFlagCanBeNative | kQdStringFlagIsTrivial);
      break;
    }
    char native;
    if (!QdUnicodeCharMapToNative(unit, &native)) break;
  }
  if (i == length) flags |= kQdStringFlagsNativeText;
  direct->flags = flags | kQdStringFlagIsChecked;
}

bool QdStringCopyCharsCheckingNative(char16_t *r_target, const char16_t *chars, uint32_t count) {
  bool all_native = true;
  for (uint32_t i = 0; i < count; ++i) {
    char native;
    r_target[i] = chars[i];
    if (all_native && !QdUnicodeCharMapToNative(chars[i], &native)) all_native = false;
  }
  return all_native;
}

void QdStringNoteNativeChange(QdStringRef string) {
  string->flags |= kQdStringFlagsNativeText;
  string->flags &= ~(kQdStringFlagIsChecked | kQdStringFlagHasNumber);
}

void QdStringNoteUnicodeChange(QdStringRef string, bool all_native_checked) {
  string->flags &= ~(kQdStringFlagIsChecked | kQdStringFlagHasNumber);
  if (all_native_checked)
    string->flags |= kQdStringFlagsNativeText;
  else
    string->flags &= ~kQdStringFlagsNativeText;
}

QdStringExtras *QdStringEnsureExtras(__QdString *string) {
  if (string->extras == nullptr) {
    void *block;
    if (!QdMemoryNewZeroedArray(1, sizeof(QdStringExtras), &block)) return nullptr;
    string->extras = static_cast<QdStringExtras *>(block);
  }
  return string->extras;
}

void QdStringDropNativeView(__QdString *string) {
  QdStringExtras *extras = string->extras;
  if (extras == nullptr || extras->native_view == nullptr) return;
  QdMemoryDeallocate(extras->native_view);
  extras->native_view = nullptr;
  extras->native_view_length = 0;
}

void QdStringFreeExtras(__QdString *string) {
  QdStringExtras *extras = string->extras;
  if (extras == nullptr) return;
  QdMemoryDeallocate(extras->native_view);
  // Made by the text stamp's getter or by QdStringEnsureExtras, both from the C heap.
  QdMemoryFreeArray(extras);
  string->extras = nullptr;
}

// Stores a fresh native rendering as the record's view, taking over chars. A mutable string's
// text may have changed since the last rendering; an unchanged rendering keeps its old buffer
// so that pointers handed out before stay valid.
static bool KeepNativeView(QdStringRef string, char *chars, uint32_t count) {
  QdStringExtras *extras = QdStringEnsureExtras(string);
  if (extras == nullptr) {
    QdMemoryDeallocate(chars);
    return false;
  }
  if (extras->native_view != nullptr && extras->native_view_length == count &&
      memcmp(extras->native_view, chars, count) == 0) {
    QdMemoryDeallocate(chars);
  } else {
    QdMemoryDeallocate(extras->native_view);
    extras->native_view = chars;
    extras->native_view_length = count;
  }
  return true;
}

bool QdStringRefreshNativeView(QdStringRef string) {
  const char *view = QdStringGetNativeView(string);
  if (view == nullptr) return true;
  if (!QdStringIsUnicodeRecord(string)) {
    // Native text needs no view; one left from an earlier UTF-16 text would be handed out again
    // if the string is widened later.
    if (QdStringGetNativeViewLength(string) != string->length ||
        memcmp(view, string->native, string->length) != 0)
      QdStringDropNativeView(string);
    return true;
  }
  char *chars;
  bool exact;
  if (!TryExactNative(string, &chars, &exact)) return false;
  uint32_t count = string->length;
  if (!exact && !QdStringRenderNative(string->units, string->length, &chars, &count)) return false;
  return KeepNativeView(string, chars, count);
}

// The native text of a string for the pointer getters. The text is made native in place only
// when that loses nothing and nobody else can see the change; otherwise the string keeps its
// form and the caller gets a native rendering owned by the record.
static const char *NativeText(QdStringRef string, uint32_t *r_length) {
  // Native text is read where it is, through an indirect string too: reading changes nothing.
  const __QdString *direct = QdStringGetDirect(string);
  if (!QdStringIsUnicodeRecord(direct)) {
    *r_length = direct->length;
    return direct->native;
  }
  if (!QdStringResolveIndirect(string)) return nullptr;
  bool mutable_text = QdStringFlagIsSet(string, kQdStringFlagIsMutable);
  if (QdStringGetNativeView(string) != nullptr && !mutable_text) {
    *r_length = QdStringGetNativeViewLength(string);
    return QdStringGetNativeView(string);
  }
  char *chars;
  bool exact;
  if (!TryExactNative(string, &chars, &exact)) return nullptr;
  uint32_t count = string->length;
  if (exact && IsPrivate(string)) {
    ReplaceWithNative(string, chars, string->length, string->capacity);
    *r_length = string->length;
    return string->native;
  }
  if (!exact && !QdStringRenderNative(string->units, string->length, &chars, &count))
    return nullptr;
  if (!KeepNativeView(string, chars, count)) return nullptr;
  *r_length = count;
  return QdStringGetNativeView(string);
}

bool QdStringNativize(QdStringRef string) {
  // A shared or interned string keeps its form: its other holders may hold pointers into its
  // buffer, and lossy text would change under them.
  if (!IsPrivate(string)) return QdStringResolveIndirect(string);
  return QdStringMakeNative(string, nullptr);
}

const char *QdStringGetCString(QdStringRef string) {
  if (string == nullptr) return nullptr;
  uint32_t length;
  return NativeText(string, &length);
}

const char *QdStringGetNativeCharPtrAndLength(QdStringRef string, uint32_t *r_length) {
  uint32_t length = 0;
  const char *chars = string != nullptr ? NativeText(string, &length) : nullptr;
  if (r_length != nullptr) *r_length = chars != nullptr ? length : 0;
  return chars;
}

const char *QdStringGetNativeCharPtr(QdStringRef string) {
  const __QdString *direct = QdStringGetDirect(string);
  return QdStringIsUnicodeRecord(direct) ? nullptr : direct->native;
}

const char16_t *QdStringGetCharPtr(QdStringRef string) {
  const __QdString *direct = QdStringGetDirect(string);
  if (QdStringIsUnicodeRecord(direct)) return direct->units;
  if (!QdStringMakeUnicode(string)) return nullptr;
  return string->units;
}

}  // extern "C"
