// The string record, its flag bits and the internal steps shared by the string modules:
// resolving indirect records, growth, form conversion in place and the character check.
#pragma once

#include <string.h>

#include "foundation/api/string.h"
#include "foundation/record_heap.h"
#include "foundation/value.h"

// Low byte of the header flags.
constexpr uint32_t kQdStringFlagIsIndirect = 0x01;
constexpr uint32_t kQdStringFlagIsMutable = 0x02;
constexpr uint32_t kQdStringFlagIsUnicode = 0x04;
constexpr uint32_t kQdStringFlagIsBasic = 0x08;
constexpr uint32_t kQdStringFlagIsChecked = 0x10;
constexpr uint32_t kQdStringFlagIsTrivial = 0x20;
constexpr uint32_t kQdStringFlagHasNumber = 0x40;
constexpr uint32_t kQdStringFlagCanBeNative = 0x80;
// The record is one of the constants made by QdSTR, which the module releases at shutdown.
constexpr uint32_t kQdStringFlagIsConstant = 0x100;

// The bits that describe the text itself (as opposed to the record's state).
constexpr uint32_t kQdStringFlagsNativeText =
    kQdStringFlagCanBeNative | kQdStringFlagIsTrivial | kQdStringFlagIsBasic;

constexpr uint32_t kQdStringMaxLength = 0x7FFFFFFE;

// What few strings need besides their text, made on first need and freed with the record, so
// that the record of a short text, what most are, stays small.
struct QdStringExtras {
  // A native rendering handed out when the text could not be made native in place; owned.
  char *native_view;
  uint32_t native_view_length;
  // The text's stamp (see QdStringGetTextStamp), given on first request; 0 while none is given.
  // Cleared whenever the record's text may change, so a stamp always names one unchanged text.
  uint64_t text_stamp;
};

struct __QdString : __QdValue {
  union {
    struct {
      uint32_t length;    // code units, without the terminator
      uint32_t capacity;  // units besides the terminator; 0: exactly length + 1
    };
    __QdString *target;  // indirect records: the immutable direct string holding the text
  };
  union {
    char *native;     // native bytes, NUL-terminated
    char16_t *units;  // UTF-16 units, NUL-terminated
  };
  double numeric_value;    // valid while kQdStringFlagHasNumber is set
  QdStringExtras *extras;  // null until one is needed
};

inline char *QdStringGetNativeView(const __QdString *string) {
  return string->extras != nullptr ? string->extras->native_view : nullptr;
}

inline uint32_t QdStringGetNativeViewLength(const __QdString *string) {
  return string->extras != nullptr ? string->extras->native_view_length : 0;
}

inline void QdStringForgetTextStamp(__QdString *string) {
  if (string->extras != nullptr) string->extras->text_stamp = 0;
}

// Short immutable text lives in the record itself, right after its fields, so that such a
// string is one heap block; the buffer pointer then points there. A mutable string made small
// keeps its text there too, its capacity counting the record's room, until an edit outgrows the
// room and moves the text to a buffer of its own, which later editing grows.
constexpr size_t kQdStringInlineTextBytes = 64;  // with the terminator
// The largest record a mutable string made with its text inside takes.
constexpr size_t kQdStringMutableRecordBytes = 256;

inline const char *QdStringInlineText(const __QdString *string) {
  return reinterpret_cast<const char *>(string + 1);
}

inline bool QdStringHasInlineText(const __QdString *string) {
  return string->native == QdStringInlineText(string);
}

// Copies the few bytes of a short text, as most are, without a call: two overlapping words
// cover every byte.
template <typename Word>
inline void QdStringCopyByEnds(char *to, const char *from, size_t bytes) {
  Word first, last;
  memcpy(&first, from, sizeof(Word));
  memcpy(&last, from + bytes - sizeof(Word), sizeof(Word));
  memcpy(to, &first, sizeof(Word));
  memcpy(to + bytes - sizeof(Word), &last, sizeof(Word));
}

inline void QdStringCopyShortText(char *to, const char *from, size_t bytes) {
  if (bytes > 16)
    memcpy(to, from, bytes);
  else if (bytes >= 8)
    QdStringCopyByEnds<uint64_t>(to, from, bytes);
  else if (bytes >= 4)
    QdStringCopyByEnds<uint32_t>(to, from, bytes);
  else
    for (size_t i = 0; i < bytes; ++i) to[i] = from[i];
}

// A new immutable string whose text, length units of it (at least one), fits the record with
// its terminator: one block, straight from the record heap, since the free pool's top record
// seldom fits a given text's size and stored text makes such strings by the thousand. Its
// fields, the text and the terminator are all written here, so the block is not cleared first;
// the room after the terminator is never read.
inline bool QdStringCreateInRecord(const void *text, uint32_t length, bool unicode,
                                   QdStringRef *r_string) {
  size_t unit = unicode ? sizeof(char16_t) : sizeof(char);
  size_t bytes = size_t(length) * unit;
  void *block;
  if (!QdRecordAllocateUncleared(sizeof(__QdString) + bytes + unit, &block)) return false;
  __QdString *string = static_cast<__QdString *>(block);
  memset(static_cast<void *>(string), 0, sizeof(__QdString));
  QdValueInitializeHeader(string, kQdValueTypeCodeString);
  string->native = const_cast<char *>(QdStringInlineText(string));
  QdStringCopyShortText(string->native, static_cast<const char *>(text), bytes);
  memset(string->native + bytes, 0, unit);
  string->length = length;
  string->flags |= unicode ? kQdStringFlagIsUnicode : kQdStringFlagsNativeText;
  *r_string = string;
  return true;
}

inline bool QdStringFlagIsSet(const __QdString *string, uint32_t flag) {
  return (string->flags & flag) != 0;
}

// The record that holds the text: the target of an indirect string, else the string itself.
inline __QdString *QdStringGetDirect(QdStringRef string) {
  return QdStringFlagIsSet(string, kQdStringFlagIsIndirect) ? string->target : string;
}

inline bool QdStringIsUnicodeRecord(const __QdString *direct) {
  return QdStringFlagIsSet(direct, kQdStringFlagIsUnicode);
}

// The text bits that another record holding the same text takes over: its form and what the
// character check found, so equal text gives equal answers whichever record holds it.
inline uint32_t QdStringSameTextFlags(const __QdString *direct) {
  if (!QdStringIsUnicodeRecord(direct)) return kQdStringFlagsNativeText;
  return kQdStringFlagIsUnicode |
         (direct->flags & (kQdStringFlagsNativeText | kQdStringFlagIsChecked));
}

// The units the buffer holds besides the terminator.
inline uint32_t QdStringBufferCapacity(const __QdString *direct) {
  return direct->capacity != 0 ? direct->capacity : direct->length;
}

// Clamps a range to a text of the given length.
inline QdRange QdStringClampRange(QdRange range, uint32_t length) {
  uint32_t start = range.offset < length ? range.offset : length;
  uint32_t room = UINT32_MAX - range.offset;
  uint64_t end = uint64_t(range.offset) + (range.length < room ? range.length : room);
  if (end > length) end = length;
  if (end < start) end = start;
  return QdRangeMake(start, uint32_t(end) - start);
}

extern "C" {
// A new zero-filled string record (count 1, code 4, no flags).
bool QdStringCreateRecord(__QdString **r_string);
// A new immutable string that takes over a buffer of length + 1 units (terminator written by
// the caller); empty text gives kQdEmptyString and frees the buffer.
bool QdStringCreateWithBuffer(void *buffer, uint32_t length, uint32_t capacity, bool unicode,
                              QdStringRef *r_string);

// A new immutable string holding a copy of length units of native or UTF-16 text (in the
// record when it is short); empty text gives kQdEmptyString.
bool QdStringCreateWithText(const void *text, uint32_t length, bool unicode, QdStringRef *r_string);
// Frees the text buffer of a direct record unless the text is held in the record.
void QdStringFreeText(__QdString *direct);

// Makes an indirect mutable string direct (before its text changes or its buffer is handed out).
bool QdStringResolveIndirect(QdStringRef string);
// Opens a gap of count units at index of a direct mutable string; the caller fills it.
bool QdStringExpandAt(QdStringRef string, uint32_t index, uint32_t count);
// Removes count units at index of a direct string; the buffer keeps its size.
void QdStringShrinkAt(QdStringRef string, uint32_t index, uint32_t count);
// Reallocates the buffer of a direct string to exactly length + 1 units.
bool QdStringCompactBuffer(QdStringRef string);

// Converts the text to native bytes in place, lossily; r_length (may be null) gets the length.
bool QdStringMakeNative(QdStringRef string, uint32_t *r_length);
// Converts the text to UTF-16 in place.
bool QdStringMakeUnicode(QdStringRef string);
// An immutable copy in native (lossy) or UTF-16 form.
bool QdStringCopyInForm(QdStringRef string, bool unicode, QdStringRef *r_copy);
// Sets the basic, trivial and can-be-native bits of UTF-16 text from a walk of its units.
void QdStringCheckCharacters(QdStringRef string);
// Copies units into a string's buffer while checking each for a native form; true when all
// have one.
bool QdStringCopyCharsCheckingNative(char16_t *r_target, const char16_t *chars, uint32_t count);
// The flag upkeep after a change of native text, and after one of UTF-16 text.
void QdStringNoteNativeChange(QdStringRef string);
void QdStringNoteUnicodeChange(QdStringRef string, bool all_native_checked);

// The record's extras, made when it has none; null with the out-of-memory error pending.
QdStringExtras *QdStringEnsureExtras(__QdString *string);
// Frees the record's native view, if it has one.
void QdStringDropNativeView(__QdString *string);
// Frees the extras and what they own, when the record is destroyed.
void QdStringFreeExtras(__QdString *string);

// Renders the native view of a direct string again, so that a view made while the string was
// mutable matches its text before the string becomes immutable (immutable strings reuse it).
bool QdStringRefreshNativeView(QdStringRef string);

// The lossy native rendering of UTF-16 text: NFC, then one byte per grapheme cluster ("?" for
// a cluster without a single native character). A new buffer of length + 1 bytes.
bool QdStringRenderNative(const char16_t *units, uint32_t count, char **r_chars, uint32_t *r_count);
}
