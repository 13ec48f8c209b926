// Input handed to stacks and other objects, and the pointer and click state that delivery
// keeps.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

// The display's and the scripts' pointer and key input, handed to its object: a stack's through
// the dispatcher's input entry points, any other object's through its own operations. True
// when the object took it.
void QdInputMouseEnterWindow(QdObject *stack);
bool QdInputMouseMove(QdObject *object, int32_t x, int32_t y);
bool QdInputMouseDown(QdObject *object, uint16_t button);
bool QdInputMouseUp(QdObject *object, uint16_t button, bool release);
bool QdInputKeyDown(QdObject *object, QdStringRef key, uint32_t key_code);
bool QdInputKeyUp(QdObject *object, QdStringRef key, uint32_t key_code);
// The stack's scale factor, after which it re-reads its window geometry.
void QdInputSetScaleFactor(QdObject *stack, float scale);
// Window coordinates to the stack's own (through its scroll, then its scale), and back.
void QdInputWindowToStack(QdObject *stack, int32_t *io_x, int32_t *io_y);
void QdInputStackToWindow(QdObject *stack, int32_t *io_x, int32_t *io_y);
// The control under the mouse on the stack's current card, else that card, else the stack.
QdObject *QdInputGetWheelTarget(QdObject *stack);

// Pointer, click and key state written by delivery.
extern QdObjectHandle gMouseStack, gClickStack;
extern int32_t gMouseX, gMouseY, gClickX, gClickY;
extern uint32_t gMouseButtons, gEventModifiers, gEventTime, gLastReleaseTime;
extern uint32_t gClickCount;
extern bool gTripleClick;

// Where input-method compositions go: the text library's handler, which gives the preedit
// text (with its cursor) or the result to the active field; null until it is installed.
typedef void (*QdImeComposeHandler)(QdObject *stack, bool result, QdStringRef text,
                                    uint32_t cursor);
extern QdImeComposeHandler gImeComposeHandler;

// Clears the pointer and click state (start-up, tests).
void QdInputStateReset();

// Lets chunk expressions name the mouse and click stacks and the control under the pointer.
void QdInputInstallPointerObjects();
