// The system clock and the sleep of the wait loop. The sleep ends early when another thread
// wakes the engine (notify.h); sockets join it when the networking layer exists.
#pragma once

// Seconds on the wall clock, with sub-microsecond resolution.
double QdOsGetCurrentTime();
// Sleeps for up to `seconds` (0 only looks) or until the engine is woken, and consumes the
// wake. True when it serviced something; with no sockets yet that never happens.
bool QdOsPoll(double seconds);
