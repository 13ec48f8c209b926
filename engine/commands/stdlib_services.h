// The engine's answers to the extension language's standard library: disk access follows the
// engine's secure mode, and quitting sets the engine's quit flag so its shutdown runs.
#pragma once

// Installs the engine's services in place of the library's defaults (the composition root
// calls it).
void QdStdlibServicesInstall();
