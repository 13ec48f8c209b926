// The GTK device on a private Xvfb: a window shows its backing pixels (read back from the
// root window), dialogs are transient and modal, a key sent through XTest reaches the event
// procedure, and a shape lets the root show through. Skipped when no X server can start.
// gtest and the platform first: X11's headers define macros (None, Bool) their names meet.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "platform/linux-ui/linux_ui.h"
#include "tests/support/screen_pixel.h"
#include "tests/support/device_pump.h"
#include "tests/support/xvfb.h"
// clang-format off
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

class KeySink : public QdUiInputSink {
 public:
  std::vector<std::string> calls;
  bool keyDown(uint32_t, const std::u16string &text, uint32_t code) override {
    calls.push_back("keyDown " + std::string(text.begin(), text.end()) + " " +
                    std::to_string(code));
    return true;
  }
  void keyUp(uint32_t, const std::u16string &text, uint32_t code) override {
    calls.push_back("keyUp " + std::string(text.begin(), text.end()) + " " + std::to_string(code));
  }
};

class GtkScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    device_ = QdGtkScreenCreate();
    if (device_ == nullptr) GTEST_SKIP() << "GTK could not open the display";
    device_->setEventHandler([this](const QdUiEvent &event) { procedure_.handle(event, true); });
  }
  void TearDown() override {
    if (device_ != nullptr) device_->close();
  }

  // Runs the device's wait for a while, as the engine's wait would.
  void Pump(double seconds) { QdTestPumpDevice(device_.get(), seconds); }

  uint32_t RedWindow(int32_t x, int32_t y, const QdUiWindowConfig *base = nullptr) {
    QdUiWindowConfig config = base != nullptr ? *base : QdUiWindowConfig();
    config.x = x;
    config.y = y;
    config.width = 400;
    config.height = 300;
    config.traits.decorated = true;
    const uint32_t window = device_->createWindow(config);
    QdGRaster raster;
    EXPECT_TRUE(device_->getWindowRaster(window, &raster));
    for (uint32_t row = 0; row < raster.height; ++row) {
      auto *pixels =
          reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(raster.pixels) + row * raster.stride);
      for (uint32_t column = 0; column < raster.width; ++column) pixels[column] = 0xFFFF0000;
    }
    device_->presentWindow(window, QdGIntegerRectangle{0, 0, 400, 300});
    device_->showWindow(window, true);
    Pump(0.5);
    return window;
  }

  static Display *XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

  // The visible toplevel whose origin is the point.
  static GdkWindow *ToplevelAt(int x, int y) {
    GList *list = gdk_screen_get_toplevel_windows(gdk_screen_get_default());
    GdkWindow *found = nullptr;
    for (GList *l = list; l != nullptr; l = l->next) {
      GdkWindow *w = GDK_WINDOW(l->data);
      if (!gdk_window_is_visible(w)) continue;
      gint wx, wy;
      gdk_window_get_origin(w, &wx, &wy);
      if (wx == x && wy == y) found = w;
    }
    g_list_free(list);
    return found;
  }

  std::unique_ptr<QdUiDisplayDevice> device_;
  KeySink sink_;
  QdUiEventProcedure procedure_{&sink_};
};

TEST_F(GtkScreenTest, WindowShowsItsBackingPixels) {
  const uint32_t window = RedWindow(40, 40);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(window, &x, &y, &width, &height));
  EXPECT_EQ(width, 400u);
  EXPECT_EQ(height, 300u);
  EXPECT_EQ(QdTestScreenPixel(x + 10, y + 10), 0xFF0000u);
  std::vector<QdUiDisplay> displays;
  ASSERT_TRUE(device_->listDisplays(&displays));
  EXPECT_TRUE(displays[0].primary);
  EXPECT_EQ(displays[0].width, 1280);
}

TEST_F(GtkScreenTest, DialogIsTransientAndModal) {
  const uint32_t owner = RedWindow(10, 10);
  QdUiWindowConfig dialog;
  dialog.traits.modal = true;
  dialog.traits.hint = kQdUiHintDialog;
  dialog.transient_for = owner;
  RedWindow(100, 100, &dialog);
  GdkWindow *gdk_dialog = ToplevelAt(100, 100);
  GdkWindow *gdk_owner = ToplevelAt(10, 10);
  ASSERT_NE(gdk_dialog, nullptr);
  ASSERT_NE(gdk_owner, nullptr);
  ::Window parent = 0;
  ASSERT_TRUE(XGetTransientForHint(XDisplay(), GDK_WINDOW_XID(gdk_dialog), &parent));
  EXPECT_EQ(parent, GDK_WINDOW_XID(gdk_owner));
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char *data = nullptr;
  const Atom state = XInternAtom(XDisplay(), "_NET_WM_STATE", False);
  const Atom modal = XInternAtom(XDisplay(), "_NET_WM_STATE_MODAL", False);
  bool is_modal = false;
  if (XGetWindowProperty(XDisplay(), GDK_WINDOW_XID(gdk_dialog), state, 0, 64, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    for (unsigned long i = 0; i < count; ++i)
      if (reinterpret_cast<Atom *>(data)[i] == modal) is_modal = true;
    XFree(data);
  }
  EXPECT_TRUE(is_modal);
}

TEST_F(GtkScreenTest, XTestKeyPressReachesTheProcedure) {
  RedWindow(60, 60);
  GdkWindow *target = ToplevelAt(60, 60);
  ASSERT_NE(target, nullptr);
  Display *display = XDisplay();
  // No window manager gives the focus, so the test does.
  XSetInputFocus(display, GDK_WINDOW_XID(target), RevertToParent, CurrentTime);
  XSync(display, False);
  Pump(0.2);
  const KeyCode a = XKeysymToKeycode(display, XK_a);
  XTestFakeKeyEvent(display, a, True, 0);
  XTestFakeKeyEvent(display, a, False, 0);
  XFlush(display);
  Pump(0.5);
  EXPECT_EQ(sink_.calls, (std::vector<std::string>{"keyDown a 97", "keyUp a 97"}));
}

TEST_F(GtkScreenTest, ShapeLetsTheRootShowThrough) {
  const uint32_t window = RedWindow(200, 200);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(window, &x, &y, &width, &height));
  const uint32_t root = QdTestScreenPixel(5, 5);
  QdGRegionRef left = nullptr;
  ASSERT_TRUE(QdGRegionCreate(&left));
  QdGRegionAddRect(left, QdGIntegerRectangle{0, 0, 200, 300});
  device_->setWindowShape(window, left);
  QdGRegionDestroy(left);
  Pump(0.5);
  EXPECT_EQ(QdTestScreenPixel(x + 10, y + 10), 0xFF0000u);
  EXPECT_EQ(QdTestScreenPixel(x + 300, y + 10), root);
}

// After an outside resize, asking for the size the window now has changes nothing: a later
// outside resize back to the size it had before is still taken as the window's new size.
TEST_F(GtkScreenTest, AnOutsideResizeBackToAnEarlierSizeIsTaken) {
  const uint32_t window = RedWindow(40, 40);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(window, &x, &y, &width, &height));
  GdkWindow *toplevel = ToplevelAt(x, y);
  ASSERT_NE(toplevel, nullptr);
  const ::Window xid = gdk_x11_window_get_xid(toplevel);
  auto resizeFromOutside = [&](uint32_t to_width, uint32_t to_height) {
    XResizeWindow(XDisplay(), xid, to_width, to_height);
    XFlush(XDisplay());
    Pump(0.5);
    return device_->getWindowGeometry(window, &x, &y, &width, &height) && width == to_width &&
           height == to_height;
  };
  ASSERT_TRUE(resizeFromOutside(500, 350)) << width << "x" << height;
  device_->setWindowGeometry(window, x, y, 500, 350);
  Pump(0.5);
  EXPECT_TRUE(resizeFromOutside(400, 300)) << width << "x" << height;
}

}  // namespace
