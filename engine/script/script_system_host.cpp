// The script core's host of the system services.
#include "engine/script/script_system_host.h"

#include "engine/script/eval_result.h"
#include "engine/script/script_error_list.h"
#include "engine/script/secure_mode.h"
#include "engine/script/variable.h"

void QdScriptSystemHost::setResult(const char *text) {
  if (text == nullptr)
    QdResultClear();
  else
    QdResultSetCStringCopy(text);
}

void QdScriptSystemHost::setResultValue(QdValueRef value) {
  if (value == nullptr)
    QdResultClear();
  else
    QdResultSetValue(value);
}

bool QdScriptSystemHost::resultIsEmpty() {
  return gResult == nullptr || QdVariableIsEmpty(gResult);
}

bool QdScriptSystemHost::allowsDisk() {
  return QdSecureAllowsDisk();
}

void QdScriptSystemHost::addExecError(uint32_t code, QdStringRef hint) {
  if (gExecErrors != nullptr) gExecErrors->add(code, 0, 0, hint);
}

QdScriptSystemHost *QdScriptSystemHostGet() {
  static QdScriptSystemHost host;
  return &host;
}
