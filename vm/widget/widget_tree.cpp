// Trees of widgets: making and placing children, and the operations on a given widget (its
// module's properties, frame, centre, disabled state, annotations and native layer), each behind
// the child guard; the point tests; posting a message to the current widget's owner.
#include "vm/canvas/canvas.h"
#include "vm/widget/widget_access.h"

namespace {

bool ThrowPlacedInsideItself() {
  return QdErrorThrowGeneric(QdSTR("Widget cannot be placed inside itself or its owners"));
}

// The host tree must stay a tree: the current widget, any of its owners and any root would
// become its own descendant, and painting and hit tests would then recurse without end.
bool CanBePlacedIn(const QdWidgetHostServices *host, QdValueRef owner, QdValueRef child) {
  if (host->is_root(child)) return false;
  for (QdValueRef walk = owner; walk != nullptr; walk = host->get_owner(walk))
    if (walk == child) return false;
  return true;
}

void Place(QdValueRef child, QdValueRef relative, bool below) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr || !QdWidgetCheckChild(child)) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  if (!CanBePlacedIn(host, current, child)) {
    ThrowPlacedInsideItself();
    return;
  }
  host->place(current, child, relative, below);
}

// The host and the frame of a widget that passes the child guard, else null.
const QdWidgetHostServices *Checked(QdValueRef widget, QdWidgetFrame *r_frame = nullptr) {
  if (!QdWidgetCheckChild(widget)) return nullptr;
  const QdWidgetHostServices *host = QdWidgetHost();
  if (r_frame != nullptr) {
    *r_frame = QdWidgetFrame{0, 0, 0, 0};
    host->get_frame(widget, r_frame);
  }
  return host;
}

bool CreateName(QdStringRef text, QdNameRef *r_name) {
  return text != nullptr && QdNameCreate(text, r_name);
}

bool IsWithin(QdValueRef point, QdValueRef rectangle) {
  QdGPoint p;
  QdGRectangle r;
  QdCanvasPointGetGPoint(point, &p);
  QdCanvasRectangleGetGRectangle(rectangle, &r);
  return r.origin.x <= p.x && p.x < r.origin.x + r.size.width && r.origin.y <= p.y &&
         p.y < r.origin.y + r.size.height;
}

// A new width (or height) about the frame's horizontal (or vertical) centre.
void Resize(QdValueRef widget, bool horizontal, float size) {
  QdWidgetFrame frame;
  const QdWidgetHostServices *host = Checked(widget, &frame);
  if (host == nullptr) return;
  float &origin = horizontal ? frame.left : frame.top;
  float &extent = horizontal ? frame.width : frame.height;
  origin = origin + extent / 2 - size / 2;
  extent = size;
  host->set_frame(widget, &frame);
}

}  // namespace

void QdWidgetExecPlaceWidget(QdValueRef child) {
  Place(child, nullptr, false);
}

void QdWidgetExecPlaceWidgetAt(QdValueRef child, bool at_bottom) {
  Place(child, nullptr, at_bottom);
}

void QdWidgetExecPlaceWidgetRelative(QdValueRef child, bool below, QdValueRef other) {
  Place(child, other, below);
}

void QdWidgetExecUnplaceWidget(QdValueRef child) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current != nullptr && QdWidgetCheckChild(child)) QdWidgetHost()->unplace(current, child);
}

void QdWidgetEvalANewWidget(QdStringRef kind, QdValueRef *r_widget) {
  const QdWidgetHostServices *host = QdWidgetHost();
  QdAutoRef<QdNameRef> name;
  if (host == nullptr) {
    QdWidgetThrowNoCurrent();
    return;
  }
  if (!CreateName(kind, &name)) return;
  QdValueRef widget = nullptr;
  if (host->create_child(name, &widget)) QdWidgetStore(widget, r_widget);
}

void QdWidgetGetPropertyOfWidget(QdStringRef property, QdValueRef widget, QdValueRef *r_value) {
  const QdWidgetHostServices *host = Checked(widget);
  QdAutoRef<QdNameRef> name;
  QdValueRef value = nullptr;
  if (host != nullptr && CreateName(property, &name) &&
      host->get_property(widget, name, &value))
    QdWidgetStore(value, r_value);
}

void QdWidgetSetPropertyOfWidget(QdValueRef value, QdStringRef property, QdValueRef widget) {
  const QdWidgetHostServices *host = Checked(widget);
  QdAutoRef<QdNameRef> name;
  if (host != nullptr && CreateName(property, &name)) host->set_property(widget, name, value);
}

void QdWidgetGetRectangleOfWidget(QdValueRef widget, QdValueRef *r_rectangle) {
  QdWidgetFrame frame;
  QdValueRef rectangle = nullptr;
  if (Checked(widget, &frame) != nullptr &&
      QdWidgetRectangleCreate(frame.left, frame.top, frame.width, frame.height, &rectangle))
    QdWidgetStore(rectangle, r_rectangle);
}

void QdWidgetSetRectangleOfWidget(QdValueRef rectangle, QdValueRef widget) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host == nullptr) return;
  QdGRectangle r;
  QdCanvasRectangleGetGRectangle(rectangle, &r);
  const QdWidgetFrame frame{r.origin.x, r.origin.y, r.size.width, r.size.height};
  host->set_frame(widget, &frame);
}

void QdWidgetGetWidthOfWidget(QdValueRef widget, float *r_width) {
  QdWidgetFrame frame;
  if (Checked(widget, &frame) != nullptr) *r_width = frame.width;
}

void QdWidgetSetWidthOfWidget(float width, QdValueRef widget) {
  Resize(widget, true, width);
}

void QdWidgetGetHeightOfWidget(QdValueRef widget, float *r_height) {
  QdWidgetFrame frame;
  if (Checked(widget, &frame) != nullptr) *r_height = frame.height;
}

void QdWidgetSetHeightOfWidget(float height, QdValueRef widget) {
  Resize(widget, false, height);
}

void QdWidgetGetLocationOfWidget(QdValueRef widget, QdValueRef *r_point) {
  QdWidgetFrame frame;
  QdValueRef point = nullptr;
  if (Checked(widget, &frame) != nullptr &&
      QdWidgetPointCreate(frame.left + frame.width / 2, frame.top + frame.height / 2, &point))
    QdWidgetStore(point, r_point);
}

void QdWidgetSetLocationOfWidget(QdValueRef point, QdValueRef widget) {
  QdWidgetFrame frame;
  const QdWidgetHostServices *host = Checked(widget, &frame);
  if (host == nullptr) return;
  QdGPoint centre;
  QdCanvasPointGetGPoint(point, &centre);
  frame.left = centre.x - frame.width / 2;
  frame.top = centre.y - frame.height / 2;
  host->set_frame(widget, &frame);
}

void QdWidgetGetEnabledOfWidget(QdValueRef widget, bool *r_enabled) {
  if (const QdWidgetHostServices *host = Checked(widget)) *r_enabled = !host->get_disabled(widget);
}

void QdWidgetSetEnabledOfWidget(bool enabled, QdValueRef widget) {
  if (const QdWidgetHostServices *host = Checked(widget)) host->set_disabled(widget, !enabled);
}

void QdWidgetGetDisabledOfWidget(QdValueRef widget, bool *r_disabled) {
  if (const QdWidgetHostServices *host = Checked(widget)) *r_disabled = host->get_disabled(widget);
}

void QdWidgetSetDisabledOfWidget(bool disabled, QdValueRef widget) {
  if (const QdWidgetHostServices *host = Checked(widget)) host->set_disabled(widget, disabled);
}

void QdWidgetGetAnnotationOfWidget(QdStringRef name, QdValueRef widget, QdValueRef *r_value) {
  const QdWidgetHostServices *host = Checked(widget);
  QdAutoRef<QdNameRef> key;
  QdValueRef value = nullptr;
  if (host != nullptr && CreateName(name, &key) && host->get_annotation(widget, key, &value))
    QdWidgetStore(value, r_value);
}

void QdWidgetSetAnnotationOfWidget(QdValueRef value, QdStringRef name, QdValueRef widget) {
  const QdWidgetHostServices *host = Checked(widget);
  QdAutoRef<QdNameRef> key;
  if (host != nullptr && CreateName(name, &key))
    host->set_annotation(widget, key, value != nullptr ? value : kQdNull);
}

void QdWidgetGetNativeLayerOfWidget(QdValueRef widget, void **r_layer) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host != nullptr)
    *r_layer = host->get_native_layer != nullptr ? host->get_native_layer(widget) : nullptr;
}

void QdWidgetSetNativeLayerOfWidget(void *layer, QdValueRef widget) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host == nullptr) return;
  // The host treats the pointer as a platform view: only one the engine made will do.
  if (layer != nullptr &&
      (host->is_native_layer_view == nullptr || !host->is_native_layer_view(layer))) {
    QdErrorThrowGeneric(QdSTR("not a native layer"));
    return;
  }
  host->set_native_layer(widget, layer);
}

void QdWidgetGetNativeLayerCanRenderToContext(QdValueRef widget, bool *r_can_render) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host != nullptr)
    *r_can_render = host->get_native_layer_can_render != nullptr &&
                    host->get_native_layer_can_render(widget);
}

void QdWidgetSetNativeLayerCanRenderToContext(bool can_render, QdValueRef widget) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host != nullptr && host->set_native_layer_can_render != nullptr)
    host->set_native_layer_can_render(widget, can_render);
}

void QdWidgetGetStackNativeViewOfWidget(QdValueRef widget, void **r_view) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host != nullptr)
    *r_view = host->get_stack_native_view != nullptr ? host->get_stack_native_view(widget)
                                                     : nullptr;
}

void QdWidgetGetStackNativeDisplayOfWidget(QdValueRef widget, void **r_display) {
  const QdWidgetHostServices *host = Checked(widget);
  if (host != nullptr)
    *r_display = host->get_stack_native_display != nullptr
                     ? host->get_stack_native_display(widget)
                     : nullptr;
}

// The native-layer forms for the current widget: the child guard refuses a current widget that
// sits inside another.
void QdWidgetGetMyNativeLayer(void **r_layer) {
  if (QdValueRef current = QdWidgetRequireCurrent()) QdWidgetGetNativeLayerOfWidget(current, r_layer);
}

void QdWidgetSetMyNativeLayer(void *layer) {
  if (QdValueRef current = QdWidgetRequireCurrent()) QdWidgetSetNativeLayerOfWidget(layer, current);
}

void QdWidgetGetMyNativeLayerCanRenderToContext(bool *r_can_render) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    QdWidgetGetNativeLayerCanRenderToContext(current, r_can_render);
}

void QdWidgetSetMyNativeLayerCanRenderToContext(bool can_render) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    QdWidgetSetNativeLayerCanRenderToContext(can_render, current);
}

void QdWidgetGetMyStackNativeView(void **r_view) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    QdWidgetGetStackNativeViewOfWidget(current, r_view);
}

void QdWidgetGetMyStackNativeDisplay(void **r_display) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    QdWidgetGetStackNativeDisplayOfWidget(current, r_display);
}

void QdWidgetEvalIsPointWithinRect(QdValueRef point, QdValueRef rectangle, bool *r_within) {
  *r_within = IsWithin(point, rectangle);
}

void QdWidgetEvalIsPointNotWithinRect(QdValueRef point, QdValueRef rectangle,
                                      bool *r_not_within) {
  *r_not_within = !IsWithin(point, rectangle);
}

bool QdWidgetCurrentIsChild(void) {
  const QdWidgetHostServices *host = QdWidgetHost();
  QdValueRef current = host != nullptr ? host->current_widget() : nullptr;
  return current != nullptr && !host->is_root(current);
}

bool QdWidgetPostToOwner(QdStringRef message, QdProperListRef arguments) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return false;
  const QdWidgetHostServices *host = QdWidgetHost();
  QdValueRef owner = host->get_owner(current);
  if (owner == nullptr) return true;
  QdAutoRef<QdStringRef> handler;
  QdAutoRef<QdNameRef> name;
  if (!QdStringFormat(&handler, "On%@", message) || !QdNameCreate(handler, &name)) return false;
  QdAutoRef<QdProperListRef> empty;
  if (arguments == nullptr) {
    if (!QdProperListCreate(nullptr, 0, &empty)) return false;
    arguments = empty.get();
  }
  // The owner learns which of its children posted through the target.
  QdValueRef previous = host->set_target(current);
  const bool done = host->dispatch_with_list(owner, name, arguments);
  host->set_target(previous);
  return done;
}
