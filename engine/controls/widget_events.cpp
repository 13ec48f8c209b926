// The widget event manager: hover, press and release with click counting, the wheel keys,
// touches, and the life-cycle notifications of widget controls.
#include "engine/controls/widget_events.h"

#include <math.h>

#include "engine/app/app.h"
#include "engine/controls/widget.h"
#include "engine/stack/stack.h"

// Mouse moves drive the rest: mouseMove hit-tests the control's tree and keeps the result in
// mouseOver, which mouseDown and keyDown use as their widget instead of taking a position. A press
// copies it to mouseFocus, which receives moves and the release until the last button is up.
// Mouse, wheel and touch events then climb from the widget through its owners in deliver, while
// life-cycle notices start at the root. Handlers may change the tree or re-enter the manager, so
// widgets are held in a QdWidgetRef across calls, and state is usually updated before the handlers
// run.
QdWidgetEventManager *gWidgetEventManager = nullptr;

QdWidgetEventManager::QdWidgetEventManager()
    : doubleClickTime(int32_t(gDoubleClickInterval)),
      doubleClickDistance(float(gDoubleClickDelta)) {}

// The chunk type is checked before the cast, so any control may be passed. The root is borrowed,
// and is null for a widget control that has no widget bound.
QdValueRef QdWidgetEventManager::rootOf(QdControl *control) {
  if (control == nullptr || control->getChunkType() != kQdChunkTypeWidget) return nullptr;
  return static_cast<QdWidget *>(control)->getRootWidget();
}

// One manager serves all controls, so mouseOver and mouseFocus may lie in another control's tree;
// the entry points ask this before acting on them.
bool QdWidgetEventManager::belongsTo(QdValueRef widget, QdControl *control) const {
  return widget != nullptr && QdWidgetGetHost(widget) == control;
}

// --- delivery ---

bool QdWidgetEventManager::deliver(QdValueRef widget, QdWidgetHandler handler,
                                   QdValueRef *arguments, uint32_t count, bool to_all,
                                   const QdWidgetTreeHost *known) {
  // The widget values stay alive while handlers run, whatever they do to the tree.
  QdWidgetRef at;
  at.set(widget);
  // Deliveries nest when a handler triggers another event, so the outer target is saved here and
  // put back at the end.
  QdValueRef remembered = target;
  target = widget;
  bool ok = true;
  // An owner shares its child's tree, so one host serves the whole chain while no tree changes.
  // The caller's may be found again for another control by a handler (a placement rehovers):
  // it serves only while its version is the one it had.
  QdWidgetTreeHost found;
  const QdWidgetTreeHost *tree = known;
  const uint64_t version = known != nullptr ? known->version : 0;
  if (tree == nullptr) {
    found.find(widget);
    tree = &found;
  }
  while (at.get() != nullptr) {
    if (!tree->isCurrent() || (tree == known && known->version != version)) {
      found.find(at.get());
      tree = &found;
    }
    // Inside the first widget's handler the target is null; inside an owner's it is the
    // widget the event came from.
    const bool nulled = target == at.get();
    if (nulled) target = kQdNull;
    bool passes = true;
    QdWidgetBase *object = QdWidgetObjectOf(at.get());
    // Delivered to all, the handlers' answers are not needed.
    if (!QdWidgetPostEventOnHost(object, handler, *tree, arguments, count,
                                 to_all ? nullptr : &passes)) {
      // A handler that fails counts as passing the event on: the owners still get it, and only the
      // result records the failure.
      ok = false;
      passes = true;
    }
    // Restored only if the handler left it null.
    if (nulled && target == kQdNull) target = at.get();
    if (!passes && !to_all) break;
    // The target climbs one step behind the walk. With A owned by B and B by C, A's handler sees
    // null, B's sees A and C's sees B.
    target = at.get();
    // The owner is read after the handler has run, so the walk follows the tree as the handler
    // left it.
    at.set(object->getOwner());
  }
  target = remembered;
  return ok;
}

bool QdWidgetEventManager::bubble(QdValueRef widget, QdWidgetHandler handler, QdValueRef *arguments,
                                  uint32_t count) {
  // The result tells whether the handlers ran without error, not whether one of them kept the
  // event.
  return deliver(widget, handler, arguments, count, false, nullptr);
}

bool QdWidgetEventManager::postToAll(QdValueRef widget, QdWidgetHandler handler,
                                     const QdWidgetTreeHost *known) {
  return deliver(widget, handler, nullptr, 0, true, known);
}

void QdWidgetEventManager::enter(QdValueRef widget, const QdWidgetTreeHost *known) {
  postToAll(widget, kQdWidgetOnMouseEnter, known);
  // The enter event reaches the owners too, but gMouseControl changes only when the widget entered
  // is itself the root.
  if (QdWidgetIsRoot(widget))
    if (QdControl *host = QdWidgetGetHost(widget)) gMouseControl = host;
}

void QdWidgetEventManager::leave(QdValueRef widget, const QdWidgetTreeHost *known) {
  postToAll(widget, kQdWidgetOnMouseLeave, known);
  if (QdWidgetIsRoot(widget)) {
    QdControl *host = QdWidgetGetHost(widget);
    // Reset only while it still names this host, so that leaving late does not wipe out another
    // control that has taken its place.
    if (host != nullptr && gMouseControl.get() == host) gMouseControl.reset();
  }
}

// --- life cycle ---

void QdWidgetEventManager::open(QdControl *control) {
  QdValueRef root = rootOf(control);
  if (root == nullptr) return;
  QdWidgetOpen(root);
  // Browse is taken as the starting tool, so a tree opened under it gets no tool notice.
  if (gEngineSettings.tool != kQdToolNumberBrowse) QdWidgetToolChanged(root, gEngineSettings.tool);
}

void QdWidgetEventManager::close(QdControl *control) {
  QdValueRef root = rootOf(control);
  // Focus, hover and touches are given up before QdWidgetClose, so their cancel and leave handlers
  // run ahead of the close.
  releaseMouseFocus(control);
  if (root == nullptr) return;
  cancelTouches(root);
  QdWidgetClose(root);
}

void QdWidgetEventManager::geometryChanged(QdControl *control) {
  if (QdValueRef root = rootOf(control))
    QdWidgetGetObject(root)->callHandler(QdWidgetHandlerName(kQdWidgetOnGeometryChanged), nullptr,
                                         0, nullptr);
}

void QdWidgetEventManager::parentPropertyChanged(QdControl *control) {
  if (QdValueRef root = rootOf(control))
    QdWidgetDispatchTree(root, QdWidgetHandlerName(kQdWidgetOnParentPropertyChanged));
}

void QdWidgetEventManager::layerChanged(QdControl *control) {
  if (QdValueRef root = rootOf(control))
    QdWidgetGetObject(root)->callHandler(QdWidgetHandlerName(kQdWidgetOnLayerChanged), nullptr, 0,
                                         nullptr);
}

void QdWidgetEventManager::visibilityChanged(QdControl *control, bool visible) {
  QdValueRef root = rootOf(control);
  if (root == nullptr) return;
  // Touches are cancelled first, so their handlers run before OnVisibilityChanged.
  if (!visible) cancelTouches(root);
  // The constant is retained because the slot is released after the call, whatever it holds by
  // then.
  QdValueRef arguments[1] = {QdValueRetain(visible ? kQdTrue : kQdFalse)};
  QdWidgetGetObject(root)->callHandler(QdWidgetHandlerName(kQdWidgetOnVisibilityChanged), arguments,
                                       1, nullptr);
  QdValueRelease(arguments[0]);
}

void QdWidgetEventManager::toolChanged(QdControl *control, uint32_t tool) {
  if (QdValueRef root = rootOf(control)) QdWidgetToolChanged(root, tool);
}

void QdWidgetEventManager::paint(QdControl *control, QdGContextRef context) {
  if (QdValueRef root = rootOf(control)) QdWidgetPaint(root, context);
}

QdControl *QdWidgetEventManager::findWidgetAt(QdControl *control, int32_t x, int32_t y) {
  QdValueRef root = rootOf(control);
  if (root == nullptr) return nullptr;
  QdValueRef hit = nullptr;
  // A failed hit test counts as a hit on the control itself, and its error is dropped. Only a test
  // that succeeds and finds nothing gives null.
  if (!QdWidgetHitTest(root, float(x), float(y), &hit)) {
    QdErrorReset();
    QdValueRelease(hit);
    return control;
  }
  QdControl *found = hit != nullptr ? QdWidgetGetHost(hit) : nullptr;
  QdValueRelease(hit);
  return found;
}

bool QdWidgetEventManager::timer(QdControl *control, QdNameRef message,
                                 QdProperListRef parameters) {
  if (!QdNameIsEqualToCaseless(message, gNameInternal) || parameters == nullptr ||
      QdProperListGetLength(parameters) == 0)
    return false;
  QdValueRef widget = QdProperListFetchElementAtIndex(parameters, 0);
  // Once the first parameter is a widget the message counts as handled, even if the widget is no
  // longer in this control and is not called.
  if (!QdWidgetIsWidget(widget)) return false;
  // The message holds the widget; one that has left this control's tree since is not called.
  if (QdWidgetGetHost(widget) == control) QdWidgetTimerFired(widget);
  return true;
}

// --- the mouse ---

bool QdWidgetEventManager::mouseMove(QdControl *control, int32_t x, int32_t y) {
  if (!QdWidgetIsInteractive(control)) return false;
  QdValueRef root = rootOf(control);
  QdWidgetRef hit;
  if (root != nullptr) {
    QdValueRef found = nullptr;
    if (!QdWidgetHitTest(root, float(x), float(y), &found)) QdErrorReset();
    hit.set(found);
    QdValueRelease(found);
    // Over a resize handle of a selected control the root stands in as the hit, even where no
    // widget lies under the point.
    if (hit.get() == nullptr && (control->state & kQdObjectStateSelected) != 0 &&
        control->getHandleAt(x, y) != 0)
      hit.set(root);
  }
  // With no hit here, hover or focus held in another control's tree is not this control's to end,
  // so the move is declined before any state changes.
  if (hit.get() == nullptr &&
      ((mouseOver.get() != nullptr && !belongsTo(mouseOver.get(), control)) ||
       (mouseFocus.get() != nullptr && !belongsTo(mouseFocus.get(), control))))
    return false;
  // rehover passes the stored position again, so moved is false then: enter and leave may be sent,
  // but no OnMouseMove.
  const bool moved = float(x) != mouseX || float(y) != mouseY;
  mouseX = float(x);
  mouseY = float(y);
  // Whatever was hit lies in the control's tree; its host is kept from move to move. A handler
  // may change a tree or move the mouse over another control, so it is asked before each use.
  if (hoverHost.host != control || !hoverHost.isCurrent()) hoverHost.findControl(control);
  const auto controlHost = [&]() -> const QdWidgetTreeHost * {
    return hoverHost.host == control && hoverHost.isCurrent() ? &hoverHost : nullptr;
  };
  if (mouseFocus.get() != nullptr) {
    QdWidgetRef focus;
    focus.set(mouseFocus.get());
    // While a button is held only the focused widget hears enter and leave. Press on A and drag to
    // B: A gets leave and B nothing; drag back and A gets enter. OnMouseMove goes to A throughout,
    // even outside it.
    if (hit.get() != mouseOver.get()) {
      if (hit.get() != focus.get() && mouseOver.get() == focus.get()) leave(focus.get());
      if (hit.get() == focus.get()) enter(focus.get());
      mouseOver.set(hit.get());
    }
    if (moved) postToAll(focus.get(), kQdWidgetOnMouseMove);
    return true;
  }
  if (hit.get() != nullptr) {
    if (hit.get() != mouseOver.get()) {
      QdWidgetRef old;
      old.set(mouseOver.get());
      // Set before the handlers run, so that they read the new hover, while old keeps the previous
      // widget alive for its leave event.
      mouseOver.set(hit.get());
      // The widget hovered at the last move over this control is still in its tree while no
      // tree has changed since.
      const bool inTree =
          old.get() != nullptr && ((old.get() == hoveredWidget && hoveredControl == control &&
                                    hoveredVersion == gWidgetTreeVersion) ||
                                   belongsTo(old.get(), control));
      // Recorded before leave and enter run. If one of their handlers changes the tree, the
      // version no longer matches and the next move falls back to belongsTo.
      hoveredWidget = hit.get();
      hoveredControl = control;
      hoveredVersion = gWidgetTreeVersion;
      // The kept host is passed only if the old widget is in this control's tree; otherwise
      // deliver finds the host itself.
      if (old.get() != nullptr) leave(old.get(), inTree ? controlHost() : nullptr);
      enter(hit.get(), controlHost());
      if (gStackServices->getObjectTool(control) == kQdToolNumberBrowse && gTooltipStack != nullptr)
        gTooltipStack->setTip(control->tooltip.get());
    }
    if (moved) postToAll(hit.get(), kQdWidgetOnMouseMove, controlHost());
    return true;
  }
  // The check further up has already returned for a widget of another control, so the one left
  // here is in this control's tree.
  if (mouseOver.get() != nullptr) {
    QdWidgetRef old;
    old.set(mouseOver.get());
    mouseOver.clear();
    leave(old.get());
  }
  return false;
}

bool QdWidgetEventManager::press(QdControl *control, QdValueRef widget, uint16_t button) {
  // Shifting a 32-bit value by 32 or more is undefined, so such button numbers get no bit.
  const uint32_t bit = button < 32 ? 1u << button : 0;
  if ((buttonState & bit) != 0) return true;
  // Only the first button of a chord takes the focus and becomes clickButton. Later ones set their
  // bit but send no OnMouseDown and do not count as clicks.
  if (buttonState == 0) {
    mouseFocus.set(widget);
    clickButton = button;
  }
  buttonState |= bit;
  control->state |= kQdObjectStatePressed;
  if (!QdWidgetIsInteractive(control)) return false;
  if (button != clickButton) return true;
  const int32_t now = int32_t(gEventTime);
  // The sum is made in 64 bits so it cannot overflow. With an interval of 250 and a distance of 4,
  // a press at time 1000 and x 10, then one at 1200 and x 13, gives 1250 >= 1200 and 3 <= 4, so
  // the count becomes 2. A third at 1500 fails, 1450 < 1500, and starts again at 1.
  if (int64_t(clickTime) + doubleClickTime >= int64_t(now) &&
      fabsf(mouseX - clickX) <= doubleClickDistance &&
      fabsf(mouseY - clickY) <= doubleClickDistance)
    clickCount += 1;
  else
    clickCount = 1;
  clickX = mouseX;
  clickY = mouseY;
  clickTime = now;
  clickButton = button;
  bubble(widget, kQdWidgetOnMouseDown, nullptr, 0);
  return true;
}

bool QdWidgetEventManager::release(QdControl *control, QdValueRef widget, uint16_t button) {
  const uint32_t bit = button < 32 ? 1u << button : 0;
  if ((buttonState & bit) == 0) return true;
  buttonState &= ~bit;
  // The press ends with the last button up. With buttons 1 and 3 down, letting go of 1 leaves bit
  // 3 set and sends nothing; letting go of 3 then sends OnMouseUp and OnClick.
  if (buttonState != 0) return true;
  QdWidgetRef held;
  held.set(widget);
  // Focus is cleared before the handlers, so a mouse move they cause is treated as plain hovering.
  mouseFocus.clear();
  control->state &= ~kQdObjectStatePressed;
  if (!QdWidgetIsInteractive(control)) return false;
  bubble(widget, kQdWidgetOnMouseUp, nullptr, 0);
  bubble(widget, kQdWidgetOnClick, nullptr, 0);
  // Cleared last, so both handlers can still read which button was clicked.
  clickButton = 0;
  return true;
}

void QdWidgetEventManager::cancel(QdControl *control, QdValueRef widget) {
  QdWidgetRef held;
  // The caller may pass mouseFocus's own pointer, as releaseMouseFocus does; without this
  // reference, clearing the focus could free the widget before its OnMouseCancel.
  held.set(widget);
  clickButton = 0;
  buttonState = 0;
  mouseFocus.clear();
  if (control != nullptr) control->state &= ~kQdObjectStatePressed;
  if (control != nullptr && QdWidgetIsInteractive(control))
    bubble(widget, kQdWidgetOnMouseCancel, nullptr, 0);
}

bool QdWidgetEventManager::mouseDown(QdControl *control, uint16_t button) {
  // The qualified call bypasses virtual dispatch and runs the base class's handling directly.
  if (!QdWidgetIsInteractive(control)) return control->QdObject::mouseDown(button);
  // The press goes to the widget found by the last move, so a move over this control must have
  // come first.
  if (!belongsTo(mouseOver.get(), control)) return false;
  QdWidgetRef widget;
  widget.set(mouseOver.get());
  return press(control, widget.get(), button);
}

bool QdWidgetEventManager::mouseUp(QdControl *control, uint16_t button, bool release_flag) {
  if (!QdWidgetIsInteractive(control)) return control->QdObject::mouseUp(button, release_flag);
  if (!belongsTo(mouseFocus.get(), control)) return false;
  QdWidgetRef widget;
  widget.set(mouseFocus.get());
  // With the flag set the press is abandoned: the widget gets OnMouseCancel in place of OnMouseUp
  // and OnClick.
  if (release_flag) {
    cancel(control, widget.get());
    return true;
  }
  return release(control, widget.get(), button);
}

bool QdWidgetEventManager::doubleDown(QdControl *control, uint16_t button) {
  if (!QdWidgetIsInteractive(control)) return control->QdControl::doubleDown(button);
  // A double press is handled as an ordinary one; press counts the clicks with its own time and
  // distance test.
  return mouseDown(control, button);
}

bool QdWidgetEventManager::doubleUp(QdControl *control, uint16_t button) {
  if (!QdWidgetIsInteractive(control)) return control->QdControl::doubleUp(button);
  if (!belongsTo(mouseFocus.get(), control)) return false;
  QdWidgetRef widget;
  widget.set(mouseFocus.get());
  return release(control, widget.get(), button);
}

void QdWidgetEventManager::releaseMouseFocus(QdControl *control) {
  if (belongsTo(mouseFocus.get(), control)) cancel(control, mouseFocus.get());
  if (belongsTo(mouseOver.get(), control)) {
    QdWidgetRef was;
    was.set(mouseOver.get());
    mouseOver.clear();
    leave(was.get());
  }
}

// --- keys and touches ---

bool QdWidgetEventManager::keyDown(QdControl *control, QdStringRef text, uint32_t key) {
  if (!QdWidgetIsInteractive(control)) return control->QdControl::keyDown(text, key);
  if (!belongsTo(mouseOver.get(), control)) return false;
  double dx = 0, dy = 0;
  // Each of these four keys becomes a scroll of one unit along one axis, sent as the horizontal
  // and then the vertical amount. Other keys send no event.
  switch (key) {
    case 0xFF1C:
      dy = 1;
      break;
    case 0xFF1D:
      dy = -1;
      break;
    case 0xFF1E:
      dx = 1;
      break;
    case 0xFF1F:
      dx = -1;
      break;
    default:
      return false;
  }
  QdNumberRef horizontal = nullptr, vertical = nullptr;
  if (QdNumberCreateWithReal(dx, &horizontal) && QdNumberCreateWithReal(dy, &vertical)) {
    QdValueRef arguments[2] = {horizontal, vertical};
    QdWidgetRef widget;
    widget.set(mouseOver.get());
    bubble(widget.get(), kQdWidgetOnMouseScroll, arguments, 2);
    // The machine may have written into the slots; release what they hold now.
    horizontal = static_cast<QdNumberRef>(arguments[0]);
    vertical = static_cast<QdNumberRef>(arguments[1]);
  } else {
    QdErrorReset();
  }
  QdValueRelease(horizontal);
  QdValueRelease(vertical);
  // The key goes on through the engine's own handling, so the card still sees the wheel.
  return false;
}

bool QdWidgetEventManager::touch(QdControl *control, int32_t id, uint32_t phase, int32_t x,
                                 int32_t y) {
  if (!QdWidgetIsInteractive(control)) return false;
  QdWidgetRef widget;
  // The first touch picks the widget by hit test; until all touches have ended, later ones go to
  // that same widget wherever they lie.
  widget.set(touchWidget.get());
  if (widget.get() == nullptr) {
    if (phase != kQdWidgetTouchStart) return false;
    QdValueRef root = rootOf(control), hit = nullptr;
    if (root == nullptr) return false;
    if (!QdWidgetHitTest(root, float(x), float(y), &hit)) QdErrorReset();
    widget.set(hit);
    QdValueRelease(hit);
    if (widget.get() == nullptr) return false;
  }
  if (!QdWidgetWantsTouches(widget.get())) return false;
  Touch *record = nullptr;
  for (Touch &entry : touches)
    if (entry.active && entry.id == id) record = &entry;
  if (phase == kQdWidgetTouchStart) {
    // A second start for an id that is still active is refused, so an active id has one record.
    if (record != nullptr) return false;
    // Finished records are reused, so the list grows only to the largest number of touches active
    // at once.
    for (Touch &entry : touches)
      if (!entry.active) {
        record = &entry;
        break;
      }
    if (record == nullptr) record = &touches.emplace_back();
    record->active = true;
    record->id = id;
    // Numbers run on while any touch is active: after touches 1 and 2, lifting 1 and touching
    // again gives 3. Once all are up, counting restarts at 1.
    record->number = int32_t(++touchSequence);
    activeTouches += 1;
  } else if (record == nullptr) {
    return false;
  }
  touchWidget.set(widget.get());
  record->x = float(x);
  record->y = float(y);
  currentTouchId = id;
  static const QdWidgetHandler kPhases[] = {kQdWidgetOnTouchStart, kQdWidgetOnTouchMove,
                                            kQdWidgetOnTouchFinish, kQdWidgetOnTouchCancel};
  // The mask keeps the index within the four handlers. The record pointer must not be used after
  // this call, since a nested touch may reallocate the list.
  bubble(widget.get(), kPhases[phase & 3], nullptr, 0);
  currentTouchId = 0;
  if (phase == kQdWidgetTouchFinish || phase == kQdWidgetTouchCancel) {
    // The handler may have grown the list: find the record again.
    for (Touch &entry : touches)
      if (entry.active && entry.id == id) {
        entry.active = false;
        activeTouches -= 1;
      }
    if (activeTouches == 0) {
      touchWidget.clear();
      touchSequence = 0;
    }
  }
  return true;
}

void QdWidgetEventManager::cancelTouches(QdValueRef tree) {
  if (touchWidget.get() == nullptr || !QdWidgetIsAncestorOrSelf(tree, touchWidget.get())) return;
  QdControl *control = QdWidgetGetHost(touchWidget.get());
  if (control == nullptr) return;
  // A copy is walked because each cancel changes the records, and its handlers may add more.
  std::vector<Touch> active = touches;
  for (const Touch &entry : active)
    if (entry.active)
      touch(control, entry.id, kQdWidgetTouchCancel, int32_t(entry.x), int32_t(entry.y));
}

// --- tree changes ---

void QdWidgetEventManager::rehover(QdValueRef widget) {
  if (QdControl *control = QdWidgetGetHost(widget))
    mouseMove(control, int32_t(mouseX), int32_t(mouseY));
}

void QdWidgetEventManager::widgetPlaced(QdValueRef widget) {
  // A new widget can take the hover only from itself or an ancestor, so other placements skip the
  // hit test.
  if (mouseOver.get() != nullptr && QdWidgetIsAncestorOrSelf(mouseOver.get(), widget))
    rehover(widget);
}

void QdWidgetEventManager::widgetUnplaced(QdValueRef widget) {
  if (mouseOver.get() != nullptr && QdWidgetIsAncestorOrSelf(widget, mouseOver.get()))
    rehover(widget);
  if (mouseFocus.get() != nullptr && QdWidgetIsAncestorOrSelf(widget, mouseFocus.get())) {
    QdControl *control = QdWidgetGetHost(widget);
    clickButton = 0;
    buttonState = 0;
    mouseFocus.clear();
    // The press is forgotten even when the widget has no host; the host is needed only to clear
    // its pressed flag and send OnMouseCancel.
    if (control != nullptr) {
      control->state &= ~kQdObjectStatePressed;
      if (QdWidgetIsInteractive(control)) bubble(widget, kQdWidgetOnMouseCancel, nullptr, 0);
    }
  }
  cancelTouches(widget);
}
