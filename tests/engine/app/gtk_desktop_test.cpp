// The display's desktop services on the GTK device under a private Xvfb: a snapshot of a red
// window's rectangle is red, the window under a point is found, a rubber band dragged out
// through XTest is what an interactive snapshot takes (and Escape cancels it), the backdrop
// stays below the stack windows and shows the cursor its rule chooses and hides while none of
// the application's windows is active, and the status icon's old icon and menu go when it is
// configured again. Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/app/globals.h"
#include "engine/app/interface_state.h"
#include "engine/app/ui_screen.h"
#include "platform/linux-ui/gtk_status_icon.h"
#include "tests/support/colour_window.h"
#include "tests/support/device_pump.h"
#include "tests/support/xvfb.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

class GtkDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    std::unique_ptr<QdUiDisplayDevice> device = QdGtkScreenCreate();
    if (device == nullptr) GTEST_SKIP() << "GTK could not open the display";
    device_ = device.get();
    screen_ = std::make_unique<QdUiScreen>(std::move(device));
    ASSERT_TRUE(screen_->open());
  }

  void Pump(double seconds) { QdTestPumpDevice(device_, seconds); }

  uint32_t Window(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t colour) {
    const uint32_t window = QdTestColourWindow(device_, x, y, width, height, colour);
    Pump(0.5);
    return window;
  }

  // Runs the interactive snapshot while another connection drags (or presses Escape).
  QdGImageRef DragOut(int from_x, int from_y, int to_x, int to_y, bool escape,
                      QdRectangle *r_rect) {
    std::thread driver([=] {
      Display *display = XOpenDisplay(nullptr);
      if (display == nullptr) return;
      auto step = [display](int ms) {
        XFlush(display);
        usleep(ms * 1000);
      };
      // Time for the band's window to take the pointer.
      step(500);
      XTestFakeMotionEvent(display, -1, from_x, from_y, 0);
      step(50);
      XTestFakeButtonEvent(display, 1, True, 0);
      step(50);
      for (int i = 1; i <= 10; ++i) {
        XTestFakeMotionEvent(display, -1, from_x + (to_x - from_x) * i / 10,
                             from_y + (to_y - from_y) * i / 10, 0);
        step(20);
      }
      if (escape) {
        const KeyCode code = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        step(50);
      }
      XTestFakeButtonEvent(display, 1, False, 0);
      step(50);
      XCloseDisplay(display);
    });
    QdRectangle rect = {-32768, -32768, 0, 0};
    QdGImageRef image = screen_->snapshot(rect, 0, nullptr, nullptr);
    driver.join();
    *r_rect = rect;
    return image;
  }

  QdUiDisplayDevice *device_ = nullptr;
  std::unique_ptr<QdUiScreen> screen_;
};

TEST_F(GtkDesktopTest, SnapshotOfARedWindowsRectangleIsRed) {
  const uint32_t red = Window(60, 50, 120, 80, kRed);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(red, &x, &y, &width, &height));
  QdRectangle rect = {int16_t(x + 10), int16_t(y + 10), 40, 30};
  QdGImageRef image = screen_->snapshot(rect, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(QdGImageGetWidth(image), 40u);
  EXPECT_EQ(QdTestImagePixel(image, 0, 0), kRed);
  EXPECT_EQ(QdTestImagePixel(image, 39, 29), kRed);
  QdGImageRelease(image);
  // The window under a point gives its whole content.
  rect = QdRectangle{int16_t(x + 5), int16_t(y + 5), 0, 0};
  image = screen_->snapshot(rect, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(rect.x, x);
  EXPECT_EQ(rect.width, width);
  EXPECT_EQ(QdTestImagePixel(image, width - 1, height - 1), kRed);
  QdGImageRelease(image);
}

TEST_F(GtkDesktopTest, RubberBandDraggedThroughXTestIsTaken) {
  const uint32_t red = Window(200, 150, 100, 100, kRed);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(red, &x, &y, &width, &height));
  QdRectangle rect;
  QdGImageRef image = DragOut(x + 10, y + 20, x + 40, y + 60, false, &rect);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(rect.x, x + 10);
  EXPECT_EQ(rect.y, y + 20);
  EXPECT_EQ(rect.width, 31);
  EXPECT_EQ(rect.height, 41);
  // The band was erased before the pixels were read.
  EXPECT_EQ(QdTestImagePixel(image, 0, 0), kRed);
  EXPECT_EQ(QdTestImagePixel(image, 30, 40), kRed);
  QdGImageRelease(image);
  EXPECT_EQ(DragOut(x + 10, y + 20, x + 40, y + 60, true, &rect), nullptr);
}

TEST_F(GtkDesktopTest, BackdropStaysBelowTheWindows) {
  const uint32_t red = Window(300, 300, 60, 60, kRed);
  screen_->configureBackdrop(QdColor{0, 0, 0xFFFF}, nullptr, nullptr);
  screen_->enableBackdrop(false);
  Pump(0.5);
  const uint32_t backdrop = screen_->getBackdropWindow();
  ASSERT_NE(backdrop, 0u);
  // A stack window is stacked above it; here the plain window is restacked as one would be.
  device_->restackWindows({backdrop, red}, false);
  Pump(0.3);
  QdRectangle bare = {5, 5, 1, 1}, covered = {310, 310, 1, 1};
  QdGImageRef image = screen_->snapshot(bare, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(QdTestImagePixel(image, 0, 0), 0xFF0000FFu);
  QdGImageRelease(image);
  image = screen_->snapshot(covered, 0, nullptr, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(QdTestImagePixel(image, 0, 0), kRed);
  QdGImageRelease(image);
  screen_->disableBackdrop(false);
  EXPECT_FALSE(device_->isWindowVisible(backdrop));
}

// The GDK window of a device window, found through its layer host.
GdkWindow *NativeWindow(QdUiDisplayDevice *device, uint32_t window) {
  auto *host = static_cast<GtkWidget *>(device->getWindowLayerHost(window));
  return host != nullptr ? gtk_widget_get_window(gtk_widget_get_toplevel(host)) : nullptr;
}

TEST_F(GtkDesktopTest, BackdropShowsTheCursorRuleAndHidesWhileInactive) {
  const uint32_t red = Window(300, 300, 60, 60, kRed);
  screen_->enableBackdrop(false);
  Pump(0.5);
  const uint32_t backdrop = screen_->getBackdropWindow();
  ASSERT_NE(backdrop, 0u);
  GdkWindow *native = NativeWindow(device_, backdrop);
  ASSERT_NE(native, nullptr);
  // The busy flag reaches the display services the engine runs with.
  QdScreen *saved_screen = gScreen;
  gScreen = screen_.get();
  GdkCursor *arrow = gdk_window_get_cursor(native);
  ASSERT_NE(arrow, nullptr);
  g_object_ref(arrow);
  QdCursorSetBusy();
  GdkCursor *busy = gdk_window_get_cursor(native);
  EXPECT_NE(busy, arrow);
  EXPECT_NE(busy, nullptr);
  QdCursorClearBusy();
  gCursorSet = true;
  gCursorId = 15;
  screen_->updateCursors();
  EXPECT_NE(gdk_window_get_cursor(native), busy);
  gCursorSet = false;
  screen_->updateCursors();
  gScreen = saved_screen;
  g_object_unref(arrow);

  // The keyboard goes to the red window, then to no window of ours.
  gHideBackdrop = true;
  Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XSetInputFocus(display, GDK_WINDOW_XID(NativeWindow(device_, red)), RevertToNone, CurrentTime);
  Pump(0.5);
  EXPECT_TRUE(device_->isWindowVisible(backdrop));
  XSetInputFocus(display, None, RevertToNone, CurrentTime);
  Pump(0.5);
  EXPECT_FALSE(device_->isWindowVisible(backdrop));
  XSetInputFocus(display, GDK_WINDOW_XID(NativeWindow(device_, red)), RevertToNone, CurrentTime);
  Pump(0.5);
  EXPECT_TRUE(device_->isWindowVisible(backdrop));
  gHideBackdrop = false;
  screen_->disableBackdrop(false);
}

TEST_F(GtkDesktopTest, StatusMenuAndIconAreMadeAnewEachTime) {
  std::vector<uint32_t> picks;
  QdGtkStatusIcon icon([&](const QdUiStatusIconEvent &event) {
    if (event.kind == QdUiStatusIconEvent::kMenuPick) picks.push_back(event.command_id);
  });
  QdUiStatusIcon config;
  config.width = config.height = 2;
  config.pixels.assign(4, kRed);
  config.tooltip = "tip";
  config.menu = QdStatusMenuParse("Open|o\n\tRecent|r\n-\n(Quit");
  icon.configure(&config);
  ASSERT_NE(icon.getNativeIcon(), nullptr);
  GtkWidget *menu = icon.getMenu();
  ASSERT_NE(menu, nullptr);
  GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
  ASSERT_EQ(g_list_length(items), 3u);
  GtkWidget *open = GTK_WIDGET(g_list_nth_data(items, 0));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(open)), "Open");
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(g_list_nth_data(items, 1)));
  GtkWidget *quit = GTK_WIDGET(g_list_nth_data(items, 2));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(quit)), "Quit");
  EXPECT_FALSE(gtk_widget_get_sensitive(quit));
  GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(open));
  ASSERT_NE(submenu, nullptr);
  GList *inner = gtk_container_get_children(GTK_CONTAINER(submenu));
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(inner, 0)));
  g_list_free(inner);
  g_list_free(items);
  EXPECT_EQ(picks, std::vector<uint32_t>{2});

  // Configuring again destroys the icon and the menu shown before.
  gpointer old_icon = icon.getNativeIcon();
  gpointer old_menu = menu;
  g_object_add_weak_pointer(G_OBJECT(old_icon), &old_icon);
  g_object_add_weak_pointer(G_OBJECT(old_menu), &old_menu);
  icon.configure(&config);
  EXPECT_EQ(old_icon, nullptr);
  EXPECT_EQ(old_menu, nullptr);
  icon.configure(nullptr);
  EXPECT_EQ(icon.getNativeIcon(), nullptr);
  EXPECT_EQ(icon.getMenu(), nullptr);
}

}  // namespace
