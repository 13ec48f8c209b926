// Drag and drop of the display services (see ui_drag.h).
#include "engine/app/ui_drag.h"

#include "engine/app/ui_screen.h"
#include "engine/render/render.h"

namespace {

// The dispatcher's side of a drop target; the drag's modifier keys stand in the engine's
// modifier word while the dispatcher runs.
class DispatchDragSink : public QdUiDragSink {
 public:
  void dragEnter(uint32_t window) override {
    if (gDispatch != nullptr) gDispatch->dragEnter(window);
  }
  uint32_t dragMove(uint32_t window, int32_t x, int32_t y) override {
    return gDispatch != nullptr ? gDispatch->dragMove(window, x, y) : kQdUiDragActionNone;
  }
  void dragLeave(uint32_t window) override {
    if (gDispatch != nullptr) gDispatch->dragLeave(window);
  }
  uint32_t dragDrop(uint32_t window) override {
    return gDispatch != nullptr ? gDispatch->drop(window) : kQdUiDragActionNone;
  }
  uint32_t getModifiers() override { return gModifierState; }
  void setModifiers(uint32_t modifiers) override { gModifierState = modifiers; }
};

DispatchDragSink gDragSink;
QdUiScreen *gDragScreen = nullptr;

// The drag shows the image the id names as the drag's source sees it, at the image's size;
// without one (or when it cannot be drawn) the desktop shows its own.
uint32_t DoDragDrop(uint32_t window, uint32_t allowedActions, uint32_t image, QdPoint imageOffset) {
  if (gDragScreen == nullptr) return kQdUiDragActionNone;
  QdObject *source = gDragSource.get();
  QdObject *picture =
      image != 0 && source != nullptr ? gPatternImages->resolveImageById(source, image) : nullptr;
  QdGRaster raster;
  const bool locked =
      picture != nullptr && picture->rect.width != 0 && picture->rect.height != 0 &&
      gPatternImages->lockBitmapAtSize(picture, picture->rect.width, picture->rect.height, &raster);
  QdObjectHandle held(picture);
  const uint32_t action = gDragScreen->getDevice()->doDragDrop(
      window, allowedActions, locked ? &raster : nullptr, imageOffset.x, imageOffset.y);
  // The drag runs the event loop, in which a script may have deleted the image.
  if (locked && held.isValid()) gPatternImages->unlockBitmap(picture, &raster);
  return action;
}

}  // namespace

void QdUiScreenInstallDrag(QdUiScreen *screen) {
  gDragScreen = screen;
  screen->getDevice()->setDragTarget(
      &gDragSink, dynamic_cast<QdRawClipboardBase *>(gDragBoard->getRawClipboard()));
  gDoDragDrop = DoDragDrop;
}

void QdUiScreenRemoveDrag(QdUiScreen *screen) {
  if (gDragScreen != screen) return;
  screen->getDevice()->setDragTarget(nullptr, nullptr);
  gDragScreen = nullptr;
  gDoDragDrop = nullptr;
}
