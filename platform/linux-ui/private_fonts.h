// Font files this process uses besides the installed ones. Each is registered with
// fontconfig's application fonts, which GTK's own text (dialogs, menus) sees, and with the
// graphics library's private collection, which the engine's text sees. Only this process sees
// them: registering a file for every program is not offered here.
#pragma once

#include "foundation/foundation.h"

// False for a missing file, one that holds no face fontconfig can read, or globally.
bool QdUiFontFileLoad(QdStringRef path, bool globally);
// A file that is not loaded unloads at once; false globally.
bool QdUiFontFileUnload(QdStringRef path, bool globally);
