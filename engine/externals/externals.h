// The externals interface: native libraries that stacks name in their "externals" property
// add commands and functions to the script language, through the first (C-string) interface
// or the named (variable-object) interface. The public header for library authors is
// include/quaverline/external.h.
#pragma once

#include "engine/externals/external.h"
#include "engine/externals/external_v1.h"
#include "engine/externals/external_v2.h"
#include "engine/externals/handler_table.h"
#include "engine/externals/v2_values.h"

// Gives stacks their handler tables; the composition root calls it at start-up.
void QdExternalsInitialize();
