// The execution library's workers of global properties that are built so far (the engine
// properties, the server output settings), and the start-up call that
// installs them in the global property table.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

// Installs the workers; called once at start-up, after the script core has started.
void QdExecGlobalPropertiesInitialize();

// The server output settings: text encoding (0 windows-1252, 1 macintosh, 2 iso-8859-1,
// 3 utf-8), line endings (0 lf, 1 cr, 2 crlf) and error mode (4: the debugger's).
extern uint32_t gOutputTextEncoding;
extern uint32_t gOutputLineEndings;
extern uint32_t gErrorMode;
