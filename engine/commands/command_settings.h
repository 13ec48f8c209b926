// The settings behind the global properties that only the commands read: the paint tools'
// shapes and patterns, the link colours, sound recording, the keyboard and the look's old
// switches kept so that old scripts still run. They hold their defaults from the start;
// QdCommandSettingsReset puts them back.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

// Keyboard and typing (times in milliseconds); dragDelta is the objects' gDragDelta.
extern uint32_t gTypingRate, gExtendKey, gQtIdleRate;
extern bool gAllowInterrupts, gAllowInlineInput, gBlindTyping, gPowerKeys, gTextArrows;
extern bool gPointerFocus, gActivatePalettes;
// gRaiseMenus is the controls library's, which reads it when a menu opens.
extern bool gDontUseQt, gDontUseQtEffects;
// Stacks and their users.
extern uint32_t gStackFileVersion, gUserLevel;
extern bool gUserModify;
extern double gScreenGamma;
// Colours of the selection and of links.
extern QdColor gHiliteColor, gLinkColor, gLinkHiliteColor, gLinkVisitedColor;
extern bool gUnderlineLinks;
// The paint tools.
extern uint32_t gPenPattern, gBrushPattern, gBrush, gEraser, gSpray;
extern uint32_t gMultiSpace, gPolySides, gRoundRadius, gArcAngle, gSlices;
extern uint32_t gPaintCompression, gJpegQuality;
// Sound recording.
extern double gRecordRate;  // kHz
extern uint32_t gRecordChannels, gRecordSampleSize;
extern char gRecordCompression[5], gRecordInput[5];

// Gives every setting above its default (start-up, tests).
void QdCommandSettingsReset();
