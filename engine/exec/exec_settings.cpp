// The engine settings the execution routines read; see exec_settings.h.
#include "engine/exec/exec_settings.h"

QdLocaleRef gSystemLocale;
bool gTwelveHourTime;
bool gScriptAbortFlag;
