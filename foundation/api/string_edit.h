// String editing and transformation: mutable strings are changed in place (text added,
// removed, replaced, searched and replaced, case mapped), and copies are made reversed, in a
// Unicode normalization form or with uniform line endings. Editing keeps native text native
// until a written character has no native form, then switches the string to UTF-16 once.
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/locale.h"
#include "foundation/api/string_compare.h"

QD_EXTERN_C_BEGIN

// Line-ending styles of QdStringNormalizeLineEndings.
typedef uint32_t QdStringLineEndingStyle;
enum {
  kQdStringLineEndingStyleLF = 0,
  kQdStringLineEndingStyleCR = 1,
  kQdStringLineEndingStyleCRLF = 2,
};

// Option bits of QdStringNormalizeLineEndings.
enum {
  // Every U+2029 (paragraph separator) becomes a line feed.
  kQdStringLineEndingOptionParagraphSeparators = 1,
  // Every U+2028 (line separator) becomes a vertical tab.
  kQdStringLineEndingOptionLineSeparators = 2,
};

// Adding text. The first argument is a mutable string; an insertion index past the end means
// the end. The string members add the other string's text (a copy when it is the string
// itself); ranges are clamped to the other string.
QD_EXPORT bool QdStringAppend(QdStringRef string, QdStringRef other);
QD_EXPORT bool QdStringAppendSubstring(QdStringRef string, QdStringRef other, QdRange range);
QD_EXPORT bool QdStringAppendChars(QdStringRef string, const char16_t *chars, uint32_t count);
QD_EXPORT bool QdStringAppendNativeChars(QdStringRef string, const char *chars, uint32_t count);
QD_EXPORT bool QdStringAppendChar(QdStringRef string, char16_t unit);
QD_EXPORT bool QdStringAppendNativeChar(QdStringRef string, char native);
QD_EXPORT bool QdStringAppendCodepoint(QdStringRef string, uint32_t codepoint);

QD_EXPORT bool QdStringPrepend(QdStringRef string, QdStringRef other);
QD_EXPORT bool QdStringPrependSubstring(QdStringRef string, QdStringRef other, QdRange range);
QD_EXPORT bool QdStringPrependChars(QdStringRef string, const char16_t *chars, uint32_t count);
QD_EXPORT bool QdStringPrependNativeChars(QdStringRef string, const char *chars, uint32_t count);
QD_EXPORT bool QdStringPrependChar(QdStringRef string, char16_t unit);
QD_EXPORT bool QdStringPrependNativeChar(QdStringRef string, char native);
QD_EXPORT bool QdStringPrependCodepoint(QdStringRef string, uint32_t codepoint);

QD_EXPORT bool QdStringInsert(QdStringRef string, uint32_t index, QdStringRef other);
QD_EXPORT bool QdStringInsertSubstring(QdStringRef string, uint32_t index, QdStringRef other,
                                       QdRange range);
QD_EXPORT bool QdStringInsertChars(QdStringRef string, uint32_t index, const char16_t *chars,
                                   uint32_t count);
QD_EXPORT bool QdStringInsertNativeChars(QdStringRef string, uint32_t index, const char *chars,
                                         uint32_t count);
QD_EXPORT bool QdStringInsertChar(QdStringRef string, uint32_t index, char16_t unit);
QD_EXPORT bool QdStringInsertNativeChar(QdStringRef string, uint32_t index, char native);
QD_EXPORT bool QdStringInsertCodepoint(QdStringRef string, uint32_t index, uint32_t codepoint);

// Other edits of a mutable string.
QD_EXPORT bool QdStringRemove(QdStringRef string, QdRange range);
// Keeps only the clamped range.
QD_EXPORT bool QdStringSubstring(QdStringRef string, QdRange range);
QD_EXPORT bool QdStringReplace(QdStringRef string, QdRange range, QdStringRef replacement);
// Inserts count copies of the pad's text at index.
QD_EXPORT bool QdStringPad(QdStringRef string, uint32_t index, uint32_t count, QdStringRef pad);
// Replaces every occurrence of the pattern, found left to right without overlap under the
// options, by the replacement. An empty pattern matches nowhere.
QD_EXPORT bool QdStringFindAndReplace(QdStringRef string, QdStringRef pattern,
                                      QdStringRef replacement, QdStringOptions options);
QD_EXPORT bool QdStringFindAndReplaceChar(QdStringRef string, uint32_t pattern,
                                          uint32_t replacement, QdStringOptions options);

// Case changes in place of whatever string is given (callers pass mutable strings). Folding
// does nothing for the options that respect case. Native text uses the native case tables
// whatever the locale; a null locale is the default locale.
QD_EXPORT bool QdStringFold(QdStringRef string, QdStringOptions options);
QD_EXPORT bool QdStringLowercase(QdStringRef string, QdLocaleRef locale);
QD_EXPORT bool QdStringUppercase(QdStringRef string, QdLocaleRef locale);

// Immutable copies. Reversal keeps each grapheme cluster in its own order.
QD_EXPORT bool QdStringCopyReversed(QdStringRef string, QdStringRef *r_string);
QD_EXPORT bool QdStringNormalizedCopyNFC(QdStringRef string, QdStringRef *r_string);
QD_EXPORT bool QdStringNormalizedCopyNFD(QdStringRef string, QdStringRef *r_string);
QD_EXPORT bool QdStringNormalizedCopyNFKC(QdStringRef string, QdStringRef *r_string);
QD_EXPORT bool QdStringNormalizedCopyNFKD(QdStringRef string, QdStringRef *r_string);
// A copy with every line ending in the target style; r_source_style (may be null) receives
// the style the text used, judged by its first carriage return and first line feed.
QD_EXPORT bool QdStringNormalizeLineEndings(QdStringRef string, QdStringLineEndingStyle target,
                                            uint32_t options, QdStringRef *r_string,
                                            QdStringLineEndingStyle *r_source_style);

QD_EXTERN_C_END
