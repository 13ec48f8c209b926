// The engine globals and their defaults. The definitions carry no values of their own: the
// reset below is the one place the defaults live, and it runs once as the program loads.
#include "engine/app/globals.h"

#include <string.h>

#include "engine/app/input.h"
#include "engine/app/message.h"
#include "engine/script/script.h"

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
uint32_t gIdleRate, gBlinkRate, gEffectRate, gMoveSpeed, gTooltipDelay;
uint32_t gDoubleClickInterval, gDoubleClickDelta, gDragDelta;
uint32_t gRepeatRate, gRepeatDelay, gTypingRate, gSyncRate, gQtIdleRate;
double gSocketTimeoutInterval;
double gScreenGamma;
// gLookAndFeel, gFocusBorderWidth and gSizeUnit belong to the controls' library.
uint32_t gExtendKey, gStackFileVersion, gUserLevel;
bool gUserModify, gAllowInterrupts, gAllowInlineInput;
bool gBlindTyping, gPowerKeys, gNavigationArrows, gTextArrows;
// gRaisePalettes belongs to the open-stack list of the stack library, which orders by it.
bool gPointerFocus, gRaiseMenus, gActivatePalettes;
bool gProportionalThumbs, gDontUseQt, gDontUseQtEffects, gUnderlineLinks;
bool gSystemFileSelector, gSystemColorSelector, gSystemPrintSelector;
bool gHideBackdrop, gRaiseWindows;
bool gCursorSet, gDefaultCursorSet;
uint32_t gCursorId, gDefaultCursorId;
uint32_t gSelectionMode;
QdColor gHiliteColor, gLinkColor, gLinkHiliteColor, gLinkVisitedColor;
uint32_t gPenPattern, gBrushPattern, gBrush, gEraser, gSpray;
uint32_t gMultiSpace, gPolySides, gRoundRadius, gArcAngle, gSlices;
uint32_t gPaintCompression, gJpegQuality;
double gRecordRate;
uint32_t gRecordChannels, gRecordSampleSize;
char gRecordCompression[5], gRecordInput[5];
double gMaxWait;
uint32_t gMinimumStackSize, gScrollbarWidth, gTooltipDisplayTime;
uint32_t gTooltipTextSize;
const char *gTooltipTextFont;
int32_t gReadBufferSetting, gImageEditSetting;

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

  gIdleRate = 200, gBlinkRate = 600, gEffectRate = 2000, gMoveSpeed = 200;
  gTooltipDelay = 500, gDoubleClickInterval = 250, gDoubleClickDelta = 4, gDragDelta = 4;
  gRepeatRate = 50, gRepeatDelay = 250, gTypingRate = 100, gSyncRate = 20, gQtIdleRate = 50;
  gSocketTimeoutInterval = 10.0, gScreenGamma = 2.2;
  // The look starts in the family of the platform's theme, "Windows 95".
  gExtendKey = 5, gStackFileVersion = kQdStackFileVersionNewest, gLookAndFeel = 5, gUserLevel = 8;
  gUserModify = gTwelveHourTime = gAllowInterrupts = gAllowInlineInput = true;
  gBlindTyping = gPowerKeys = gNavigationArrows = gTextArrows = true;
  gPointerFocus = gRaiseMenus = gRaisePalettes = gActivatePalettes = true;
  gProportionalThumbs = gDontUseQt = gDontUseQtEffects = gUnderlineLinks = true;
  gSystemFileSelector = gSystemColorSelector = gSystemPrintSelector = true;
  gSelectionMode = 1;
  gHiliteColor = {0, 0, 0x8080};
  gLinkColor = {0, 0, 0xEFBE};
  gLinkHiliteColor = {0xFFFF, 0, 0};
  gLinkVisitedColor = {0x5144, 0x1861, 0x8038};
  gPenPattern = gBrushPattern = 136, gBrush = 108, gEraser = 102, gSpray = 134;
  gGrid = true;
  gGridSize = 4, gMultiSpace = 1, gPolySides = 4, gRoundRadius = 15, gArcAngle = 360;
  gSlices = 16, gPaintCompression = 6, gJpegQuality = 100;
  gRecordRate = 22.05, gRecordChannels = 1, gRecordSampleSize = 8;
  memcpy(gRecordCompression, "raw ", 5);
  memcpy(gRecordInput, "dflt", 5);

  gDefaultStack.reset();
  gSavedDefaultStack.reset();
  QdInputStateReset();

  gMaxWait = 60.0;
  gFocusBorderWidth = 2, gSizeUnit = 8, gSelectionHandleSize = 8, gDuplicateOffset = 32;
  gMinimumStackSize = 32, gScrollbarWidth = 20, gTooltipDisplayTime = 5000;
  gTooltipTextSize = 12;
  gTooltipTextFont = "Helvetica";
  gReadBufferSetting = -1, gImageEditSetting = 8;
}

// The globals hold their defaults from the start, before initialisation runs the reset.
static const bool gDefaultsLoaded = (QdEngineResetGlobals(), true);
