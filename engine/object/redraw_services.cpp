// The screen lock count, the update request and the switch that disables updates, with the
// rule that turns them into deferred work for the event loop; and the headless services.
#include "engine/object/redraw_services.h"

#include "engine/object/deleted_object_pool.h"
#include "engine/object/object_base.h"
#include "engine/object/visual_effect.h"

namespace {

QdRedrawServices gHeadlessRedraw;
uint16_t gScreenLockCount = 0;
bool gScreenUpdateRequested = false;
bool gScreenUpdatesDisabled = false;

// Run after every change of the three values: the update becomes due for the event loop.
// Nothing here clears the bit; the deferred work does.
void ApplyUpdateSignal() {
  if (gScreenLockCount == 0 && gScreenUpdateRequested && !gScreenUpdatesDisabled)
    gEngineDeferredActions |= kQdEngineDeferredScreenUpdate;
}

}  // namespace

QdRedrawServices *gRedrawServices = &gHeadlessRedraw;

bool QdRedrawServices::runVisualEffects(QdObject *, const QdRectangle *) {
  // No window to show them in: they are dropped as a play that cannot show them drops them.
  QdVisualEffectQueueDiscard();
  return false;
}

void QdRedrawServices::discardVisualEffects() {
  QdVisualEffectQueueDiscard();
}

void QdRedrawServicesReset() {
  gRedrawServices = &gHeadlessRedraw;
  gScreenLockCount = 0;
  gScreenUpdateRequested = false;
  gScreenUpdatesDisabled = false;
  gEngineDeferredActions &= ~kQdEngineDeferredScreenUpdate;
  QdVisualEffectQueueDiscard();
}

void QdRedrawLockScreen() {
  // Saturates: a count that wrapped to 0 would release every lock at once.
  if (gScreenLockCount != UINT16_MAX) ++gScreenLockCount;
  ApplyUpdateSignal();
}

uint32_t QdRedrawUnlockScreen() {
  if (gScreenLockCount == 0) return 0;
  --gScreenLockCount;
  ApplyUpdateSignal();
  return gScreenLockCount;
}

bool QdRedrawIsScreenLocked() {
  return gScreenLockCount != 0;
}

uint32_t QdRedrawGetScreenLockCount() {
  return gScreenLockCount;
}

void QdRedrawResetScreenLock() {
  gScreenLockCount = 0;
  ApplyUpdateSignal();
}

uint16_t QdRedrawSaveScreenLock() {
  return gScreenLockCount;
}

void QdRedrawRestoreScreenLock(uint16_t count) {
  gScreenLockCount = count;
  ApplyUpdateSignal();
}

void QdRedrawUnlockScreenWithEffects() {
  if (gScreenLockCount == 0) return;
  if (--gScreenLockCount == 0 && gVisualEffectQueue != nullptr)
    if (QdObject *stack = gDefaultStack.get())
      gRedrawServices->runVisualEffects(stack, &gVisualEffectRect);
  // Effects left by a stack that could not take them are dropped with the play.
  if (gScreenLockCount == 0) QdVisualEffectQueueDiscard();
  ApplyUpdateSignal();
}

void QdRedrawRequestUpdate() {
  gScreenUpdateRequested = true;
  ApplyUpdateSignal();
}

bool QdRedrawIsUpdateRequested() {
  return gScreenUpdateRequested;
}

bool QdRedrawAreUpdatesEnabled() {
  return !gScreenUpdatesDisabled;
}

void QdRedrawDisableUpdates() {
  gScreenUpdatesDisabled = true;
}

void QdRedrawEnableUpdates() {
  gScreenUpdatesDisabled = false;
  ApplyUpdateSignal();
}

void QdRedrawUpdateScreen() {
  if (gScreenLockCount != 0 || !gScreenUpdateRequested || gScreenUpdatesDisabled) return;
  if (!gRedrawServices->updateStacks()) return;
  gScreenUpdateRequested = false;
}

void QdRedrawAllStacks() {
  gRedrawServices->redrawAllStacks();
}
