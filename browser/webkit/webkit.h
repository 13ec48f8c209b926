// The WebKitGTK back end of the browser library: a shared object the library's "CEF" factory
// row opens on first use. What other code may use: the entry point the row looks up, and the
// conversion of the web engine's values, for the fuzz target.
#pragma once

#include "browser/core/core.h"
#include "browser/webkit/webkit_values.h"

extern "C" __attribute__((visibility("default"))) bool QdWebKitBrowserFactoryCreate(
    QdBrowserFactoryRef *r_factory);
