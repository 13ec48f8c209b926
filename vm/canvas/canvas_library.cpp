// The canvas library's start-up. Its module starts itself when the machine makes it usable, and
// the services it asks of the libraries above (image representations, paths) are theirs to
// install, so there is nothing to install here.
#include "vm/canvas/canvas_library.h"

void QdCanvasLibraryInitialize() {}
