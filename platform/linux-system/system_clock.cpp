// The engine clock and the abort-key alarm. The clock is the wall clock at the last re-basing
// plus the boot-time milliseconds since, so it keeps running through suspends without jumps
// when the wall clock is set; the alarm is a timer thread that only sets an atomic flag.
#include <signal.h>
#include <time.h>

#include <atomic>

#include "platform/linux-system/system_layer.h"

bool gQdOsNoUserInterface = false;

namespace {

uint32_t SystemTick() {
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

double WallClock() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

uint32_t (*gTick)() = SystemTick;
double gBaseSeconds = 0;
uint32_t gBaseTick = 0;  // 0: no base yet
double gLastPrecise = 0;

std::atomic<bool> gAlarmFlag{false};
timer_t gAlarmTimer;
bool gAlarmRunning = false;

void AlarmFired(union sigval) {
  gAlarmFlag.store(true, std::memory_order_relaxed);
}

}  // namespace

double QdOsClockRead() {
  if (gBaseTick != 0) {
    uint32_t tick = gTick();
    if (tick >= gBaseTick) {
      gLastPrecise = gBaseSeconds + double(tick - gBaseTick) / 1000.0;
      return gLastPrecise;
    }
    // The 32-bit counter wrapped: the reading re-bases on the wall clock.
    gBaseTick = tick != 0 ? tick : 1;
  }
  gBaseSeconds = WallClock();
  return gBaseSeconds;
}

void QdOsClockReset() {
  gBaseTick = 0;
  QdOsClockRead();
  uint32_t tick = gTick();
  gBaseTick = tick != 0 ? tick : 1;
}

void QdOsClockSetTickSource(uint32_t (*tick)()) {
  gTick = tick != nullptr ? tick : SystemTick;
  QdOsClockReset();
}

double QdOsClockLastPrecise() {
  return gLastPrecise;
}

bool QdOsAlarmConsume() {
  return gAlarmFlag.exchange(false, std::memory_order_relaxed);
}

void QdOsAlarmSet(double seconds) {
  if (gQdOsNoUserInterface) return;
  if (seconds == 0) {
    if (gAlarmRunning) timer_delete(gAlarmTimer);
    gAlarmRunning = false;
    return;
  }
  if (gAlarmRunning || !(seconds > 0)) return;
  sigevent event = {};
  event.sigev_notify = SIGEV_THREAD;
  event.sigev_notify_function = AlarmFired;
  if (timer_create(CLOCK_MONOTONIC, &event, &gAlarmTimer) != 0) return;
  long milliseconds = long(seconds * 1000);
  if (milliseconds < 1) milliseconds = 1;
  itimerspec period = {};
  period.it_interval.tv_sec = milliseconds / 1000;
  period.it_interval.tv_nsec = (milliseconds % 1000) * 1000000;
  period.it_value = period.it_interval;
  if (timer_settime(gAlarmTimer, 0, &period, nullptr) != 0) {
    timer_delete(gAlarmTimer);
    return;
  }
  gAlarmRunning = true;
}
