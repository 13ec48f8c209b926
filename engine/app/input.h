// What delivering queued input needs of stacks, cards, controls and fields beyond the object
// model's own virtual operations, and the pointer and click state that delivery keeps. The
// stacks' and controls' libraries install their own services; until then the defaults answer
// as a headless engine whose objects ignore pointer and key input.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

class QdInputServices {
 public:
  virtual ~QdInputServices() = default;
  // The dispatcher's mouse-grabbing object, or null.
  virtual QdObject *getGrab() { return nullptr; }
  virtual void mouseEnterWindow(QdObject *stack) {}
  virtual bool mouseMove(QdObject *object, int32_t x, int32_t y) { return false; }
  virtual bool mouseDown(QdObject *object, uint16_t button) { return false; }
  virtual bool mouseUp(QdObject *object, uint16_t button, bool release) { return false; }
  virtual bool keyDown(QdObject *object, QdStringRef key, uint32_t key_code) { return false; }
  virtual bool keyUp(QdObject *object, QdStringRef key, uint32_t key_code) { return false; }
  // The stack's scale factor, after which it re-reads its window geometry.
  virtual void setScaleFactor(QdObject *stack, float scale) {}
  // Window coordinates to the stack's own, and back.
  virtual void windowToStack(QdObject *stack, int32_t *io_x, int32_t *io_y) {}
  virtual void stackToWindow(QdObject *stack, int32_t *io_x, int32_t *io_y) {}
  // The control under the mouse on the stack's current card, else that card, else the stack.
  virtual QdObject *getWheelTarget(QdObject *stack) { return stack; }
  // An input-method composition for the active field (there is none without fields).
  virtual void compose(QdObject *stack, bool enabled, uint32_t caret, const char16_t *chars,
                       uint32_t length) {}
};

// Never null: the headless default until a library installs its own.
extern QdInputServices *gInputServices;

// Pointer, click and key state written by delivery.
extern QdObjectHandle gMouseStack, gClickStack;
extern int32_t gMouseX, gMouseY, gClickX, gClickY;
extern uint32_t gMouseButtons, gEventModifiers, gEventTime, gLastReleaseTime;
extern uint32_t gClickCount;
extern bool gTripleClick;

// Clears the pointer and click state (start-up, tests).
void QdInputStateReset();

// Lets chunk expressions name the mouse and click stacks and the control under the pointer.
void QdInputInstallPointerObjects();
