// Display services over a new headless device for the tests that drive stack windows: made
// the engine's screen and opened, and the screen they replaced put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/ui_screen.h"

struct QdTestHeadlessScreen {
  void install() {
    saved = gScreen;
    auto made = std::make_unique<QdUiHeadlessDevice>();
    device = made.get();
    screen = new QdUiScreen(std::move(made));
    gScreen = screen;
    ASSERT_TRUE(screen->open());
  }
  void remove() {
    delete screen;
    screen = nullptr;
    device = nullptr;
    gScreen = saved;
  }

  QdUiHeadlessDevice *device = nullptr;
  QdUiScreen *screen = nullptr;
  QdScreen *saved = nullptr;
};
