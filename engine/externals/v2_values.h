// The value types of the named interface: what an options word says about the C data crossing
// it, and the conversions between that data and engine values. Pure rules, apart from the
// execution context whose number format, octal and case settings an options word may defer to.
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

struct QdExternalOptions {
  uint32_t word;
  // Null for the defaults of a fresh context.
  const QdExecContext *ctx;
};

// Each returns an interface status (0 success).
uint32_t QdExternalValueToString(QdValueRef value, QdExternalOptions options,
                                 QdStringRef *r_string);
uint32_t QdExternalFormatReal(double value, QdExternalOptions options, QdStringRef *r_string);
// Signed when the type's low 4 bits are 2; the result is the 32 bits of the integer.
uint32_t QdExternalRealToInteger(double value, QdExternalOptions options, uint32_t *r_integer);
uint32_t QdExternalParseInteger(QdStringRef text, QdExternalOptions options, bool is_signed,
                                uint32_t *r_integer);
uint32_t QdExternalParseReal(QdStringRef text, QdExternalOptions options, double *r_real);
uint32_t QdExternalParseBoolean(QdStringRef text, bool *r_truth);
bool QdExternalCaseSensitive(QdExternalOptions options);
// Whether the options name a value type other than a variable object.
bool QdExternalIsKnownType(uint32_t options);

// The typed datum at `value` as an engine value (store); the datum's text (append).
uint32_t QdExternalMakeValue(QdExternalOptions options, const void *value, QdValueRef *r_value);
uint32_t QdExternalMakeText(QdExternalOptions options, const void *value, QdStringRef *r_text);
// The value written as the requested type; types 5 and 6 write into *x_native_buffer, which
// they free and replace (the variable object's own buffer). Type 0 is handled by the caller.
uint32_t QdExternalFetchValue(QdValueRef value, QdExternalOptions options, void *r_output,
                              char **x_native_buffer);
