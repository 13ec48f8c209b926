// The event queue's list, posting and delivery.
#include "engine/app/event_queue.h"

#include <new>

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
};

// The queue; its head is the oldest event.
QdLinkedQueue<QdEvent> gEventQueue;

bool Post(QdEventType type, QdEventCallback callback, void *user_data, QdEventLogEntry *log,
          bool first = false) {
  QdEvent *event = new (std::nothrow) QdEvent;
  if (event == nullptr) return false;
  event->type = type;
  event->callback = callback;
  event->user_data = user_data;
  event->log = log;
  if (first) {
    gEventQueue.prepend(event);
  } else {
    gEventQueue.append(event);
  }
  if (gScreen != nullptr) gScreen->pingWait();
  return true;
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
