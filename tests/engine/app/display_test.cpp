// The display cache: which display a rectangle belongs to, the largest pixel scale, and
// refreshing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/screen.h"

namespace {

// Hands out whatever the displays member holds and counts the requests, so a test can change the
// displays mid-run and see whether an answer came from the cache.
class TwoDisplayScreen : public QdScreen {
 public:
  bool listDisplays(bool effective, std::vector<QdDisplayInfo> *r_displays) override {
    ++asked;
    *r_displays = displays;
    return true;
  }
  bool canCacheDisplays() override { return true; }

  std::vector<QdDisplayInfo> displays = {
      {0, {0, 0, 1000, 800}, {0, 0, 1000, 760}, 1.0f},
      {1, {1000, 0, 800, 600}, {1000, 0, 800, 600}, 2.0f},
  };
  int asked = 0;
};

TEST(DisplayTest, RectangleGoesToTheDisplayItOverlapsMostElseTheNearest) {
  TwoDisplayScreen screen;
  // The rectangle spans x 900 to 1200: 100 x 100 pixels lie on display 0 and 200 x 100 on display
  // 1, so display 1 wins.
  EXPECT_EQ(screen.getDisplayForRect({900, 100, 300, 100})->index, 1u);
  EXPECT_EQ(screen.getDisplayForRect({100, 100, 50, 50})->index, 0u);
  // Outside both: the display whose working area's centre is nearest.
  EXPECT_EQ(screen.getDisplayForRect({3000, 200, 10, 10})->index, 1u);
  EXPECT_EQ(screen.getDisplayForRect({-3000, 900, 10, 10})->index, 0u);
  EXPECT_FLOAT_EQ(screen.getMaxPixelScale(), 2.0f);
  // Four lookups and the scale query were served by a single listing.
  EXPECT_EQ(screen.asked, 1);
}

TEST(DisplayTest, RefreshTellsWhetherTheDisplaysChanged) {
  TwoDisplayScreen screen;
  screen.getDisplays(false);
  // Starts as true so that the check below proves an unchanged refresh writes false.
  bool changed = true;
  EXPECT_EQ(screen.refreshDisplays(&changed), 2u);
  EXPECT_FALSE(changed);
  screen.displays.pop_back();
  EXPECT_EQ(screen.refreshDisplays(&changed), 1u);
  EXPECT_TRUE(changed);
}

TEST(DisplayTest, ScreenWithoutDisplaysHasNoneAndScaleOne) {
  QdScreen screen;
  EXPECT_TRUE(screen.getDisplays(false).empty());
  EXPECT_EQ(screen.getDisplayForRect({0, 0, 10, 10}), nullptr);
  EXPECT_FLOAT_EQ(screen.getMaxPixelScale(), 1.0f);
}

TEST(DisplayTest, BreakHooksRunNewestFirst) {
  QdScreen screen;
  std::vector<int> order;
  // A lambda passed as a plain function pointer can't capture, so the hooks reach the local vector
  // through this static pointer.
  static std::vector<int> *sOrder;
  sOrder = &order;
  screen.addBreakHook([](void *) { sOrder->push_back(1); }, nullptr);
  screen.addBreakHook([](void *) { sOrder->push_back(2); }, nullptr);
  screen.runBreakHooks();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
