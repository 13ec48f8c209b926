// The installer build's answers to the mode hooks that ask a yes/no question, name something or
// only notify: the core calls these at the points where a build's behaviour differs. The hooks
// that do real work are the project load (mode.h) and those of the stack, window and script
// libraries, which define them with the classes they work on.
#pragma once

#include "foundation/foundation.h"

// Start-up and shutdown.
void QdModeBeforeStartup();
// A Linux process already shares its parent's terminal, so there is nothing to attach.
void QdModeAttachConsole();
bool QdModeSetsDpiAware();
bool QdModeUsesPixelScaling();
bool QdModeSetsArgumentZero();
bool QdModeKeepsCommandLine();
bool QdModeLoadsEnvironment();
bool QdModeOpensCommandLineStacks();
void QdModeFinalizing();

// Stacks, windows and dialogs.
bool QdModeDetectsCorruptStacks();
void QdModeStackRecordRead();
void QdModeCapsuleInputRead(const uint8_t *bytes, uint32_t count);
bool QdModeUsesNativeWindows();
bool QdModeCanRunModalLoop();
void QdModeModalLoopEnded();
void QdModeStackRectangleChanged();
void QdModeStackWindowTaken();
void QdModeStackWindowSynced();
void QdModeMenuOpened();
void QdModeMenuClosed();

// Scripts, environment and security.
// "installer", or "installer command line" when the engine runs without a user interface.
QdStringRef QdModeGetEnvironmentName();
bool QdModeIsDomainTrusted(QdStringRef domain);
bool QdModeHomeStackIsRoot();
bool QdModeFeedsRandomFromEvents();
void QdModeDuringWait();
void QdModeDispatcherTimer();
