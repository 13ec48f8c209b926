// String comparison, ordering, prefix tests, searching and hashing under compare options that
// say whether case and canonical form matter. Two native strings are compared by byte loops;
// as soon as a UTF-16 string takes part the texts are read as code points through filters.
// None of these functions fails: they answer with a truth value, an index, a range or a count.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

typedef uint32_t QdStringOptions;
enum {
  kQdStringOptionCompareExact = 0,
  kQdStringOptionCompareNormalized = 1,
  kQdStringOptionCompareCaseless = 2,
  kQdStringOptionCompareCaselessNormalized = 3,
};

// Equality. Ranges are clamped to the text.
QD_EXPORT bool QdStringIsEqualTo(QdStringRef a, QdStringRef b, QdStringOptions options);
QD_EXPORT bool QdStringIsEqualToNativeChars(QdStringRef string, const char *chars, uint32_t count,
                                            QdStringOptions options);
QD_EXPORT bool QdStringIsEqualToCString(QdStringRef string, const char *cstring,
                                        QdStringOptions options);
QD_EXPORT bool QdStringSubstringIsEqualTo(QdStringRef string, QdRange range, QdStringRef other,
                                          QdStringOptions options);
QD_EXPORT bool QdStringSubstringIsEqualToNativeChars(QdStringRef string, QdRange range,
                                                     const char *chars, uint32_t count,
                                                     QdStringOptions options);
QD_EXPORT bool QdStringSubstringIsEqualToCString(QdStringRef string, QdRange range,
                                                 const char *cstring, QdStringOptions options);
QD_EXPORT bool QdStringSubstringIsEqualToSubstring(QdStringRef a, QdRange a_range, QdStringRef b,
                                                   QdRange b_range, QdStringOptions options);
// True only when no native text can equal the string under the options.
QD_EXPORT bool QdStringCantBeEqualToNative(QdStringRef string, QdStringOptions options);

// Ordering: negative when a sorts first, 0 when equal, positive when b sorts first.
QD_EXPORT int32_t QdStringCompareTo(QdStringRef a, QdStringRef b, QdStringOptions options);

// Prefixes and suffixes; a matched length is in the string's code units (r_length may be
// null).
QD_EXPORT bool QdStringBeginsWith(QdStringRef string, QdStringRef prefix, QdStringOptions options,
                                  uint32_t *r_length);
QD_EXPORT bool QdStringEndsWith(QdStringRef string, QdStringRef suffix, QdStringOptions options,
                                uint32_t *r_length);
QD_EXPORT bool QdStringBeginsWithCString(QdStringRef string, const char *prefix,
                                         QdStringOptions options);
QD_EXPORT bool QdStringEndsWithCString(QdStringRef string, const char *suffix,
                                       QdStringOptions options);
// The length in the string's units of the longest common prefix (suffix) of the range and the
// other string; true when it covers the whole other string.
QD_EXPORT bool QdStringSharedPrefix(QdStringRef string, QdRange range, QdStringRef other,
                                    QdStringOptions options, uint32_t *r_length);
QD_EXPORT bool QdStringSharedSuffix(QdStringRef string, QdRange range, QdStringRef other,
                                    QdStringOptions options, uint32_t *r_length);

// Searching. Indices are code-unit indices into the whole string; a null or empty needle is
// never found.
QD_EXPORT bool QdStringContains(QdStringRef string, QdStringRef needle, QdStringOptions options);
QD_EXPORT bool QdStringSubstringContains(QdStringRef string, QdRange range, QdStringRef needle,
                                         QdStringOptions options);
QD_EXPORT bool QdStringFirstIndexOf(QdStringRef string, QdStringRef needle, uint32_t after,
                                    QdStringOptions options, uint32_t *r_index);
QD_EXPORT bool QdStringFirstIndexOfStringInRange(QdStringRef string, QdStringRef needle,
                                                 QdRange range, QdStringOptions options,
                                                 uint32_t *r_index);
// The last occurrence lying wholly in [0, before).
QD_EXPORT bool QdStringLastIndexOf(QdStringRef string, QdStringRef needle, uint32_t before,
                                   QdStringOptions options, uint32_t *r_index);
QD_EXPORT bool QdStringLastIndexOfStringInRange(QdStringRef string, QdStringRef needle,
                                                QdRange range, QdStringOptions options,
                                                uint32_t *r_index);
QD_EXPORT bool QdStringFirstIndexOfChar(QdStringRef string, uint32_t codepoint, uint32_t after,
                                        QdStringOptions options, uint32_t *r_index);
QD_EXPORT bool QdStringFirstIndexOfCharInRange(QdStringRef string, uint32_t codepoint,
                                               QdRange range, QdStringOptions options,
                                               uint32_t *r_index);
QD_EXPORT bool QdStringLastIndexOfChar(QdStringRef string, uint32_t codepoint, uint32_t before,
                                       QdStringOptions options, uint32_t *r_index);
// The first occurrence in the range as {index, matched length in the string's units}.
QD_EXPORT bool QdStringFind(QdStringRef string, QdRange range, QdStringRef needle,
                            QdStringOptions options, QdRange *r_found);
// Occurrences in the range; they never overlap.
QD_EXPORT uint32_t QdStringCount(QdStringRef string, QdRange range, QdStringRef needle,
                                 QdStringOptions options);
QD_EXPORT uint32_t QdStringCountChar(QdStringRef string, QdRange range, char16_t unit,
                                     QdStringOptions options);
// "*" any run, "?" any one code point, "[...]" a set ("!" first negates, "a-z" a range).
QD_EXPORT bool QdStringWildcardMatch(QdStringRef string, QdRange range, QdStringRef pattern,
                                     QdStringOptions options);

// FNV-1a over the UTF-16 form of the text as the options see it: strings equal under the
// options hash alike whichever form holds them.
QD_EXPORT uint32_t QdStringHash(QdStringRef string, QdStringOptions options);

QD_EXTERN_C_END
