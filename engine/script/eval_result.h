// "The result": the process-wide variable through which commands report trouble a script is
// meant to test, and how the last value got there.
#pragma once

#include <stdint.h>

#include "engine/script/variable.h"
#include "foundation/foundation.h"

// Made by QdScriptStateInitialize with the name "Qdresult".
extern QdVariable *gResult;
// "Qdurlresult", made with it: where the handlers of URL messages leave what they fetched.
extern QdVariable *gUrlResult;

// 0 plain, 1 by "return ... for value", 2 by "return ... for error".
enum QdReturnKind : int32_t {
  kQdReturnKindPlain = 0,
  kQdReturnKindValue = 1,
  kQdReturnKindError = 2,
};
extern int32_t gReturnKind;

// Each stores without change notification and then sets gReturnKind; a value that cannot be
// made leaves the old result. Clearing is inline: every handler does it on entry.
[[gnu::always_inline]] inline void QdResultClear() {
  gResult->clear();
  gReturnKind = kQdReturnKindPlain;
}
void QdResultSetValue(QdValueRef value);
void QdResultSetCString(const char *text);
void QdResultSetCStringCopy(const char *text);
void QdResultSetDouble(double value);
void QdResultSetForValue(QdValueRef value);
void QdResultSetForError(QdValueRef value);
// "return value with urlResult u": the value into the result, u into "Qdurlresult"; false
// when the latter cannot be stored.
bool QdExecNetworkReturnWithUrlResult(QdValueRef value, QdValueRef url_result);
