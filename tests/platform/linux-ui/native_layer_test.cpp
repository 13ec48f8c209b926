// Native layers: geometry is held back until the layer first shows or paints, a hidden layer
// that cannot draw itself only remembers geometry, and the pointer tool hides the view and
// redraws the control. On a private Xvfb the GTK layer places its view in the stack window,
// clips it to the viewport and snapshots it.
// gtest and the platform first: X11's headers define macros (None, Bool) their names meet.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux-system/gstreamer_player.h"
#include "platform/linux-system/linux_system.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/support/media_files.h"
#include "tests/support/device_pump.h"
#include "tests/support/xvfb.h"
// clang-format off
#include <gtk/gtk.h>
// clang-format on

namespace {

// A layer made visible under this tool is not shown, unlike under kQdUiToolBrowse or
// kQdUiToolInteractive.
constexpr uint32_t kPointerTool = 2;
// Starts at the least 16-bit coordinate and ends at -32768 + 65535 = 32767, so as a viewport it
// cuts nothing off the rects used here.
constexpr QdRectangle kEverywhere = {-32768, -32768, 65535, 65535};

std::string Text(const QdRectangle &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// The control's side of a layer. The recording tests leave the host null, the GTK fixture sets it
// before a layer is created, and redraws counts the redraw requests.
class Owner : public QdUiNativeLayerOwner {
 public:
  void *getLayerHost() override { return host; }
  QdGAffineTransform getDeviceTransform() override { return transform; }
  bool hasCurrentCard() override { return true; }
  QdUiNativeLayer *findLayerBelow() override { return nullptr; }
  void redrawIfOpen() override { ++redraws; }

  void *host = nullptr;
  QdGAffineTransform transform = QdGAffineTransformMakeIdentity();
  int redraws = 0;
};

// Writes down what the base asks of the platform.
class RecordingLayer : public QdUiNativeLayer {
 public:
  using QdUiNativeLayer::QdUiNativeLayer;
  void *getNativeView() const override { return nullptr; }
  std::vector<std::string> calls;

 protected:
  void doAttach() override { calls.push_back("attach"); }
  void doDetach() override { calls.push_back("detach"); }
  // Answers true so that a test can see onPaint pass the result on. The context is not touched,
  // which lets a test paint with null.
  bool doPaint(QdGContextRef) override {
    calls.push_back("paint");
    return true;
  }
  void doSetVisible(bool show) override { calls.push_back(show ? "show" : "hide"); }
  void doSetGeometry(const QdRectangle &rect) override { calls.push_back("rect " + Text(rect)); }
  void doSetViewportGeometry(const QdRectangle &viewport) override {
    calls.push_back("viewport " + Text(viewport));
  }
  void doRelayer() override { calls.push_back("relayer"); }
};

using Calls = std::vector<std::string>;

// Meets the conditions for showing one at a time (attached, visible, a tool) and checks after
// which of them the held-back geometry comes out.
TEST(NativeLayer, GeometryIsDeferredUntilTheLayerFirstShows) {
  Owner owner;
  RecordingLayer layer(&owner);
  EXPECT_TRUE(layer.isDeferred());
  // Both rectangles arrive before the attach and record no call; the layer keeps them for its
  // first show.
  layer.onGeometryChanged({10, 20, 30, 40});
  layer.onViewportGeometryChanged({0, 0, 100, 100});
  layer.onAttach();
  layer.onVisibilityChanged(true);
  // Visible but under no tool yet: not shown, and nothing applied.
  EXPECT_EQ(layer.calls, (Calls{"attach"}));
  // The tool is the last condition. The viewport is applied before the rect and both before the
  // show, so the view already has its place when it appears.
  layer.onToolChanged(kQdUiToolBrowse);
  EXPECT_EQ(layer.calls, (Calls{"attach", "viewport 0,0,100,100", "rect 10,20,30,40", "show"}));
  EXPECT_EQ(Text(layer.getRect()), "10,20,30,40");
  // Shown: later changes apply at once.
  layer.calls.clear();
  // Only the rect changed, so the viewport is not sent a second time.
  layer.onGeometryChanged({1, 2, 3, 4});
  EXPECT_EQ(layer.calls, (Calls{"rect 1,2,3,4"}));
}

TEST(NativeLayer, PaintingAppliesHeldBackGeometryFirst) {
  Owner owner;
  RecordingLayer layer(&owner);
  // No viewport is given, so the paint below sends the zero one along with this rect. The layer is
  // neither attached nor visible: a paint alone ends the deferral.
  layer.onGeometryChanged({5, 5, 20, 20});
  EXPECT_TRUE(layer.onPaint(nullptr));
  EXPECT_EQ(layer.calls, (Calls{"viewport 0,0,0,0", "rect 5,5,20,20", "paint"}));
  EXPECT_FALSE(layer.isDeferred());
}

TEST(NativeLayer, ThePointerToolHidesTheViewAndRedrawsTheControl) {
  Owner owner;
  RecordingLayer layer(&owner);
  layer.onVisibilityChanged(true);
  layer.onToolChanged(kQdUiToolInteractive);
  EXPECT_TRUE(layer.shouldShowLayer());
  layer.calls.clear();
  // The earlier steps may have asked for redraws as well, so the count is taken here and one more
  // is expected from the tool change alone.
  const int redraws = owner.redraws;
  layer.onToolChanged(kPointerTool);
  EXPECT_FALSE(layer.shouldShowLayer());
  EXPECT_EQ(layer.calls, (Calls{"hide"}));
  EXPECT_EQ(owner.redraws, redraws + 1);
  // It can still draw itself into a context, so geometry keeps applying.
  layer.calls.clear();
  layer.onGeometryChanged({0, 0, 8, 8});
  EXPECT_EQ(layer.calls, (Calls{"rect 0,0,8,8"}));
}

// The layer is shown once first, which ends the initial deferral. What holds the geometry back
// afterwards is being hidden while unable to render into a context.
TEST(NativeLayer, AHiddenLayerThatCannotPaintOnlyRemembersGeometryUntilShown) {
  Owner owner;
  RecordingLayer layer(&owner);
  layer.onVisibilityChanged(true);
  layer.onToolChanged(kQdUiToolBrowse);
  layer.onVisibilityChanged(false);
  layer.setCanRenderToContext(false);
  layer.calls.clear();
  layer.onGeometryChanged({7, 7, 7, 7});
  layer.onViewportGeometryChanged(kEverywhere);
  EXPECT_TRUE(layer.calls.empty());
  // Becoming visible again sends both remembered rectangles in the same order as a first show, the
  // viewport first.
  layer.onVisibilityChanged(true);
  EXPECT_EQ(layer.calls, (Calls{"viewport " + Text(kEverywhere), "rect 7,7,7,7", "show"}));
}

// Gives each test a 200 x 150 window, its layer host in owner_, and a drawing area that paints
// itself blue, so a snapshot has a known colour.
class GtkNativeLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    device_ = QdGtkScreenCreate();
    if (device_ == nullptr) GTEST_SKIP() << "GTK could not open the display";
    QdUiWindowConfig config;
    config.x = 40;
    config.y = 40;
    config.width = 200;
    config.height = 150;
    window_ = device_->createWindow(config);
    device_->showWindow(window_, false);
    owner_.host = device_->getWindowLayerHost(window_);
    view_ = gtk_drawing_area_new();
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    // Returning TRUE stops other draw handlers from painting over the blue.
    g_signal_connect(view_, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *cr, gpointer) {
                       cairo_set_source_rgb(cr, 0, 0, 1);
                       cairo_paint(cr);
                       return TRUE;
                     }),
                     nullptr);
  }
  void TearDown() override {
    // TearDown also runs after SetUp has skipped, when there may be no device.
    if (device_ == nullptr) return;
    device_->destroyWindow(window_);
    device_->close();
  }

  void Pump(double seconds) { QdTestPumpDevice(device_.get(), seconds); }

  // Where the view sits in the stack window, and its size.
  QdGIntegerRectangle Placement(GtkWidget *widget) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0, y = 0;
    // The allocation's own position is relative to a parent's window, so the view's origin is
    // translated to the toplevel instead.
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), 0, 0, &x, &y);
    return {x, y, uint32_t(allocation.width), uint32_t(allocation.height)};
  }

  std::unique_ptr<QdUiDisplayDevice> device_;
  uint32_t window_ = 0;
  Owner owner_;
  GtkWidget *view_ = nullptr;
};

TEST_F(GtkNativeLayerTest, TheViewIsPlacedClippedHiddenAndSnapshotted) {
  ASSERT_NE(owner_.host, nullptr);
  std::unique_ptr<QdUiNativeLayer> layer(QdGtkNativeLayerCreate(&owner_, view_));
  ASSERT_NE(layer, nullptr);
  layer->onGeometryChanged({30, 20, 60, 40});
  layer->onViewportGeometryChanged(kEverywhere);
  layer->onAttach();
  layer->onVisibilityChanged(true);
  layer->onToolChanged(kQdUiToolBrowse);
  // GTK allocates sizes from its main loop, so the placement can be read only after the loop has
  // run.
  Pump(0.3);
  ASSERT_TRUE(gtk_widget_get_visible(view_));
  // The layer puts a container of its own between the view and the host; that container does the
  // clipping.
  GtkWidget *container = gtk_widget_get_parent(view_);
  EXPECT_EQ(gtk_widget_get_parent(container), owner_.host);
  QdGIntegerRectangle placed = Placement(view_);
  EXPECT_EQ(placed.x, 30);
  EXPECT_EQ(placed.y, 20);
  EXPECT_EQ(placed.width, 60u);
  EXPECT_EQ(placed.height, 40u);

  // The snapshot is the view's own drawing, opaque.
  QdGContextRef context = nullptr;
  ASSERT_TRUE(QdGContextCreate(60, 40, true, &context));
  EXPECT_TRUE(layer->onPaint(context));
  const auto *pixels = static_cast<const uint32_t *>(QdGContextGetPixelPtr(context));
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  // The stride is in bytes, so a quarter of it is the pixels in a row. Row 39, column 59 is the
  // last pixel of the 60 x 40 snapshot, which shows that the drawing reaches the far corner.
  EXPECT_EQ(pixels[(QdGContextGetStride(context) / 4) * 39 + 59], 0xFF0000FFu);
  QdGContextRelease(context);

  // A viewport that misses the rect leaves an empty container.
  layer->onViewportGeometryChanged({150, 100, 20, 20});
  Pump(0.2);
  GtkAllocation clip;
  gtk_widget_get_allocation(container, &clip);
  // GTK raises an allocation to at least 1 x 1, so an empty container may still report an area of
  // 1.
  EXPECT_LE(clip.width * clip.height, 1);

  layer->onToolChanged(kPointerTool);
  EXPECT_FALSE(gtk_widget_get_visible(view_));
  layer->onDetach();
  EXPECT_EQ(gtk_widget_get_parent(container), nullptr);
}

// A player's view is a gtksink widget; in a native layer it shows the movie's frame.
TEST_F(GtkNativeLayerTest, APlayersViewShowsTheMovieInItsLayer) {
  QdGstPlayerOptions options;
  // Sound goes to a sink that discards it, so the test needs no audio device.
  options.audio_sink = "fakesink";
  QdPlatformPlayer *player = nullptr;
  if (!QdGstPlayerCreate(options, &player)) GTEST_SKIP() << "GStreamer has no playbin";
  // The process id keeps test runs that go on at the same time from writing the same file.
  const std::string path = ::testing::TempDir() + "layer" + std::to_string(getpid()) + ".avi";
  // The player is loaded only if the movie was written. A skip leaves the test at once, so the
  // player and the file are cleaned up here.
  if (!QdTestWriteBarsMovie(path) || !QdPlatformPlayerLoad(player, owner_.host)) {
    QdPlatformPlayerRelease(player);
    unlink(path.c_str());
    GTEST_SKIP() << "no movie or no gtksink";
  }
  void *view = QdPlatformPlayerGetNativeView(player);
  ASSERT_TRUE(view != nullptr && GTK_IS_WIDGET(view));
  QdPlatformPlayerSetProperty(player, kQdPlatformPlayerPropertyFilename, 0, path.c_str());
  std::unique_ptr<QdUiNativeLayer> layer(QdGtkNativeLayerCreate(&owner_, view));
  layer->onGeometryChanged({0, 0, 64, 48});
  layer->onViewportGeometryChanged(kEverywhere);
  layer->onAttach();
  layer->onVisibilityChanged(true);
  layer->onToolChanged(kQdUiToolBrowse);
  Pump(0.5);
  QdGContextRef context = nullptr;
  ASSERT_TRUE(QdGContextCreate(64, 48, true, &context));
  EXPECT_TRUE(layer->onPaint(context));
  // The first bar, top left, is light grey.
  const uint32_t pixel = static_cast<const uint32_t *>(
      QdGContextGetPixelPtr(context))[(QdGContextGetStride(context) / 4) * 2 + 2];
  EXPECT_GT(pixel & 0xFF, 150u);
  EXPECT_GT((pixel >> 8) & 0xFF, 150u);
  QdGContextRelease(context);
  // The layer was built on the player's view, so it goes before the player does.
  layer.reset();
  QdPlatformPlayerRelease(player);
  unlink(path.c_str());
}

}  // namespace
