// The start-up of the canvas library.
#pragma once

// Installs the services the canvas library asks of the engine; safe to call again.
void QdCanvasLibraryInitialize();

// Whether the canvas module is among the machine's builtin modules (it registers itself before
// the program starts).
bool QdCanvasModuleIsRegistered();

// Reads the canvas module and makes it usable if nothing has needed it yet, which starts its
// value types; false when it cannot be made usable. Engine code that makes canvas values without
// going through the module calls it first.
bool QdCanvasModuleEnsureStarted();
