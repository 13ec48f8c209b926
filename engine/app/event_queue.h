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
  kQdEventLog = 20,
};

void QdEventQueueInitialize();
bool QdEventQueuePostCustom(QdEventCallback callback, void *user_data);
bool QdEventQueuePostShutdownRequest();
bool QdEventQueuePostSuspend();
bool QdEventQueuePostResume();
// Delayed "mouseDown" (with an empty parameter) and "menuPick" (with the pick) messages to
// an object; nothing is sent when the object is gone by then.
bool QdEventQueuePostMouseDownMessage(QdObjectHandle object);
bool QdEventQueuePostMenuPick(QdObjectHandle object, QdStringRef pick);
bool QdEventQueuePostLog(QdEventLogEntry *entry);
bool QdEventQueuePostLogFirst(QdEventLogEntry *entry);
// Delivers the oldest event; false when the queue was empty.
bool QdEventQueueDispatch();
bool QdEventQueueIsEmpty();
// Cancels every queued event: custom callbacks hear false, log entries are disposed.
void QdEventQueueFinalize();
