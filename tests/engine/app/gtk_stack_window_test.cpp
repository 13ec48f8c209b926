// A stack opened in mode 1 on the GTK device under a private Xvfb: a 400 x 300 window whose
// card shows red on the screen. Skipped when no X server can start.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "engine/app/ui_screen.h"
#include "platform/linux-ui/gtk_screen.h"
#include "tests/engine/app/app_fixture.h"
#include "tests/support/xvfb.h"

namespace {

class GtkStackWindowTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    std::unique_ptr<QdUiDisplayDevice> device = QdGtkScreenCreate();
    if (device == nullptr) GTEST_SKIP() << "GTK could not open the display";
    device_ = device.get();
    delete gScreen;
    gScreen = new QdUiScreen(std::move(device));
    ASSERT_TRUE(gScreen->open());
  }
  QdUiDisplayDevice *device_ = nullptr;
};

TEST_F(GtkStackWindowTest, ModeOneStackShowsItsRedCard) {
  QdStack stack;
  stack.setNameFromCString("Red");
  stack.rect = QdRectangle{50, 60, 400, 300};
  QdCard *card = stack.appendNewCard();
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->setColorSlot(1, QdColor{0xFFFF, 0, 0}, nullptr));
  ASSERT_EQ(stack.openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevelEditable, nullptr, 0, 0),
            1u);
  EXPECT_EQ(stack.getMode(), kQdStackModeTopLevelEditable);
  gScreen->wait(0.5, true, false);
  int32_t x, y;
  uint32_t width, height;
  ASSERT_TRUE(device_->getWindowGeometry(stack.window, &x, &y, &width, &height));
  EXPECT_EQ(width, 400u);
  EXPECT_EQ(height, 300u);
  GdkPixbuf *pixbuf =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x + 10, y + 10, 1, 1);
  ASSERT_NE(pixbuf, nullptr);
  const guchar *p = gdk_pixbuf_get_pixels(pixbuf);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  g_object_unref(pixbuf);
  stack.close();
  stack.destroyWindow();
}

}  // namespace
