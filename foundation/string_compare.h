// What string_compare.cpp and string_search.cpp share: a borrowed view of a string's text,
// the native fold tables of the byte path and the test that rules a UTF-16 text out against
// native text.
#pragma once

#include "foundation/api/string_compare.h"
#include "foundation/string.h"

// A run of text borrowed from a string (or from the caller): native bytes or UTF-16 units.
struct QdTextRun {
  const void *chars;
  uint32_t length;
  bool native;

  const uint8_t *bytes() const { return static_cast<const uint8_t *>(chars); }
  const char16_t *units() const { return static_cast<const char16_t *>(chars); }
  QdStringEncoding encoding() const {
    return native ? kQdStringEncodingNative : kQdStringEncodingUTF16;
  }
};

// The whole text of a string; a null string reads as empty text. Inline: every comparison and
// search of two strings starts here, and out of line it cost a sort of short texts an eighth
// more instructions.
inline QdTextRun QdStringGetTextRun(QdStringRef string) {
  if (string == nullptr) return QdTextRun{"", 0, true};
  const __QdString *direct = QdStringGetDirect(string);
  if (QdStringIsUnicodeRecord(direct)) return QdTextRun{direct->units, direct->length, false};
  return QdTextRun{direct->native, direct->length, true};
}
// The clamped range of a run.
QdTextRun QdTextRunSubrange(QdTextRun run, QdRange range);
inline QdTextRun QdTextRunOfNative(const char *chars, uint32_t count) {
  return QdTextRun{chars, count, true};
}

// Case folding of native bytes, derived from the simple case folding of each byte's code
// point. `fold` maps a byte to the byte of its folded code point (itself when that has no
// native form: only 0xB5, whose fold is U+03BC); two bytes are caselessly equal exactly when
// their `fold` bytes are equal. `folded_unit` is the folded code point, for hashing; `widened`
// the byte's plain code point; `cased` marks bytes that are caselessly equal to another byte.
struct QdNativeFoldTables {
  uint8_t fold[256];
  char16_t folded_unit[256];
  char16_t widened[256];
  bool cased[256];
};
const QdNativeFoldTables &QdNativeFoldTablesGet(void);

inline bool QdStringOptionsAreCaseless(QdStringOptions options) {
  return options == kQdStringOptionCompareCaseless ||
         options == kQdStringOptionCompareCaselessNormalized;
}

// The hash QdStringHash gives a string of the run's text.
uint32_t QdTextRunHash(QdTextRun run, QdStringOptions options);

// True only when no native text equals the UTF-16 run under the options.
bool QdTextRunCantBeEqualToNative(QdTextRun run, QdStringOptions options);

// True when a run that must match wholly (a needle, a prefix, one side of an equality) is
// UTF-16, the text it is matched against is native, and it is ruled out against native text.
// `can_be_native` is the string's own can-be-native flag, which settles the question at once.
inline bool QdTextRunIsRuledOut(QdTextRun whole, bool can_be_native, QdTextRun other,
                                QdStringOptions options) {
  if (whole.native || !other.native || can_be_native) return false;
  return QdTextRunCantBeEqualToNative(whole, options);
}
