// The paint settings' default object, which keeps its own values until the library of the
// global properties installs the one that reads them, and the reset of the settings and of the
// tools' shared state.
#include "engine/image/paint/paint_settings.h"

#include "engine/image/image_control.h"
#include "engine/image/paint/editable_rep.h"

namespace {

QdPaintSettings gDefaultPaintSettings;

}  // namespace

QdPaintSettings *gPaintSettings = &gDefaultPaintSettings;

void QdPaintSettings::reset(QdExecContext *) {
  lineSize = 1, polySides = 4, roundRadius = 15, startAngle = 0, arcAngle = 360, slices = 16;
  filled = roundEnds = false;
  dashCount = 0, dashes = nullptr;
  brushColor = {0xFFFF, 0xFFFF, 0xFFFF}, penColor = {0, 0, 0};
  brushPattern = penPattern = nullptr;
}

void QdPaintSettingsReset(QdExecContext *ctx) {
  gPaintLastImage = QdObjectHandle();
  gMagnifyZoom = 8;
  gGrid = false;
  gGridSize = 8;
  gCentered = false;
  gPaintSettings->reset(ctx);
}
