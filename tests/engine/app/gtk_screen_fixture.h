// The fixture of the tests that show stacks on the GTK device: the engine's loop state with a
// screen over the GTK device on a private Xvfb. The tests are skipped when no X server starts
// or GTK cannot open its display.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/ui_screen.h"
#include "platform/linux-ui/gtk_screen.h"
#include "tests/engine/app/app_fixture.h"
#include "tests/support/xvfb.h"

class GtkScreenTest : public EngineLoopTest {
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
