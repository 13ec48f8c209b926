// The widget host's script services, filled from this library's conversions and its script
// access counter.
#include "engine/extensions/widget_services.h"
#include "engine/controls/controls.h"
#include "engine/extensions/engine_library.h"
#include "engine/extensions/value_conversion.h"

void QdExtensionInstallWidgetServices() {
  gWidgetScriptServices.disallowScriptAccess = QdEngineDisallowScriptAccess;
  gWidgetScriptServices.allowScriptAccess = QdEngineAllowScriptAccess;
  gWidgetScriptServices.convertToScriptValue = QdExtensionConvertToScriptValue;
  gWidgetScriptServices.convertValueToType = QdExtensionConvertValueToType;
  gWidgetScriptServices.raisePendingError = [](QdExecContext &ctx) {
    QdExtensionRaisePendingError(ctx);
  };
}
