// Cross-thread notification: other threads hand callbacks to the engine thread, which runs
// them in its wait loop, and wake that loop through an eventfd. A poster may wait until its
// callback has run. Safe notifications run only in waits that dispatch (where scripts may
// run); normal ones run in every wait.
#pragma once

// Called on the engine thread: `cancelled` is true only when the service shuts down before
// the callback ran, and that call happens only for notifications posted with takes_cancel.
typedef void (*QdNotifyCallback)(void *user_data, bool cancelled);

// Records the calling thread as the engine thread; true at once when already initialised.
bool QdNotifyInitialize();
// Queues the callback and wakes the engine thread; with wait, returns once it has run or was
// cancelled. From the engine thread a waiting normal notification runs at once and a waiting
// safe one is refused. False when the service is not running.
bool QdNotifyPush(QdNotifyCallback callback, void *user_data, bool wait, bool safe,
                  bool takes_cancel);
// Runs the queued normal notifications and, with dispatch, the safe ones; true when one ran.
bool QdNotifyDispatch(bool dispatch);
// Wakes the engine thread's wait.
void QdNotifyWake();
bool QdNotifyHasPending();
bool QdNotifyIsEngineThread();
// Cancels what is queued, releases waiting posters and refuses later posts.
void QdNotifyFinalize();

// The descriptor that becomes readable when the engine thread is woken; -1 before the
// service starts. The display layer adds it to the sources it waits on.
int QdNotifyGetWakeDescriptor();
// Consumes a pending wake, so the next wait sleeps again (the wake resets itself).
void QdNotifyResetWake();
