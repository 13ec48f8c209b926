// The screen lock count with its pending update, and the headless redraw services.
#include "engine/object/redraw_services.h"

#include "engine/object/object_base.h"

namespace {

QdRedrawServices gHeadlessRedraw;
uint32_t gScreenLockCount = 0;
bool gUpdatePending = false;

void DeliverPendingUpdate() {
  if (!gUpdatePending) return;
  gUpdatePending = false;
  gRedrawServices->requestUpdate();
}

}  // namespace

QdRedrawServices *gRedrawServices = &gHeadlessRedraw;

void QdRedrawServicesReset() {
  gRedrawServices = &gHeadlessRedraw;
  gScreenLockCount = 0;
  gUpdatePending = false;
}

void QdRedrawLockScreen() {
  ++gScreenLockCount;
}

void QdRedrawUnlockScreen() {
  // An unbalanced unlock must not wrap the count round and hold the screen for good.
  if (gScreenLockCount == 0) return;
  if (--gScreenLockCount == 0) DeliverPendingUpdate();
}

bool QdRedrawIsScreenLocked() {
  return gScreenLockCount != 0;
}

uint32_t QdRedrawGetScreenLockCount() {
  return gScreenLockCount;
}

void QdRedrawResetScreenLock() {
  gScreenLockCount = 0;
  DeliverPendingUpdate();
}

void QdRedrawUnlockScreenWithEffects() {
  if (gScreenLockCount == 0 || --gScreenLockCount != 0) return;
  if (QdObject *stack = gDefaultStack.get()) gRedrawServices->runVisualEffects(stack);
  DeliverPendingUpdate();
}

void QdRedrawRequestUpdate() {
  if (gScreenLockCount != 0) {
    gUpdatePending = true;
    return;
  }
  gRedrawServices->requestUpdate();
}
