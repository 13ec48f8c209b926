// A stack's view on a 1920 x 1080 display: going full screen builds the window again over the
// display and the view fits the stack into it by the mode; a new mode refits it in the same
// window, and leaving full screen brings the stack's own window and rectangle back. A new scale
// keeps the window on its display, and a new transform reaches the controls' native layers.
#include <gtest/gtest.h>

#include <string>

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
  bool getDisplayRect(const QdRectangle &, QdRectangle *r_display) override {
    if (!present) return false;
    *r_display = {0, 0, 1920, 1080};
    return true;
  }
  bool getScreenSize(uint32_t *r_width, uint32_t *r_height) override {
    *r_width = 1024;
    *r_height = 768;
    return true;
  }
  int realized = 0;
  bool present = true;
};

// A native layer that counts the transforms it is told.
class TransformCountingLayer : public QdNativeLayer {
 public:
  explicit TransformCountingLayer(int *count) : count_(count) {}
  void attach() override {}
  void detach() override {}
  void setGeometry(const QdRectangle &) override {}
  void setViewport(const QdRectangle &) override {}
  void setVisible(bool) override {}
  void setTool(uint32_t) override {}
  void relayer() override {}
  void updateTransform() override { ++*count_; }
  void *getView() const override { return count_; }

 private:
  int *count_;
};

class CountingPlatform : public QdPlatformServices {
 public:
  QdNativeLayer *createNativeLayer(QdObject *, void *view) override {
    return new TransformCountingLayer(static_cast<int *>(view));
  }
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
      // The mode alone, out of full screen, changes nothing: the window is the stack's own.
      {"set the fullscreenMode of this stack to \"letterbox\"", 0, 1, 0, 0, {100, 100, 400, 300},
       {0, 0, 400, 300}},
      {"set the fullscreen of this stack to true", 1, 3.6f, 240, 0, {0, 0, 1920, 1080},
       {0, 0, 400, 300}},
      // A new mode refits the view in the same window.
      {"set the fullscreenMode of this stack to \"noBorder\"", 1, 4.8f, 0, -180,
       {0, 0, 1920, 1080}, {0, 37, 400, 226}},
      {"set the fullscreen of this stack to false", 2, 1, 0, 0, {100, 100, 400, 300},
       {0, 0, 400, 300}},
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
    EXPECT_EQ(stack_->viewFullscreenKnown, c.window.width == 1920);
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

// The window moves, its size kept, inside the display holding most of it, or inside the
// screen when there is no display; one larger than the display keeps its top left on it. The
// stack's own rectangle waits for the window's report.
TEST_F(StackFullscreen, ANewScaleKeepsTheWindowOnItsDisplay) {
  struct Case {
    bool display;
    QdRectangle stack;
    double scale;
    QdRectangle window;
  };
  const Case cases[] = {
      {true, {1500, 100, 400, 300}, 2, {1120, 200, 800, 600}},
      {true, {-300, -50, 400, 300}, 1.5, {0, 0, 600, 450}},
      {false, {1500, 100, 400, 300}, 2, {224, 168, 800, 600}},
      {true, {100, 100, 1200, 700}, 2, {0, 0, 2400, 1400}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.stack.x << "," << c.stack.y << " at " << c.scale
                                    << (c.display ? "" : " without a display"));
    display_.present = c.display;
    stack_->setScaleFactor(1);
    stack_->setRectangle(c.stack);
    stack_->setScaleFactor(c.scale);
    const QdRectangle w = stack_->viewWindowRect, r = stack_->rect;
    EXPECT_EQ((std::vector<int>{w.x, w.y, w.width, w.height}),
              (std::vector<int>{c.window.x, c.window.y, c.window.width, c.window.height}));
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
              (std::vector<int>{c.stack.x, c.stack.y, c.stack.width, c.stack.height}));
  }
}

// A control's native layer, in a group of the card's background, hears each new transform
// once, and nothing when the view's transform stays, its visible part changing or not.
TEST_F(StackFullscreen, ANewTransformReachesTheNativeLayersOnce) {
  CountingPlatform platform;
  QdPlatformServices *saved = gPlatformServices;
  gPlatformServices = &platform;
  int told = 0;
  ASSERT_TRUE(inner_->setNativeLayerView(&told));
  const struct {
    const char *statement;
    int told;
  } cases[] = {
      {"set the scaleFactor of this stack to 2", 1},
      {"set the scaleFactor of this stack to 2", 0},
      {"set the rect of this stack to 150,150,550,450", 0},
      // A new size shows more of the stack through the same transform.
      {"set the rect of this stack to 150,150,650,500", 0},
      {"set the fullscreenMode of this stack to \"letterbox\"", 0},
      {"set the fullscreen of this stack to true", 1},
      {"set the fullscreenMode of this stack to \"noBorder\"", 1},
      {"set the fullscreenMode of this stack to \"noBorder\"", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    told = 0;
    Run(c.statement);
    EXPECT_EQ(told, c.told);
  }
  inner_->setNativeLayerView(nullptr);
  gPlatformServices = saved;
}

}  // namespace
