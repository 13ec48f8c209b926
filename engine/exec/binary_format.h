// binaryEncode and binaryDecode: packing values into bytes and unpacking them by a format of
// one-letter directives, each with an optional encoding in braces and a count or "*".
#pragma once

#include "foundation/foundation.h"

constexpr uint32_t kQdBinaryCountAll = UINT32_MAX;

// Reads the directive at *x_position; false when an encoding name is unknown or its "}" is
// missing. The encoding is only changed by a directive that names one.
bool QdExecFiltersReadBinaryDirective(QdStringRef format, uint32_t *x_position, char16_t *r_letter,
                                      uint32_t *r_count, QdStringEncoding *x_encoding);

// The packed data; false with a script error (49, 50) or, for an unusable encoding or
// argument text, with error 0 (status Error).
bool QdExecFiltersEvalBinaryencode(QdStringRef format, const QdValueRef *arguments,
                                   uint32_t argument_count, QdDataRef *r_data, uint32_t *r_error);
// Fills the slots with new values (null where a variable is to stay unchanged) and counts the
// values produced; false with error 45, 46 or 47, or 0 for an unusable encoding.
bool QdExecFiltersEvalBinarydecode(QdStringRef format, QdDataRef data, QdValueRef *r_slots,
                                   uint32_t slot_count, uint32_t *r_produced, uint32_t *r_error);
