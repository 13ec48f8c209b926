// A stack shown full screen: the view that fits the stack into the display holding it (the
// window covers that display), recomputed when full screen starts or ends and when its mode
// changes; starting or ending it builds the window again.
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/stack_view_geometry.h"
#include "engine/stack/stack_window.h"

namespace {

bool SameTransform(const QdGAffineTransform &a, const QdGAffineTransform &b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

}  // namespace

bool QdStack::isFullscreenInForce() const {
  return (stackFlags & kQdStackStateFullscreen) != 0 ||
         gStackWindowServices->platformHandlesFullscreen();
}

void QdStack::recomputeView() {
  const QdGAffineTransform before = getViewTransform();
  const QdRectangle visible_before = viewVisibleRect, window_before = viewWindowRect;
  const QdViewGeometryInput input = getViewGeometryInput(rect);
  viewFullscreenKnown = input.fullscreen;
  if (input.fullscreen) {
    const QdViewGeometry view = QdStackComputeViewGeometry(input);
    viewWindowRect = view.window;
    viewVisibleRect = view.visible;
    viewFullscreenTransform = view.transform;
  } else {
    viewWindowRect = viewVisibleRect = {0, 0, 0, 0};
  }
  const bool window_changed = !QdRectangleIsEqual(window_before, viewWindowRect);
  if (window_changed) QdStackUpdateTileCacheViewport(this);
  if (!SameTransform(before, getViewTransform()) || !QdRectangleIsEqual(visible_before, viewVisibleRect))
    redrawAll();
  if (window_changed && openCount != 0 && window != 0) gStackWindowServices->syncWindow(this);
}

void QdStack::setViewFullscreen(bool fontsChanged) {
  // A platform that shows stacks full screen by itself keeps it in force either way.
  if (gStackWindowServices->platformHandlesFullscreen()) return;
  if (fontsChanged && openCount != 0) windowNeedsRecreate = true;
  if (window != 0) {
    updateWindow();
  } else {
    recomputeView();
  }
}

void QdStack::setFullscreenMode(uint32_t mode) {
  viewFullscreenMode = mode;
  recomputeView();
}
