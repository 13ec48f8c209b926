// The engine's host of extension-language widgets: the widget value and its object (a root
// bound to a widget control, or a child placed inside another widget), creation and
// destruction, the two ways of calling a widget handler, the tree (placement, frames, disabled
// state, point mapping), redraw, timers, painting, hit testing, annotations, module properties
// and element handlers, and the hooks the machine calls around every widget handler. The
// widget control (widget.h) and the event manager (widget_events.h) are its engine-side
// callers; the widget library reaches it through the table of vm/widget/widget_host.h, which
// QdWidgetHostInitialize installs.
#pragma once

#include <stdint.h>

#include "engine/controls/widget_hit_index.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "graphics/graphics.h"
#include "vm/machine/machine.h"
#include "vm/widget/widget.h"

// What the host asks of the engine's side of the extension language, which stands above the
// controls: the engine library's refusal of script access while a widget handler runs outside
// any context, and the conversions of values across the border. The extension side fills it at
// start-up.
struct QdWidgetScriptServices {
  void (*disallowScriptAccess)() = nullptr;
  void (*allowScriptAccess)() = nullptr;
  // Replaces *x_value by what scripts know; false with the error pending.
  bool (*convertToScriptValue)(QdExecContext &ctx, QdValueRef *x_value) = nullptr;
  // Replaces *x_value by its conversion to the type; false with the error pending.
  bool (*convertValueToType)(QdExecContext &ctx, QdTypeInfoRef type, QdValueRef *x_value) = nullptr;
  // Turns the pending extension error into the context's script errors (863 on).
  void (*raisePendingError)(QdExecContext &ctx) = nullptr;
};
extern QdWidgetScriptServices gWidgetScriptServices;

// The handlers the engine calls on widget modules; their names are made once.
enum QdWidgetHandler : uint8_t {
  kQdWidgetOnCreate,
  kQdWidgetOnLoad,
  kQdWidgetOnSave,
  kQdWidgetOnOpen,
  kQdWidgetOnAttach,
  kQdWidgetOnStartEditing,
  kQdWidgetOnDetach,
  kQdWidgetOnClose,
  kQdWidgetOnPaint,
  kQdWidgetOnTimer,
  kQdWidgetOnMouseEnter,
  kQdWidgetOnMouseLeave,
  kQdWidgetOnMouseMove,
  kQdWidgetOnMouseDown,
  kQdWidgetOnMouseUp,
  kQdWidgetOnClick,
  kQdWidgetOnMouseCancel,
  kQdWidgetOnMouseScroll,
  kQdWidgetOnTouchStart,
  kQdWidgetOnTouchMove,
  kQdWidgetOnTouchFinish,
  kQdWidgetOnTouchCancel,
  kQdWidgetOnGeometryChanged,
  kQdWidgetOnLayerChanged,
  kQdWidgetOnVisibilityChanged,
  kQdWidgetOnParentPropertyChanged,
  kQdWidgetOnDestroy,
  kQdWidgetHandlerCount,
};
QdNameRef QdWidgetHandlerName(QdWidgetHandler handler);

// Timer flags of a widget.
enum : uint8_t {
  kQdWidgetFlagTimerScheduled = 1,
  kQdWidgetFlagTimerDeferred = 2,
};

// The property id that tells a control every property may have changed.
constexpr uint32_t kQdWidgetPropertyIdAll = 361;

// Counts every change of widget trees (a placement, an unplacement, a widget or root going), so
// that what was found of a tree stays usable while the count stands.
extern uint64_t gWidgetTreeVersion;

// The host of a widget tree and the host's stack, found once and used while no tree changes and
// the host neither goes nor moves to another owner.
class QdWidgetTreeHost {
 public:
  bool isCurrent() const {
    return version == gWidgetTreeVersion &&
           (host == nullptr || (handle.isValid() && host->parent.get() == parent));
  }
  // From a widget of the tree, or from the control the tree is shown in.
  void find(QdValueRef widget);
  void findControl(QdControl *control);

  // Whether the host found is still alive (it may go while a handler runs).
  bool isHostAlive() const { return handle.isValid(); }

  QdControl *host = nullptr;
  QdObject *stack = nullptr;
  uint64_t version = ~uint64_t(0);  // gWidgetTreeVersion when found

 private:
  QdObjectHandle handle;
  QdObject *parent = nullptr;
};

// The object inside every widget value. A root's frame is its control's rectangle; a child
// keeps its own in its owner's coordinates.
class QdWidgetBase {
 public:
  virtual ~QdWidgetBase();
  virtual bool isRoot() const = 0;
  // The control the tree is shown in; null for an unplaced child or once it has gone.
  virtual QdControl *getHost() const = 0;
  // The owner's widget value (not counted), null for a root or an unplaced child.
  virtual QdValueRef getOwner() const = 0;
  virtual QdWidgetFrame getFrame() const = 0;
  virtual bool getDisabled() const = 0;

  // Makes the module instance and runs "OnCreate"; false with the error pending (or, for a
  // widget without host, discarded).
  bool create(QdNameRef kind);
  // Runs when the value's last reference goes.
  void destroy();
  // The call that switches the engine's target and default stack to the host (or runs in the
  // no-context state without one). The result, when asked for, is a new reference.
  bool callHandler(QdNameRef name, QdValueRef *arguments, uint32_t count, QdValueRef *r_result);
  // The same call with the host of the tree already found (it may have none), naming the
  // handler or giving its definition (null to look the name up).
  bool callHandlerOnHost(const QdWidgetTreeHost &tree, QdNameRef name,
                         QdScriptDefinition *definition, QdValueRef *arguments, uint32_t count,
                         QdValueRef *r_result);
  // The plain call: no-context state; errors reported on the host, or discarded without one.
  bool callPlain(QdNameRef name, QdValueRef *arguments, uint32_t count, QdValueRef *r_result);

  // Whether the module exports the engine's handler, asked of the module once per handler.
  bool hasHandler(QdWidgetHandler handler) {
    const uint32_t bit = 1u << handler;
    if ((handlersAsked & bit) == 0) askHandler(handler);
    return (handlersPresent & bit) != 0;
  }
  // The module's definition of the engine's handler, resolved with hasHandler; null when the
  // module has none or it is called by name.
  QdScriptDefinition *getHandlerDefinition(QdWidgetHandler handler) const {
    return definitions[handler];
  }
  // The children's hit index, remade after the list or a frame changed.
  const QdWidgetHitIndex &getHitIndex();
  void invalidateHitIndex() { hitIndex.invalidate(); }

  QdValueRef self = nullptr;  // the value this object lives in (not counted)
  QdScriptInstance *instance = nullptr;
  QdProperListRef children = nullptr;  // mutable, bottom first; null until the first placement
  QdArrayRef annotations = nullptr;
  uint8_t flags = 0;
  uint32_t handlersAsked = 0;    // bit per QdWidgetHandler
  uint32_t handlersPresent = 0;  // of those asked, the ones the module exports

 private:
  void askHandler(QdWidgetHandler handler);

  QdScriptDefinition *definitions[kQdWidgetHandlerCount] = {};
  QdWidgetHitIndex hitIndex;
};

class QdWidgetRoot : public QdWidgetBase {
 public:
  ~QdWidgetRoot() override = default;
  bool isRoot() const override { return true; }
  QdControl *getHost() const override;
  QdValueRef getOwner() const override { return nullptr; }
  QdWidgetFrame getFrame() const override;
  bool getDisabled() const override;

  QdObjectHandle host;
};

class QdWidgetChild : public QdWidgetBase {
 public:
  ~QdWidgetChild() override = default;
  bool isRoot() const override { return false; }
  QdControl *getHost() const override;
  QdValueRef getOwner() const override { return owner; }
  QdWidgetFrame getFrame() const override { return frame; }
  bool getDisabled() const override { return (disabled & 1) != 0; }

  QdWidgetFrame frame = {0, 0, 0, 0};
  QdValueRef owner = nullptr;  // not counted
  uint8_t disabled = 0;
};

// The widget value type, made by QdWidgetHostInitialize.
extern QdTypeInfoRef kQdWidgetTypeInfo;
// The widget whose handler is running; null outside widget code.
extern QdValueRef gCurrentWidget;

// Makes the widget type and installs the library's table; safe to call again.
void QdWidgetHostInitialize();

// Whether the value is a widget, and its object (null when it is not one).
bool QdWidgetIsWidget(QdValueRef value);
QdWidgetBase *QdWidgetGetObject(QdValueRef widget);
// The object of a value known to be a widget.
QdWidgetBase *QdWidgetObjectOf(QdValueRef widget);

bool QdWidgetCreateRoot(QdControl *host, QdNameRef kind, QdValueRef *r_widget);
bool QdWidgetCreateChild(QdNameRef kind, QdValueRef *r_widget);
bool QdWidgetIsRoot(QdValueRef widget);
QdControl *QdWidgetGetHost(QdValueRef widget);
QdValueRef QdWidgetGetOwner(QdValueRef widget);
QdWidgetFrame QdWidgetGetFrame(QdValueRef widget);
bool QdWidgetGetDisabled(QdValueRef widget);
// The effective font of a root's hosting control (a new reference; the control resolves it for
// the call when it has none, as while closed); false for a child, which has no font of its own.
bool QdWidgetGetFont(QdValueRef widget, QdFont **r_font);
// Whether a is b or one of b's owners.
bool QdWidgetIsAncestorOrSelf(QdValueRef a, QdValueRef b);
bool QdWidgetSetFrame(QdValueRef child, const QdWidgetFrame &frame);
bool QdWidgetSetDisabled(QdValueRef child, bool disabled);
bool QdWidgetPlaceChild(QdValueRef owner, QdValueRef child, QdValueRef relative, bool below);
bool QdWidgetUnplaceChild(QdValueRef owner, QdValueRef child);
bool QdWidgetCopyChildren(QdValueRef widget, QdProperListRef *r_children);
void QdWidgetMapPointToHost(QdValueRef widget, float *x_x, float *x_y);
void QdWidgetMapPointFromHost(QdValueRef widget, float *x_x, float *x_y);
// The engine rectangle covering a frame: floors and ceilings, limited to the 16-bit ranges.
QdRectangle QdWidgetFrameToRectangle(const QdWidgetFrame &frame);
bool QdWidgetRedraw(QdValueRef widget);
bool QdWidgetScheduleTimer(QdValueRef widget, double seconds);
bool QdWidgetCancelTimer(QdValueRef widget);
bool QdWidgetTimerFired(QdValueRef widget);
bool QdWidgetTriggerAll(QdValueRef widget);
bool QdWidgetGetAnnotation(QdValueRef widget, QdNameRef key, QdValueRef *r_value);
bool QdWidgetSetAnnotation(QdValueRef widget, QdNameRef key, QdValueRef value);
bool QdWidgetGetProperty(QdValueRef widget, QdNameRef property, QdValueRef *r_value);
bool QdWidgetSetProperty(QdValueRef widget, QdNameRef property, QdValueRef value);
// The getter and setter types are borrowed; either may be null (read-only or write-only).
bool QdWidgetQueryProperty(QdValueRef widget, QdNameRef property, QdTypeInfoRef *r_getter,
                           QdTypeInfoRef *r_setter);
bool QdWidgetQueryElementHandler(QdValueRef widget, QdNameRef property, bool getter,
                                 QdTypeInfoRef *r_type);
bool QdWidgetGetElement(QdValueRef widget, QdNameRef property, QdValueRef key, QdValueRef *r_value);
bool QdWidgetSetElement(QdValueRef widget, QdNameRef property, QdValueRef key, QdValueRef value);
bool QdWidgetLoadState(QdValueRef widget, QdValueRef state);
// The state is a new reference, null when "OnSave" left its slot empty.
bool QdWidgetSaveState(QdValueRef widget, QdValueRef *r_state);
bool QdWidgetDispatchWithList(QdValueRef widget, QdNameRef handler, QdProperListRef arguments);
// Tree dispatch: the widget and its descendants in pre-order; false when any call failed.
bool QdWidgetDispatchTree(QdValueRef widget, QdNameRef handler);
bool QdWidgetOpen(QdValueRef widget);
bool QdWidgetClose(QdValueRef widget);
bool QdWidgetPaint(QdValueRef widget, QdGContextRef context);
// The widget under a point of its owner's coordinates (new reference, or null).
bool QdWidgetHitTest(QdValueRef widget, float x, float y, QdValueRef *r_hit);
bool QdWidgetToolChanged(QdValueRef widget, uint32_t tool);
bool QdWidgetWantsTouches(QdValueRef widget);
// The bubbling call: bubble is true when the module has no such handler or its result is true.
bool QdWidgetPost(QdValueRef widget, QdNameRef handler, QdValueRef *arguments, uint32_t count,
                  bool *r_bubble);
// The same for one of the engine's event handlers.
bool QdWidgetPostEvent(QdValueRef widget, QdWidgetHandler handler, QdValueRef *arguments,
                       uint32_t count, bool *r_bubble);
// The bubbling call once the handler is known to exist: bubble when it answers true. Without
// r_bubble the handler's answer is not asked for.
inline bool QdWidgetPostToHandler(QdWidgetBase *object, const QdWidgetTreeHost &tree,
                                  QdNameRef handler, QdScriptDefinition *definition,
                                  QdValueRef *arguments, uint32_t count, bool *r_bubble) {
  if (r_bubble == nullptr)
    return object->callHandlerOnHost(tree, handler, definition, arguments, count, nullptr);
  QdValueRef result = nullptr;
  if (!object->callHandlerOnHost(tree, handler, definition, arguments, count, &result)) {
    *r_bubble = true;
    return false;
  }
  *r_bubble = result == kQdTrue;
  QdValueRelease(result);
  return true;
}
// The same as QdWidgetPostEvent on a widget's object, with the host of its tree found by the
// caller. Inline: every event of every widget passes here.
inline bool QdWidgetPostEventOnHost(QdWidgetBase *object, QdWidgetHandler handler,
                                    const QdWidgetTreeHost &tree, QdValueRef *arguments,
                                    uint32_t count, bool *r_bubble) {
  if (!object->hasHandler(handler)) {
    if (r_bubble != nullptr) *r_bubble = true;
    return true;
  }
  // The name is only needed when the definition was not found.
  QdScriptDefinition *definition = object->getHandlerDefinition(handler);
  return QdWidgetPostToHandler(object, tree,
                               definition != nullptr ? nullptr : QdWidgetHandlerName(handler),
                               definition, arguments, count, r_bubble);
}

// The machine's hooks around every handler run of a widget instance.
void *QdWidgetEnterHandler(QdScriptInstance *instance, void *widget, QdValueRef *arguments,
                           uint32_t count);
void QdWidgetLeaveHandler(QdScriptInstance *instance, void *widget, void *previous);

// Whether the tool in effect for the control is the browse or the help tool.
bool QdWidgetIsInteractive(QdControl *control);
// Reports the pending extension error of a failed widget handler on the control.
void QdWidgetReportHandlerError(QdControl *control);
// Fills the table of operations the widget library calls (widget_library_services.cpp).
void QdWidgetInstallLibraryServices();
