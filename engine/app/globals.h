// The engine's globals: the settings behind the script language's global properties, the
// engine settings without a property, and the start-up state (quit flag, exit code, stack
// sizes). QdEngineResetGlobals gives each its default; the same values are what the globals
// hold when the program is loaded.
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

// Global property defaults (times in milliseconds unless noted).
extern uint32_t gIdleRate, gBlinkRate, gEffectRate, gMoveSpeed, gTooltipDelay;
extern uint32_t gDoubleClickInterval, gDoubleClickDelta, gDragDelta;
extern uint32_t gRepeatRate, gRepeatDelay, gTypingRate, gSyncRate, gQtIdleRate;
extern double gSocketTimeoutInterval;  // seconds
extern double gScreenGamma;
extern uint32_t gExtendKey, gStackFileVersion, gLookAndFeel, gUserLevel;
extern bool gUserModify, gAllowInterrupts, gAllowInlineInput;
extern bool gBlindTyping, gPowerKeys, gNavigationArrows, gTextArrows;
extern bool gPointerFocus, gRaiseMenus, gRaisePalettes, gActivatePalettes;
extern bool gProportionalThumbs, gDontUseQt, gDontUseQtEffects, gUnderlineLinks;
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
extern QdColor gHiliteColor, gLinkColor, gLinkHiliteColor, gLinkVisitedColor;
extern uint32_t gPenPattern, gBrushPattern, gBrush, gEraser, gSpray;
// gGrid and gGridSize belong to the object model's rectangles; the reset gives their defaults.
extern uint32_t gMultiSpace, gPolySides, gRoundRadius, gArcAngle, gSlices;
extern uint32_t gPaintCompression, gJpegQuality;
extern double gRecordRate;  // kHz
extern uint32_t gRecordChannels, gRecordSampleSize;
extern char gRecordCompression[5], gRecordInput[5];

// Engine settings without a property.
extern double gMaxWait;  // seconds
extern uint32_t gFocusBorderWidth, gSizeUnit, gSelectionHandleSize, gDuplicateOffset;
extern uint32_t gMinimumStackSize, gScrollbarWidth, gTooltipDisplayTime;
extern uint32_t gTooltipTextSize;
extern const char *gTooltipTextFont;  // UTF-8
extern int32_t gReadBufferSetting, gImageEditSetting;

void QdEngineResetGlobals();
