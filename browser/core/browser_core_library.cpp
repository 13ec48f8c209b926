// The browser core's start-up. The web-engine back end is a factory row that opens its shared
// object on first use, so there is nothing to install ahead of it.
#include "browser/core/browser_core_library.h"

void QdBrowserCoreLibraryInitialize() {}
