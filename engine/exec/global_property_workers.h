// The execution library's workers of global properties that are built so far (the engine
// properties, the library mapping, the server output settings), and the start-up call that
// installs them in the global property table.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

// Installs the workers; called once at start-up, after the script core has started.
void QdExecGlobalPropertiesInitialize();

// Folders besides the program's own in which library mapping targets may lie (start-up
// configuration); false when memory runs out.
bool QdExecEngineAddLibraryFolder(QdStringRef folder);
void QdExecEngineClearLibraryState();
// The mapped path of a library name, borrowed; null when the name is not mapped.
QdStringRef QdExecEngineGetLibraryMapping(QdNameRef name);

// The server output settings: text encoding (0 windows-1252, 1 macintosh, 2 iso-8859-1,
// 3 utf-8), line endings (0 lf, 1 cr, 2 crlf) and error mode (4: the debugger's).
extern uint32_t gOutputTextEncoding;
extern uint32_t gOutputLineEndings;
extern uint32_t gErrorMode;
