// The pointer and click state.
#include "engine/app/input.h"

#include "engine/app/screen.h"

namespace {

// Takes window coordinates and keeps them in the stack's own; with a null stack they are stored
// unconverted.
void StoreLocation(QdObjectHandle *slot, int32_t *r_x, int32_t *r_y, QdObject *stack, int32_t x,
                   int32_t y) {
  *slot = stack;
  if (stack != nullptr) QdInputWindowToStack(stack, &x, &y);
  *r_x = x;
  *r_y = y;
}

// Converts back with the stack's scroll and scale at the time of reading, so a location stored
// before a scroll reads as a different window point afterwards. When the handle gives null, the
// stored numbers come out as they are.
QdObject *ReadLocation(const QdObjectHandle &slot, int32_t x, int32_t y, int32_t *r_x,
                       int32_t *r_y) {
  QdObject *stack = slot.get();
  if (stack != nullptr) QdInputStackToWindow(stack, &x, &y);
  *r_x = x;
  *r_y = y;
  return stack;
}

}  // namespace

QdObjectHandle gMouseStack, gClickStack;
QdImeComposeHandler gImeComposeHandler = nullptr;
int32_t gMouseX, gMouseY, gClickX, gClickY;
uint32_t gMouseButtons, gEventModifiers, gEventTime, gLastReleaseTime;
uint32_t gClickCount;
bool gTripleClick;

// `gImeComposeHandler` is left alone, so an installed handler survives the reset that
// QdEngineResetGlobals makes through this function.
void QdInputStateReset() {
  gMouseStack.reset();
  gClickStack.reset();
  gMouseX = gMouseY = gClickX = gClickY = 0;
  gMouseButtons = gEventModifiers = gEventTime = gLastReleaseTime = 0;
  gClickCount = 0;
  gTripleClick = false;
}

void QdScreen::setMouseLoc(QdObject *stack, int32_t x, int32_t y) {
  StoreLocation(&gMouseStack, &gMouseX, &gMouseY, stack, x, y);
}

QdObject *QdScreen::getMouseLoc(int32_t *r_x, int32_t *r_y) {
  return ReadLocation(gMouseStack, gMouseX, gMouseY, r_x, r_y);
}

void QdScreen::setClickLoc(QdObject *stack, int32_t x, int32_t y) {
  StoreLocation(&gClickStack, &gClickX, &gClickY, stack, x, y);
}

QdObject *QdScreen::getClickLoc(int32_t *r_x, int32_t *r_y) {
  return ReadLocation(gClickStack, gClickX, gClickY, r_x, r_y);
}
