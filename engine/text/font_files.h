// The font files this process uses: starting and stopping to use one, which registers it with
// the display's private fonts and makes every font and open stack resolve its faces again.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

// Starts using a font file (an absolute path): a file already in use succeeds at once;
// otherwise the display registers it and it joins the list of files in use, newest first.
// Registering for every program is not offered on this system and answers false.
bool QdFontLoadFontFile(QdStringRef path, bool globally);
// Stops using a font file; a file that is not in use succeeds and changes nothing.
bool QdFontUnloadFontFile(QdStringRef path);
// Whether the file (an absolute path) is in use, its path spelled exactly as it was started.
bool QdFontIsFontFileInUse(QdStringRef path);
// The paths of the files in use, newest first: a new array (QdMemoryDeallocate) of retained
// strings.
bool QdFontListLoadedFontFiles(uint32_t *r_count, QdStringRef **r_paths);
// At shutdown: stops using every file still listed. A file the display will not let go of is
// dropped from the list all the same, so the list always empties.
void QdFontFinalize();
// The display calls that register and let go of a file; null restores the display's own.
using QdFontFileCall = bool (*)(QdStringRef path, bool globally);
void QdFontFilesSetDisplayCalls(QdFontFileCall load, QdFontFileCall unload);
