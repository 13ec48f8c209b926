// The operations on the current widget: redraws and timers, what it is (its name, frame, font,
// colours, script object) and the event being handled (mouse, clicks, touches, the target).
#include <math.h>

#include <algorithm>
#include <vector>

#include "vm/canvas/canvas.h"
#include "vm/widget/widget_access.h"

namespace {

// The longest timer delay the host's pending-message queue is given: 2^31 - 1 milliseconds.
constexpr double kMaxTimerSeconds = 2147483647.0 / 1000.0;

QdWidgetFrame FrameOf(const QdWidgetHostServices *host, QdValueRef widget) {
  QdWidgetFrame frame{0, 0, 0, 0};
  host->get_frame(widget, &frame);
  return frame;
}

// A point in card coordinates as a point value in the current widget's.
void StoreWidgetPoint(QdValueRef current, float x, float y, QdValueRef *r_point) {
  QdWidgetHost()->map_point_from_host(current, &x, &y);
  QdValueRef point = nullptr;
  if (QdWidgetPointCreate(x, y, &point)) QdWidgetStore(point, r_point);
}

void StoreNumber(int32_t number, QdValueRef *r_value) {
  QdNumberRef value = nullptr;
  if (QdNumberCreateWithInteger(number, &value)) QdWidgetStore(value, r_value);
}

}  // namespace

void QdWidgetExecRedrawAll(void) {
  if (QdValueRef current = QdWidgetRequireCurrent()) QdWidgetHost()->redraw(current);
}

void QdWidgetExecScheduleTimerIn(double seconds) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  // Not-a-number and negative delays fire at once; the longest is what the queue can hold.
  if (!(seconds > 0)) seconds = 0;
  if (seconds > kMaxTimerSeconds) seconds = kMaxTimerSeconds;
  QdWidgetHost()->schedule_timer(current, seconds);
}

void QdWidgetExecCancelTimer(void) {
  if (QdValueRef current = QdWidgetRequireCurrent()) QdWidgetHost()->cancel_timer(current);
}

void QdWidgetEvalInEditMode(bool *r_edit_mode) {
  const QdWidgetHostServices *host = QdWidgetHost();
  *r_edit_mode = host != nullptr && host->is_edit_mode != nullptr && host->is_edit_mode();
}

void QdWidgetExecTriggerAll(void) {
  if (QdValueRef current = QdWidgetRequireCurrent()) QdWidgetHost()->trigger_all(current);
}

void QdWidgetExecTriggerAllInWidget(QdValueRef widget) {
  const QdWidgetHostServices *host = QdWidgetHost();
  if (host == nullptr || widget == nullptr) {
    QdWidgetThrowNoCurrent();
    return;
  }
  host->trigger_all(widget);
}

void QdWidgetGetMyScriptObject(QdValueRef *r_object) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  // Only a root stands for a control that scripts can address.
  if (!host->is_root(current) || host->create_host_script_object == nullptr) {
    QdWidgetThrowNoCurrent();
    return;
  }
  QdValueRef object = nullptr;
  if (host->create_host_script_object(current, &object)) QdWidgetStore(object, r_object);
}

void QdWidgetGetMyName(QdStringRef *r_name) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  QdStringRef name = nullptr;
  const QdWidgetHostServices *host = QdWidgetHost();
  if (host->copy_host_name == nullptr) {
    name = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  } else if (!host->copy_host_name(current, &name)) {
    return;
  }
  QdWidgetStore(name, reinterpret_cast<QdValueRef *>(r_name));
}

void QdWidgetGetMyRectangle(QdValueRef *r_rectangle) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetFrame frame = FrameOf(QdWidgetHost(), current);
  QdValueRef rectangle = nullptr;
  if (QdWidgetRectangleCreate(frame.left, frame.top, frame.width, frame.height, &rectangle))
    QdWidgetStore(rectangle, r_rectangle);
}

void QdWidgetGetMyBounds(QdValueRef *r_rectangle) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetFrame frame = FrameOf(QdWidgetHost(), current);
  QdValueRef rectangle = nullptr;
  if (QdWidgetRectangleCreate(0, 0, frame.width, frame.height, &rectangle))
    QdWidgetStore(rectangle, r_rectangle);
}

void QdWidgetGetMyWidth(double *r_width) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    *r_width = FrameOf(QdWidgetHost(), current).width;
}

void QdWidgetGetMyHeight(double *r_height) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    *r_height = FrameOf(QdWidgetHost(), current).height;
}

void QdWidgetGetMyFont(QdValueRef *r_font) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  QdFont *font = nullptr;
  QdValueRef value = nullptr;
  if (host->get_font != nullptr && host->get_font(current, &font) && font != nullptr) {
    const bool made = QdCanvasFontCreateWithFont(font, &value);
    gCanvasFontServices->release(font);
    if (!made) return;
  } else {
    // A widget whose host resolves no font draws in the canvas's default.
    QdValueRef fallback = nullptr;
    if (!QdCanvasFontGetDefault(&fallback)) return;
    value = QdValueRetain(fallback);
  }
  QdWidgetStore(value, r_font);
}

void QdWidgetGetMyEnabled(bool *r_enabled) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    *r_enabled = !QdWidgetHost()->get_disabled(current);
}

void QdWidgetGetMyDisabled(bool *r_disabled) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    *r_disabled = QdWidgetHost()->get_disabled(current);
}

void QdWidgetGetMyPaint(uint32_t slot, QdValueRef *r_paint) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  QdWidgetHostPaint found{};
  if (host->get_host_paint == nullptr || !host->get_host_paint(current, slot, &found)) {
    if (QdErrorIsPending()) return;
    found.kind = kQdWidgetHostPaintNone;
  }
  QdValueRef paint = nullptr;
  if (found.kind == kQdWidgetHostPaintPattern && found.image != nullptr) {
    // The pattern keeps its alignment with the card: its origin is taken relative to the host.
    const QdWidgetFrame frame = FrameOf(host, current);
    QdValueRef transform = nullptr, pattern = nullptr;
    QdCanvasTransformMakeWithMatrixValues(found.transform[0], found.transform[1],
                                          found.transform[2], found.transform[3],
                                          found.transform[4], found.transform[5], &transform);
    if (transform != nullptr) {
      QdCanvasTransformTranslate(&transform, found.origin_x - frame.left,
                                 found.origin_y - frame.top);
      QdCanvasPatternMakeWithTransformedImage(found.image, transform, &pattern);
    }
    QdValueRelease(transform);
    QdValueRelease(found.image);
    paint = pattern;
  } else {
    QdValueRelease(found.image);
    QdValueRef color = nullptr;
    if (found.kind == kQdWidgetHostPaintColor)
      QdCanvasColorMakeRGBA(found.red / 65535.0f, found.green / 65535.0f, found.blue / 65535.0f,
                            1, &color);
    else
      QdCanvasColorMakeRGBA(0, 0, 0, 1, &color);
    if (color != nullptr) QdCanvasSolidPaintMakeWithColor(color, &paint);
    QdValueRelease(color);
  }
  if (paint != nullptr) QdWidgetStore(paint, r_paint);
}

void QdWidgetGetMyPixelScale(float *r_scale) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  *r_scale = host->get_pixel_scale != nullptr ? host->get_pixel_scale(current) : 1;
}

void QdWidgetGetMousePosition(bool current_location, QdValueRef *r_point) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  float x = 0, y = 0;
  if (current_location && host->get_live_mouse_position != nullptr)
    host->get_live_mouse_position(&x, &y);
  else if (!current_location)
    host->get_mouse_position(&x, &y);
  StoreWidgetPoint(current, x, y, r_point);
}

void QdWidgetGetClickPosition(bool current_location, QdValueRef *r_point) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  float x = 0, y = 0;
  if (current_location && host->get_live_click_position != nullptr)
    host->get_live_click_position(&x, &y);
  else if (!current_location)
    host->get_click_position(&x, &y);
  StoreWidgetPoint(current, x, y, r_point);
}

void QdWidgetGetClickButton(bool current_state, uint32_t *r_button) {
  if (QdWidgetRequireCurrent() == nullptr) return;
  if (current_state) {
    QdErrorThrowGeneric(QdSTR("'the current click button' is not implemented yet"));
    return;
  }
  *r_button = QdWidgetHost()->get_click_button();
}

void QdWidgetGetClickCount(bool current_state, uint32_t *r_count) {
  if (QdWidgetRequireCurrent() == nullptr) return;
  if (current_state) {
    QdErrorThrowGeneric(QdSTR("'the current click count' is not implemented yet"));
    return;
  }
  *r_count = QdWidgetHost()->get_click_count();
}

void QdWidgetGetTouchId(QdValueRef *r_id) {
  if (QdWidgetRequireCurrent() == nullptr) return;
  int32_t number = 0;
  float x, y;
  const QdWidgetHostServices *host = QdWidgetHost();
  // The touch being handled counts only while it is still active.
  if (host->get_current_touch(&number) && host->get_touch_position(number, &x, &y))
    StoreNumber(number, r_id);
  else
    QdWidgetStore(QdValueRetain(kQdNull), r_id);
}

void QdWidgetGetTouchPosition(QdValueRef *r_point) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  int32_t number = 0;
  float x, y;
  const QdWidgetHostServices *host = QdWidgetHost();
  if (host->get_current_touch(&number) && host->get_touch_position(number, &x, &y))
    StoreWidgetPoint(current, x, y, r_point);
  else
    QdWidgetStore(QdValueRetain(kQdNull), r_point);
}

void QdWidgetGetNumberOfTouches(uint32_t *r_count) {
  if (QdWidgetRequireCurrent() != nullptr) *r_count = QdWidgetHost()->get_touch_count();
}

void QdWidgetGetPositionOfTouch(int32_t id, QdValueRef *r_point) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  float x, y;
  if (QdWidgetHost()->get_touch_position(id, &x, &y))
    StoreWidgetPoint(current, x, y, r_point);
  else
    QdWidgetStore(QdValueRetain(kQdNull), r_point);
}

void QdWidgetGetTouchIDs(QdValueRef *r_ids) {
  if (QdWidgetRequireCurrent() == nullptr) return;
  QdProperListRef numbers = nullptr;
  if (!QdWidgetHost()->copy_touch_numbers(&numbers)) return;
  const uint32_t count = QdProperListGetLength(numbers);
  if (count == 0) {
    QdValueRelease(numbers);
    QdWidgetStore(QdValueRetain(kQdNull), r_ids);
    return;
  }
  // Sorted here, whatever order the host keeps its touches in.
  std::vector<QdValueRef> sorted(count);
  for (uint32_t i = 0; i < count; i++) sorted[i] = QdProperListFetchElementAtIndex(numbers, i);
  std::stable_sort(sorted.begin(), sorted.end(), [](QdValueRef left, QdValueRef right) {
    return QdNumberFetchAsReal(static_cast<QdNumberRef>(left)) <
           QdNumberFetchAsReal(static_cast<QdNumberRef>(right));
  });
  QdProperListRef result = nullptr;
  if (QdProperListCreate(sorted.data(), count, &result)) QdWidgetStore(result, r_ids);
  QdValueRelease(numbers);
}

void QdWidgetGetMouseButtonState(void) {
  QdWidgetRequireCurrent();
}

void QdWidgetEvalThisWidget(QdValueRef *r_widget) {
  if (QdValueRef current = QdWidgetRequireCurrent())
    QdWidgetStore(QdValueRetain(current), r_widget);
}

void QdWidgetEvalTheTarget(QdValueRef *r_widget) {
  if (QdWidgetRequireCurrent() == nullptr) return;
  if (QdValueRef target = QdWidgetHost()->get_target())
    QdWidgetStore(QdValueRetain(target), r_widget);
}

void QdWidgetEvalMyChildren(QdProperListRef *r_children) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  QdProperListRef children = nullptr;
  if (QdWidgetHost()->copy_children(current, &children))
    QdWidgetStore(children, reinterpret_cast<QdValueRef *>(r_children));
}
