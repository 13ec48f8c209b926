// Native layers on GTK: the view sits in a container of its own (a GtkFixed with its own
// window, so it clips the view to the viewport) inside the stack window's layer host, and a
// snapshot is the view drawn with gtk_widget_draw into a kept image surface.
#include <gtk/gtk.h>

#include <math.h>

#include "platform/linux-ui/native_layer.h"

namespace {

// The device pixels a card rectangle covers, rounded outward.
QdGIntegerRectangle DeviceRectangle(const QdRectangle &rect, const QdGAffineTransform &transform) {
  QdGRectangle r = {{float(rect.x), float(rect.y)}, {float(rect.width), float(rect.height)}};
  return QdGRectangleGetIntegerBound(QdGRectangleApplyAffineTransform(r, transform));
}

void Unparent(GtkWidget *widget) {
  GtkWidget *parent = gtk_widget_get_parent(widget);
  if (parent != nullptr) gtk_container_remove(GTK_CONTAINER(parent), widget);
}

class QdGtkNativeLayer : public QdUiNativeLayer {
 public:
  QdGtkNativeLayer(QdUiNativeLayerOwner *owner, GtkWidget *view)
      : QdUiNativeLayer(owner), view_(view) {
    g_object_ref_sink(view_);
  }
  ~QdGtkNativeLayer() override {
    if (container_ != nullptr) {
      doSetVisible(false);
      Unparent(view_);
      Unparent(container_);
      gtk_widget_destroy(container_);
      g_object_unref(container_);
    }
    dropSnapshot();
    g_object_unref(view_);
  }

  void *getNativeView() const override { return view_; }

 protected:
  void doAttach() override {
    GtkWidget *host = static_cast<GtkWidget *>(getOwner()->getLayerHost());
    // Without a window to go into the view keeps its old parent.
    if (host == nullptr) return;
    if (container_ == nullptr) {
      container_ = gtk_fixed_new();
      g_object_ref_sink(container_);
      gtk_widget_set_has_window(container_, TRUE);
    }
    if (gtk_widget_get_parent(container_) != host) {
      Unparent(container_);
      gtk_fixed_put(GTK_FIXED(host), container_, 0, 0);
    }
    if (gtk_widget_get_parent(view_) != container_) {
      Unparent(view_);
      gtk_fixed_put(GTK_FIXED(container_), view_, 0, 0);
    }
    doSetViewportGeometry(getViewport());
    doSetGeometry(getRect());
    doSetVisible(shouldShowLayer());
  }

  void doDetach() override {
    doSetVisible(false);
    if (container_ != nullptr) Unparent(container_);
  }

  void doSetVisible(bool show) override {
    if (container_ == nullptr) return;
    if (show) {
      gtk_widget_show(view_);
      gtk_widget_show(container_);
    } else {
      gtk_widget_hide(view_);
      gtk_widget_hide(container_);
    }
  }

  void doSetGeometry(const QdRectangle &rect) override {
    applied_rect_ = rect;
    applyGeometry();
  }

  void doSetViewportGeometry(const QdRectangle &viewport) override {
    applied_viewport_ = viewport;
    applyGeometry();
  }

  void doRelayer() override {
    if (!isAttached() || !getOwner()->hasCurrentCard() || container_ == nullptr) return;
    GdkWindow *ours = gtk_widget_get_window(container_);
    if (ours == nullptr) return;
    auto *below = static_cast<QdGtkNativeLayer *>(getOwner()->findLayerBelow());
    GdkWindow *sibling = below != nullptr && below->container_ != nullptr
                             ? gtk_widget_get_window(below->container_)
                             : nullptr;
    if (sibling != nullptr && sibling != ours)
      gdk_window_restack(ours, sibling, TRUE);
    else
      gdk_window_lower(ours);
  }

  bool doPaint(QdGContextRef context) override {
    const int width = getRect().width, height = getRect().height;
    if (width == 0 || height == 0) return false;
    if (snapshot_ == nullptr) {
      snapshot_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      if (cairo_surface_status(snapshot_) != CAIRO_STATUS_SUCCESS) {
        dropSnapshot();
        return false;
      }
    }
    cairo_t *cr = cairo_create(snapshot_);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    gtk_widget_draw(view_, cr);
    cairo_destroy(cr);
    cairo_surface_flush(snapshot_);
    // The view's content is shown opaque, as on screen.
    uint8_t *pixels = cairo_image_surface_get_data(snapshot_);
    const int stride = cairo_image_surface_get_stride(snapshot_);
    for (int y = 0; y < height; ++y) {
      auto *row = reinterpret_cast<uint32_t *>(pixels + size_t(y) * size_t(stride));
      for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(snapshot_);
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, uint32_t(width), uint32_t(height),
                        uint32_t(stride), pixels};
    QdGImageRef image = nullptr;
    if (!QdGImageCreateWithRasterNoCopy(&raster, &image)) return false;
    QdGContextDrawImage(context, image, QdGRectangle{{0, 0}, {float(width), float(height)}}, 0);
    QdGImageRelease(image);
    return true;
  }

 private:
  void dropSnapshot() {
    if (snapshot_ != nullptr) cairo_surface_destroy(snapshot_);
    snapshot_ = nullptr;
  }

  // The container covers the visible part of the rect, and the view sits inside it at the
  // rect's place, so the container clips the view to the viewport.
  void applyGeometry() {
    dropSnapshot();
    if (container_ == nullptr) return;
    GtkWidget *host = gtk_widget_get_parent(container_);
    if (host == nullptr) return;
    const QdGAffineTransform transform = getOwner()->getDeviceTransform();
    const QdGIntegerRectangle visible =
        DeviceRectangle(QdRectangleIntersect(applied_viewport_, applied_rect_), transform);
    const QdGIntegerRectangle whole = DeviceRectangle(applied_rect_, transform);
    gtk_fixed_move(GTK_FIXED(host), container_, visible.x, visible.y);
    gtk_widget_set_size_request(container_, int(visible.width), int(visible.height));
    gtk_fixed_move(GTK_FIXED(container_), view_, whole.x - visible.x, whole.y - visible.y);
    gtk_widget_set_size_request(view_, int(whole.width), int(whole.height));
  }

  GtkWidget *view_;
  GtkWidget *container_ = nullptr;
  cairo_surface_t *snapshot_ = nullptr;
  // The geometry last given to the native views.
  QdRectangle applied_rect_ = {};
  QdRectangle applied_viewport_ = {};
};

}  // namespace

QdUiNativeLayer *QdGtkNativeLayerCreate(QdUiNativeLayerOwner *owner, void *view) {
  if (view == nullptr || !GTK_IS_WIDGET(view)) return nullptr;
  return new QdGtkNativeLayer(owner, GTK_WIDGET(view));
}
