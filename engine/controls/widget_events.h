// The widget event manager: turns a widget control's mouse, key, touch and life-cycle events
// into handler calls on the widgets of its tree, bubbling them to the owners; keeps the mouse,
// click and touch state that widget code queries; and follows the tree when widgets are placed
// and unplaced. One manager serves every widget control.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/controls/widget_host.h"

// A counted reference to a widget value, or null.
class QdWidgetRef {
 public:
  QdWidgetRef() = default;
  QdWidgetRef(const QdWidgetRef &) = delete;
  QdWidgetRef &operator=(const QdWidgetRef &) = delete;
  ~QdWidgetRef() { QdValueRelease(value_); }
  QdValueRef get() const { return value_; }
  void set(QdValueRef value) {
    QdValueRef old = value_;
    value_ = value != nullptr ? QdValueRetain(value) : nullptr;
    QdValueRelease(old);
  }
  void clear() { set(nullptr); }

 private:
  QdValueRef value_ = nullptr;
};

enum : uint32_t {
  kQdWidgetTouchStart = 0,
  kQdWidgetTouchMove = 1,
  kQdWidgetTouchFinish = 2,
  kQdWidgetTouchCancel = 3,
};

class QdWidgetEventManager {
 public:
  QdWidgetEventManager();

  // The control's entry points.
  void open(QdControl *control);
  void close(QdControl *control);
  bool keyDown(QdControl *control, QdStringRef text, uint32_t key);
  bool mouseDown(QdControl *control, uint16_t button);
  bool mouseUp(QdControl *control, uint16_t button, bool release);
  bool mouseMove(QdControl *control, int32_t x, int32_t y);
  void releaseMouseFocus(QdControl *control);
  bool doubleDown(QdControl *control, uint16_t button);
  bool doubleUp(QdControl *control, uint16_t button);
  // "internal" with the widget whose timer fell due; false for other messages.
  bool timer(QdControl *control, QdNameRef message, QdProperListRef parameters);
  void geometryChanged(QdControl *control);
  void parentPropertyChanged(QdControl *control);
  void layerChanged(QdControl *control);
  void visibilityChanged(QdControl *control, bool visible);
  void toolChanged(QdControl *control, uint32_t tool);
  void paint(QdControl *control, QdGContextRef context);
  // The control when a widget of its tree lies under the point, else null.
  QdControl *findWidgetAt(QdControl *control, int32_t x, int32_t y);
  // Touches, delivered by the platform (none on this one) or directly.
  bool touch(QdControl *control, int32_t id, uint32_t phase, int32_t x, int32_t y);

  // Called by the host when the tree changes.
  void widgetPlaced(QdValueRef widget);
  void widgetUnplaced(QdValueRef widget);

  // The state widget code reads.
  float mouseX = 1.17549435e-38f, mouseY = 3.4028235e38f;
  float clickX = 1.17549435e-38f, clickY = 3.4028235e38f;
  int32_t clickTime = 0;
  uint32_t clickCount = 0;
  uint32_t clickButton = 0;
  uint32_t buttonState = 0;
  QdWidgetRef mouseOver;
  QdWidgetRef mouseFocus;
  QdValueRef target = nullptr;  // not counted: it lives while its event is delivered
  int32_t doubleClickTime = 250;
  float doubleClickDistance = 4;

  struct Touch {
    bool active = false;
    int32_t id = 0;
    int32_t number = 0;
    float x = 0, y = 0;
  };
  std::vector<Touch> touches;
  uint32_t activeTouches = 0;
  uint32_t touchSequence = 0;
  QdWidgetRef touchWidget;
  int32_t currentTouchId = 0;

  // The root of the control's tree (borrowed), or null.
  static QdValueRef rootOf(QdControl *control);

 private:
  bool belongsTo(QdValueRef widget, QdControl *control) const;
  // Calls the event on the widget and then its owners: all of them, or while they pass it on.
  // The known host, when the caller has it, is that of the widget's tree.
  bool deliver(QdValueRef widget, QdWidgetHandler handler, QdValueRef *arguments, uint32_t count,
               bool to_all, const QdWidgetTreeHost *known);
  bool bubble(QdValueRef widget, QdWidgetHandler handler, QdValueRef *arguments, uint32_t count);
  bool postToAll(QdValueRef widget, QdWidgetHandler handler,
                 const QdWidgetTreeHost *known = nullptr);
  void enter(QdValueRef widget, const QdWidgetTreeHost *known = nullptr);
  void leave(QdValueRef widget, const QdWidgetTreeHost *known = nullptr);
  bool press(QdControl *control, QdValueRef widget, uint16_t button);
  bool release(QdControl *control, QdValueRef widget, uint16_t button);
  void cancel(QdControl *control, QdValueRef widget);
  void cancelTouches(QdValueRef tree);
  void rehover(QdValueRef widget);

  // The host of the control the mouse last moved over.
  QdWidgetTreeHost hoverHost;
  // The widget the last move over a control hovered (not counted), that control and the tree
  // version then: while the version stands, that widget is still in the control's tree.
  QdValueRef hoveredWidget = nullptr;
  QdControl *hoveredControl = nullptr;
  uint64_t hoveredVersion = 0;
};

// Made once by the controls' start-up.
extern QdWidgetEventManager *gWidgetEventManager;
