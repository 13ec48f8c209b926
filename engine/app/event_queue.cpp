// The event queue's list, posting and delivery.
#include "engine/app/event_queue.h"

#include <new>
#include <utility>

#include "engine/app/globals.h"
#include "engine/app/linked_queue.h"
#include "engine/app/message.h"
#include "engine/app/screen.h"

namespace {

struct QdEvent {
  QdEvent *next = nullptr;
  QdEventType type = kQdEventCustom;
  QdEventCallback callback = nullptr;
  void *user_data = nullptr;
  QdEventLogEntry *log = nullptr;
  QdObjectHandle object;
  QdAutoRef<QdStringRef> pick;
};

// The queue; its head is the oldest event.
QdLinkedQueue<QdEvent> gEventQueue;

QdEvent *NewEvent(QdEventType type) {
  QdEvent *event = new (std::nothrow) QdEvent;
  if (event != nullptr) event->type = type;
  return event;
}

// Links the event and wakes the wait loop.
bool Link(QdEvent *event, bool first = false) {
  if (event == nullptr) return false;
  if (first) {
    gEventQueue.prepend(event);
  } else {
    gEventQueue.append(event);
  }
  if (gScreen != nullptr) gScreen->pingWait();
  return true;
}

bool Post(QdEventType type, QdEventCallback callback, void *user_data, QdEventLogEntry *log,
          bool first = false) {
  QdEvent *event = NewEvent(type);
  if (event == nullptr) return false;
  event->callback = callback;
  event->user_data = user_data;
  event->log = log;
  return Link(event, first);
}

void Destroy(QdEvent *event) {
  if (event->type == kQdEventLog) event->log->dispose(event->log);
  delete event;
}

void Deliver(QdEvent *event) {
  switch (event->type) {
    case kQdEventCustom:
      event->callback(event->user_data, true);
      break;
    case kQdEventShutdownRequest: {
      QdExecStatus status = QdEngineSendToDefaultCard(gNameShutDownRequest);
      if (status == kQdExecStatusPass || status == kQdExecStatusNotHandled) {
        QdEngineSendToDefaultCard(gNameShutDown);
        gQuitRequested = 1;
        gAbortPending = true;
      }
      break;
    }
    case kQdEventSuspend:
      QdEngineSendToDefaultCard(gNameSuspend);
      break;
    case kQdEventResume:
      QdEngineSendToDefaultCard(gNameResume);
      break;
    case kQdEventMouseDownMessage:
      if (QdObject *object = event->object.get())
        QdEngineSendMessage(object, gNameMouseDown, kQdEmptyString);
      break;
    case kQdEventMenuPick:
      if (QdObject *object = event->object.get())
        QdEngineSendMessage(object, gNameMenuPick, event->pick);
      break;
    case kQdEventLog:
      event->log->perform(event->log);
      break;
  }
}

}  // namespace

void QdEventQueueInitialize() { gEventQueue = QdLinkedQueue<QdEvent>(); }

bool QdEventQueuePostCustom(QdEventCallback callback, void *user_data) {
  return Post(kQdEventCustom, callback, user_data, nullptr);
}
bool QdEventQueuePostShutdownRequest() {
  return Post(kQdEventShutdownRequest, nullptr, nullptr, nullptr);
}
bool QdEventQueuePostSuspend() { return Post(kQdEventSuspend, nullptr, nullptr, nullptr); }
bool QdEventQueuePostResume() { return Post(kQdEventResume, nullptr, nullptr, nullptr); }
bool QdEventQueuePostMouseDownMessage(QdObjectHandle object) {
  QdEvent *event = NewEvent(kQdEventMouseDownMessage);
  if (event == nullptr) return false;
  event->object = std::move(object);
  return Link(event);
}

bool QdEventQueuePostMenuPick(QdObjectHandle object, QdStringRef pick) {
  QdEvent *event = NewEvent(kQdEventMenuPick);
  if (event == nullptr) return false;
  event->object = std::move(object);
  if (!QdStringCopy(pick, &event->pick)) {
    delete event;
    return false;
  }
  return Link(event);
}

bool QdEventQueuePostLog(QdEventLogEntry *entry) {
  return Post(kQdEventLog, nullptr, nullptr, entry);
}
bool QdEventQueuePostLogFirst(QdEventLogEntry *entry) {
  return Post(kQdEventLog, nullptr, nullptr, entry, true);
}

bool QdEventQueueIsEmpty() { return gEventQueue.empty(); }

bool QdEventQueueDispatch() {
  QdEvent *event = gEventQueue.popFront();
  if (event == nullptr) return false;
  Deliver(event);
  Destroy(event);
  return true;
}

void QdEventQueueFinalize() {
  while (QdEvent *event = gEventQueue.popFront()) {
    if (event->type == kQdEventCustom) event->callback(event->user_data, false);
    Destroy(event);
  }
}
