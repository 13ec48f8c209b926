// The execution library's workers of global properties that are built so far (the engine
// properties, the server output settings), and the start-up call that
// installs them in the global property table.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

// Installs the workers; called once at start-up, after the script core has started.
void QdExecGlobalPropertiesInitialize();
