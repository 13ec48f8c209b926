// The fields and text library's start-up. There are no fields yet, so it installs nothing and
// the services fields give stay at their headless defaults.
#include "engine/text/text_library.h"

void QdTextLibraryInitialize() {}
