// The fixture of tests that run stacks and their scripts on the GTK device under a private
// Xvfb: the dispatcher's fixture with a GTK screen in place of the headless one, and the
// GDK window behind a stack window. Tests skip cleanly when no X server can start.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/ui_screen.h"
#include "tests/engine/stack/dispatch_fixture.h"
#include "tests/support/device_pump.h"
#include "tests/support/xvfb.h"

class GtkDispatchFixture : public DispatchFixture {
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
  }
  void TearDown() override {
    if (screen_ != nullptr) {
      // The stacks close and their windows go before the screen does.
      gOpenStacks.closeAll();
      for (QdStack *stack : stacks_) stack->destroyWindow();
      delete screen_;
      gScreen = saved_screen_;
    }
    DispatchFixture::TearDown();
  }

 public:
  // A stack of one card its size, known to the dispatcher and taken down with the screen.
  QdStack *AddStack(const char *name, const QdRectangle &rect) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    stack->rect = rect;
    NewCard(stack, "Card")->rect = {0, 0, rect.width, rect.height};
    gDispatch->addStack(stack);
    stacks_.push_back(stack);
    return stack;
  }
  void Run(const std::string &statements) {
    stacks_[0]->getCard(0)->doScript(Utf8(statements), nullptr, true);
  }
  void Pump(double seconds) { QdTestPumpDevice(device_, seconds); }
  GdkWindow *Native(uint32_t window) {
    auto *host = static_cast<GtkWidget *>(device_->getWindowLayerHost(window));
    return host != nullptr ? gtk_widget_get_window(gtk_widget_get_toplevel(host)) : nullptr;
  }

 protected:
  QdUiDisplayDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  QdScreen *saved_screen_ = nullptr;
  std::vector<QdStack *> stacks_;  // the first runs the scripts
};
