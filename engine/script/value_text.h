// The text form of any value as the script language writes it into error hints and thrown
// errors.
#pragma once

#include "foundation/foundation.h"

// Empty for null and arrays, "true" or "false", numbers in the default number format, the
// text of names and strings, data as native text; false for any other kind.
bool QdScriptCopyValueAsString(QdValueRef value, QdStringRef *r_string);
