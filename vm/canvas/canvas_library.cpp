// The canvas library's start-up. The library has no modules yet, so it asks nothing of the
// engine and installs nothing.
#include "vm/canvas/canvas_library.h"

void QdCanvasLibraryInitialize() {}
