// The settings only the commands read, and their defaults.
#include "engine/commands/command_settings.h"

#include <string.h>

#include "engine/controls/controls.h"
#include "engine/stack/stack.h"

// Defines the command settings and fills them with one function, which runs while static objects
// are initialized and can be called again to put the defaults back. The same function also sets
// gDragDelta, gTextArrows and gRaiseMenus, which are not defined here, so a reset reaches beyond
// the variables listed below.
uint32_t gTypingRate, gExtendKey, gQtIdleRate;
bool gAllowInterrupts, gAllowInlineInput, gBlindTyping, gPowerKeys;
bool gPointerFocus, gActivatePalettes;
bool gDontUseQt, gDontUseQtEffects;
uint32_t gStackFileVersion, gUserLevel;
bool gUserModify;
double gScreenGamma;
QdColor gHiliteColor, gLinkColor, gLinkHiliteColor, gLinkVisitedColor;
bool gUnderlineLinks;
uint32_t gPenPattern, gBrushPattern, gBrush, gEraser, gSpray;
uint32_t gMultiSpace, gPolySides, gRoundRadius, gArcAngle, gSlices;
uint32_t gPaintCompression, gJpegQuality;
double gRecordRate;
uint32_t gRecordChannels, gRecordSampleSize;
char gRecordCompression[5], gRecordInput[5];

void QdCommandSettingsReset() {
  gTypingRate = 100, gDragDelta = 4, gExtendKey = 5, gQtIdleRate = 50;
  gAllowInterrupts = gAllowInlineInput = gBlindTyping = gPowerKeys = gTextArrows = true;
  gPointerFocus = gRaiseMenus = gActivatePalettes = true;
  gDontUseQt = gDontUseQtEffects = true;
  gStackFileVersion = kQdStackFileVersionNewest, gUserLevel = 8;
  gUserModify = true;
  gScreenGamma = 2.2;
  // Colour channels have 16 bits: cut to the high byte, 0x8080 is 128 and 0xEFBE is 239.
  gHiliteColor = {0, 0, 0x8080};
  gLinkColor = {0, 0, 0xEFBE};
  gLinkHiliteColor = {0xFFFF, 0, 0};
  gLinkVisitedColor = {0x5144, 0x1861, 0x8038};
  gUnderlineLinks = true;
  gPenPattern = gBrushPattern = 136, gBrush = 108, gEraser = 102, gSpray = 134;
  gMultiSpace = 1, gPolySides = 4, gRoundRadius = 15, gArcAngle = 360, gSlices = 16;
  gPaintCompression = 6, gJpegQuality = 100;
  gRecordRate = 22.05, gRecordChannels = 1, gRecordSampleSize = 8;
  // Five bytes are copied, four characters and the closing zero, which fill the array exactly.
  memcpy(gRecordCompression, "raw ", 5);
  memcpy(gRecordInput, "dflt", 5);
}

// The settings hold their defaults from the start.
static const bool gDefaultsLoaded = (QdCommandSettingsReset(), true);
