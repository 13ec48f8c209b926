// The browser core's start-up. The program has no browser back end yet, so it installs none.
#include "browser/core/browser_core_library.h"

void QdBrowserCoreLibraryInitialize() {}
