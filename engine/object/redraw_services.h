// The screen lock and the requests the object model and the stacks make of rendering and
// compositing: screen updates, redrawing every open stack, and the visual effects queued for a
// card change. The lock count, the request and the switch that disables updates are the
// engine's own; what an update or a redraw shows belongs to the stacks' renderer, which
// installs its own services at start-up.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdObject;

class QdRedrawServices {
 public:
  virtual ~QdRedrawServices() = default;
  // The body of the update pass: every open stack, from the last opened to the first, renders
  // a frame and shows its dirty region. False when a stack's window was rebuilt and the pass
  // ran again from the start, so the request it served stays as the rerun left it.
  virtual bool updateStacks() { return true; }
  // Every open stack resets its current card's layers, flushes its tiles and redraws whole.
  virtual void redrawAllStacks() {}
  // Plays the queued visual effects from the stack's snapshot to its new look over the area
  // (card coordinates; null for the current card) and empties the queue; true when the user
  // aborted them.
  virtual bool runVisualEffects(QdObject *stack, const QdRectangle *area = nullptr);
  // Drops the queued visual effects unplayed.
  virtual void discardVisualEffects();
};

// Never null: the headless default until a library installs its own.
extern QdRedrawServices *gRedrawServices;
// Puts the headless services back, releases every screen lock and forgets the request
// (engine shutdown, tests).
void QdRedrawServicesReset();

// The bit of gEngineDeferredActions that makes the event loop run the update pass.
enum : uint32_t { kQdEngineDeferredScreenUpdate = 1 };

// The nestable screen lock. While it is held, requests wait: unlocking to zero (or resetting
// the count) signals the update asked for meanwhile. Unlocking an unlocked screen does nothing;
// the count stops at 65535 rather than wrapping round to "unlocked".
void QdRedrawLockScreen();
// The count left after the unlock.
uint32_t QdRedrawUnlockScreen();
bool QdRedrawIsScreenLocked();
uint32_t QdRedrawGetScreenLockCount();
void QdRedrawResetScreenLock();
uint16_t QdRedrawSaveScreenLock();
void QdRedrawRestoreScreenLock(uint16_t count);
// The unlock of the unlock screen command: at zero the queued visual effects play on the
// default stack over gVisualEffectRect, then the update asked for meanwhile is signalled.
void QdRedrawUnlockScreenWithEffects();
// Asks for a screen update: signalled at once while the screen is unlocked and updates are
// on, else when that becomes true.
void QdRedrawRequestUpdate();
bool QdRedrawIsUpdateRequested();
bool QdRedrawAreUpdatesEnabled();
void QdRedrawDisableUpdates();
void QdRedrawEnableUpdates();
// The update pass the deferred work runs: nothing unless unlocked, requested and enabled.
void QdRedrawUpdateScreen();
// QdStack::redrawAll on every open stack.
void QdRedrawAllStacks();
