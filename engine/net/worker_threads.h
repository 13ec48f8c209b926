// Jobs on worker threads for work that may block, such as name look-ups. A worker that ends
// its job waits a while for the next instead of ending: starting a thread can take
// milliseconds on a busy machine, waking a waiting one does not.
#pragma once

// Runs job(argument) on a worker thread: an idle one, or a new one when none is idle, so
// jobs never wait for each other. False when no thread can start.
bool QdThreadRun(void (*job)(void *argument), void *argument);
