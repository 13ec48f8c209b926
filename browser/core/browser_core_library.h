// The start-up of the browser library's core.
#pragma once

// Installs the browser back ends the program has; safe to call again.
void QdBrowserCoreLibraryInitialize();
