// The images library's start-up. There are no image controls yet, so it installs nothing and
// the pattern images stay at their headless default.
#include "engine/image/image_library.h"

void QdImageLibraryInitialize() {}
