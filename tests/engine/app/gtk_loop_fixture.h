// The event-loop fixture with a GTK screen on a private Xvfb as gScreen: the stack-window
// tests under X share it. The test is skipped when no X server can start.
#pragma once

#include "engine/app/ui_screen.h"
#include "platform/linux-ui/gtk_screen.h"
#include "tests/engine/app/app_fixture.h"
#include "tests/support/xvfb.h"

class GtkEngineLoopTest : public EngineLoopTest {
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
