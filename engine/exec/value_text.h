// Conversions of foundation values to the string, number and data operands of the value-level
// text routines: the script language's conversions under the options of the context that runs
// the routine, or the default options outside one.
#pragma once

#include "foundation/foundation.h"

class QdExecContext;

// While it lives, conversions follow the context (its number format, octal reading).
class QdExecConversionScope {
 public:
  explicit QdExecConversionScope(QdExecContext &context);
  QdExecConversionScope(const QdExecConversionScope &) = delete;
  QdExecConversionScope &operator=(const QdExecConversionScope &) = delete;
  ~QdExecConversionScope();

 private:
  QdExecContext *previous_;
};

// Strings and names as they are, numbers and booleans as their text, data as native text,
// null as empty; false for arrays and other values with no text.
bool QdExecValueCopyString(QdValueRef value, QdStringRef *r_string);
// Numbers as they are, strings and data read as numbers (no octal).
bool QdExecValueToDouble(QdValueRef value, double *r_value);
// The same numbers as a signed integer (reals rounded half away from zero, out of range giving
// the lowest integer) or an unsigned one (negatives 0, reals rounded half up).
bool QdExecValueToInt(QdValueRef value, int32_t *r_value);
bool QdExecValueToUInt(QdValueRef value, uint32_t *r_value);
// Data as it is, anything with a text as the bytes of its native form.
bool QdExecValueCopyData(QdValueRef value, QdDataRef *r_data);
