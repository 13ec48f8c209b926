// Start-up and shutdown of the graphics library, once per process around all drawing.
#pragma once

extern "C" {

// False only when the default paint could not be made; text then still works or measures 0.
bool QdGInitialize();
void QdGFinalize();

}  // extern "C"
