// The notification lists, their lock and the wake descriptor. One mutex guards both lists and
// every waiting poster's completion flag; each waiting notification has its own condition
// variable, and the poster alone frees a notification it waits for, after seeing the flag
// under the lock, so neither the engine nor shutdown can free what a poster still reads.
#include "engine/app/notify.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "engine/app/linked_queue.h"

namespace {

struct QdNotification {
  QdNotification *next = nullptr;
  QdNotifyCallback callback = nullptr;
  void *user_data = nullptr;
  bool takes_cancel = false;
  bool waiting = false;  // a poster blocks until `done`
  bool done = false;
  std::condition_variable finished;
};

using NotificationList = QdLinkedQueue<QdNotification>;

// The lock outlives every start and stop of the service, so a late poster racing with
// shutdown always finds it.
std::mutex gNotifyLock;
bool gNotifyInitialised = false;
bool gNotifyShuttingDown = false;
std::atomic<int> gNotifyWakeFd{-1};
std::thread::id gEngineThreadId;
NotificationList gNormalList;
NotificationList gSafeList;

// Makes the wake descriptor readable; the caller holds the lock, so shutdown cannot close
// the descriptor meanwhile.
void WriteWake() {
  int fd = gNotifyWakeFd;
  if (fd < 0) return;
  uint64_t one = 1;
  // A full counter still leaves the descriptor readable, so a failed write loses nothing.
  ssize_t written = write(fd, &one, sizeof one);
  (void)written;
}

// Marks a waited-for notification finished and wakes its poster; the caller holds the lock.
// A notification nobody waits for is freed here.
void Finish(QdNotification *notification) {
  if (notification->waiting) {
    notification->done = true;
    notification->finished.notify_one();
  } else {
    delete notification;
  }
}

bool RunList(NotificationList &list) {
  bool ran = false;
  for (;;) {
    QdNotification *notification;
    {
      std::lock_guard<std::mutex> guard(gNotifyLock);
      QdNotifyResetWake();
      notification = list.popFront();
    }
    if (notification == nullptr) return ran;
    notification->callback(notification->user_data, false);
    ran = true;
    std::lock_guard<std::mutex> guard(gNotifyLock);
    Finish(notification);
  }
}

// Cancels a list already taken off the service; the callbacks run outside the lock, so one
// that posts again is refused instead of deadlocking.
void CancelList(NotificationList list) {
  while (QdNotification *notification = list.popFront()) {
    if (notification->takes_cancel) notification->callback(notification->user_data, true);
    std::lock_guard<std::mutex> guard(gNotifyLock);
    Finish(notification);
  }
}

}  // namespace

bool QdNotifyInitialize() {
  std::lock_guard<std::mutex> guard(gNotifyLock);
  if (gNotifyInitialised) return true;
  int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return false;
  gNotifyWakeFd = fd;
  gNotifyInitialised = true;
  gNotifyShuttingDown = false;
  gEngineThreadId = std::this_thread::get_id();
  return true;
}

bool QdNotifyIsEngineThread() {
  return std::this_thread::get_id() == gEngineThreadId;
}

bool QdNotifyPush(QdNotifyCallback callback, void *user_data, bool wait, bool safe,
                  bool takes_cancel) {
  if (wait && QdNotifyIsEngineThread()) {
    // The engine thread cannot wait for itself: a normal notification runs now, and a safe
    // one, which may need a dispatching wait, is refused.
    if (safe) return false;
    callback(user_data, false);
    return true;
  }
  QdNotification *notification = new (std::nothrow) QdNotification;
  if (notification == nullptr) return false;
  notification->callback = callback;
  notification->user_data = user_data;
  notification->takes_cancel = takes_cancel;
  notification->waiting = wait;

  std::unique_lock<std::mutex> lock(gNotifyLock);
  if (!gNotifyInitialised || gNotifyShuttingDown) {
    lock.unlock();
    delete notification;
    return false;
  }
  (safe ? gSafeList : gNormalList).append(notification);
  WriteWake();
  if (!wait) return true;
  notification->finished.wait(lock, [notification] { return notification->done; });
  lock.unlock();
  delete notification;
  return true;
}

bool QdNotifyDispatch(bool dispatch) {
  bool ran = RunList(gNormalList);
  if (dispatch && RunList(gSafeList)) ran = true;
  return ran;
}

void QdNotifyWake() {
  std::lock_guard<std::mutex> guard(gNotifyLock);
  WriteWake();
}

void QdNotifyResetWake() {
  int fd = gNotifyWakeFd;
  if (fd < 0) return;
  uint64_t count;
  ssize_t got = read(fd, &count, sizeof count);
  (void)got;
}

int QdNotifyGetWakeDescriptor() {
  return gNotifyWakeFd;
}

bool QdNotifyHasPending() {
  std::lock_guard<std::mutex> guard(gNotifyLock);
  return !gNormalList.empty() || !gSafeList.empty();
}

void QdNotifyFinalize() {
  NotificationList normal, safe;
  {
    std::lock_guard<std::mutex> guard(gNotifyLock);
    if (!gNotifyInitialised) return;
    gNotifyShuttingDown = true;
    gNotifyInitialised = false;
    normal = std::exchange(gNormalList, NotificationList());
    safe = std::exchange(gSafeList, NotificationList());
  }
  CancelList(normal);
  CancelList(safe);
  std::lock_guard<std::mutex> guard(gNotifyLock);
  close(gNotifyWakeFd.exchange(-1));
}
