// The fixture of the tests that drive a stack's window through the headless display device:
// the event tests' stack and card with the engine's screen made display services over a new
// headless device, the loop's event services installed and the stack's window realized; events
// the test posts are served by the screen's wait. Everything is put back afterwards.
#pragma once

#include <memory>

#include "engine/app/input.h"
#include "engine/app/stack_input.h"
#include "engine/app/ui_screen.h"
#include "tests/engine/stack/event_fixture.h"

class HeadlessEventFixture : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    saved_screen_ = gScreen;
    auto device = std::make_unique<QdUiHeadlessDevice>();
    device_ = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
    QdEngineInstallStackInput();
    window_ = screen_->realizeWindow(stack_);
    ASSERT_NE(window_, 0u);
    stack_->window = window_;
  }
  void TearDown() override {
    screen_->destroyStackWindow(stack_);
    stack_->window = 0;
    QdEngineRemoveStackInput();
    screen_->close(true);
    delete screen_;
    gScreen = saved_screen_;
    QdInputStateReset();
    EventFixture::TearDown();
  }
  // A pointer event of the window, each half a second after the one before.
  void Post(QdUiEventKind kind, int32_t x, int32_t y, uint32_t button = 0) {
    PostTo(window_, kind, x, y, button);
  }
  void PostTo(uint32_t window, QdUiEventKind kind, int32_t x, int32_t y, uint32_t button = 0) {
    QdUiEvent event;
    event.kind = kind;
    event.window = window;
    event.x = x;
    event.y = y;
    event.button = button;
    event.time = time_ += 500;
    device_->postEvent(event);
  }
  // Serves what was posted, one event per wait.
  void Serve() {
    for (int i = 0; i < 4; ++i) screen_->wait(0.01, true, false);
  }

  QdScreen *saved_screen_ = nullptr;
  QdUiHeadlessDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;
  uint32_t window_ = 0;
  uint32_t time_ = 1000;
};
