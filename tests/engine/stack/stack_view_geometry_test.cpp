// The stack view's geometry: the six full-screen modes fitting a 400 x 300 stack to a
// 1920 x 1080 display, the scale factor, the mode names, and the tile sizes the compositor
// takes.
#include "engine/stack/stack_view_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the four numbers as "x,y,width,height", so one string comparison covers a whole rectangle
// and a failure prints it in full.
std::string Text(const QdRectangle &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

QdViewGeometry Fit(int32_t mode, float scale = 1, bool fullscreen = true) {
  QdViewGeometryInput in{{0, 0, 400, 300}, scale, true, 65535, 65535, fullscreen, mode,
                         {0, 0, 1920, 1080}};
  return QdStackComputeViewGeometry(in);
}

TEST(StackViewGeometry, FullScreenModesFitTheStackToTheDisplay) {
  // Letterbox takes the smaller of 1920/400 = 4.8 and 1080/300 = 3.6, so the stack is drawn 1440
  // wide with (1920 - 1440) / 2 = 240 left over on each side. Show-all draws the same but lets
  // those margins show more of the stack: they reach from -66.67 to 466.67, rounded outward to -67
  // and 467, hence 534. No-border takes 4.8, so the 1440 height overflows by 180 at top and
  // bottom, and rows 37.5 to 262.5 round outward to 37 and 263, hence 226.
  const struct {
    int32_t mode;
    const char *drawn;    // the stack's rectangle in the window
    const char *visible;  // the part of the stack the window shows
    const char *adjusted;
  } cases[] = {
      {kQdFullscreenModeLetterbox, "240,0,1440,1080", "0,0,400,300", "0,0,400,300"},
      {kQdFullscreenModeShowAll, "240,0,1440,1080", "-67,0,534,300", "0,0,400,300"},
      {kQdFullscreenModeNoBorder, "0,-180,1920,1440", "0,37,400,226", "0,0,400,300"},
      {kQdFullscreenModeExactFit, "0,0,1920,1080", "0,0,400,300", "0,0,400,300"},
      {kQdFullscreenModeNoScale, "760,390,400,300", "0,0,400,300", "760,390,400,300"},
      {kQdFullscreenModeNone, "0,0,400,300", "0,0,1920,1080", "0,0,1920,1080"},
  };
  for (const auto &c : cases) {
    const QdViewGeometry g = Fit(c.mode);
    EXPECT_EQ(Text(g.window), "0,0,1920,1080") << c.mode;
    // The transform takes stack coordinates to window coordinates, so passing the whole stack
    // through it gives the drawn rectangle.
    EXPECT_EQ(Text(QdRectangleTransform({0, 0, 400, 300}, g.transform)), c.drawn) << c.mode;
    EXPECT_EQ(Text(g.visible), c.visible) << c.mode;
    EXPECT_EQ(Text(g.adjusted), c.adjusted) << c.mode;
  }
  EXPECT_FLOAT_EQ(Fit(kQdFullscreenModeLetterbox).transform.a, 3.6f);
  EXPECT_FLOAT_EQ(Fit(kQdFullscreenModeNoBorder).transform.a, 4.8f);
}

TEST(StackViewGeometry, TheScaleFactorSizesTheWindowAndMapsBackExactly) {
  // The scale of 2 doubles the window's origin as well as its size, while the transform scales
  // positions inside the stack without adding that origin: 10,10 becomes 20,20.
  QdViewGeometryInput in{{100, 50, 300, 200}, 2, false, 65535, 65535, false, 1, {}};
  const QdViewGeometry g = QdStackComputeViewGeometry(in);
  EXPECT_EQ(Text(g.window), "200,100,600,400");
  EXPECT_EQ(Text(g.adjusted), "100,50,300,200");
  EXPECT_EQ(Text(QdRectangleTransform({10, 10, 30, 20}, g.transform)), "20,20,60,40");
  EXPECT_EQ(Text(g.visible), "0,0,300,200");
  // Once the stack is resizable its width of 300 is held to the maximum of 250, and the height of
  // 200 stays because its limit is still 65535.
  in.resizable = true;
  in.maxWidth = 250;
  EXPECT_EQ(Text(QdStackComputeViewGeometry(in).adjusted), "100,50,250,200");
}

TEST(StackViewGeometry, ModeNamesMatchInAnyCase) {
  int32_t mode = 0;
  EXPECT_TRUE(QdFullscreenModeFromName("LetterBox", &mode));
  EXPECT_EQ(mode, kQdFullscreenModeLetterbox);
  EXPECT_TRUE(QdFullscreenModeFromName("", &mode));
  EXPECT_EQ(mode, kQdFullscreenModeNone);
  EXPECT_FALSE(QdFullscreenModeFromName("stretch", &mode));
  EXPECT_STREQ(QdFullscreenModeName(kQdFullscreenModeShowAll), "showAll");
  EXPECT_EQ(QdFullscreenModeName(7), nullptr);
}

TEST(StackViewGeometry, TileSizesArePowersOfTwoFrom16To256) {
  for (uint32_t size : {16u, 32u, 64u, 128u, 256u}) EXPECT_TRUE(QdStackIsValidTileSize(size));
  // 48 and 100 lie within the range but are not powers of two; 8 and 512 are powers of two just
  // outside it.
  for (uint32_t size : {0u, 8u, 48u, 100u, 512u}) EXPECT_FALSE(QdStackIsValidTileSize(size));
}

}  // namespace
