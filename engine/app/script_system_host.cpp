// The script language's host of the system services, and the system's scripting host.
#include "engine/app/script_system_host.h"

namespace {

// Joins the script language to the system services in both directions: system code asks the host
// here about disk access and reports execution errors to it, while scripts run other languages
// through the adapter, which turns system error codes into script outcomes.
class SystemAlternateLanguages final : public QdAlternateLanguageHost {
 public:
  QdAlternateLanguageOutcome run(QdStringRef script, QdStringRef language,
                                 QdStringRef *r_answer) override {
    switch (QdOsDoAlternateLanguage(script, language, r_answer)) {
      case kQdOsErrorNone:
        return kQdAlternateLanguageAnswered;
      case kQdOsErrorLanguageNotFound:
        return kQdAlternateLanguageNotFound;
      default:
        return kQdAlternateLanguageFailed;
    }
  }
  bool copyLanguages(QdListRef *r_languages) override {
    return QdOsListAlternateLanguages(r_languages);
  }
};

SystemAlternateLanguages gSystemAlternateLanguages;

}  // namespace

bool QdScriptSystemHost::allowsDisk() {
  return QdSecureAllowsDisk();
}

void QdScriptSystemHost::addExecError(uint32_t code, QdStringRef hint) {
  // Without an error list the error is dropped.
  if (gExecErrors != nullptr) gExecErrors->add(code, 0, 0, hint);
}

QdScriptSystemHost *QdScriptSystemHostGet() {
  static QdScriptSystemHost host;
  return &host;
}

void QdScriptSystemServicesInstall() {
  // Replaces just the default host, so one installed earlier stays and a second call changes
  // nothing.
  if (gSystemHost == QdSystemHostGetDefault()) QdSystemHostSet(QdScriptSystemHostGet());
  gAlternateLanguageHost = &gSystemAlternateLanguages;
}
