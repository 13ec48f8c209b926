// Keys made from the text of strings without new strings: the text as a string holds it, and
// native text folded or lowercased into the caller's buffer, byte for byte as QdStringFold and
// QdStringLowercase change a native string. Sorts use them to make every key once into one
// buffer.
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/string_compare.h"

QD_EXTERN_C_BEGIN

// The text as the string holds it, changing nothing: native bytes (*r_native true) or UTF-16
// units, borrowed while the string lives and its text is unchanged.
QD_EXPORT const void *QdStringGetHeldChars(QdStringRef string, uint32_t *r_length, bool *r_native);

// Writes the fold of the native characters under the options into r_chars (count bytes): what
// QdStringFold leaves in a native string of that text. False, writing nothing, when a byte's fold
// has no native form, where QdStringFold makes the text UTF-16.
QD_EXPORT bool QdStringFoldNativeChars(const char *chars, uint32_t count, QdStringOptions options,
                                       char *r_chars);
// Writes the lowercase of the native characters into r_chars (count bytes), as QdStringLowercase
// changes a native string.
QD_EXPORT void QdStringLowercaseNativeChars(const char *chars, uint32_t count, char *r_chars);

QD_EXTERN_C_END
