// The screen lock and the requests the object model and the stacks make of rendering and
// compositing: screen updates, redrawing every open stack, and the visual effects queued for a
// card change. The lock count is the engine's own; what an update or a redraw shows belongs to
// the compositor, which installs its own services at start-up.
#pragma once

#include <stdint.h>

class QdObject;

class QdRedrawServices {
 public:
  virtual ~QdRedrawServices() = default;
  // Headless there is no screen and no compositor: updates and redraws show nothing, and no
  // visual effect is ever queued, so none plays and none is aborted.
  virtual void requestUpdate() {}
  // Every open stack resets its current card's layers, flushes its tiles and redraws whole.
  virtual void redrawAllStacks() {}
  // Plays the queued visual effects from the stack's snapshot to its new look and clears them;
  // true when the user aborted them.
  virtual bool runVisualEffects(QdObject *stack) { return false; }
  // Drops the queued visual effects unplayed.
  virtual void discardVisualEffects() {}
};

// Never null: the headless default until a library installs its own.
extern QdRedrawServices *gRedrawServices;
// Puts the headless services back and releases every screen lock (engine shutdown, tests).
void QdRedrawServicesReset();

// The nestable screen lock. While it is held, updates wait: unlocking to zero (or resetting
// the count) delivers an update asked for meanwhile. Unlocking an unlocked screen does nothing.
void QdRedrawLockScreen();
void QdRedrawUnlockScreen();
bool QdRedrawIsScreenLocked();
uint32_t QdRedrawGetScreenLockCount();
void QdRedrawResetScreenLock();
// The unlock of the unlock screen command: at zero the queued visual effects play on the
// default stack, then the update asked for meanwhile comes.
void QdRedrawUnlockScreenWithEffects();
// Asks for a screen update: at once while the screen is unlocked, else when it unlocks.
void QdRedrawRequestUpdate();
