// The widget host's script services, filled from this library's conversions and its script
// access counter, and the widget library's script object of a root widget's control.
#include "engine/extensions/widget_services.h"
#include "engine/controls/controls.h"
#include "engine/extensions/engine_library.h"
#include "engine/extensions/script_object.h"
#include "engine/extensions/value_conversion.h"
#include "vm/widget/widget.h"

namespace {

// The control a root widget is shown in, as extension code holds objects.
bool CreateHostScriptObject(QdValueRef widget, QdValueRef *r_object) {
  return QdEngineScriptObjectCreate(QdWidgetGetHost(widget), 0, r_object);
}

}  // namespace

void QdExtensionInstallWidgetServices() {
  gWidgetScriptServices.disallowScriptAccess = QdEngineDisallowScriptAccess;
  gWidgetScriptServices.allowScriptAccess = QdEngineAllowScriptAccess;
  gWidgetScriptServices.convertToScriptValue = QdExtensionConvertToScriptValue;
  gWidgetScriptServices.convertValueToType = QdExtensionConvertValueToType;
  gWidgetScriptServices.raisePendingError = [](QdExecContext &ctx) {
    QdExtensionRaisePendingError(ctx);
  };
  if (const QdWidgetHostServices *installed = QdWidgetGetHostServices()) {
    QdWidgetHostServices table = *installed;
    table.create_host_script_object = CreateHostScriptObject;
    QdWidgetSetHostServices(&table);
  }
}
