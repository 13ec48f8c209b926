// The script language's host of the system services, and the system's scripting host.
#include "engine/app/script_system_host.h"

namespace {

class SystemAlternateLanguages final : public QdAlternateLanguageHost {
 public:
  void run(QdStringRef script, QdStringRef language) override {
    QdOsDoAlternateLanguage(script, language);
  }
  bool copyLanguages(QdListRef *r_languages) override {
    return QdOsListAlternateLanguages(r_languages);
  }
};

SystemAlternateLanguages gSystemAlternateLanguages;

}  // namespace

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

void QdScriptSystemServicesInstall() {
  if (gSystemHost == QdSystemHostGetDefault()) QdSystemHostSet(QdScriptSystemHostGet());
  gAlternateLanguageHost = &gSystemAlternateLanguages;
}
