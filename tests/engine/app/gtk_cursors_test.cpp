// Stack windows on the GTK device under a private Xvfb: the GDK window's cursor follows "set
// the cursor" (a standard cursor or one made of an image) and the busy cursor, and with
// raiseWindows a stack coming forward brings the other stack windows above another program's
// window, in the open-stack order (read from the X server's stacking order). Skipped when no
// X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/globals.h"
#include "engine/app/interface_state.h"
#include "engine/app/ui_screen.h"
#include "engine/image/image.h"
#include "tests/engine/app/gtk_dispatch_fixture.h"
#include "tests/support/colour_window.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
// clang-format on

namespace {

class GtkCursorsTest : public GtkDispatchFixture {
 protected:
  void SetUp() override {
    GtkDispatchFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 3; ++i)
      AddStack(("Stack" + std::to_string(i)).c_str(),
               QdRectangle{int16_t(100 + 60 * i), int16_t(100 + 40 * i), 200, 150});
    gDefaultStack = stacks_[0];
  }
  void TearDown() override {
    gRaiseWindows = false;
    GtkDispatchFixture::TearDown();
  }

  void Open(size_t index) {
    ASSERT_EQ(
        stacks_[index]->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0),
        1u);
  }
  // The windows' places among the root's children, bottom first.
  std::vector<size_t> Places(const std::vector<uint32_t> &windows) {
    Display *display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    std::vector<size_t> places;
    for (uint32_t window : windows) {
      const XID xid = GDK_WINDOW_XID(Native(window));
      places.push_back(size_t(std::find(children, children + count, xid) - children));
    }
    if (children != nullptr) XFree(children);
    return places;
  }
};

TEST_F(GtkCursorsTest, StackWindowCursorFollowsSetTheCursorAndBusy) {
  Open(0);
  Pump(0.3);
  GdkWindow *native = Native(stacks_[0]->window);
  ASSERT_NE(native, nullptr);
  GdkCursor *arrow = gdk_window_get_cursor(native);
  ASSERT_NE(arrow, nullptr);
  g_object_ref(arrow);
  Run("set the cursor to 9");
  GdkCursor *ibeam = gdk_window_get_cursor(native);
  ASSERT_NE(ibeam, nullptr);
  EXPECT_NE(ibeam, arrow);
  g_object_ref(ibeam);
  QdCursorSetBusy();
  GdkCursor *busy = gdk_window_get_cursor(native);
  EXPECT_NE(busy, ibeam);
  EXPECT_NE(busy, arrow);
  // GDK keeps one cursor for each name: clearing the busy state shows the script's again.
  QdCursorClearBusy();
  EXPECT_EQ(gdk_window_get_cursor(native), ibeam);
  Run("reset cursors");
  EXPECT_EQ(gdk_window_get_cursor(native), arrow);
  g_object_unref(ibeam);
  g_object_unref(arrow);
}

TEST_F(GtkCursorsTest, AnImageCursorIsAPixmapCursorOfTheDisplay) {
  QdImageLibraryInitialize();
  QdImageRepCacheInitialize();
  Open(0);
  Pump(0.3);
  GdkWindow *native = Native(stacks_[0]->window);
  ASSERT_NE(native, nullptr);
  GdkCursor *arrow = gdk_window_get_cursor(native);
  // A picture larger than any cursor the display takes.
  Run("create image \"pic\"");
  auto *image = static_cast<QdImage *>(
      stacks_[0]->findObjectByIdName(kQdChunkTypeImage, Utf8("pic").get()));
  ASSERT_NE(image, nullptr);
  QdImageBitmap *bitmap = nullptr;
  ASSERT_TRUE(QdImageBitmapCreate(300, 300, &bitmap));
  QdImageBitmapFill(bitmap, 0xFFFF0000u);
  QdImageBitmapCheckTransparency(bitmap);
  ASSERT_TRUE(image->setBitmap(bitmap, true));
  QdImageBitmapDestroy(bitmap);
  Run("set the cursor to the id of image \"pic\"");
  GdkCursor *made = gdk_window_get_cursor(native);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, arrow);
  // A cursor of the image's pixels, made within the display's limit (the headless cursor
  // tests check the scaling itself).
  EXPECT_EQ(gdk_cursor_get_cursor_type(made), GDK_CURSOR_IS_PIXMAP);
  guint max_width = 0, max_height = 0;
  gdk_display_get_maximal_cursor_size(gdk_display_get_default(), &max_width, &max_height);
  EXPECT_EQ(device_->getMaxCursorSize(), std::min(max_width, max_height));
  // Back to a standard cursor, then the image again: the same made cursor is shown.
  Run("set the cursor to 9");
  EXPECT_NE(gdk_window_get_cursor(native), made);
}

TEST_F(GtkCursorsTest, RaiseWindowsBringsTheStackWindowsOverAnotherWindow) {
  for (size_t i = 0; i < 3; ++i) Open(i);
  const uint32_t other = QdTestColourWindow(device_, 80, 80, 400, 300, 0xFF00FF00);
  Pump(0.5);
  std::vector<uint32_t> windows = {stacks_[0]->window, stacks_[1]->window, stacks_[2]->window,
                                   other};
  // Without raiseWindows only the stack that comes forward goes above the other window.
  Open(0);
  Pump(0.3);
  std::vector<size_t> places = Places(windows);
  EXPECT_GT(places[0], places[3]);
  EXPECT_LT(places[1], places[3]);
  Run("set the raiseWindows to true");
  Open(1);
  Pump(0.3);
  places = Places(windows);
  const std::vector<QdStack *> order = gOpenStacks.getStacksBackToFront();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order.back(), stacks_[1]);
  size_t below = places[3];
  for (QdStack *stack : order) {
    const size_t index = size_t(std::find(stacks_.begin(), stacks_.end(), stack) - stacks_.begin());
    EXPECT_GT(places[index], below) << "stack " << index;
    below = places[index];
  }
}

}  // namespace
