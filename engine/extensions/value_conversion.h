// Values carried across the border between scripts and extension code: a script value converted
// to an extension type, an extension value turned back into what scripts know, and a pending
// extension error turned into the script errors a script's error list shows.
#pragma once

#include "engine/script/script.h"
#include "foundation/foundation.h"

// A retained reference of the value's own type.
template <typename T>
T QdExtensionRetain(T value) {
  return static_cast<T>(QdValueRetain(value));
}

// Replaces x_value (an owned reference) by its conversion to the type. r_converted false means
// no conversion exists and the value is left as it was; false as the result is a failure with
// the error of the failing step pending (nothing pending for a record field that is missing or
// does not convert).
bool QdExtensionTryConvertValueToType(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value,
                                      bool *r_converted);
// The same, raising "cannot convert value" when no conversion exists.
bool QdExtensionConvertValueToType(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value);
// Replaces x_value by what scripts know: lists, records and bridged foreign values become
// arrays; a value scripts cannot hold raises "unrepresentable value".
bool QdExtensionConvertToScriptValue(QdExecContext &ctx, QdValueRef *x_value);
// Catches the pending error and adds it to the context's errors: 863 its domain and 864 its
// message, then per backtrace level 865 the source file, 866 the line and 897 the column.
// Answers Error.
QdExecStatus QdExtensionRaisePendingError(QdExecContext &ctx);
