// The shape of a stack window on the GTK device under a private Xvfb: a stack whose
// windowShape names an image with a transparent half gives its X window that half as its
// bounding and input shape, which a menu bar shown above the area moves down, the bar itself
// staying whole; a stack that ignores mouse events keeps an empty input shape once shown; a
// half-transparent image gives a window with an alpha channel whose pixels carry the alpha.
// Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "tests/engine/app/gtk_loop_fixture.h"
#include "tests/engine/app/menu_bar_support.h"
#include "tests/engine/app/window_shape_support.h"
// X11's headers last: their macros (None, Bool) would meet names above.
// clang-format off
#include <gdk/gdkx.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
// clang-format on

namespace {

// The X window's shape of the kind as "x,y,width,height" rectangles.
std::vector<std::string> XShape(GtkWidget *toplevel, int kind) {
  GdkWindow *window = gtk_widget_get_window(toplevel);
  gdk_display_sync(gdk_display_get_default());
  int count = 0, ordering = 0;
  XRectangle *rects = XShapeGetRectangles(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), kind,
                                          &count, &ordering);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    out.push_back(std::to_string(rects[i].x) + "," + std::to_string(rects[i].y) + "," +
                  std::to_string(rects[i].width) + "," + std::to_string(rects[i].height));
  if (rects != nullptr) XFree(rects);
  return out;
}

class GtkWindowShapeTest : public GtkEngineLoopTest {
 protected:
  void SetUp() override {
    GtkEngineLoopTest::SetUp();
    if (IsSkipped()) return;
    saved_images_ = gPatternImages;
    gPatternImages = &images_;
    gMenuItemServices = &items_;
  }
  void TearDown() override {
    if (saved_images_ != nullptr) gPatternImages = saved_images_;
    gMenuItemServices = QdMenuItemServicesGetDefault();
    gStackMenuBar.reset();
    GtkEngineLoopTest::TearDown();
  }

  ShapeImages images_;
  TestMenuItems items_;
  QdPatternImages *saved_images_ = nullptr;
};

TEST_F(GtkWindowShapeTest, TheImagesOpaqueHalfShapesTheWindow) {
  images_.image.rect = {0, 0, 200, 100};
  QdStack stack;
  stack.setNameFromCString("Shaped");
  stack.rect = QdRectangle{50, 80, 200, 100};
  QdCard *card = stack.appendNewCard();
  ASSERT_NE(card, nullptr);
  stack.windowShapeId = 7;
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  gScreen->wait(0.3, true, false);
  ASSERT_NE(stack.windowShape, nullptr);
  GtkWidget *toplevel =
      gtk_widget_get_toplevel(static_cast<GtkWidget *>(device_->getWindowLayerHost(stack.window)));
  EXPECT_EQ(XShape(toplevel, ShapeBounding), (std::vector<std::string>{"0,0,100,100"}));
  EXPECT_EQ(XShape(toplevel, ShapeInput), (std::vector<std::string>{"0,0,100,100"}));

  // A menu bar goes above the area: the shape moves down below it, and the bar shows whole.
  items_.addMenu(stack, TestMenuItems::AddBar(stack, card), "File", "Open");
  stack.takeKeyFocus();
  stack.updateMenuBar();
  gScreen->wait(0.3, true, false);
  const uint32_t height = device_->getWindowMenuBarHeight(stack.window);
  ASSERT_GT(height, 0u);
  const std::string h = std::to_string(height);
  EXPECT_EQ(XShape(toplevel, ShapeBounding),
            (std::vector<std::string>{"0,0,200," + h, "0," + h + ",100,100"}));
  int32_t x, y;
  uint32_t width, area_height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &area_height));
  EXPECT_EQ(area_height, 100u);

  // No shape: the whole window shows.
  stack.windowShapeId = 0;
  stack.updateWindow();
  gScreen->wait(0.3, true, false);
  EXPECT_EQ(stack.windowShape, nullptr);
  stack.close();
  stack.destroyWindow();
}

// A mask shape: the window gets a visual with an alpha channel, the mask's nonzero pixels as its
// shape, and every redraw leaves the mask's alpha in the window's own pixels. The X server keeps
// a window with alpha in a pixmap of its own, so its pixels can be read without a compositor.
TEST_F(GtkWindowShapeTest, APartlyTransparentImageGivesTheWindowItsAlpha) {
  if (gdk_screen_get_rgba_visual(gdk_screen_get_default()) == nullptr)
    GTEST_SKIP() << "the X server offers no visual with alpha";
  images_.image.rect = {0, 0, 200, 100};
  images_.partial = true;
  QdStack stack;
  stack.setNameFromCString("Translucent");
  stack.rect = QdRectangle{50, 80, 200, 100};
  ASSERT_NE(stack.appendNewCard(), nullptr);
  stack.windowShapeId = 7;
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  gScreen->wait(0.3, true, false);
  ASSERT_NE(stack.windowShape, nullptr);
  ASSERT_FALSE(stack.windowShape->isRegion());
  GtkWidget *toplevel =
      gtk_widget_get_toplevel(static_cast<GtkWidget *>(device_->getWindowLayerHost(stack.window)));
  GdkWindow *window = gtk_widget_get_window(toplevel);
  EXPECT_EQ(gdk_visual_get_depth(gdk_window_get_visual(window)), 32);
  EXPECT_EQ(XShape(toplevel, ShapeBounding), (std::vector<std::string>{"0,0,100,100"}));

  static_cast<QdUiScreen *>(gScreen)->redrawStack(&stack, nullptr);
  gScreen->wait(0.3, true, false);
  gdk_display_sync(gdk_display_get_default());
  XImage *image = XGetImage(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), 0, 0, 200, 100,
                            AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(XGetPixel(image, 0, 0) >> 24, 0x80u);
  EXPECT_EQ(XGetPixel(image, 1, 0) >> 24, 0xFFu);
  EXPECT_EQ(XGetPixel(image, 50, 50) >> 24, 0xFFu);
  XDestroyImage(image);
  stack.close();
  stack.destroyWindow();
}

TEST_F(GtkWindowShapeTest, ClicksPassThroughAStackThatIgnoresMouseEvents) {
  QdStack stack;
  stack.setNameFromCString("Through");
  stack.rect = QdRectangle{50, 80, 200, 100};
  ASSERT_NE(stack.appendNewCard(), nullptr);
  stack.stackFlags |= 0x20000;
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0), 1u);
  gScreen->wait(0.3, true, false);
  GtkWidget *toplevel =
      gtk_widget_get_toplevel(static_cast<GtkWidget *>(device_->getWindowLayerHost(stack.window)));
  EXPECT_TRUE(gtk_widget_get_mapped(toplevel));
  EXPECT_TRUE(XShape(toplevel, ShapeInput).empty());
  EXPECT_EQ(XShape(toplevel, ShapeBounding), (std::vector<std::string>{"0,0,200,100"}));
  stack.close();
  stack.destroyWindow();
}

}  // namespace
