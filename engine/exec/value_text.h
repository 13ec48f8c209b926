// Conversions of foundation values to the string, number and data operands of the text
// routines, in the script language's default number format and without octal literals.
#pragma once

#include "foundation/foundation.h"

// Strings and names as they are, numbers and booleans as their text, data as native text,
// null as empty; false for arrays and other values with no text.
bool QdExecValueCopyString(QdValueRef value, QdStringRef *r_string);
// Numbers as they are, strings and data read as numbers (no octal).
bool QdExecValueToDouble(QdValueRef value, double *r_value);
// Data as it is, anything with a text as the bytes of its native form.
bool QdExecValueCopyData(QdValueRef value, QdDataRef *r_data);
