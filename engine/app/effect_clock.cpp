// The visual effects' clock over the engine's settings, clock and wait loop.
#include "engine/app/effect_clock.h"

#include "engine/app/globals.h"
#include "engine/app/screen.h"
#include "platform/linux-system/linux_system.h"

namespace {

QdEngineEffectClock gEngineEffectClock;

}  // namespace

uint32_t QdEngineEffectClock::getEffectRate() {
  return gEffectRate;
}

uint32_t QdEngineEffectClock::getSyncRate() {
  return gSyncRate;
}

double QdEngineEffectClock::now() {
  return QdOsGetCurrentTime();
}

bool QdEngineEffectClock::waitUntil(double time, bool anyEvent) {
  if (gScreen == nullptr) return true;
  const double left = time - now();
  // The wait reports a quit; the effect then ends as a user's abort ends it.
  return !gScreen->wait(left > 0 ? left : 0, false, anyEvent);
}

void QdEngineInstallEffectClock() {
  gVisualEffectClock = &gEngineEffectClock;
}
