// The images library's start-up: the image record class, the services it gives the libraries
// below it, and the default of the codec settings it declares.
#include "engine/image/image_library.h"

#include "engine/image/image_control.h"
#include "engine/image/image_rep.h"
#include "engine/image/image_settings.h"
#include "engine/image/paint/paint_shapes.h"

namespace {
QdImageCodecSettings gDefaultCodecSettings;
}

QdImageCodecSettings *gImageCodecSettings = &gDefaultCodecSettings;

void QdImageLibraryInitialize() {
  QdImageRegisterRecordClass();
  QdImageInstallServices();
  QdImageInstallCursorMaker();
}
