// Printf-style formatting into strings. Directives are the C formatter's (in the C locale,
// with the I32, I64 and I length modifiers also accepted) plus "%@", which inserts a foundation
// value as text, and "%*@", which inserts a range (a QdRange pointer, then the value) of it.
#pragma once

#include <stdarg.h>

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// A new immutable string; false (with no pending error) for a malformed format.
QD_EXPORT bool QdStringFormat(QdStringRef *r_string, const char *format, ...);
QD_EXPORT bool QdStringFormatV(QdStringRef *r_string, const char *format, va_list args);
// Appends the formatted text to a mutable string, which is unchanged when formatting fails.
QD_EXPORT bool QdStringAppendFormat(QdStringRef string, const char *format, ...);
QD_EXPORT bool QdStringAppendFormatV(QdStringRef string, const char *format, va_list args);

QD_EXTERN_C_END
