// Input from the event procedure into the stacks: pointer moves, presses and clicks, keys,
// the wheel, entering and leaving windows, window changes, close requests, compositions and
// a grab taken away.
#include "engine/app/globals.h"
#include "engine/app/input.h"
#include "engine/app/ui_screen.h"
#include "engine/app/ui_screen_input.h"

namespace {

std::u16string Escape() {
  return std::u16string(1, char16_t(0x1B));
}

}  // namespace

QdUiScreen::Input::Input(QdUiScreen *screen) : screen_(screen) {}

QdStack *QdUiScreen::Input::stack(uint32_t window) const {
  return screen_->findStackByWindow(window);
}

// The engine times what the input does by the display's clock (an option menu released soon
// after it opened stays open), so each event's time is taken before it is handed on.
void QdUiScreen::Input::noteEventTime() {
  gEventTime = screen_->getEventProcedure()->getEventTime();
}

// A press reads the modifier keys held with it (a shift-click extends): they come with each
// pointer event, not only with the keys' own events, whose state is the one before the key.
void QdUiScreen::Input::notePointerEvent() {
  noteEventTime();
  gEventModifiers = screen_->queryModifiers();
  gModifierState = gEventModifiers;
}

QdAutoRef<QdStringRef> QdUiScreen::Input::text(const std::u16string &chars) {
  QdStringRef string = nullptr;
  if (!QdStringCreateWithChars(chars.data(), uint32_t(chars.size()), &string)) {
    QdErrorReset();
    string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  }
  return QdAutoRef<QdStringRef>(string);
}

bool QdUiScreen::Input::keyDown(uint32_t window, const std::u16string &chars, uint32_t code) {
  noteEventTime();
  QdStack *target = stack(window);
  if (target == nullptr) return false;
  gEventModifiers = screen_->queryModifiers();
  return QdInputKeyDown(target, text(chars), code);
}

void QdUiScreen::Input::keyUp(uint32_t window, const std::u16string &chars, uint32_t code) {
  noteEventTime();
  if (QdStack *target = stack(window)) {
    gEventModifiers = screen_->queryModifiers();
    QdInputKeyUp(target, text(chars), code);
  }
}

void QdUiScreen::Input::mouseMove(uint32_t window, int32_t x, int32_t y) {
  notePointerEvent();
  QdStack *target = stack(window);
  if (target == nullptr) return;
  screen_->setMouseLoc(target, x, y);
  // The stack routes card points.
  QdInputWindowToStack(target, &x, &y);
  QdInputMouseMove(target, x, y);
}

void QdUiScreen::Input::mouseDown(uint32_t window, uint32_t button) {
  notePointerEvent();
  QdStack *target = stack(window);
  if (target == nullptr) return;
  int32_t x, y;
  screen_->getEventProcedure()->getClickLocation(&x, &y);
  screen_->setClickLoc(target, x, y);
  gMouseButtons = screen_->getEventProcedure()->getButtonState();
  QdInputMouseDown(target, uint16_t(button));
}

void QdUiScreen::Input::mouseUp(uint32_t window, uint32_t button) {
  notePointerEvent();
  gMouseButtons = screen_->getEventProcedure()->getButtonState();
  // A release over the window is a plain mouse up; only a release elsewhere is a "release".
  if (QdStack *target = stack(window)) QdInputMouseUp(target, uint16_t(button), false);
}

void QdUiScreen::Input::doubleDown(uint32_t window, uint32_t button) {
  notePointerEvent();
  gMouseButtons = screen_->getEventProcedure()->getButtonState();
  if (QdStack *target = stack(window)) target->doubleDown(uint16_t(button));
}

void QdUiScreen::Input::doubleUp(uint32_t window, uint32_t button) {
  notePointerEvent();
  gMouseButtons = screen_->getEventProcedure()->getButtonState();
  if (QdStack *target = stack(window)) target->doubleUp(uint16_t(button));
}

void QdUiScreen::Input::wheel(uint32_t window, uint32_t code) {
  notePointerEvent();
  QdStack *target = stack(window);
  if (target == nullptr) return;
  QdObject *control = QdInputGetWheelTarget(target);
  if (control != nullptr) QdInputKeyDown(control, text(std::u16string()), code);
}

void QdUiScreen::Input::mouseEnter(uint32_t window) {
  QdStack *target = stack(window);
  QdObject *previous = gMouseStack.get();
  gMouseStack = QdObjectHandle(target);
  if (target == nullptr || previous == target) return;
  if (previous != nullptr) previous->releaseMouseFocus();
  QdInputMouseEnterWindow(target);
}

void QdUiScreen::Input::mouseLeave(uint32_t window) {
  QdObject *previous = gMouseStack.get();
  if (previous == nullptr || previous != stack(window)) return;
  previous->releaseMouseFocus();
  gMouseStack.reset();
}

// The window gained or lost the keyboard focus: the stack takes it, or sends "suspendStack".
// A stack that takes the focus stands first among the open stacks, and the windows follow
// that order where they are kept in it.
void QdUiScreen::Input::focusIn(uint32_t window) {
  QdStack *target = stack(window);
  if (target == nullptr) return;
  QdObjectHandle handle(target);
  target->takeKeyFocus();
  screen_->restackWindows(handle.isValid() ? target : nullptr);
}

void QdUiScreen::Input::focusOut(uint32_t window) {
  if (QdStack *target = stack(window)) target->releaseKeyFocus();
}

// The window manager moved or sized the window: the stack's view takes the rectangle the
// window shows; its card follows, and a move sends "moveStack". A new size is drawn at once.
void QdUiScreen::Input::configure(uint32_t window) {
  QdStack *target = stack(window);
  if (target == nullptr) return;
  const QdRectangle window_before = target->viewWindowRect, stack_before = target->rect;
  QdObjectHandle handle(target);
  target->viewFromWindowGeometry(true);
  if (!handle.isValid()) return;
  const QdRectangle &window_now = target->viewWindowRect, &stack_now = target->rect;
  if (window_now.width != window_before.width || window_now.height != window_before.height ||
      stack_now.width != stack_before.width || stack_now.height != stack_before.height)
    screen_->redrawStack(target, nullptr);
}

// "closeStackRequest" goes to the card; a stack whose handler does not keep it closes.
void QdUiScreen::Input::closeRequest(uint32_t window) {
  QdStack *target = stack(window);
  if (target == nullptr || target->currentCard == nullptr) return;
  QdObjectHandle handle(target);
  const QdExecStatus status = target->currentCard->message(gNameCloseStackRequest, nullptr);
  if (!handle.isValid() || status == kQdExecStatusNormal || status == kQdExecStatusError) return;
  target->close();
}

// A composition goes to the active field through the text library's handler.
void QdUiScreen::Input::compose(uint32_t window, bool result, const std::u16string &text,
                                uint32_t cursor) {
  QdStack *target = stack(window);
  if (target == nullptr || gImeComposeHandler == nullptr) return;
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string)) return;
  gImeComposeHandler(target, result, string, cursor);
}

namespace {

uint32_t WindowOf(QdObject *stack) {
  QdStack *target = stack != nullptr ? stack->asStack() : nullptr;
  return target != nullptr ? target->window : 0;
}

}  // namespace

void QdUiScreen::setTextInput(QdObject *stack, bool on) {
  if (const uint32_t window = WindowOf(stack)) device_->setTextInput(window, on);
}

void QdUiScreen::setTextInputCursorArea(QdObject *stack, const QdRectangle &area) {
  const uint32_t window = WindowOf(stack);
  if (window == 0) return;
  int32_t x = area.x, y = area.y;
  QdInputStackToWindow(stack, &x, &y);
  const float scale = device_->getPixelScale();
  device_->setTextInputArea(
      window, {int32_t(float(x) * scale), int32_t(float(y) * scale),
               uint32_t(float(area.width) * scale), uint32_t(float(area.height) * scale)});
}

void QdUiScreen::cancelImeComposition(QdObject *stack) {
  if (const uint32_t window = WindowOf(stack)) device_->cancelTextComposition(window);
}

// The grab ended under the engine: the held button is released and Escape sent, with
// messages locked.
void QdUiScreen::Input::cancelGrab(uint32_t window, uint32_t button) {
  QdStack *target = stack(window);
  if (target == nullptr) return;
  if (button != 0) QdInputMouseUp(target, uint16_t(button), false);
  bool *lock = &gEngineSettings.lockMessages;
  const bool saved = *lock;
  *lock = true;
  QdInputKeyDown(target, text(Escape()), 0xFF1B);
  QdInputKeyUp(target, text(Escape()), 0xFF1B);
  *lock = saved;
  target->releaseMouseFocus();
}

// The pointer moved far enough with a button down: the dispatcher may start a drag.
void QdUiScreen::Input::dragStart(uint32_t window) {
  if (gDispatch != nullptr && stack(window) != nullptr) gDispatch->windowStartDrag(window);
}

// No stack forbids aborting here, so Ctrl+. always may.
bool QdUiScreen::Input::allowsInterrupts() {
  return true;
}

void QdUiScreen::Input::requestInterrupt() {
  gScriptAbortFlag = true;
}
