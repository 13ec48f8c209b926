// Popups from widget code: a menu or another widget shown over the current widget and waited
// for, the popped-up widget closing itself with a result, and the reading of the size it asks
// to open at. The host runs the popup window and its wait.
#include <math.h>

#include "vm/canvas/canvas.h"
#include "vm/widget/widget_access.h"

namespace {

// The largest side a popup window may have; beyond it the size is refused, not clipped.
constexpr double kMaxPopupSide = 32767;

int16_t ClampToShort(float value) {
  if (!(value >= -32768)) return value > 0 ? 32767 : -32768;
  if (value > 32767) return 32767;
  return static_cast<int16_t>(value);
}

// The location, a point value in the current widget's coordinates, in the card's, clamped to
// 16 bits as window positions are.
void LocationToHost(QdValueRef current, QdValueRef location, int16_t *r_x, int16_t *r_y) {
  QdGPoint point;
  QdCanvasPointGetGPoint(location, &point);
  QdWidgetHost()->map_point_to_host(current, &point.x, &point.y);
  *r_x = ClampToShort(point.x);
  *r_y = ClampToShort(point.y);
}

bool IsPoint(QdValueRef value) {
  return value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeCustom &&
         QdValueGetTypeInfo(value) == kQdCanvasPointTypeInfo;
}

bool ReadSide(QdValueRef element, uint32_t *r_side) {
  if (element == nullptr || QdValueGetTypeCode(element) != kQdValueTypeCodeNumber) return false;
  const double side = QdNumberFetchAsReal(static_cast<QdNumberRef>(element));
  if (!isfinite(side) || side < 0 || side > kMaxPopupSide) return false;
  *r_side = static_cast<uint32_t>(side);
  return true;
}

void RunPopup(QdStringRef kind, QdValueRef location, QdValueRef properties,
              QdValueRef *r_result) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  QdAutoRef<QdNameRef> name;
  if (host->popup == nullptr || kind == nullptr || !QdNameCreate(kind, &name)) return;
  int16_t x = 0, y = 0;
  if (IsPoint(location)) LocationToHost(current, location, &x, &y);
  QdValueRef result = nullptr;
  if (host->popup(name, x, y, properties != nullptr ? properties : kQdEmptyArray, &result) &&
      result != nullptr)
    QdWidgetStore(result, r_result);
  else
    QdValueRelease(result);
}

}  // namespace

void QdWidgetExecPopupMenuAtLocation(QdStringRef menu, QdValueRef location, QdValueRef *r_pick) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  if (host->popup_menu == nullptr || menu == nullptr) return;
  int16_t x = 0, y = 0;
  const bool has_location = IsPoint(location);
  if (has_location) LocationToHost(current, location, &x, &y);
  QdStringRef pick = nullptr;
  if (host->popup_menu(menu, has_location, x, y, &pick) && pick != nullptr)
    QdWidgetStore(pick, r_pick);
  else
    QdValueRelease(pick);
}

void QdWidgetExecPopupAtLocation(QdStringRef kind, QdValueRef location, QdValueRef *r_result) {
  RunPopup(kind, location, nullptr, r_result);
}

void QdWidgetExecPopupAtLocationWithProperties(QdStringRef kind, QdValueRef location,
                                               QdArrayRef properties, QdValueRef *r_result) {
  RunPopup(kind, location, properties, r_result);
}

void QdWidgetEvalIsPopup(bool *r_is_popup) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  *r_is_popup = host->is_popup != nullptr && host->is_popup(current);
}

void QdWidgetExecClosePopupWithResult(QdValueRef result) {
  QdValueRef current = QdWidgetRequireCurrent();
  if (current == nullptr) return;
  const QdWidgetHostServices *host = QdWidgetHost();
  // Only the widget the current popup shows may close it.
  if (host->is_popup != nullptr && host->close_popup != nullptr && host->is_popup(current))
    host->close_popup(current, result != nullptr ? result : kQdNull);
}

void QdWidgetExecClosePopup(void) {
  QdWidgetExecClosePopupWithResult(kQdNull);
}

bool QdWidgetPopupReadPreferredSize(QdValueRef preferred, uint32_t fallback_width,
                                    uint32_t fallback_height, uint32_t *r_width,
                                    uint32_t *r_height) {
  const QdValueTypeCode code =
      preferred != nullptr ? QdValueGetTypeCode(preferred) : kQdValueTypeCodeNull;
  const bool empty =
      code == kQdValueTypeCodeNull ||
      (code == kQdValueTypeCodeString &&
       QdStringIsEmpty(static_cast<QdStringRef>(preferred))) ||
      (code == kQdValueTypeCodeProperList &&
       QdProperListGetLength(static_cast<QdProperListRef>(preferred)) == 0) ||
      (code == kQdValueTypeCodeArray && QdArrayGetCount(static_cast<QdArrayRef>(preferred)) == 0);
  if (empty) {
    *r_width = fallback_width;
    *r_height = fallback_height;
    return true;
  }
  QdAutoRef<QdProperListRef> list;
  if (code == kQdValueTypeCodeProperList) {
    list.reset(static_cast<QdProperListRef>(QdValueRetain(preferred)));
  } else if (code == kQdValueTypeCodeArray) {
    // A script's array is a sequence when its keys are exactly 1 ... n.
    QdProperListRef sequence = nullptr;
    if (QdArrayConvertToProperList(static_cast<QdArrayRef>(preferred), &sequence) &&
        sequence != nullptr &&
        QdProperListGetLength(sequence) == QdArrayGetCount(static_cast<QdArrayRef>(preferred)))
      list.reset(sequence);
    else
      QdValueRelease(sequence);
    QdErrorReset();
  }
  uint32_t width = 0, height = 0;
  if (list.get() == nullptr || QdProperListGetLength(list) != 2 ||
      !ReadSide(QdProperListFetchElementAtIndex(list, 0), &width) ||
      !ReadSide(QdProperListFetchElementAtIndex(list, 1), &height))
    return QdErrorCreateAndThrow(kQdWidgetSizeFormatErrorTypeInfo, nullptr);
  *r_width = width;
  *r_height = height;
  return true;
}
