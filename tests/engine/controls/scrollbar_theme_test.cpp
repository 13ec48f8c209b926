// The scroll bar through the native GTK theme under a private Xvfb: a loaded theme draws the
// bar in place of the emulated look, its thumb follows the value (on a reversed range too),
// and without a theme the emulated look returns. Skipped when no X server can start.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/ui_theme.h"
#include "engine/controls/controls.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/engine/app/gtk_loop_fixture.h"

namespace {

class ScrollbarThemeTest : public GtkEngineLoopTest {
 protected:
  void SetUp() override {
    GtkEngineLoopTest::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) QdUiThemeInstall(true);
  }
  void TearDown() override {
    QdUiThemeRemove();
    GtkEngineLoopTest::TearDown();
  }

  static std::vector<uint32_t> Drawn(QdScrollbar &bar) {
    std::vector<uint32_t> pixels(200 * 20, 0xFFFF00FFu);
    QdGraphicsContext context(200, 20, 200 * 4, pixels.data(), true);
    bar.draw(&context, bar.rect, false, false);
    return pixels;
  }
};

TEST_F(ScrollbarThemeTest, TheThemeDrawsTheBarAndItsThumbFollows) {
  ASSERT_NE(gTheme, nullptr);
  QdScrollbar bar;
  bar.rect = {0, 0, 200, 20};
  bar.layoutValueArea();
  bar.endValue = 100;
  bar.thumbSize = 10;
  bar.thumbPosition = 0;
  const std::vector<uint32_t> start = Drawn(bar);
  bar.thumbPosition = 90;
  const std::vector<uint32_t> end = Drawn(bar);
  // The arrows and the thumb are painted (the theme's trough may be clear), and the thumb's move
  // changes the pixels.
  size_t painted = 0;
  for (uint32_t pixel : start) painted += pixel != 0xFFFF00FFu;
  EXPECT_GT(painted, start.size() / 8);
  EXPECT_NE(start, end);
  // A reversed range at its start looks like a forward one at its start.
  bar.startValue = 100;
  bar.endValue = 0;
  bar.thumbPosition = 100;
  EXPECT_EQ(Drawn(bar), start);

  QdTheme *theme = gTheme;
  gTheme = nullptr;
  const std::vector<uint32_t> emulated = Drawn(bar);
  gTheme = theme;
  EXPECT_NE(emulated, start);
}

}  // namespace
