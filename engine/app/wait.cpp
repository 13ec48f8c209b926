// The wait loop and the runloop actions: every wait of the engine goes through
// QdScreen::wait, where runloop actions, due pending messages, queued events, pending signals
// and other threads' notifications are served, and where the engine sleeps until the next of
// them is due.
#include <new>

#include "engine/app/event_queue.h"
#include "engine/app/globals.h"
#include "engine/app/message.h"
#include "engine/app/notify.h"
#include "engine/app/os_poll.h"
#include "engine/app/screen.h"
#include "engine/stack/stack.h"

bool QdScreen::wait(double duration, bool dispatch, bool any_event) {
  QdOsFlushWrittenFiles();
  ++gWaitDepth;
  QdDeletedObjectPoolPush(dispatch);
  double now = QdOsGetCurrentTime();
  const double deadline = (duration > 0 ? duration : 0) + now;
  bool polled = false;
  for (;;) {
    runRunloopActions();
    // Closed stacks marked to be destroyed go at the next step of a loop that serves events,
    // not inside a wait a handler made for itself.
    if (dispatch && !gStacksToDestroy.isEmpty()) gStacksToDestroy.destroyAll();
    double next_due = deadline;
    bool handled = handlePendingMessages(&now, &next_due, dispatch);
    if (!handled && dispatch) handled = QdEventQueueDispatch();
    QdDeliverPendingSignals(this);
    bool notified = QdNotifyDispatch(dispatch);
    if ((notified || handled) && any_event) break;
    if (gQuitRequested != 0) break;
    if (next_due > now) {
      // After an iteration that did something, only look: input that arrived meanwhile is
      // served at once.
      polled = QdOsPoll(handled ? 0 : next_due - now);
      now = QdOsGetCurrentTime();
    }
    if (now >= deadline) break;
    if (any_event && (polled || handled)) break;
  }
  const bool quit = gQuitRequested != 0;
  // Objects deleted during the wait are destroyed now.
  QdDeletedObjectPoolPop(dispatch);
  --gWaitDepth;
  return quit;
}

void QdScreen::pingWait() {
  QdNotifyWake();
}

bool QdScreen::addRunloopAction(QdRunloopCallback callback, void *user_data,
                                QdRunloopAction **r_action) {
  for (QdRunloopAction *action = runloop_actions_; action != nullptr; action = action->next) {
    if (action->callback == callback && action->user_data == user_data) {
      ++action->use_count;
      *r_action = action;
      return true;
    }
  }
  QdRunloopAction *action =
      new (std::nothrow) QdRunloopAction{callback, user_data, 1, runloop_actions_};
  if (action == nullptr) return false;
  runloop_actions_ = action;
  *r_action = action;
  return true;
}

void QdScreen::removeRunloopAction(QdRunloopAction *action) {
  if (action == nullptr) return;
  if (action->use_count >= 2) {
    --action->use_count;
    return;
  }
  for (QdRunloopAction **link = &runloop_actions_; *link != nullptr; link = &(*link)->next) {
    if (*link == action) {
      *link = action->next;
      delete action;
      return;
    }
  }
}

void QdScreen::runRunloopActions() {
  // The next entry is read before each call, so an action may remove itself.
  QdRunloopAction *action = runloop_actions_;
  while (action != nullptr) {
    QdRunloopAction *next = action->next;
    action->callback(action->user_data);
    action = next;
  }
}

void QdDeliverPendingSignals(QdScreen *screen) {
  static const char *const kSignalNumbers[2] = {"1", "2"};
  for (int signal = 0; signal < 2; ++signal) {
    while (gPendingSignalCounts[signal] > 0) {
      --gPendingSignalCounts[signal];
      QdEngineSendToDefaultCard(gNameSignal, QdSTR(kSignalNumbers[signal]));
    }
  }
}

void QdEngineRunDeferredActions(uint32_t mask) {
  const uint32_t pending = gEngineDeferredActions;
  if ((mask & pending & kQdEngineDeferredDeletedObjects) != 0) {
    gEngineDeferredActions &= ~kQdEngineDeferredDeletedObjects;
    QdDeletedObjectPoolDrain();
  }
  if ((mask & pending & kQdEngineDeferredScreenUpdate) != 0) {
    gEngineDeferredActions &= ~kQdEngineDeferredScreenUpdate;
    QdRedrawUpdateScreen();
  }
}
