// The event queue: input and system events delivered later on the engine thread, one per
// wait-loop iteration. Posting appends an event and wakes the wait; QdEventQueueDispatch
// takes the oldest and delivers it. Every queue operation runs on the engine thread; other
// threads reach it through notifications.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

// The callback of a custom event: `dispatched` is false when the queue is emptied at
// shutdown instead.
typedef void (*QdEventCallback)(void *user_data, bool dispatched);

// A log entry of the extension-language library: perform delivers what it collected,
// dispose frees it.
struct QdEventLogEntry {
  void (*perform)(QdEventLogEntry *entry);
  void (*dispose)(QdEventLogEntry *entry);
};

enum QdEventType : uint32_t {
  kQdEventCustom = 0,
  kQdEventShutdownRequest = 1,
  kQdEventSuspend = 2,
  kQdEventResume = 3,
  kQdEventMouseDownMessage = 4,
  kQdEventMenuPick = 5,
  kQdEventWindowReshape = 6,
  kQdEventMouseFocus = 7,
  kQdEventMousePress = 8,
  kQdEventMouseWheel = 9,
  kQdEventMousePosition = 10,
  kQdEventKeyFocus = 11,
  kQdEventKeyPress = 12,
  kQdEventImeCompose = 13,
  kQdEventLog = 20,
};

// The states of a mouse press event; any other value is a release that cancels.
enum : int32_t { kQdMouseReleased = 0, kQdMousePressed = 1 };

struct QdEvent;

void QdEventQueueInitialize();
bool QdEventQueuePostCustom(QdEventCallback callback, void *user_data);
bool QdEventQueuePostShutdownRequest();
bool QdEventQueuePostSuspend();
bool QdEventQueuePostResume();
// Delayed "mouseDown" (with an empty parameter) and "menuPick" (with the pick) messages to
// an object; nothing is sent when the object is gone by then.
bool QdEventQueuePostMouseDownMessage(QdObjectHandle object);
bool QdEventQueuePostMenuPick(QdObjectHandle object, QdStringRef pick);
bool QdEventQueuePostMouseWheel(QdObject *stack, uint32_t time, uint32_t modifiers,
                                int32_t first_delta, int32_t second_delta);
bool QdEventQueuePostLog(QdEventLogEntry *entry);
bool QdEventQueuePostLogFirst(QdEventLogEntry *entry);

// Platform input that code outside the engine feeds in; exported from the program under
// these names. A stack keeps at most one queued reshape, and consecutive positions collapse
// into the newest.
extern "C" {
__attribute__((visibility("default"))) bool QdEventQueuePostWindowReshape(QdObject *stack,
                                                                          float scale);
__attribute__((visibility("default"))) bool QdEventQueuePostMouseFocus(QdObject *stack,
                                                                       uint32_t time, bool inside);
__attribute__((visibility("default"))) bool QdEventQueuePostMousePress(
    QdObject *stack, uint32_t time, uint32_t modifiers, int32_t state, int32_t button);
__attribute__((visibility("default"))) bool QdEventQueuePostMousePosition(QdObject *stack,
                                                                          uint32_t time,
                                                                          uint32_t modifiers,
                                                                          int32_t x, int32_t y);
__attribute__((visibility("default"))) bool QdEventQueuePostKeyFocus(QdObject *stack, bool owner);
__attribute__((visibility("default"))) bool QdEventQueuePostKeyPress(QdObject *stack,
                                                                     uint32_t modifiers,
                                                                     uint32_t character,
                                                                     uint32_t key_code);
__attribute__((visibility("default"))) bool QdEventQueuePostImeCompose(QdObject *stack,
                                                                       bool enabled, uint32_t caret,
                                                                       const char16_t *chars,
                                                                       uint32_t length);
}

// Delivers the oldest event; false when the queue was empty.
bool QdEventQueueDispatch();
bool QdEventQueueIsEmpty();
uint32_t QdEventQueueGetCount();
// Drops the stack-bound events (reshape to composition) of the stack and of dead objects.
void QdEventQueueFlushForStack(QdObject *stack);
// When a press of the button (0 for any) and a later release are queued, takes the click
// out of the queue with the mouse events before it and answers true.
bool QdEventQueueFlushMouseClicks(int32_t button);
// Keeps the events the predicate holds for, in order, and frees the others.
void QdEventQueueDrain(bool (*keep)(const QdEvent *event, void *user_data), void *user_data);
QdEventType QdEventGetType(const QdEvent *event);
// Cancels every queued event: custom callbacks hear false, log entries are disposed.
void QdEventQueueFinalize();
