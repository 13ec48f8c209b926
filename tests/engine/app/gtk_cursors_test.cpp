// Stack windows on the GTK device under a private Xvfb: the GDK window's cursor follows "set
// the cursor" and the busy cursor. Skipped when no X server can start.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "engine/app/globals.h"
#include "engine/app/interface_state.h"
#include "engine/app/ui_screen.h"
#include "tests/engine/stack/dispatch_fixture.h"
#include "tests/support/device_pump.h"
#include "tests/support/xvfb.h"

namespace {

class GtkCursorsTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
    std::unique_ptr<QdUiDisplayDevice> device = QdGtkScreenCreate();
    if (device == nullptr) GTEST_SKIP() << "GTK could not open the display";
    device_ = device.get();
    saved_screen_ = gScreen;
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
    for (int i = 0; i < 3; ++i) {
      QdStack *stack = new QdStack;
      stack->setNameFromCString(("Stack" + std::to_string(i)).c_str());
      stack->rect = QdRectangle{int16_t(100 + 60 * i), int16_t(100 + 40 * i), 200, 150};
      NewCard(stack, "Card")->rect = {0, 0, 200, 150};
      gDispatch->addStack(stack);
      stacks_.push_back(stack);
    }
    gDefaultStack = stacks_[0];
  }
  void TearDown() override {
    if (screen_ != nullptr) {
      gOpenStacks.closeAll();
      for (QdStack *stack : stacks_) stack->destroyWindow();
      delete screen_;
      gScreen = saved_screen_;
    }
    DispatchFixture::TearDown();
  }

  void Run(const std::string &statements) {
    stacks_[0]->getCard(0)->doScript(Utf8(statements), nullptr, true);
  }
  void Pump(double seconds) { QdTestPumpDevice(device_, seconds); }
  void Open(size_t index) {
    ASSERT_EQ(stacks_[index]->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr,
                                         0, 0),
              1u);
  }
  GdkWindow *Native(uint32_t window) {
    auto *host = static_cast<GtkWidget *>(device_->getWindowLayerHost(window));
    return host != nullptr ? gtk_widget_get_window(gtk_widget_get_toplevel(host)) : nullptr;
  }
  QdUiDisplayDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  QdScreen *saved_screen_ = nullptr;
  std::vector<QdStack *> stacks_;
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

}  // namespace
