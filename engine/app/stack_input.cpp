// The event loop's side of the stacks' input: the display's pointer and key input handed to
// the dispatcher's stack entry points, and the event services through which stacks, cards and
// groups read the loop's settings, pointer position and buttons.
#include "engine/app/stack_input.h"

#include <algorithm>
#include <cmath>

#include "engine/app/globals.h"
#include "engine/app/input.h"
#include "engine/app/screen.h"
#include "engine/stack/stack.h"

namespace {

// Routes input for an object by whether it is a stack: stacks go through the dispatcher when there
// is one, other objects mostly get the event directly. In the other direction, the event services
// let stacks read and change the loop's globals, once installed. This cast is the shared test: it
// gives null for a null object or another chunk type, and the callers take their fallback from
// that.
QdStack *AsStack(QdObject *object) {
  return object != nullptr && object->getChunkType() == kQdChunkTypeStack
             ? static_cast<QdStack *>(object)
             : nullptr;
}

// The point through the transform, rounded down and kept to 16 bits.
void MapPoint(const QdGAffineTransform &transform, int32_t *io_x, int32_t *io_y) {
  // Floor keeps rounding in one direction across zero: -0.5 becomes -1, where a plain cast would
  // give 0. Clamping comes before the cast, so 40000 ends as 32767.
  const QdGPoint p = QdGPointApplyAffineTransform(QdGPoint{float(*io_x), float(*io_y)}, transform);
  *io_x = int32_t(std::clamp(std::floor(p.x), -32768.0f, 32767.0f));
  *io_y = int32_t(std::clamp(std::floor(p.y), -32768.0f, 32767.0f));
}

// The loop's own globals stand behind the stacks' view of the pointer.
class LoopEventServices : public QdStackEventServices {
 public:
  uint32_t getIdleRate() override { return gIdleRate; }
  uint32_t getRepeatRate() override { return gRepeatRate; }
  uint32_t getTooltipDelay() override { return gTooltipDelay; }
  uint32_t getTooltipDisplayTime() override { return gTooltipDisplayTime; }
  const char *getTooltipTextFont() override { return gTooltipTextFont; }
  uint16_t getTooltipTextSize() override {
    // Capped before narrowing: 70000 gives 65535, where the cast alone would wrap to 4464.
    return uint16_t(std::min<uint32_t>(gTooltipTextSize, 65535));
  }
  uint32_t getSyncRate() override { return gSyncRate; }
  uint32_t getRepeatDelay() override { return gRepeatDelay; }
  uint32_t getSelectionMode() override { return gSelectionMode; }
  bool getNavigationArrows() override { return gNavigationArrows; }
  QdStack *getMouseStack() override { return AsStack(gMouseStack.get()); }
  void setMouseStack(QdStack *stack) override { gMouseStack = stack; }
  void getMousePosition(int32_t *r_x, int32_t *r_y) override {
    *r_x = gMouseX;
    *r_y = gMouseY;
  }
  void setMousePosition(int32_t x, int32_t y) override {
    gMouseX = x;
    gMouseY = y;
  }
  void pickScreenColor(QdStack *stack, int32_t x, int32_t y) override {
    // The null colour pointer makes the screen store the pick as the brush or pen colour instead
    // of returning it.
    if (gScreen != nullptr) gScreen->getPixelColorAt(stack, x, y, nullptr);
  }
  uint32_t getMouseButtons() override { return gMouseButtons; }
  void setMouseButton(uint16_t button, bool down) override {
    // Buttons count from 1 and map to bits 0 to 31; a shift outside that range would be undefined.
    // Button 3 is bit value 4, so pressing it with button 1 held turns 1 into 5, and releasing it
    // gives 1 again.
    if (button < 1 || button > 32) return;
    const uint32_t bit = 1u << (button - 1);
    gMouseButtons = down ? gMouseButtons | bit : gMouseButtons & ~bit;
  }
};

LoopEventServices gLoopEventServices;

}  // namespace

void QdInputMouseEnterWindow(QdObject *stack) {
  if (QdStack *target = AsStack(stack)) target->mouseEnterWindow();
}

// The pointer's events carry the modifier keys held with them, as the keys' events do: a
// shift-click extends a selection.
bool QdInputMouseMove(QdObject *object, int32_t x, int32_t y) {
  // Set before the event is handed on, since code run by it reads gModifierState, as the screen
  // colour pick does.
  gModifierState = gEventModifiers;
  QdStack *stack = AsStack(object);
  // Without a stack or a dispatcher the object takes the event itself and its answer is returned;
  // a null object gives false. The dispatcher path below reports true whatever the stack did with
  // the move.
  if (stack == nullptr || gDispatch == nullptr) return object != nullptr && object->mouseMove(x, y);
  gDispatch->mouseMoveInStack(stack, x, y);
  return true;
}

bool QdInputMouseDown(QdObject *object, uint16_t button) {
  gModifierState = gEventModifiers;
  QdStack *stack = AsStack(object);
  if (stack == nullptr || gDispatch == nullptr)
    return object != nullptr && object->mouseDown(button);
  gDispatch->mouseDownInStack(stack, button);
  return true;
}

bool QdInputMouseUp(QdObject *object, uint16_t button, bool release) {
  gModifierState = gEventModifiers;
  QdStack *stack = AsStack(object);
  if (stack == nullptr || gDispatch == nullptr)
    return object != nullptr && object->mouseUp(button, release);
  gDispatch->mouseUpInStack(stack, button, release);
  return true;
}

bool QdInputKeyDown(QdObject *object, QdStringRef key, uint32_t code) {
  gModifierState = gEventModifiers;
  QdStack *stack = AsStack(object);
  if (stack == nullptr || gDispatch == nullptr)
    return object != nullptr && object->keyDown(key, code);
  // Unlike the pointer events, the key's own outcome is passed back to the caller.
  return gDispatch->keyDownInStack(stack, key, code);
}

bool QdInputKeyUp(QdObject *object, QdStringRef key, uint32_t code) {
  gModifierState = gEventModifiers;
  // While a menu is up its object hears the keys.
  if (gDispatch != nullptr && gDispatch->menuObject.isValid() && AsStack(object) != nullptr)
    return gDispatch->menuObject.get()->keyUp(key, code);
  // Outside a menu the object gets the release directly, even when it is a stack.
  return object != nullptr && object->keyUp(key, code);
}

void QdInputSetScaleFactor(QdObject *stack, float scale) {
  if (QdStack *target = AsStack(stack)) target->setScaleFactor(scale);
}

void QdInputWindowToStack(QdObject *object, int32_t *io_x, int32_t *io_y) {
  // The inverse of the view transform leads from window to stack. With a view scaled by 2, window
  // x 101 maps to 50.5 and is floored to 50, which maps back to 100, so a round trip can lose a
  // pixel. An object that is not a stack leaves the point unchanged.
  if (QdStack *stack = AsStack(object))
    MapPoint(QdGAffineTransformInvert(stack->getViewTransform()), io_x, io_y);
}

void QdInputStackToWindow(QdObject *object, int32_t *io_x, int32_t *io_y) {
  if (QdStack *stack = AsStack(object)) MapPoint(stack->getViewTransform(), io_x, io_y);
}

// Picks the most specific target: the control under the pointer, then the current card, then the
// object itself when it is no stack or has no current card.
QdObject *QdInputGetWheelTarget(QdObject *object) {
  QdStack *stack = AsStack(object);
  if (stack == nullptr || stack->currentCard == nullptr) return object;
  if (QdControl *control = stack->currentCard->getMouseControl()) return control;
  return stack->currentCard;
}

void QdEngineInstallStackInput() {
  // The services object is a static without state of its own, so the pointer stays good until the
  // default is put back.
  gStackEventServices = &gLoopEventServices;
}

void QdEngineRemoveStackInput() {
  gStackEventServices = QdStackEventServicesGetDefault();
}

// The return value tells whether the object is of a kind that has an idle timer, not whether the
// idle was handled; that is in r_status, which stays untouched on false. The object must not be
// null.
bool QdEngineDeliverStackIdle(QdObject *object, QdExecStatus *r_status) {
  bool again;
  if (object->getChunkType() == kQdChunkTypeStack)
    again = static_cast<QdStack *>(object)->idleTimer();
  else if (object->getChunkType() == kQdChunkTypeCard)
    again = static_cast<QdCard *>(object)->idleTimer();
  else
    return false;
  *r_status = again ? kQdExecStatusNormal : kQdExecStatusNotHandled;
  // Each idle schedules the next one, so the chain ends the first time the timer answers false.
  if (again) gScreenServices->scheduleIdle(object);
  return true;
}
