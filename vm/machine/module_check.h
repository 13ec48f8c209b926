// The check that reading runs over a module's records: every index a record holds into another
// array of the module must name an element of it.
#pragma once

#include "vm/machine/module.h"

// True when every index is in range, type records refer only to records before them, handler
// definitions name handler types, and the optional name arrays have one name per element.
bool QdScriptModuleHasValidIndices(const QdScriptModule *module);
