// Drag and drop of the display services (see ui_drag.h).
#include "engine/app/ui_drag.h"

#include "engine/app/ui_screen.h"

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

// Image controls are not part of this engine yet, so a drag shows the desktop's own image.
uint32_t DoDragDrop(uint32_t window, uint32_t allowedActions, uint32_t image, QdPoint imageOffset) {
  if (gDragScreen == nullptr) return kQdUiDragActionNone;
  return gDragScreen->getDevice()->doDragDrop(window, allowedActions, nullptr, imageOffset.x,
                                              imageOffset.y);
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
