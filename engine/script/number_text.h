// The text of numbers under a number format and the text form of any value, as the script
// language writes them into strings, error hints and the result.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

// The number written with at least `width` characters (zero padded) and `trailing` digits
// after the point, trailing zeros beyond the first `force` digits removed; the string caches
// the number. The text is sized from the format, so no format can cut it.
bool QdScriptFormatNumber(double value, uint16_t width, uint16_t trailing, uint16_t force,
                          QdStringRef *r_string);

// Empty for null and arrays, "true" or "false", numbers in the default format {8, 6, 0}, the
// text of names and strings, data as native text; false for any other kind.
bool QdScriptCopyValueAsString(QdValueRef value, QdStringRef *r_string);
