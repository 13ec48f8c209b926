// The interaction state around nested event loops (the wait loop delivering pending messages,
// modal loops): saving and restoring the locks and flags a script may change, and resetting
// them when control returns to the user; and the busy (watch) cursor, which a headless engine
// keeps as a flag for the display to show.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

// Shown while the engine is busy; "lockcursor" freezes both it and the script's cursor.
extern bool gBusyCursor;
extern bool gLockCursor;

struct QdInterfaceState {
  int32_t errorLock;
  bool busyCursor;
  bool lockErrorDialogs;
  bool lockMessages;
  bool lockMoves;
  bool lockRecent;
  bool interruptRequested;
  bool abortPending;
  // Held weakly, so an object deleted inside the nested loop is not brought back.
  QdObjectHandle dynamicPathCard;
  QdObjectHandle errorObject;

  void restore() const;
};

// Nothing while "lockcursor" is on; otherwise the busy flag is set or cleared.
void QdCursorSetBusy();
void QdCursorClearBusy();

// Copies the settings into the record, then clears the busy flag.
void QdInterfaceStateSave(QdInterfaceState *r_state);
// Clears the error lock, the lock flags, lock moves, the interrupt and a pending abort, and
// releases the clipboard locks scripts left; with restore interface also the busy cursor
// (unless "lockcursor" is on).
void QdInterfaceStateReset(bool restoreInterface);

// The "lock clipboard" commands not yet undone; each holds one lock of the system clipboard.
extern uint32_t gScriptClipboardLocks;
