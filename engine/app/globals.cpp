// The engine globals and their defaults. The definitions carry no values of their own: the
// reset below is the one place the defaults live, and it runs once as the program loads.
#include "engine/app/globals.h"

#include "engine/app/input.h"
#include "engine/app/message.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"

uint32_t gWantedStackSize;
uint32_t gStackSize;
int32_t gQuitRequested;
int32_t gExitCode;
bool gExitCodeChosen;
int *gErrnoLocation;
bool gSecureMode;
bool gMemoryMapFiles;
bool gScreenNoPixmaps;
uint16_t gArgumentCount;
int32_t gWaitDepth;
uint16_t gPendingSignalCounts[2];
uint32_t gIdleRate, gEffectRate, gMoveSpeed, gTooltipDelay;
uint32_t gDoubleClickInterval, gDoubleClickDelta;
uint32_t gRepeatRate, gRepeatDelay, gSyncRate;
uint32_t gBlinkRate = 600;
bool gTextArrows = true;
bool gNavigationArrows, gProportionalThumbs;
bool gSystemFileSelector, gSystemColorSelector, gSystemPrintSelector;
bool gHideBackdrop, gRaiseWindows;
bool gCursorSet, gDefaultCursorSet;
uint32_t gCursorId, gDefaultCursorId;
uint32_t gSelectionMode;
double gMaxWait;
uint32_t gTooltipDisplayTime;
uint32_t gTooltipTextSize;
const char *gTooltipTextFont;

void QdEngineResetGlobals() {
  gWantedStackSize = gStackSize = 8388608;
  gQuitRequested = gExitCode = 0;
  gNoUserInterface = gSecureMode = gScreenNoPixmaps = false;
  // The frame the engine runs in stays where it is.
  void *stack_base = gEngineSettings.stackBase;
  gEngineSettings = QdEngineSettings();
  gEngineSettings.stackBase = stack_base;
  gExitCodeChosen = false;
  gScriptErrorReported = false;
  gScriptAbortFlag = false;
  gSecurityDenied = 0;
  gMemoryMapFiles = true;
  gArgumentCount = 0;
  gEngineDeferredActions = 0;
  gWaitDepth = 0;
  gPendingSignalCounts[0] = gPendingSignalCounts[1] = 0;

  gIdleRate = 200, gEffectRate = 2000, gMoveSpeed = 200;
  gTooltipDelay = 500, gDoubleClickInterval = 250, gDoubleClickDelta = 4;
  gRepeatRate = 50, gRepeatDelay = 250, gSyncRate = 20;
  // The look starts in the family of the platform's theme, "Windows 95".
  gLookAndFeel = 5;
  gTwelveHourTime = gNavigationArrows = gRaisePalettes = gProportionalThumbs = true;
  gSystemFileSelector = gSystemColorSelector = gSystemPrintSelector = true;
  gSelectionMode = 1;
  gGrid = true;
  gGridSize = 4;

  gDefaultStack.reset();
  gSavedDefaultStack.reset();
  QdInputStateReset();

  gMaxWait = 60.0;
  gFocusBorderWidth = 2, gSizeUnit = 8, gSelectionHandleSize = 8, gDuplicateOffset = 32;
  gTooltipDisplayTime = 5000;
  gTooltipTextSize = 12;
  gTooltipTextFont = "Helvetica";
}

// The globals hold their defaults from the start, before initialisation runs the reset.
static const bool gDefaultsLoaded = (QdEngineResetGlobals(), true);
