// Saving, restoring and resetting the interaction state, and the busy cursor flag.
#include "engine/app/interface_state.h"

#include "engine/app/globals.h"
#include "engine/app/screen.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "platform/linux-ui/linux_ui.h"

bool gBusyCursor = false;
uint32_t gScriptClipboardLocks = 0;
bool gLockCursor = false;

void QdCursorSetBusy() {
  if (gLockCursor || gBusyCursor) return;
  gBusyCursor = true;
  if (gScreen != nullptr) gScreen->updateCursors();
}

void QdCursorClearBusy() {
  if (gLockCursor || !gBusyCursor) return;
  gBusyCursor = false;
  if (gScreen != nullptr) gScreen->updateCursors();
}

void QdInterfaceStateSave(QdInterfaceState *r_state) {
  r_state->errorLock = gErrorLock;
  r_state->busyCursor = gBusyCursor;
  r_state->lockErrorDialogs = gLockErrorDialogs;
  r_state->lockMessages = gEngineSettings.lockMessages;
  r_state->lockMoves = gScreen != nullptr && gScreen->getLockMoves();
  r_state->lockRecent = gLockRecent;
  r_state->interruptRequested = gScriptAbortFlag;
  r_state->abortPending = gEngineSettings.abortPending;
  r_state->dynamicPathCard = gDynamicPathCard;
  r_state->errorObject = gErrorObject;
  gBusyCursor = false;
}

void QdInterfaceState::restore() const {
  gErrorLock = errorLock;
  gBusyCursor = busyCursor;
  gLockErrorDialogs = lockErrorDialogs;
  gEngineSettings.lockMessages = lockMessages;
  if (gScreen != nullptr) gScreen->setLockMoves(lockMoves);
  gLockRecent = lockRecent;
  gScriptAbortFlag = interruptRequested;
  gEngineSettings.abortPending = abortPending;
  gDynamicPathCard = dynamicPathCard;
  gErrorObject = errorObject;
}

void QdInterfaceStateReset(bool restoreInterface) {
  if (restoreInterface && gBusyCursor) QdCursorClearBusy();
  if (restoreInterface && gSelectionHidden) {
    gSelectionHidden = false;
    gSelection.redraw();
  }
  gErrorLock = 0;
  gLockRecent = false;
  gEngineSettings.lockMessages = false;
  gLockErrorDialogs = false;
  if (gScreen != nullptr) gScreen->setLockMoves(false);
  gScriptAbortFlag = false;
  gEngineSettings.abortPending = false;
  gDynamicPathCard = nullptr;
  gDynamicPathActive = false;
  for (; gScriptClipboardLocks > 0; --gScriptClipboardLocks) gClipboard->unlock();
}
