// Zero-terminated byte strings of the engine, allocated with the foundation allocator and freed
// with QdCStringFree: copies, appends, formatting, comparisons, searches, splitting and joining.
#pragma once

#include <stdarg.h>
#include <stdint.h>

bool QdCStringClone(const char *string, char **r_copy);
bool QdCStringCloneN(const char *bytes, uint32_t count, char **r_copy);
bool QdCStringAppend(char **x_string, const char *tail);
bool QdCStringFormat(char **r_string, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
bool QdCStringFormatV(char **r_string, const char *format, va_list arguments);
bool QdCStringAppendFormat(char **x_string, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void QdCStringFree(char *string);

bool QdCStringEqual(const char *a, const char *b);
bool QdCStringEqualCaseless(const char *a, const char *b);
bool QdCStringEqualN(const char *a, const char *b, uint32_t n);
bool QdCStringEqualCaselessN(const char *a, const char *b, uint32_t n);
bool QdCStringBeginsWith(const char *s, const char *prefix);
bool QdCStringBeginsWithCaseless(const char *s, const char *prefix);
bool QdCStringEndsWith(const char *s, const char *suffix);
bool QdCStringEndsWithCaseless(const char *s, const char *suffix);
uint32_t QdCStringLength(const char *s);
bool QdCStringIsEmpty(const char *s);
bool QdCStringIsAllDigits(const char *s);
bool QdCStringFindChar(const char *s, char character, uint32_t *r_offset);
bool QdCStringFindLastChar(const char *s, char character, uint32_t *r_offset);
bool QdCStringFind(const char *s, const char *needle, uint32_t *r_offset);
bool QdCStringFindLast(const char *s, const char *needle, uint32_t *r_offset);
bool QdCStringContains(const char *s, const char *needle);

// Cuts at every delimiter: k delimiters give k + 1 pieces, empty ones included.
bool QdCStringSplit(const char *s, char delimiter, char ***r_array, uint32_t *r_count);
// Words separated by spaces; a word that begins with a double quote runs to the next one.
bool QdCStringSplitWords(const char *s, char ***r_array, uint32_t *r_count);
bool QdCStringJoin(char *const *strings, uint32_t count, char delimiter, char **r_string);
void QdCStringArrayFree(char **array, uint32_t count);
