// String transformations: case folding and case mapping in place, and the reversed,
// normalized and line-ending-normalized copies. Native text is case mapped through the native
// case tables; UTF-16 text through the Unicode services.
#include <string.h>

#include <algorithm>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string_edit.h"
#include "foundation/api/string_index.h"
#include "foundation/api/string_key.h"
#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace {

constexpr uint32_t kChangeBits = kQdStringFlagIsChecked | kQdStringFlagHasNumber;

// The native case tables: letters of Windows-1252 map to their partner; 0xDF and 0xB5 have
// none, so they map to themselves in both directions.
struct NativeCaseTables {
  uint8_t lower[256];
  uint8_t upper[256];
};

constexpr NativeCaseTables MakeNativeCaseTables() {
  NativeCaseTables tables{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    tables.lower[byte] = uint8_t(byte);
    tables.upper[byte] = uint8_t(byte);
  }
  auto pair = [&tables](uint32_t upper, uint32_t lower) {
    tables.lower[upper] = uint8_t(lower);
    tables.upper[lower] = uint8_t(upper);
  };
  for (uint32_t byte = 'A'; byte <= 'Z'; ++byte) pair(byte, byte + 0x20);
  for (uint32_t byte = 0xC0; byte <= 0xDE; ++byte)
    if (byte != 0xD7) pair(byte, byte + 0x20);
  pair(0x8A, 0x9A);
  pair(0x8C, 0x9C);
  pair(0x8E, 0x9E);
  pair(0x9F, 0xFF);
  return tables;
}

constexpr NativeCaseTables kNativeCase = MakeNativeCaseTables();


bool NativeFoldsLeaveTheCodePage(const char *chars, uint32_t count) {
  const QdNativeFoldTables &tables = QdNativeFoldTablesGet();
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(chars);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t byte = bytes[i];
    if (tables.widened[tables.fold[byte]] != tables.folded_unit[byte]) return true;
  }
  return false;
}

// Maps each byte through the table; r_chars may be chars itself.
void MapNativeChars(const char *chars, uint32_t count, const uint8_t *table, char *r_chars) {
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(chars);
  for (uint32_t i = 0; i < count; ++i) r_chars[i] = char(table[bytes[i]]);
}

void MapNativeBytes(QdStringRef string, const uint8_t *table) {
  MapNativeChars(string->native, string->length, table, string->native);
  QdStringNoteNativeChange(string);
}

bool AllUnitsNative(const char16_t *units, uint32_t count) {
  char native;
  for (uint32_t i = 0; i < count; ++i)
    if (!QdUnicodeCharMapToNative(units[i], &native)) return false;
  return true;
}

// After a case change of UTF-16 text: a string that was marked can-be-native is checked
// again, since a mapping may produce a character without a native form (the uppercase of
// U+00B5 is U+039C).
void NoteCaseChange(QdStringRef string, bool was_can_be_native) {
  QdStringNoteUnicodeChange(string,
                            was_can_be_native && AllUnitsNative(string->units, string->length));
}

typedef bool (*CaseMapper)(QdLocaleRef locale, const char16_t *chars, uint32_t length,
                           char16_t **r_chars, uint32_t *r_length);

// Full case mapping of UTF-16 text into a new buffer that replaces the old one.
bool MapUnicodeCase(QdStringRef string, QdLocaleRef locale, CaseMapper mapper) {
  char16_t *mapped;
  uint32_t length;
  if (!mapper(locale, string->units, string->length, &mapped, &length))
    return QdErrorThrowOutOfMemory();
  if (length > kQdStringMaxLength) {
    QdMemoryDeallocate(mapped);
    return QdErrorThrowOutOfMemory();
  }
  bool was_can_be_native = QdStringFlagIsSet(string, kQdStringFlagCanBeNative);
  QdStringFreeText(string);
  string->units = mapped;
  string->length = length;
  string->capacity = 0;
  NoteCaseChange(string, was_can_be_native);
  return true;
}

bool ChangeCase(QdStringRef string, QdLocaleRef locale, const uint8_t *table, CaseMapper mapper) {
  if (!QdStringResolveIndirect(string)) return false;
  if (!QdStringIsUnicodeRecord(string)) {
    MapNativeBytes(string, table);
    return true;
  }
  if (string->length == 0) return true;
  return MapUnicodeCase(string, locale, mapper);
}

// Reverses UTF-16 text cluster by cluster: each grapheme cluster keeps its inner order.
bool ReverseClusters(QdStringRef string) {
  uint32_t length = string->length;
  void *block;
  if (!QdMemoryAllocate(size_t(length) * sizeof(char16_t), &block)) return false;
  char16_t *reversed = static_cast<char16_t *>(block);
  uint32_t start = 0;
  while (start < length) {
    int32_t next = QdStringNextGraphemeBoundary(string, start);
    uint32_t end = next < 0 ? length : std::max(uint32_t(next), start + 1);
    memcpy(reversed + (length - end), string->units + start,
           size_t(end - start) * sizeof(char16_t));
    start = end;
  }
  memcpy(string->units, reversed, size_t(length) * sizeof(char16_t));
  QdMemoryDeallocate(reversed);
  return true;
}

typedef bool (*Normalizer)(const char16_t *chars, uint32_t length, char16_t **r_chars,
                           uint32_t *r_length);

// Normalizes the UTF-16 form of the text into a new string, native when it can be. Native
// text is widened into a scratch buffer rather than converted in place, so the string given
// keeps its form and any native pointers into it stay valid.
bool NormalizedCopy(QdStringRef string, Normalizer normalizer, QdStringRef *r_string) {
  const __QdString *direct = QdStringGetDirect(string);
  if (direct->length == 0) return QdStringCopy(string, r_string);
  const char16_t *units = direct->units;
  char16_t *widened = nullptr;
  if (!QdStringIsUnicodeRecord(direct)) {
    void *block;
    if (!QdMemoryAllocate(size_t(direct->length) * sizeof(char16_t), &block)) return false;
    widened = static_cast<char16_t *>(block);
    QdUnicodeMapRunFromNative(direct->native, direct->length, widened);
    units = widened;
  }
  char16_t *normal;
  uint32_t length;
  bool normalized = normalizer(units, direct->length, &normal, &length);
  QdMemoryDeallocate(widened);
  if (!normalized) return QdErrorThrowOutOfMemory();
  bool ok = QdStringCreateWithChars(normal, length, r_string);
  QdMemoryDeallocate(normal);
  return ok;
}

}  // namespace

extern "C" {

bool QdStringFold(QdStringRef string, QdStringOptions options) {
  if (options != kQdStringOptionCompareCaseless &&
      options != kQdStringOptionCompareCaselessNormalized)
    return true;
  if (!QdStringResolveIndirect(string)) return false;
  if (!QdStringIsUnicodeRecord(string)) {
    // Native text folds as its UTF-16 form would; a byte whose fold has no native form (the
    // micro sign folds to Greek mu) makes the text UTF-16 first.
    if (!NativeFoldsLeaveTheCodePage(string->native, string->length)) {
      MapNativeBytes(string, QdNativeFoldTablesGet().fold);
      return true;
    }
    if (!QdStringMakeUnicode(string)) return false;
  }
  if (string->length == 0) return true;
  char16_t *folded;
  uint32_t length;
  if (!QdUnicodeFold(string->units, string->length, &folded, &length))
    return QdErrorThrowOutOfMemory();
  // Simple folding maps one code point to one of the same width, so the text keeps its length
  // and the folded units go back into the string's own buffer.
  memcpy(string->units, folded, size_t(std::min(length, string->length)) * sizeof(char16_t));
  QdMemoryDeallocate(folded);
  NoteCaseChange(string, QdStringFlagIsSet(string, kQdStringFlagCanBeNative));
  return true;
}

const void *QdStringGetHeldChars(QdStringRef string, uint32_t *r_length, bool *r_native) {
  QdTextRun run = QdStringGetTextRun(string);
  *r_length = run.length;
  *r_native = run.native;
  return run.bytes();
}

bool QdStringFoldNativeChars(const char *chars, uint32_t count, QdStringOptions options,
                             char *r_chars) {
  if (!QdStringOptionsAreCaseless(options)) {
    if (count > 0) memcpy(r_chars, chars, count);
    return true;
  }
  if (NativeFoldsLeaveTheCodePage(chars, count)) return false;
  MapNativeChars(chars, count, QdNativeFoldTablesGet().fold, r_chars);
  return true;
}

void QdStringLowercaseNativeChars(const char *chars, uint32_t count, char *r_chars) {
  MapNativeChars(chars, count, kNativeCase.lower, r_chars);
}

bool QdStringLowercase(QdStringRef string, QdLocaleRef locale) {
  return ChangeCase(string, locale, kNativeCase.lower, QdUnicodeLowercase);
}

bool QdStringUppercase(QdStringRef string, QdLocaleRef locale) {
  return ChangeCase(string, locale, kNativeCase.upper, QdUnicodeUppercase);
}

bool QdStringCopyReversed(QdStringRef string, QdStringRef *r_string) {
  if (QdStringGetLength(string) < 2) return QdStringCopy(string, r_string);
  QdStringRef copy;
  if (!QdStringMutableCopySubstring(string, kQdRangeAll, &copy)) return false;
  uint32_t length = copy->length;
  if (!QdStringIsUnicodeRecord(copy)) {
    std::reverse(copy->native, copy->native + length);
    QdStringNoteNativeChange(copy);
  } else {
    if (QdStringIsTrivial(copy)) {
      std::reverse(copy->units, copy->units + length);
    } else if (!ReverseClusters(copy)) {
      QdValueRelease(copy);
      return false;
    }
    copy->flags &= ~kChangeBits;
  }
  if (!QdStringCopyAndRelease(copy, r_string)) {
    QdValueRelease(copy);
    return false;
  }
  return true;
}

bool QdStringNormalizedCopyNFC(QdStringRef string, QdStringRef *r_string) {
  // Native text is always in NFC.
  if (QdStringIsNative(string)) return QdStringCopy(string, r_string);
  return NormalizedCopy(string, QdUnicodeNormaliseNFC, r_string);
}

bool QdStringNormalizedCopyNFD(QdStringRef string, QdStringRef *r_string) {
  return NormalizedCopy(string, QdUnicodeNormaliseNFD, r_string);
}

bool QdStringNormalizedCopyNFKC(QdStringRef string, QdStringRef *r_string) {
  return NormalizedCopy(string, QdUnicodeNormaliseNFKC, r_string);
}

bool QdStringNormalizedCopyNFKD(QdStringRef string, QdStringRef *r_string) {
  return NormalizedCopy(string, QdUnicodeNormaliseNFKD, r_string);
}

bool QdStringNormalizeLineEndings(QdStringRef string, QdStringLineEndingStyle target,
                                  uint32_t options, QdStringRef *r_string,
                                  QdStringLineEndingStyle *r_source_style) {
  constexpr QdStringOptions kExact = kQdStringOptionCompareExact;
  uint32_t cr, lf, at;
  bool has_cr = QdStringFirstIndexOfChar(string, '\r', 0, kExact, &cr);
  // Text with no carriage return and no separator to map is already in line-feed form: share
  // it, uncopied.
  bool changes = has_cr;
  if (!changes && (options & kQdStringLineEndingOptionLineSeparators) != 0)
    changes = QdStringFirstIndexOfChar(string, 0x2028, 0, kExact, &at);
  if (!changes && (options & kQdStringLineEndingOptionParagraphSeparators) != 0)
    changes = QdStringFirstIndexOfChar(string, 0x2029, 0, kExact, &at);
  if (!changes && target == kQdStringLineEndingStyleLF) {
    if (r_source_style != nullptr) *r_source_style = kQdStringLineEndingStyleLF;
    return QdStringCopy(string, r_string);
  }
  QdStringRef crlf = QdSTR("\r\n");
  if (crlf == nullptr) return false;
  bool has_lf = QdStringFirstIndexOfChar(string, '\n', 0, kExact, &lf);
  QdStringLineEndingStyle source = kQdStringLineEndingStyleLF;
  if (has_cr && !has_lf)
    source = kQdStringLineEndingStyleCR;
  else if (has_cr && lf == cr + 1)
    source = kQdStringLineEndingStyleCRLF;
  else if (has_cr && cr < lf)
    source = kQdStringLineEndingStyleCR;

  QdStringRef copy;
  if (!QdStringMutableCopy(string, &copy)) return false;
  bool ok = QdStringFindAndReplace(copy, crlf, kQdLineEndString, kExact) &&
            QdStringFindAndReplaceChar(copy, '\r', '\n', kExact);
  if (ok && (options & kQdStringLineEndingOptionLineSeparators) != 0)
    ok = QdStringFindAndReplaceChar(copy, 0x2028, 0x0B, kExact);
  if (ok && (options & kQdStringLineEndingOptionParagraphSeparators) != 0)
    ok = QdStringFindAndReplaceChar(copy, 0x2029, '\n', kExact);
  if (ok && target == kQdStringLineEndingStyleCR)
    ok = QdStringFindAndReplaceChar(copy, '\n', '\r', kExact);
  else if (ok && target == kQdStringLineEndingStyleCRLF)
    ok = QdStringFindAndReplace(copy, kQdLineEndString, crlf, kExact);
  if (!ok || !QdStringCopyAndRelease(copy, r_string)) {
    QdValueRelease(copy);
    return false;
  }
  if (r_source_style != nullptr) *r_source_style = source;
  return true;
}

}  // extern "C"
