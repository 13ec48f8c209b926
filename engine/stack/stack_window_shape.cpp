// The shape of a stack's window, made from the image its windowShape names: drawn at the
// window's device size, kept with the stack, and given to the window by the display services.
#include "engine/render/render.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/stack_window.h"
#include "platform/linux-ui/linux_ui.h"

void QdStack::freeWindowShape() {
  QdUiWindowShapeDestroy(windowShape);
  windowShape = nullptr;
}

bool QdStack::loadWindowShape() {
  freeWindowShape();
  if (windowShapeId == 0) return false;
  QdObject *image = gPatternImages->resolveImageById(this, windowShapeId);
  if (image == nullptr) return false;
  const double scale = double(view != nullptr ? view->deviceScale : 1) * scaleFactor;
  const double width = image->rect.width * scale, height = image->rect.height * scale;
  if (!(width >= 1 && height >= 1 && width <= 65535 && height <= 65535)) return false;
  QdGRaster bitmap;
  if (!gPatternImages->lockBitmapAtSize(image, uint32_t(width), uint32_t(height), &bitmap))
    return false;
  windowShape = QdUiWindowShapeCreateFromBitmap(bitmap);
  gPatternImages->unlockBitmap(image, &bitmap);
  return windowShape != nullptr;
}

void QdStack::rebuildWindowShape() {
  if (windowShapeId == 0) return;
  loadWindowShape();
  if (window != 0) gStackWindowServices->applyWindowShape(this);
  redrawAll();
}
