// The widget library's start-up. The library has no modules yet and the engine hosts no
// widgets, so it installs nothing.
#include "vm/widget/widget_library.h"

void QdWidgetLibraryInitialize() {}
