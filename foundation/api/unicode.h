// Unicode services over ICU: character properties, the fixed layout tables, normalisation,
// case mapping, option-driven comparison and search of text runs, collation and the
// grapheme-cluster boundary rule. Operands are raw runs (characters, length in code units and
// a native flag for Windows-1252 bytes); positions in results are code-unit offsets.
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/locale.h"

QD_EXTERN_C_BEGIN

// Element kinds of a property run: one output element per code unit.
typedef enum QdUnicodePropertyKind {
  kQdUnicodePropertyKindBool = 0,
  kQdUnicodePropertyKindUInt8 = 1,
  kQdUnicodePropertyKindUInt16 = 2,
  kQdUnicodePropertyKindInt32 = 3,
  kQdUnicodePropertyKindFloat = 4,
  kQdUnicodePropertyKindDouble = 5,
  kQdUnicodePropertyKindCodepoint = 6,
  // Each element is a new zero-terminated UTF-16 copy (or null) that the caller releases with
  // QdMemoryDeallocate.
  kQdUnicodePropertyKindString = 7,
} QdUnicodePropertyKind;

// Collation options: the low four bits give the strength, the others switch features on.
enum {
  kQdUnicodeCollateStrengthMask = 0x0F,
  kQdUnicodeCollateStrengthPrimary = 1,
  kQdUnicodeCollateStrengthSecondary = 2,
  kQdUnicodeCollateStrengthTertiary = 3,
  kQdUnicodeCollateStrengthQuaternary = 4,
  kQdUnicodeCollateStrengthIdentical = 15,
  kQdUnicodeCollateNormalisation = 0x10,
  kQdUnicodeCollateNumeric = 0x20,
  kQdUnicodeCollateAlternateShifted = 0x40,
};

QD_EXPORT bool QdUnicodeInitialize(void);
QD_EXPORT void QdUnicodeFinalize(void);

// Properties by the foundation's property number (0-56 binary, 57-78 integer, 79 general
// category mask, 80 numeric value, 81-86 code point mappings, 87-94 string properties).
QD_EXPORT bool QdUnicodeGetBinaryProperty(int32_t codepoint, uint32_t property);
QD_EXPORT int32_t QdUnicodeGetIntegerProperty(int32_t codepoint, uint32_t property);
QD_EXPORT double QdUnicodeGetFloatProperty(int32_t codepoint, uint32_t property);
QD_EXPORT uint32_t QdUnicodeGetCharacterProperty(int32_t codepoint, uint32_t property);
// The result lives in one shared buffer, valid until the next call.
QD_EXPORT const char16_t *QdUnicodeGetStringProperty(int32_t codepoint, uint32_t property);
QD_EXPORT bool QdUnicodeGetPropertyRun(const char16_t *chars, uint32_t count, uint32_t property,
                                       QdUnicodePropertyKind kind, void *r_elements);
QD_EXPORT const char *QdUnicodeGetPropertyValueName(uint32_t property, int32_t value);

QD_EXPORT bool QdUnicodeIsAlphabetic(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsLowercase(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsUppercase(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsTitlecase(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsWhitespace(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsPunctuation(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsDigit(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsControl(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsHexDigit(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsAlphanumeric(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsBlank(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsGraphic(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsPrintable(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsIdentifierStart(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsIdentifierPart(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsCombiningMark(int32_t codepoint);
QD_EXPORT bool QdUnicodeIsUnspacedScript(int32_t codepoint);
// Bit 0: no line break before the character; bit 1: none after it.
QD_EXPORT uint32_t QdUnicodeGetLineBreakClass(int32_t codepoint);

QD_EXPORT bool QdUnicodeIsGraphemeClusterBoundary(int32_t left, int32_t right);

// Transformations into a new UTF-16 buffer that the caller releases with QdMemoryDeallocate.
// On failure nothing is returned and no error is left pending.
QD_EXPORT bool QdUnicodeNormaliseNFC(const char16_t *chars, uint32_t length, char16_t **r_chars,
                                     uint32_t *r_length);
QD_EXPORT bool QdUnicodeNormaliseNFD(const char16_t *chars, uint32_t length, char16_t **r_chars,
                                     uint32_t *r_length);
QD_EXPORT bool QdUnicodeNormaliseNFKC(const char16_t *chars, uint32_t length, char16_t **r_chars,
                                      uint32_t *r_length);
QD_EXPORT bool QdUnicodeNormaliseNFKD(const char16_t *chars, uint32_t length, char16_t **r_chars,
                                      uint32_t *r_length);
// Full case mappings in the locale (null: the default locale). The lowercase buffer holds one
// uncounted terminating zero.
QD_EXPORT bool QdUnicodeLowercase(QdLocaleRef locale, const char16_t *chars, uint32_t length,
                                  char16_t **r_chars, uint32_t *r_length);
QD_EXPORT bool QdUnicodeUppercase(QdLocaleRef locale, const char16_t *chars, uint32_t length,
                                  char16_t **r_chars, uint32_t *r_length);
// Simple case folding, one code point for one, so the length never changes.
QD_EXPORT bool QdUnicodeFold(const char16_t *chars, uint32_t length, char16_t **r_chars,
                             uint32_t *r_length);

// Comparison and search under the string compare options (0 exact, 1 normalised, 2 caseless,
// 3 caseless and normalised). Each operand is (characters, length in code units, native flag).
QD_EXPORT int32_t QdUnicodeCompare(const void *a_chars, uint32_t a_length, bool a_native,
                                   const void *b_chars, uint32_t b_length, bool b_native,
                                   uint32_t options);
QD_EXPORT void QdUnicodeSharedPrefix(const void *a_chars, uint32_t a_length, bool a_native,
                                     const void *b_chars, uint32_t b_length, bool b_native,
                                     uint32_t options, uint32_t *r_a_length, uint32_t *r_b_length);
QD_EXPORT void QdUnicodeSharedSuffix(const void *a_chars, uint32_t a_length, bool a_native,
                                     const void *b_chars, uint32_t b_length, bool b_native,
                                     uint32_t options, uint32_t *r_a_length, uint32_t *r_b_length);
// r_a_length (may be null) receives the length of the matching part of a.
QD_EXPORT bool QdUnicodeBeginsWith(const void *a_chars, uint32_t a_length, bool a_native,
                                   const void *b_chars, uint32_t b_length, bool b_native,
                                   uint32_t options, uint32_t *r_a_length);
QD_EXPORT bool QdUnicodeEndsWith(const void *a_chars, uint32_t a_length, bool a_native,
                                 const void *b_chars, uint32_t b_length, bool b_native,
                                 uint32_t options, uint32_t *r_a_length);
QD_EXPORT bool QdUnicodeFirstIndexOf(const void *a_chars, uint32_t a_length, bool a_native,
                                     const void *b_chars, uint32_t b_length, bool b_native,
                                     uint32_t options, uint32_t *r_offset);
QD_EXPORT bool QdUnicodeLastIndexOf(const void *a_chars, uint32_t a_length, bool a_native,
                                    const void *b_chars, uint32_t b_length, bool b_native,
                                    uint32_t options, uint32_t *r_offset);
QD_EXPORT bool QdUnicodeContains(const void *a_chars, uint32_t a_length, bool a_native,
                                 const void *b_chars, uint32_t b_length, bool b_native,
                                 uint32_t options);
QD_EXPORT bool QdUnicodeFirstIndexOfChar(const void *chars, uint32_t length, bool native,
                                         uint32_t codepoint, uint32_t options, uint32_t *r_offset);
QD_EXPORT bool QdUnicodeLastIndexOfChar(const void *chars, uint32_t length, bool native,
                                        uint32_t codepoint, uint32_t options, uint32_t *r_offset);
QD_EXPORT bool QdUnicodeFind(const void *a_chars, uint32_t a_length, bool a_native,
                             const void *b_chars, uint32_t b_length, bool b_native,
                             uint32_t options, QdRange *r_range);
// FNV-1a over the UTF-16 little-endian bytes of the filtered code points.
QD_EXPORT uint32_t QdUnicodeHash(const char16_t *chars, uint32_t length, uint32_t options);
QD_EXPORT bool QdUnicodeWildcardMatch(const void *source_chars, uint32_t source_length,
                                      bool source_native, const void *pattern_chars,
                                      uint32_t pattern_length, bool pattern_native,
                                      uint32_t options);

// Collation in a locale (null: the default locale) with collation options.
QD_EXPORT int32_t QdUnicodeCollate(QdLocaleRef locale, uint32_t options, const char16_t *a_chars,
                                   uint32_t a_length, const char16_t *b_chars, uint32_t b_length);
// The key is a new buffer that the caller releases with QdMemoryDeallocate.
QD_EXPORT bool QdUnicodeCreateSortKey(QdLocaleRef locale, uint32_t options, const char16_t *chars,
                                      uint32_t length, uint8_t **r_key, uint32_t *r_key_length);
QD_EXPORT uint32_t QdUnicodeCollateOptionsFromCompareOptions(uint32_t compare_options);

QD_EXTERN_C_END
