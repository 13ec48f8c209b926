// The dispatcher's window entry points: the display's input for a window goes to the stack it
// shows (or to a popped-up menu's object), with the Alt key's redraw of mnemonic marks, the
// accelerators of the open stacks, and the window's close request and focus changes.
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/stack_events.h"
#include "engine/stack/stack_menu.h"

namespace {

// Stack flag bit that makes a window's close requests do nothing.
constexpr uint32_t kQdStackFlagIgnoreCloseRequest = 0x100000;

bool AltHeld() {
  return (gModifierState & kQdModifierOption) != 0;
}

}  // namespace

// Passing null ends the menu's hold on input, because the handlers below test this handle before
// they turn to a stack. The current card's pressed-button record is cleared, so a press made
// before the menu opened is not still counted there.
void QdDispatch::setMenuObject(QdObject *object) {
  menuObject = QdObjectHandle(object);
  QdObject *stack = object != nullptr ? object->findStack() : nullptr;
  QdStack *own = stack != nullptr ? stack->asStack() : nullptr;
  if (own != nullptr && own->currentCard != nullptr) own->currentCard->mousePressed = 0;
}

void QdDispatch::closeMenu() {
  if (QdObject *object = menuObject.get()) object->closeMenu(true, true);
}

// Returns null for window 0 before searching, so a stack whose own window field is 0 is never
// matched by it. Open stacks are tried before menu stacks, and callers must be ready for null.
QdStack *QdDispatch::findStackByWindow(uint32_t window) const {
  if (window == 0) return nullptr;
  for (QdStack *stack : gOpenStacks.getStacksBackToFront())
    if (stack->window == window) return stack;
  // An open menu's window.
  for (const QdObjectHandle &each : menuStacks_) {
    // The handle may outlive its object, so an entry that yields null is passed over.
    QdObject *object = each.get();
    QdStack *stack = object != nullptr ? object->asStack() : nullptr;
    if (stack != nullptr && stack->window == window) return stack;
  }
  return nullptr;
}

void QdDispatch::windowReshaped(uint32_t window) {
  if (findStackByWindow(window) == nullptr) return;
  // The lock count is the script's: a reshape asks for an update and leaves the count alone.
  QdRedrawRequestUpdate();
  // While the screen is locked, only the request is made and nothing is drawn here.
  if (!QdRedrawIsScreenLocked()) QdRedrawUpdateScreen();
}

void QdDispatch::windowCloseRequest(uint32_t window) {
  QdStack *stack = findStackByWindow(window);
  if (stack == nullptr || stack->currentCard == nullptr ||
      (stack->stackFlags & kQdStackFlagIgnoreCloseRequest) != 0)
    return;
  // The message, the loss of focus and the close can each run code that deletes the stack, so the
  // handle is tested after each before the pointer is used again.
  QdObjectHandle held(stack);
  const QdExecStatus status = stack->currentCard->message(gNameCloseStackRequest, nullptr);
  // The status of the message decides whether the close proceeds; otherwise the stack stays open
  // with its focus untouched.
  if (!held.isValid() || !QdMessageStatusGoesOn(status)) return;
  stack->releaseKeyFocus();
  if (!held.isValid()) return;
  stack->close();
  if (held.isValid()) stack->scheduleDestruction();
}

void QdDispatch::windowFocused(uint32_t window) {
  if (QdStack *stack = findStackByWindow(window)) stack->takeKeyFocus();
}

void QdDispatch::windowUnfocused(uint32_t window) {
  if (QdStack *stack = findStackByWindow(window)) stack->releaseKeyFocus();
}

bool QdDispatch::windowKeyDown(uint32_t window, QdStringRef text, uint32_t key) {
  // altKeyDown remembers that the redraw was done, so repeated key presses while Alt is held
  // redraw the stacks once.
  if (AltHeld() && !altKeyDown) {
    altKeyDown = true;
    QdRedrawAllStacks();
  }
  if (QdObject *menu = menuObject.get()) return menu->keyDown(text, key);
  QdStack *stack = findStackByWindow(window);
  return stack != nullptr && keyDownInStack(stack, text, key);
}

// The menu is tested here too, since a caller may come with a stack and not through windowKeyDown.
// The stack has first claim on the key: accelerators are tried only when it returns false and Alt
// is held.
bool QdDispatch::keyDownInStack(QdStack *stack, QdStringRef text, uint32_t key) {
  if (QdObject *menu = menuObject.get()) return menu->keyDown(text, key);
  if (stack->keyDown(text, key)) return true;
  return AltHeld() && gOpenStacks.handleAccelerator(key, gModifierState);
}

void QdDispatch::windowKeyUp(uint32_t window, QdStringRef text, uint32_t key) {
  // Releasing another key while Alt is still held changes nothing; the marks are redrawn at the
  // first key release that finds Alt up.
  if (!AltHeld() && altKeyDown) {
    altKeyDown = false;
    QdRedrawAllStacks();
  }
  if (QdObject *menu = menuObject.get()) {
    menu->keyUp(text, key);
    return;
  }
  if (QdStack *stack = findStackByWindow(window)) stack->keyUp(text, key);
}

void QdDispatch::windowMouseMove(uint32_t window, int32_t x, int32_t y) {
  QdStack *stack = findStackByWindow(window);
  if (stack == nullptr) return;
  mouseMoveInStack(stack, x, y);
}

void QdDispatch::mouseMoveInStack(QdStack *stack, int32_t x, int32_t y) {
  // The shared position is stored before any mapping, so it stays in the coordinates of the stack
  // under the mouse even when a menu takes the move.
  gStackEventServices->setMousePosition(x, y);
  if (gStackEventServices->getMouseStack() != stack) gStackEventServices->setMouseStack(stack);
  if (QdObject *menu = menuObject.get()) {
    // The menu's object takes the point as its own stack sees it.
    QdObject *own = menu->findStack();
    // Rewrites x and y in place; the target is null when the menu's object has no stack.
    QdStackMapPoint(stack, own != nullptr ? own->asStack() : nullptr, &x, &y);
    menu->mouseMove(x, y);
    return;
  }
  stack->mouseMove(x, y);
}

void QdDispatch::windowMouseDown(uint32_t window, uint16_t button) {
  // An open menu takes the press whichever window it came from, so the window is not looked up
  // first.
  if (QdObject *menu = menuObject.get()) {
    menu->mouseDown(button);
    return;
  }
  if (QdStack *stack = findStackByWindow(window)) mouseDownInStack(stack, button);
}

void QdDispatch::mouseDownInStack(QdStack *stack, uint16_t button) {
  gStackEventServices->setMouseButton(button, true);
  if (QdObject *menu = menuObject.get()) {
    menu->mouseDown(button);
    return;
  }
  // Each press starts with clean drag settings: no action, no image, copying only and an empty
  // drag board. During a drag begun by windowStartDrag this is skipped, because the board and
  // action are still needed by completeDrop.
  if (!dragSourceActive) {
    gDragAction = 0;
    gDragImage = 0;
    gDragImageOffset = QdPoint{0, 0};
    gAllowableDragActions = kQdDragActionCopy;
    gDragBoard->clear();
  }
  stack->mouseDown(button);
}

void QdDispatch::windowMouseUp(uint32_t window, uint16_t button, bool release) {
  if (QdObject *menu = menuObject.get()) {
    // The menu path returns before mouseUpInStack, so the button is marked as up here.
    gStackEventServices->setMouseButton(button, false);
    menu->mouseUp(button, release);
    return;
  }
  if (QdStack *stack = findStackByWindow(window)) mouseUpInStack(stack, button, release);
}

void QdDispatch::mouseUpInStack(QdStack *stack, uint16_t button, bool release) {
  gStackEventServices->setMouseButton(button, false);
  if (QdObject *menu = menuObject.get()) {
    menu->mouseUp(button, release);
    return;
  }
  stack->mouseUp(button, release);
}

void QdDispatch::windowDoubleDown(uint32_t window, uint16_t button) {
  // The button state is recorded first, so it is kept even when the window belongs to no stack.
  gStackEventServices->setMouseButton(button, true);
  if (QdObject *menu = menuObject.get()) {
    menu->doubleDown(button);
    return;
  }
  if (QdStack *stack = findStackByWindow(window)) stack->doubleDown(button);
}

void QdDispatch::windowDoubleUp(uint32_t window, uint16_t button) {
  gStackEventServices->setMouseButton(button, false);
  if (QdObject *menu = menuObject.get()) {
    menu->doubleUp(button);
    return;
  }
  if (QdStack *stack = findStackByWindow(window)) stack->doubleUp(button);
}
