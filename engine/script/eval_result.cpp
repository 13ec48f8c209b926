// The result variable's setters.
#include "engine/script/eval_result.h"

#include <string.h>

#include "engine/script/variable.h"

QdVariable *gResult = nullptr;
QdVariable *gUrlResult = nullptr;
int32_t gReturnKind = kQdReturnKindPlain;

namespace {

void Store(QdValueRef value, int32_t kind) {
  gResult->setValue(value);
  gReturnKind = kind;
}

}  // namespace

void QdResultSetValue(QdValueRef value) {
  Store(value, kQdReturnKindPlain);
}

void QdResultSetCString(const char *text) {
  gResult->setNativeString(text, static_cast<uint32_t>(strlen(text)));
  gReturnKind = kQdReturnKindPlain;
}

void QdResultSetCStringCopy(const char *text) {
  QdResultSetCString(text);
}

void QdResultSetDouble(double value) {
  gResult->setDouble(value);
  gReturnKind = kQdReturnKindPlain;
}

void QdResultSetForValue(QdValueRef value) {
  Store(value, kQdReturnKindValue);
}

void QdResultSetForError(QdValueRef value) {
  Store(value, kQdReturnKindError);
}

bool QdExecNetworkReturnWithUrlResult(QdValueRef value, QdValueRef url_result) {
  QdResultSetValue(value);
  if (gUrlResult != nullptr && gUrlResult->setValue(url_result)) return true;
  QdErrorReset();
  return false;
}
