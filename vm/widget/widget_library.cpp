// The widget library's start-up, its error types and value type, and the guards every
// operation begins with.
#include "vm/widget/widget_access.h"
#include "vm/canvas/canvas.h"

QdTypeInfoRef kQdWidgetNoCurrentWidgetErrorTypeInfo = nullptr;
QdTypeInfoRef kQdWidgetSizeFormatErrorTypeInfo = nullptr;

namespace {

QdTypeInfoRef gWidgetNamedType = nullptr;

bool CreateErrorType(const char *name, const char *message, QdTypeInfoRef *r_type) {
  QdAutoRef<QdStringRef> text;
  return QdStringCreateWithCString(message, &text) &&
         QdNamedErrorTypeInfoCreate(QdNAME(name), QdNAME("widget"), text, r_type);
}

void ReleaseType(QdTypeInfoRef *slot) {
  QdValueRelease(*slot);
  *slot = nullptr;
}

}  // namespace

bool QdWidgetModuleInitialize() {
  if (kQdWidgetNoCurrentWidgetErrorTypeInfo != nullptr) return true;
  return CreateErrorType("com.zortavel.widget.NoCurrentWidgetError", "No current widget.",
                         &kQdWidgetNoCurrentWidgetErrorTypeInfo) &&
         CreateErrorType("com.zortavel.widget.WidgetSizeFormatError",
                         "Size must be a list of two numbers",
                         &kQdWidgetSizeFormatErrorTypeInfo);
}

void QdWidgetModuleFinalize() {
  ReleaseType(&kQdWidgetNoCurrentWidgetErrorTypeInfo);
  ReleaseType(&kQdWidgetSizeFormatErrorTypeInfo);
  ReleaseType(&gWidgetNamedType);
}

void QdWidgetLibraryInitialize() {
  QdWidgetModuleIsRegistered();
}

QdTypeInfoRef QdWidgetTypeInfo(void) {
  // The named type is found by name, so the module can be made usable before the host has
  // made (and bound) the widget type.
  if (gWidgetNamedType == nullptr &&
      !QdNamedTypeInfoCreate(QdNAME("com.zortavel.widget.Widget"), &gWidgetNamedType))
    return nullptr;
  return gWidgetNamedType;
}

const QdWidgetHostServices *QdWidgetHost() {
  const QdWidgetHostServices *host = QdWidgetGetHostServices();
  return host != nullptr && host->current_widget != nullptr ? host : nullptr;
}

bool QdWidgetThrowNoCurrent() {
  return QdErrorCreateAndThrow(kQdWidgetNoCurrentWidgetErrorTypeInfo, nullptr);
}

QdValueRef QdWidgetRequireCurrent() {
  const QdWidgetHostServices *host = QdWidgetHost();
  QdValueRef current = host != nullptr ? host->current_widget() : nullptr;
  if (current == nullptr) QdWidgetThrowNoCurrent();
  return current;
}

bool QdWidgetRequireCurrentWidget(void) {
  return QdWidgetRequireCurrent() != nullptr;
}

bool QdWidgetCheckChild(QdValueRef widget) {
  const QdWidgetHostServices *host = QdWidgetHost();
  if (host == nullptr || widget == nullptr) return QdWidgetThrowNoCurrent();
  QdValueRef owner = host->get_owner(widget);
  if (owner != nullptr && owner != host->current_widget()) return QdWidgetThrowNoCurrent();
  return true;
}

bool QdWidgetRectangleCreate(float left, float top, float width, float height,
                             QdValueRef *r_rectangle) {
  return QdCanvasRectangleCreateWithGRectangle(QdGRectangle{{left, top}, {width, height}},
                                               r_rectangle);
}

bool QdWidgetPointCreate(float x, float y, QdValueRef *r_point) {
  return QdCanvasPointCreateWithGPoint(QdGPoint{x, y}, r_point);
}

void QdWidgetStore(QdValueRef value, QdValueRef *r_slot) {
  QdValueRelease(*r_slot);
  *r_slot = value;
}
