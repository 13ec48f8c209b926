// The engine's life's globals: the settings the event loop, the pointer and the display's
// dialogs read, the engine settings without a property, and the start-up state (quit flag,
// exit code, stack sizes). QdEngineResetGlobals gives each its default; the same values are
// what the globals hold when the program is loaded. The settings other libraries read live in
// those libraries.
#pragma once

#include <stdint.h>

#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/script/script.h"

// Program entry and fibers.
extern uint32_t gWantedStackSize;  // bytes the next engine fiber gets (the stacklimit setter)
extern uint32_t gStackSize;        // bytes of the running engine fiber
extern int32_t gQuitRequested;
extern int32_t gExitCode;
// Whether a script's quit chose the exit code; else an uncaught script error makes it 1.
extern bool gExitCodeChosen;
extern int *gErrnoLocation;

// Options and start-up state.
extern bool gNoUserInterface;
extern bool gSecureMode;
extern bool gMemoryMapFiles;
extern bool gScreenNoPixmaps;
extern uint16_t gArgumentCount;
extern int32_t gWaitDepth;
extern uint16_t gPendingSignalCounts[2];

// The settings of the event loop, the pointer and the tool tips (milliseconds).
extern uint32_t gIdleRate, gEffectRate, gMoveSpeed, gTooltipDelay;
extern uint32_t gDoubleClickInterval, gDoubleClickDelta;
extern uint32_t gRepeatRate, gRepeatDelay, gSyncRate;
// The text cursor's blink interval (milliseconds), and whether the arrow keys move it.
extern uint32_t gBlinkRate;
extern bool gTextArrows;
extern bool gNavigationArrows, gProportionalThumbs;
// The display's own file, colour and printer dialogs serve the standard dialogs.
extern bool gSystemFileSelector, gSystemColorSelector, gSystemPrintSelector;
// The backdrop is hidden while the application is inactive.
extern bool gHideBackdrop;
// A stack window that comes forward brings the engine's other stack windows with it, in the
// open-stack order.
extern bool gRaiseWindows;
// The cursor scripts set and the default cursor (the browse tool's), each only when set: a
// standard cursor 0-28 or an image's id.
extern bool gCursorSet, gDefaultCursorSet;
extern uint32_t gCursorId, gDefaultCursorId;
extern uint32_t gSelectionMode;
enum : uint32_t { kQdToolBrowse = 1 };

// Engine settings without a property.
extern double gMaxWait;  // seconds
extern uint32_t gTooltipDisplayTime;
extern uint32_t gTooltipTextSize;
extern const char *gTooltipTextFont;  // UTF-8

// Gives the settings above their defaults, and puts back those of the libraries below the
// engine's life that a new engine starts from (the object model's control settings, the
// grid, the open-stack order, the script state).
void QdEngineResetGlobals();
