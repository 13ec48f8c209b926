// A stack's view as the window sees it: the window rectangle, visible part and transform that
// the stack's rectangle, scale and full-screen mode give (in full screen the window covers the
// display holding the stack), the window rectangle going to the window at once or at the next
// update, and the window's own reports coming back into the stack's rectangle. Starting or
// ending full screen builds the window again.
#include <algorithm>

#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/stack_view_geometry.h"
#include "engine/stack/stack_window.h"

namespace {

bool SameTransform(const QdGAffineTransform &a, const QdGAffineTransform &b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// Every control on the card, in groups too, whose native layer draws through the view.
class NativeLayerTransformVisitor : public QdObjectVisitor {
 public:
  bool onControl(QdObject *control) override {
    control->updateNativeLayerTransform();
    return true;
  }
};

// The window moved, its size kept, to lie inside the bounds: its right and bottom edges first,
// so that a window larger than the bounds keeps its top left inside them.
QdRectangle MoveInside(QdRectangle window, const QdRectangle &bounds) {
  int32_t x = window.x, y = window.y;
  x = std::min<int32_t>(x, int32_t(bounds.x) + bounds.width - window.width);
  y = std::min<int32_t>(y, int32_t(bounds.y) + bounds.height - window.height);
  x = std::max<int32_t>(x, bounds.x);
  y = std::max<int32_t>(y, bounds.y);
  window.x = int16_t(x);
  window.y = int16_t(y);
  return window;
}

}  // namespace

bool QdStack::isFullscreenInForce() const {
  return (stackFlags & kQdStackStateFullscreen) != 0 ||
         gStackWindowServices->platformHandlesFullscreen();
}

QdRectangle QdStack::recomputeView(bool bound) {
  const QdViewGeometryInput input = getViewGeometryInput(rect);
  const QdViewGeometry view = QdStackComputeViewGeometry(input);
  viewFullscreenKnown = input.fullscreen;
  const bool transform_changed = !SameTransform(view.transform, viewTransform);
  if (transform_changed || !QdRectangleIsEqual(view.visible, viewVisibleRect)) {
    viewTransform = view.transform;
    viewVisibleRect = view.visible;
    redrawAll();
    if (transform_changed && currentCard != nullptr) {
      NativeLayerTransformVisitor visitor;
      currentCard->visit(kQdVisitRecurse, 0, &visitor);
    }
  }
  QdRectangle window_rect = view.window;
  if (bound) {
    QdRectangle bounds;
    uint32_t width, height;
    if (gStackWindowServices->getDisplayRect(window_rect, &bounds)) {
      window_rect = MoveInside(window_rect, bounds);
    } else if (gStackWindowServices->getScreenSize(&width, &height)) {
      window_rect = MoveInside(window_rect, QdRectangle{0, 0, uint16_t(std::min(width, 65535u)),
                                                        uint16_t(std::min(height, 65535u))});
    }
  }
  setViewWindowRect(window_rect);
  return view.adjusted;
}

void QdStack::setViewWindowRect(const QdRectangle &window_rect) {
  if (QdRectangleIsEqual(window_rect, viewWindowRect)) return;
  viewWindowRect = window_rect;
  if (window != 0) {
    if ((QdRedrawIsScreenLocked() || !QdRedrawAreUpdatesEnabled()) && openCount != 0 &&
        getFlag(kQdObjectFlagVisible)) {
      viewWindowRectPending = true;
      QdRedrawRequestUpdate();
    } else {
      redrawAll();
      gStackWindowServices->syncWindow(this);
    }
  }
  QdStackUpdateTileCacheViewport(this);
  if (isFullscreenInForce()) redrawAll();
}

bool QdStack::applyPendingWindowRect() {
  if (!viewWindowRectPending) return false;
  viewWindowRectPending = false;
  if (window == 0) return false;
  gStackWindowServices->syncWindow(this);
  return true;
}

void QdStack::viewFromWindowGeometry(bool sendMove) {
  viewWindowRectPending = false;
  QdRectangle shown;
  if (!gStackWindowServices->getWindowRectangle(this, &shown)) return;
  QdRectangle adjusted = rect;
  if (!QdRectangleIsEqual(shown, viewWindowRect)) {
    const bool size_changed =
        shown.width != viewWindowRect.width || shown.height != viewWindowRect.height;
    viewWindowRect = shown;
    QdStackUpdateTileCacheViewport(this);
    if (isFullscreenInForce()) {
      redrawAll();
      adjusted = recomputeView(false);
    } else {
      adjusted = QdRectangleTransformToNearest(shown, QdGAffineTransformInvert(viewTransform));
      // A pure move keeps the size exactly, whatever rounding the scale brings.
      if (!size_changed) {
        adjusted.width = rect.width;
        adjusted.height = rect.height;
      }
      viewVisibleRect = QdRectangle{0, 0, adjusted.width, adjusted.height};
    }
  }
  syncFromView(adjusted, sendMove);
}

void QdStack::setScaleFactor(double scale) {
  // A NaN is never equal, so it is always stored.
  if (scale == scaleFactor) return;
  scaleFactor = scale;
  recomputeView(true);
  rebuildWindowShape();
}

void QdStack::setViewFullscreen(bool fontsChanged) {
  // A platform that shows stacks full screen by itself keeps it in force either way.
  if (gStackWindowServices->platformHandlesFullscreen()) return;
  if (fontsChanged && openCount != 0) windowNeedsRecreate = true;
  if (window != 0) {
    updateWindow();
  } else {
    recomputeView(false);
  }
}

void QdStack::setFullscreenMode(uint32_t mode) {
  viewFullscreenMode = mode;
  recomputeView(false);
}
