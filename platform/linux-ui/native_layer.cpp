// The platform-neutral rules of native layers: when geometry is applied at once and when it is
// held back, and when the view shows.
#include "platform/linux-ui/native_layer.h"

void QdUiNativeLayer::onAttach() {
  attached_ = true;
  doAttach();
}

void QdUiNativeLayer::onDetach() {
  attached_ = false;
  doDetach();
}

void QdUiNativeLayer::applyDeferred() {
  if (!deferred_) return;
  viewport_ = deferred_viewport_;
  doSetViewportGeometry(viewport_);
  rect_ = deferred_rect_;
  doSetGeometry(rect_);
  deferred_ = false;
}

bool QdUiNativeLayer::onPaint(QdGContextRef context) {
  if (can_render_to_context_) applyDeferred();
  return doPaint(context);
}

void QdUiNativeLayer::onGeometryChanged(const QdRectangle &rect) {
  if (deferred_) {
    deferred_rect_ = rect;
    return;
  }
  rect_ = rect;
  doSetGeometry(rect);
}

void QdUiNativeLayer::onViewportGeometryChanged(const QdRectangle &viewport) {
  if (deferred_) {
    deferred_viewport_ = viewport;
    return;
  }
  viewport_ = viewport;
  doSetViewportGeometry(viewport);
}

void QdUiNativeLayer::onTransformChanged() {
  // The stack's transform moved the device position of the same card rectangle.
  doSetGeometry(rect_);
}

void QdUiNativeLayer::onVisibilityChanged(bool visible) {
  const bool was_shown = shouldShowLayer();
  visible_ = visible;
  if (shouldShowLayer() != was_shown) updateVisibility();
}

void QdUiNativeLayer::onToolChanged(uint32_t tool) {
  const bool was_shown = shouldShowLayer();
  interactive_ = tool == kQdUiToolBrowse || tool == kQdUiToolInteractive;
  if (shouldShowLayer() != was_shown) updateVisibility();
  // A hidden view leaves its place to the control's own drawing.
  owner_->redrawIfOpen();
}

void QdUiNativeLayer::onLayerChanged() {
  doRelayer();
}

void QdUiNativeLayer::setCanRenderToContext(bool can) {
  if (can == can_render_to_context_) return;
  can_render_to_context_ = can;
  updateVisibility();
}

void QdUiNativeLayer::updateVisibility() {
  if (shouldShowLayer() || can_render_to_context_) {
    applyDeferred();
  } else if (!deferred_) {
    // Hidden and unable to draw itself: later changes are only remembered until it shows.
    deferred_rect_ = rect_;
    deferred_viewport_ = viewport_;
    deferred_ = true;
  }
  doSetVisible(shouldShowLayer());
}
