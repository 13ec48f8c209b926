// The start-up of the canvas library.
#pragma once

// Installs the services the canvas library asks of the engine; safe to call again.
void QdCanvasLibraryInitialize();

// Whether the canvas module is among the machine's builtin modules (it registers itself before
// the program starts).
bool QdCanvasModuleIsRegistered();
