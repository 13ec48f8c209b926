// The routines of the commands that act as the user would: beep, click, drag and type deliver
// synthetic mouse and key messages to the default stack's current card, with the pointer,
// buttons and modifier keys replaced only while they run; focus, and move and stop moving.
#pragma once

#include "engine/script/script.h"

class QdCard;

enum : uint16_t {
  kQdExecErrorClickQuit = 98,
  kQdExecErrorClickNoStack = 102,
  kQdExecErrorDragQuit = 171,
  kQdExecErrorFocusTraversal = 213,
  kQdExecErrorMoveQuit = 324,
  kQdExecErrorTypeQuit = 604,
  kQdExecErrorBeepQuit = 624,
};

// "dragspeed": pixels a second of the pointer in drag; 0 jumps to the end.
extern uint32_t gDragSpeed;

// The current card of the stack with the keyboard focus, or of the default stack while no
// window has it (a display without input gives none the focus); null when it shows no card.
QdCard *QdExecInterfaceGetFocusedCard();
// The innermost control with the keyboard focus on that card, else the card itself.
QdObject *QdExecInterfaceGetFocusedObject();

// The key code of a typed character: control characters and 255 as 0xFF00 | code (a line feed
// as 0xFF0D), Windows-1252 characters their own code, others 0x1000000 | code.
uint32_t QdExecInterfaceKeyCodeOf(uint32_t codepoint);

void QdExecInterfaceBeep(QdExecContext &ctx, uint32_t count);
void QdExecInterfaceClick(QdExecContext &ctx, uint32_t button, QdPoint point, uint32_t modifiers);
void QdExecInterfaceDrag(QdExecContext &ctx, uint32_t button, QdPoint start, QdPoint end,
                         uint32_t modifiers);
void QdExecInterfaceType(QdExecContext &ctx, QdStringRef text, uint32_t modifiers);
void QdExecInterfaceFocusOnNothing(QdExecContext &ctx);
void QdExecInterfaceFocusOnObject(QdExecContext &ctx, QdObject *object);

// Moves along the path over the duration in the unit (129 milliseconds, 237 ticks, else
// seconds); one point runs from the object's centre, shifted by the point when relative.
void QdExecInterfaceMoveObjectAlongPoints(QdExecContext &ctx, QdObject *object,
                                          const QdPoint *points, uint32_t count, bool relative,
                                          double duration, uint32_t unit, bool waiting,
                                          bool messages);
void QdExecInterfaceMoveObjectToPoints(QdExecContext &ctx, QdObject *object, QdPoint start,
                                       QdPoint end, double duration, uint32_t unit, bool waiting,
                                       bool messages);
void QdExecInterfaceStopMovingObject(QdExecContext &ctx, QdObject *object);
