// The headless text drawing, in place until the fields library installs the real one.
#include "engine/render/text_drawing.h"

namespace {

QdTextDrawing gHeadlessTextDrawing;

}  // namespace

QdTextDrawing *gTextDrawing = &gHeadlessTextDrawing;
