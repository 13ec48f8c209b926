// The table of host operations that the widget library calls on behalf of widget code: each
// entry forwards to the host (widget_host.h) or reads the event manager's state.
#include <algorithm>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/widget.h"
#include "engine/render/render.h"
#include "engine/script/script.h"
#include "vm/canvas/canvas.h"

namespace {

// The value comes back without a retain, so a caller that keeps it past the running handler must
// take its own reference.
QdValueRef CurrentWidget() {
  return gCurrentWidget;
}

bool GetDisabled(QdValueRef widget) {
  return QdWidgetGetDisabled(widget);
}

void GetFrame(QdValueRef widget, QdWidgetFrame *r_frame) {
  *r_frame = QdWidgetGetFrame(widget);
}

// The table passes frames by pointer while the host takes a reference, so frame must not be null.
bool SetFrame(QdValueRef widget, const QdWidgetFrame *frame) {
  return QdWidgetSetFrame(widget, *frame);
}

// Makes the one shared event manager on first use, so every entry below can be called before any
// widget event has arrived; the getters then read the manager's initial state.
QdWidgetEventManager &Events() {
  if (gWidgetEventManager == nullptr) gWidgetEventManager = new QdWidgetEventManager;
  return *gWidgetEventManager;
}

// "On" + event on the owner, or for a root the event as a message to its control, with the
// target set to the posting widget meanwhile.
bool PostToOwner(QdValueRef widget, QdStringRef event, QdProperListRef arguments) {
  QdWidgetEventManager &events = Events();
  // The old target is kept in this call's own frame, so a post made from inside a handler nests:
  // each level puts back what it found. No path below returns early, because that would skip the
  // restore at the end.
  QdValueRef previous = events.target;
  events.target = widget;
  bool ok = true;
  // A child takes this branch and its event stays inside the widget tree. A root has no owner and
  // falls to the next branch; an unplaced child has neither owner nor host, so nothing is sent and
  // the call still succeeds.
  if (QdValueRef owner = QdWidgetGetOwner(widget)) {
    QdAutoRef<QdStringRef> text;
    QdAutoRef<QdNameRef> name;
    // The event text is joined as given, with no change of case: "Changed" calls "OnChanged" on
    // the owner. The chain stops at the first failure, so the dispatch never runs with an unmade
    // name.
    ok = QdStringFormat(&text, "On%@", event) && QdNameCreate(text, &name) &&
         QdWidgetDispatchWithList(owner, name, arguments);
  } else if (QdControl *host = QdWidgetGetHost(widget)) {
    QdExecContext ctx(host, nullptr, nullptr);
    // tail points at the link to fill next, first the head and then the last node's next, so
    // parameters keep the list's order without a special case for the first one.
    QdParameter *first = nullptr, **tail = &first;
    // A null argument list counts as empty, and the message then goes out with no parameters.
    const uint32_t count = arguments != nullptr ? QdProperListGetLength(arguments) : 0;
    for (uint32_t i = 0; i < count && ok; ++i) {
      // The list owns its element. The extra reference is for the conversion, which may replace
      // the value in place, and it is given up on both the failing and the normal path.
      QdValueRef value = QdValueRetain(QdProperListFetchElementAtIndex(arguments, i));
      if (gWidgetScriptServices.convertToScriptValue != nullptr &&
          !gWidgetScriptServices.convertToScriptValue(ctx, &value)) {
        QdValueRelease(value);
        ok = false;
        break;
      }
      *tail = new QdParameter;
      (*tail)->setValue(value);
      QdValueRelease(value);
      tail = &(*tail)->next;
    }
    // The control gets the bare event name, without the "On" used for owners. After a failed
    // conversion no message is sent, not even with the arguments already converted.
    QdAutoRef<QdNameRef> name;
    if (ok && QdNameCreate(event, &name)) {
      QdObjectHandle held(host);
      host->message(name, first, true, false);
    }
    // Frees the parameters on every outcome, including a list cut short by a failed conversion.
    // next is read before its node is deleted.
    while (first != nullptr) {
      QdParameter *next = first->next;
      first->next = nullptr;
      delete first;
      first = next;
    }
  }
  events.target = previous;
  return ok;
}

void GetMousePosition(float *r_x, float *r_y) {
  *r_x = Events().mouseX;
  *r_y = Events().mouseY;
}

// The click as the event manager recorded it, separate from the engine-wide gClickX and gClickY
// that GetLiveClickPosition reads.
void GetClickPosition(float *r_x, float *r_y) {
  *r_x = Events().clickX;
  *r_y = Events().clickY;
}

uint32_t GetClickButton() {
  return Events().clickButton;
}

uint32_t GetClickCount() {
  return Events().clickCount;
}

uint32_t GetTouchCount() {
  return Events().activeTouches;
}

bool GetCurrentTouch(int32_t *r_number) {
  QdWidgetEventManager &events = Events();
  // Id 0 stands for no current touch. False is also the answer when the current id no longer
  // belongs to an active touch; r_number is then left unwritten.
  if (events.currentTouchId == 0) return false;
  for (const QdWidgetEventManager::Touch &touch : events.touches)
    if (touch.active && touch.id == events.currentTouchId) {
      *r_number = touch.number;
      return true;
    }
  return false;
}

// Looks a touch up by its number, the value GetCurrentTouch and CopyTouchNumbers hand out, and not
// by the id used inside the manager.
bool GetTouchPosition(int32_t number, float *r_x, float *r_y) {
  for (const QdWidgetEventManager::Touch &touch : Events().touches)
    if (touch.active && touch.number == number) {
      *r_x = touch.x;
      *r_y = touch.y;
      return true;
    }
  return false;
}

bool CopyTouchNumbers(QdProperListRef *r_numbers) {
  std::vector<int32_t> numbers;
  for (const QdWidgetEventManager::Touch &touch : Events().touches)
    if (touch.active) numbers.push_back(touch.number);
  // Touches are stored in no promised order, so active numbers found as 3, 1, 2 are listed as 1,
  // 2, 3.
  std::sort(numbers.begin(), numbers.end());
  QdProperListRef list = nullptr;
  if (!QdProperListCreateMutable(&list)) return false;
  for (int32_t number : numbers) {
    QdNumberRef value = nullptr;
    // A failure on either step drops the partly filled list and leaves r_numbers untouched, so the
    // caller never sees an incomplete list.
    if (!QdNumberCreateWithInteger(number, &value) ||
        !QdProperListPushElementOntoBack(list, value)) {
      QdValueRelease(value);
      QdValueRelease(list);
      return false;
    }
    QdValueRelease(value);
  }
  *r_numbers = list;
  return true;
}

QdValueRef GetTarget() {
  return Events().target;
}

// Returns the old target so that the caller can put it back later. This is the same slot
// PostToOwner swaps during a post.
QdValueRef SetTarget(QdValueRef target) {
  QdValueRef previous = Events().target;
  Events().target = target;
  return previous;
}

// --- the hosting control ---

bool CopyHostName(QdValueRef widget, QdStringRef *r_name) {
  QdControl *host = QdWidgetGetHost(widget);
  QdNameRef name = host != nullptr ? host->getName() : nullptr;
  // A widget without a host and a control without a name both give the empty string, not an error.
  // The string belongs to the name, hence the retain before it is handed out.
  QdStringRef text = name != nullptr ? QdNameGetString(name) : kQdEmptyString;
  *r_name = static_cast<QdStringRef>(QdValueRetain(text));
  return true;
}

// A fill pattern's picture as a canvas image; false when the pattern has no representation
// the canvas can show.
bool PatternImage(QdPattern *pattern, QdValueRef *r_image) {
  QdImageRep *rep = pattern != nullptr ? QdPatternGetImageRep(pattern) : nullptr;
  return rep != nullptr &&
         QdCanvasImageCreateWithImageRep(reinterpret_cast<QdCanvasImageRep *>(rep), r_image);
}

bool GetHostPaint(QdValueRef widget, uint32_t slot, QdWidgetHostPaint *r_paint) {
  *r_paint = QdWidgetHostPaint{};
  QdControl *host = QdWidgetGetHost(widget);
  // No host or a slot outside 0 to 7 is not an error: the freshly cleared r_paint tells the caller
  // there is nothing to paint with.
  if (host == nullptr || slot > 7) return true;
  QdColor color{0, 0, 0};
  QdPattern *pattern = nullptr;
  int16_t x = 0, y = 0;
  // True means a plain colour was found; otherwise pattern, x and y describe the fill, and pattern
  // may still be null.
  if (host->getEffectiveColor(slot, false, false, &color, &pattern, &x, &y, 0, nullptr, false)) {
    r_paint->kind = kQdWidgetHostPaintColor;
    r_paint->red = color.red;
    r_paint->green = color.green;
    r_paint->blue = color.blue;
    return true;
  }
  QdValueRef image = nullptr;
  if (!PatternImage(pattern, &image)) {
    // A pattern that cannot be shown counts as no paint, so any error left by the image creation
    // is cleared before reporting success.
    QdErrorReset();
    return true;
  }
  const QdGAffineTransform transform = QdPatternGetTransform(pattern);
  r_paint->kind = kQdWidgetHostPaintPattern;
  // Not released here: the reference passes to the caller with r_paint.
  r_paint->image = image;
  const float values[6] = {transform.a, transform.b, transform.c,
                           transform.d, transform.tx, transform.ty};
  std::copy(values, values + 6, r_paint->transform);
  r_paint->origin_x = x;
  r_paint->origin_y = y;
  return true;
}

QdStack *HostStack(QdValueRef widget) {
  QdControl *host = QdWidgetGetHost(widget);
  QdObject *stack = host != nullptr ? host->findStack() : nullptr;
  // The chunk type check is what makes the downcast valid; any other object found gives null.
  return stack != nullptr && stack->getChunkType() == kQdChunkTypeStack
             ? static_cast<QdStack *>(stack)
             : nullptr;
}

float GetPixelScale(QdValueRef widget) {
  QdStack *stack = HostStack(widget);
  // Without a stack, as for an unplaced child, the scale is 1.
  return stack != nullptr ? float(stack->scaleFactor) : 1;
}

bool GetFont(QdValueRef widget, QdFont **r_font) {
  return QdWidgetGetFont(widget, r_font);
}

bool IsEditMode() {
  // Reads the engine-wide tool setting, not the tool of one control.
  return gEngineSettings.tool != kQdToolNumberBrowse;
}

// The engine's own pointer and click state, kept in the coordinates of the stack they were
// seen over.
void GetLiveMousePosition(float *r_x, float *r_y) {
  *r_x = float(gMouseX);
  *r_y = float(gMouseY);
}

void GetLiveClickPosition(float *r_x, float *r_y) {
  *r_x = float(gClickX);
  *r_y = float(gClickY);
}

// --- native layers ---

void *GetNativeLayer(QdValueRef widget) {
  QdControl *host = QdWidgetGetHost(widget);
  return host != nullptr ? host->getNativeView() : nullptr;
}

// A view for the hosting control: shown in a native layer where the display shows them; a
// display that cannot (headless) refuses it.
bool SetNativeLayer(QdValueRef widget, void *view) {
  QdControl *host = QdWidgetGetHost(widget);
  // Without a host the view is ignored and the call succeeds; only a refusal by the control raises
  // the error.
  if (host == nullptr) return true;
  if (host->setNativeLayerView(view)) return true;
  return QdErrorThrowGeneric(QdSTR("native layers are not available"));
}

bool GetNativeLayerCanRender(QdValueRef widget) {
  QdControl *host = QdWidgetGetHost(widget);
  return host != nullptr && QdUiNativeLayerGetCanRenderToContext(host->getNativeLayer());
}

bool SetNativeLayerCanRender(QdValueRef widget, bool can_render) {
  if (QdControl *host = QdWidgetGetHost(widget))
    QdUiNativeLayerSetCanRenderToContext(host->getNativeLayer(), can_render);
  return true;
}

void *GetStackNativeView(QdValueRef widget) {
  QdControl *host = QdWidgetGetHost(widget);
  return host != nullptr ? QdUiScreenGetObjectWindowHost(host) : nullptr;
}

void *GetStackNativeDisplay(QdValueRef) {
  // The display is shared by all widgets, so the argument is unused; null until a screen exists.
  return gScreen != nullptr ? gScreen->getNativeDisplay() : nullptr;
}

// Popups need a popup window stack; none is made here yet.
bool Popup(QdNameRef, float, float, QdValueRef, QdValueRef *) {
  return QdErrorThrowGeneric(QdSTR("widget popups are not available"));
}

}  // namespace

void QdWidgetInstallLibraryServices() {
  QdWidgetHostServices services{};
  // The type is read at this moment, so it must already have been made when the table is filled.
  services.widget_type = kQdWidgetTypeInfo;
  services.current_widget = CurrentWidget;
  services.create_child = QdWidgetCreateChild;
  services.is_root = QdWidgetIsRoot;
  services.get_owner = QdWidgetGetOwner;
  services.copy_children = QdWidgetCopyChildren;
  services.place = QdWidgetPlaceChild;
  services.unplace = QdWidgetUnplaceChild;
  services.get_frame = GetFrame;
  services.set_frame = SetFrame;
  services.get_disabled = GetDisabled;
  services.set_disabled = QdWidgetSetDisabled;
  services.map_point_to_host = QdWidgetMapPointToHost;
  services.map_point_from_host = QdWidgetMapPointFromHost;
  services.redraw = QdWidgetRedraw;
  services.schedule_timer = QdWidgetScheduleTimer;
  services.cancel_timer = QdWidgetCancelTimer;
  services.trigger_all = QdWidgetTriggerAll;
  services.get_annotation = QdWidgetGetAnnotation;
  services.set_annotation = QdWidgetSetAnnotation;
  services.get_property = QdWidgetGetProperty;
  services.set_property = QdWidgetSetProperty;
  services.post_to_owner = PostToOwner;
  services.dispatch_with_list = QdWidgetDispatchWithList;
  services.get_mouse_position = GetMousePosition;
  services.get_click_position = GetClickPosition;
  services.get_click_button = GetClickButton;
  services.get_click_count = GetClickCount;
  services.get_touch_count = GetTouchCount;
  services.get_current_touch = GetCurrentTouch;
  services.get_touch_position = GetTouchPosition;
  services.copy_touch_numbers = CopyTouchNumbers;
  services.get_target = GetTarget;
  services.set_target = SetTarget;
  services.set_native_layer = SetNativeLayer;
  services.popup = Popup;
  services.copy_host_name = CopyHostName;
  services.get_host_paint = GetHostPaint;
  services.get_pixel_scale = GetPixelScale;
  services.get_font = GetFont;
  services.is_edit_mode = IsEditMode;
  services.get_live_mouse_position = GetLiveMousePosition;
  services.get_live_click_position = GetLiveClickPosition;
  services.get_native_layer = GetNativeLayer;
  services.get_native_layer_can_render = GetNativeLayerCanRender;
  services.set_native_layer_can_render = SetNativeLayerCanRender;
  services.get_stack_native_view = GetStackNativeView;
  services.get_stack_native_display = GetStackNativeDisplay;
  services.is_native_layer_view = QdUiNativeLayerIsEngineView;
  // Handed over last, once every entry above is set.
  QdWidgetSetHostServices(&services);
}
