// The first interface: libraries that export "getXtable" describe their handlers in 40-byte
// rows and exchange every value as a C string, native text or UTF-8 as each row's type letter
// says. The callback table they are handed is built in v1_callbacks.cpp.
#pragma once

#include "engine/externals/external.h"
#include "engine/externals/include/quaverline/external.h"

// The 59-word callback table and the security table, the same for every library.
void **QdExternalV1GetCallbacks();
void **QdExternalV1GetSecurityCallbacks();
