// The engine settings the execution routines read: the system locale of case changes and
// collation, the "twelvehourtime" setting, and the flag a runaway routine raises to abort the
// running script. The engine's start-up and its global reset give them their values.
#pragma once

#include "foundation/foundation.h"

extern QdLocaleRef gSystemLocale;
extern bool gTwelveHourTime;
extern bool gScriptAbortFlag;
