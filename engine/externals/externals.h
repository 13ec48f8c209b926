// The externals interface: native libraries that stacks name in their "externals" property
// add commands and functions to the script language, through the first (C-string) interface
// or the named (variable-object) interface. The public header for library authors is
// include/quaverline/external.h.
#pragma once

#include "engine/externals/external.h"
#include "engine/externals/include/quaverline/external.h"

// Gives stacks their handler tables; the composition root calls it at start-up.
void QdExternalsInitialize();
