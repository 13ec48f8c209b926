// Native layers: a native child view (a movie, a browser view) kept in step with the control
// that shows it. The base holds the rules every platform shares: geometry is held back while
// the layer is hidden and cannot draw itself into a context, and the view shows only while the
// control is visible and the tool lets the user interact with it. The GTK layer puts the view
// into a clipping container inside the stack window and snapshots it with gtk_widget_draw.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

class QdUiNativeLayer;

// What a layer asks of the control that owns it; the engine fills it for each control.
class QdUiNativeLayerOwner {
 public:
  virtual ~QdUiNativeLayerOwner() = default;
  // The GTK container of the owner's stack window that child views go into; null when the
  // stack has no window on a display that shows them.
  virtual void *getLayerHost() = 0;
  // From card coordinates to the window's pixels.
  virtual QdGAffineTransform getDeviceTransform() = 0;
  // Whether the owner's stack shows a card at all.
  virtual bool hasCurrentCard() = 0;
  // The layer of the last control before the owner, in the card's order, that has one.
  virtual QdUiNativeLayer *findLayerBelow() = 0;
  virtual void redrawIfOpen() = 0;
};

constexpr uint32_t kQdUiToolBrowse = 1;
constexpr uint32_t kQdUiToolInteractive = 10;

class QdUiNativeLayer {
 public:
  explicit QdUiNativeLayer(QdUiNativeLayerOwner *owner) : owner_(owner) {}
  virtual ~QdUiNativeLayer() = default;

  void onAttach();
  void onDetach();
  // Draws the view into the context; false when no snapshot could be taken.
  bool onPaint(QdGContextRef context);
  void onGeometryChanged(const QdRectangle &rect);
  void onTransformChanged();
  void onViewportGeometryChanged(const QdRectangle &viewport);
  void onVisibilityChanged(bool visible);
  // `tool` is the effective tool for the owner.
  void onToolChanged(uint32_t tool);
  void onLayerChanged();

  virtual void *getNativeView() const = 0;
  bool getCanRenderToContext() const { return can_render_to_context_; }
  void setCanRenderToContext(bool can);
  bool isAttached() const { return attached_; }
  bool shouldShowLayer() const { return visible_ && interactive_; }
  bool isDeferred() const { return deferred_; }
  const QdRectangle &getRect() const { return rect_; }
  const QdRectangle &getViewport() const { return viewport_; }

 protected:
  virtual void doAttach() = 0;
  virtual void doDetach() = 0;
  virtual bool doPaint(QdGContextRef context) = 0;
  virtual void doSetVisible(bool show) = 0;
  virtual void doSetGeometry(const QdRectangle &rect) = 0;
  virtual void doSetViewportGeometry(const QdRectangle &viewport) = 0;
  virtual void doRelayer() = 0;

  QdUiNativeLayerOwner *getOwner() const { return owner_; }

 private:
  void updateVisibility();
  // Applies the held-back viewport and rect, and stops holding back.
  void applyDeferred();

  QdUiNativeLayerOwner *owner_;
  bool attached_ = false;
  bool visible_ = false;
  bool interactive_ = false;
  bool can_render_to_context_ = true;
  QdRectangle rect_ = {};
  QdRectangle viewport_ = {};
  bool deferred_ = true;
  QdRectangle deferred_rect_ = {};
  QdRectangle deferred_viewport_ = {};
};

// A GTK layer over the view (a GtkWidget, not owned; the layer keeps a reference while it
// holds it); null when the view is none.
QdUiNativeLayer *QdGtkNativeLayerCreate(QdUiNativeLayerOwner *owner, void *view);
