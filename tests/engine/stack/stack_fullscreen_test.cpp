// A stack going full screen on a 1920 x 1080 display: the window is built again over the display
// and the view fits the stack into it by the mode; a new mode refits it in the same window, and
// leaving full screen brings the stack's own window and rectangle back.
#include <gtest/gtest.h>

#include "engine/stack/stack_view.h"
#include "tests/engine/stack/navigation_fixture.h"

namespace {

class OneDisplay : public QdStackWindowServices {
 public:
  uint32_t realizeWindow(QdStack *) override {
    ++realized;
    return 7;
  }
  bool getDisplayViewport(const QdRectangle &, QdRectangle *r_viewport) override {
    if (!present) return false;
    *r_viewport = {0, 0, 1920, 1080};
    return true;
  }
  int realized = 0;
  bool present = true;
};

class StackFullscreen : public NavigationFixture {
 protected:
  void SetUp() override {
    NavigationFixture::SetUp();
    saved_ = gStackWindowServices;
    gStackWindowServices = &display_;
    stack_->rect = {100, 100, 400, 300};
    ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    ASSERT_EQ(stack_->window, 7u);
  }
  void TearDown() override {
    gStackWindowServices = saved_;
    NavigationFixture::TearDown();
  }
  OneDisplay display_;
  QdStackWindowServices *saved_ = nullptr;
};

TEST_F(StackFullscreen, TheWindowIsBuiltAgainOverTheDisplayAndTheModeFitsTheStack) {
  struct Case {
    const char *statement;
    int realized;  // windows built since the stack opened
    float scale, tx, ty;
    QdRectangle window, visible;
  };
  const Case cases[] = {
      // The mode alone, out of full screen, changes nothing.
      {"set the fullscreenMode of this stack to \"letterbox\"", 0, 1, 0, 0, {}, {}},
      {"set the fullscreen of this stack to true", 1, 3.6f, 240, 0, {0, 0, 1920, 1080},
       {0, 0, 400, 300}},
      // A new mode refits the view in the same window.
      {"set the fullscreenMode of this stack to \"noBorder\"", 1, 4.8f, 0, -180,
       {0, 0, 1920, 1080}, {0, 37, 400, 226}},
      {"set the fullscreen of this stack to false", 2, 1, 0, 0, {}, {}},
  };
  const int opened = display_.realized;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    Run(c.statement);
    EXPECT_EQ(display_.realized - opened, c.realized);
    const QdGAffineTransform t = stack_->getViewTransform();
    EXPECT_FLOAT_EQ(t.a, c.scale);
    EXPECT_FLOAT_EQ(t.d, c.scale);
    EXPECT_NEAR(t.tx, c.tx, 1e-3);
    EXPECT_NEAR(t.ty, c.ty, 1e-3);
    EXPECT_EQ(stack_->viewFullscreenKnown, c.window.width != 0);
    const QdRectangle w = stack_->viewWindowRect, v = stack_->viewVisibleRect;
    EXPECT_EQ((std::vector<int>{w.x, w.y, w.width, w.height}),
              (std::vector<int>{c.window.x, c.window.y, c.window.width, c.window.height}));
    EXPECT_EQ((std::vector<int>{v.x, v.y, v.width, v.height}),
              (std::vector<int>{c.visible.x, c.visible.y, c.visible.width, c.visible.height}));
    // The stack keeps its own rectangle throughout.
    EXPECT_EQ((std::vector<int>{stack_->rect.x, stack_->rect.y, stack_->rect.width,
                                stack_->rect.height}),
              (std::vector<int>{100, 100, 400, 300}));
  }
}

TEST_F(StackFullscreen, WithoutADisplayTheStackKeepsItsOwnView) {
  display_.present = false;
  Run("set the fullscreenMode of this stack to \"exactFit\"\n"
      "set the fullscreen of this stack to true");
  EXPECT_FALSE(stack_->viewFullscreenKnown);
  EXPECT_FLOAT_EQ(stack_->getViewTransform().a, 1);
  EXPECT_TRUE(stack_->isFullscreenInForce());
}

}  // namespace
