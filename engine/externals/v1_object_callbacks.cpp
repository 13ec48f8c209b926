// The first interface's entries that name objects and windows: the text of a field and the
// redraw of an image on the current card of the default stack, rectangles between a stack's
// coordinates and the screen pixels of its window, and the display's native handle.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/externals/call_state.h"
#include "engine/externals/v1_callbacks.h"
#include "engine/stack/stack.h"

namespace {

// A whole decimal number that fits an object id.
bool ParseId(const char *text, uint32_t *r_id) {
  if (text == nullptr || text[0] < '0' || text[0] > '9') return false;
  char *end = nullptr;
  const unsigned long long id = strtoull(text, &end, 10);
  if (*end != '\0' || id > UINT32_MAX) return false;
  *r_id = uint32_t(id);
  return true;
}

// The control of the type on the current card of the default stack, by name or number (or by
// id), among the card's own controls for exactly "true", the background's for exactly "false",
// else where the card looks for that type by default.
QdObject *FindControl(QdChunkType type, const void *control, const void *layer,
                      QdExternalV1Encoding encoding, bool byId) {
  QdStack *stack = static_cast<QdStack *>(gDefaultStack.get());
  QdAutoRef<QdNameRef> name;
  if (stack == nullptr || stack->currentCard == nullptr || gChunkObjectLookup == nullptr ||
      !QdExternalV1MakeName(QdExternalV1Text(control), encoding, &name))
    return nullptr;
  QdChunkSelector selector;
  if (byId) {
    selector.kind = QdChunkSelector::kId;
    if (!ParseId(QdExternalV1Text(control), &selector.id)) return nullptr;
  } else {
    selector.kind = QdChunkSelector::kName;
    selector.name = name;
  }
  const char *choice = QdExternalV1Text(layer);
  uint16_t owner = 0;
  if (choice != nullptr && strcmp(choice, "true") == 0) owner = kQdChunkTypeCard;
  if (choice != nullptr && strcmp(choice, "false") == 0) owner = kQdChunkTypeBackground;
  QdExecContext ctx(stack->currentCard, nullptr, nullptr);
  QdObjectPtr found;
  if (!gChunkObjectLookup->findControl(ctx, QdObjectPtr{stack->currentCard, 0}, type, selector,
                                       owner, false, found))
    return nullptr;
  return found.object;
}

// ---- Window rectangles ----

// The record the library passes: {x, y, width, height}, width and height unsigned on the way
// back.
struct WindowRect {
  int32_t x, y, width, height;
};

QdStack *FindStackByWindow(const void *window) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(window);
  if (id == 0 || id > UINT32_MAX || gDispatch == nullptr) return nullptr;
  return gDispatch->findStackByWindow(uint32_t(id));
}

// The integer bounds of a rectangle: the origin rounded down, the far corner up, width and
// height at most INT32_MAX.
WindowRect Bounds(const QdGRectangle &r) {
  const double left = floor(double(r.origin.x)), top = floor(double(r.origin.y));
  const double right = ceil(double(r.origin.x) + r.size.width);
  const double bottom = ceil(double(r.origin.y) + r.size.height);
  auto clamp = [](double v, double low, double high) { return int32_t(std::clamp(v, low, high)); };
  return WindowRect{clamp(left, INT32_MIN, INT32_MAX), clamp(top, INT32_MIN, INT32_MAX),
                    clamp(right - left, 0, INT32_MAX), clamp(bottom - top, 0, INT32_MAX)};
}

// What the screen's 16-bit rectangles hold of it.
QdRectangle Clamped(const WindowRect &r) {
  return QdRectangle{int16_t(std::clamp<int32_t>(r.x, INT16_MIN, INT16_MAX)),
                     int16_t(std::clamp<int32_t>(r.y, INT16_MIN, INT16_MAX)),
                     uint16_t(std::clamp<int32_t>(r.width, 0, UINT16_MAX)),
                     uint16_t(std::clamp<int32_t>(r.height, 0, UINT16_MAX))};
}

QdGRectangle Float(const WindowRect &r) {
  return QdGRectangle{{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
}

QdGRectangle Float(const QdRectangle &r) {
  return QdGRectangle{{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
}

// Without a display's services logical and screen pixels are the same.
QdUiScreen *UiScreen() {
  return dynamic_cast<QdUiScreen *>(gScreen);
}

}  // namespace

// ---- Fields ----

char *QdExternalV1GetField(const void *control, const void *layer, QdExternalV1Encoding encoding,
                           bool byId, int32_t *r_status) {
  QdObject *field = FindControl(kQdChunkTypeField, control, layer, encoding, byId);
  if (field == nullptr) return QdExternalV1Fail(r_status);
  QdExecContext ctx(field, nullptr, nullptr);
  QdAutoRef<QdStringRef> text;
  if (!gChunkObjectLookup->copyObjectText(ctx, QdObjectPtr{field, 0}, &text))
    return QdExternalV1Fail(r_status);
  char *copy = QdExternalV1CopyText(text, encoding);
  return copy != nullptr ? QdExternalV1Succeed(r_status, copy) : QdExternalV1Fail(r_status);
}

char *QdExternalV1SetField(const void *control, const void *layer, const void *text,
                           QdExternalV1Encoding encoding, bool byId, int32_t *r_status) {
  // The new text is UTF-8 in both twins; only the field's name or number follows the entry.
  QdAutoRef<QdStringRef> replacement;
  if (!QdExternalV1MakeString(QdExternalV1Text(text), kQdExternalV1Utf8, &replacement))
    return QdExternalV1Fail(r_status);
  QdObject *field = FindControl(kQdChunkTypeField, control, layer, encoding, byId);
  if (field == nullptr) return QdExternalV1Fail(r_status);
  QdExecContext ctx(field, nullptr, nullptr);
  if (!gChunkObjectLookup->putObjectText(ctx, QdObjectPtr{field, 0}, kQdPrepositionInto,
                                         replacement))
    return QdExternalV1Fail(r_status);
  return QdExternalV1Succeed(r_status);
}

// ---- Images ----

char *QdExternalV1ShowImage(const void *control, const void *layer, QdExternalV1Encoding encoding,
                            bool byReference, int32_t *r_status) {
  const char *reference = QdExternalV1Text(control);
  QdObject *image = nullptr;
  if (!byReference || (reference != nullptr && reference[0] >= '0' && reference[0] <= '9')) {
    image = FindControl(kQdChunkTypeImage, control, layer, encoding, byReference);
  } else {
    QdAutoRef<QdStringRef> text;
    QdObjectPtr found;
    if (QdExternalV1MakeString(reference, encoding, &text) &&
        QdExternalResolveChunk(text, &found) == kQdExternalErrorNone)
      image = found.object;
  }
  if (image == nullptr || image->getChunkType() != kQdChunkTypeImage)
    return QdExternalV1Fail(r_status);
  static_cast<QdControl *>(image)->layerRedrawAll();
  return QdExternalV1Succeed(r_status);
}

// ---- Windows ----

char *QdExternalV1StackToWindowRect(const void *window, const void *rect, int32_t *r_status) {
  QdStack *stack = FindStackByWindow(window);
  auto *io = static_cast<WindowRect *>(const_cast<void *>(rect));
  if (stack == nullptr || io == nullptr) return QdExternalV1Fail(r_status);
  QdRectangle logical =
      Clamped(Bounds(QdGRectangleApplyAffineTransform(Float(*io), stack->getViewTransform())));
  if (QdUiScreen *screen = UiScreen()) logical = screen->logicalToScreenRect(logical);
  *io = WindowRect{logical.x, logical.y, logical.width, logical.height};
  return QdExternalV1Succeed(r_status);
}

char *QdExternalV1WindowToStackRect(const void *window, const void *rect, int32_t *r_status) {
  QdStack *stack = FindStackByWindow(window);
  auto *io = static_cast<WindowRect *>(const_cast<void *>(rect));
  if (stack == nullptr || io == nullptr) return QdExternalV1Fail(r_status);
  QdRectangle logical = Clamped(*io);
  if (QdUiScreen *screen = UiScreen()) logical = screen->screenToLogicalRect(logical);
  *io = Bounds(QdGRectangleApplyAffineTransform(
      Float(logical), QdGAffineTransformInvert(stack->getViewTransform())));
  return QdExternalV1Succeed(r_status);
}

char *QdExternalV1GetDisplayHandle(const void *r_handle, int32_t *r_status) {
  void *display = gScreen != nullptr ? gScreen->getNativeDisplay() : nullptr;
  if (display == nullptr || r_handle == nullptr) return QdExternalV1Fail(r_status);
  *static_cast<void **>(const_cast<void *>(r_handle)) = display;
  return QdExternalV1Succeed(r_status);
}
