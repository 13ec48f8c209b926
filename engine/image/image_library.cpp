// The images library's start-up, and the default of the codec settings it declares. There are
// no image controls yet, so the pattern images stay at their headless default.
#include "engine/image/image_library.h"

#include "engine/image/image_settings.h"

namespace {
QdImageCodecSettings gDefaultCodecSettings;
}

QdImageCodecSettings *gImageCodecSettings = &gDefaultCodecSettings;

void QdImageLibraryInitialize() {}
