// The fixture of the tests that drive stack windows headless: the dispatcher's fixture with the
// engine's screen made display services over a new headless device, and the image look-ups the
// test gives; both are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/ui_screen.h"
#include "engine/render/render.h"
#include "tests/engine/stack/dispatch_fixture.h"

class HeadlessScreenTest : public DispatchFixture {
 protected:
  explicit HeadlessScreenTest(QdPatternImages *images) : images_(images) {}
  void SetUp() override {
    DispatchFixture::SetUp();
    saved_images_ = gPatternImages;
    gPatternImages = images_;
    saved_screen_ = gScreen;
    auto device = std::make_unique<QdUiHeadlessDevice>();
    device_ = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
  }
  void TearDown() override {
    delete screen_;
    gScreen = saved_screen_;
    gPatternImages = saved_images_;
    DispatchFixture::TearDown();
  }

  QdUiHeadlessDevice *device_ = nullptr;
  QdUiScreen *screen_ = nullptr;

 private:
  QdPatternImages *images_;
  QdPatternImages *saved_images_ = nullptr;
  QdScreen *saved_screen_ = nullptr;
};
