// Layers and layer effects: what makes a layer, offsets of shadows in whole device pixels,
// knockout, colour overlay and effect-only layers.
#include <gtest/gtest.h>

#include "graphics/graphics.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

void FillRect(QdGContextRef ctx, QdGRectangle r, float red, float green, float blue) {
  QdGContextSetFillRGBAColor(ctx, red, green, blue, 1);
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, r);
  QdGContextFill(ctx);
}

QdGLayerEffects Shadow(float dx, float dy, bool knockout) {
  QdGLayerEffects e = {};
  e.hasDropShadow = true;
  e.dropShadow = {0xff000000, kQdGBlendModeSourceOver, 0, 0, dx, dy, knockout};
  return e;
}

TEST(ContextLayer, ShadowOffsetTruncatesToWholePixels) {
  Context c(20, 20);
  QdGLayerEffects e = Shadow(3.5f, 0, false);
  QdGContextBeginWithEffects(c.ctx, {{2, 2}, {4, 4}}, &e);
  FillRect(c.ctx, {{2, 2}, {4, 4}}, 1, 0, 0);
  QdGContextEnd(c.ctx);
  EXPECT_EQ(c.pixel(8, 3), 0xff000000u);  // the shadow of (5, 3), moved by 3
  EXPECT_EQ(c.pixel(9, 3), 0u);
  EXPECT_EQ(c.pixel(5, 3), 0xffff0000u);
}

TEST(ContextLayer, KnockoutLeavesNoShadowUnderTheContent) {
  Context c(20, 20);
  FillRect(c.ctx, {{0, 0}, {20, 20}}, 1, 1, 1);
  QdGLayerEffects e = Shadow(2, 0, true);
  e.effectOnly = true;
  QdGContextBeginWithEffects(c.ctx, {{2, 2}, {4, 4}}, &e);
  FillRect(c.ctx, {{2, 2}, {4, 4}}, 1, 0, 0);
  QdGContextEnd(c.ctx);
  EXPECT_EQ(c.pixel(3, 3), 0xffffffffu);  // under the content: knocked out
  EXPECT_EQ(c.pixel(6, 3), 0xff000000u);  // beyond it: shadow
  EXPECT_EQ(c.pixel(2, 3), 0xffffffffu);  // the content itself is not drawn
}

TEST(ContextLayer, ColourOverlayCoversTheContent) {
  Context c(10, 10);
  QdGLayerEffects e = {};
  e.hasColorOverlay = true;
  e.colorOverlay = {0xff00ff00, kQdGBlendModeSourceOver};
  QdGContextBeginWithEffects(c.ctx, {{1, 1}, {3, 3}}, &e);
  FillRect(c.ctx, {{1, 1}, {3, 3}}, 1, 0, 0);
  QdGContextEnd(c.ctx);
  EXPECT_EQ(c.pixel(2, 2), 0xff00ff00u);
  EXPECT_EQ(c.pixel(5, 5), 0u);
}

TEST(ContextLayer, EffectLayerOutsideTheClipMakesNothing) {
  Context c(10, 10);
  QdGContextClipToRect(c.ctx, {{0, 0}, {5, 5}});
  QdGLayerEffects none = {};
  QdGContextBeginWithEffects(c.ctx, {{20, 20}, {4, 4}}, &none);
  FillRect(c.ctx, {{0, 0}, {2, 2}}, 1, 0, 0);  // no layer: straight to the target
  QdGContextEnd(c.ctx);
  EXPECT_EQ(c.pixel(0, 0), 0xffff0000u);
}

TEST(ContextLayer, TransformInsideALayerKeepsDevicePixels) {
  Context c(20, 20);
  QdGContextSetOpacity(c.ctx, 0.999f);
  QdGContextBegin(c.ctx, true);
  QdGContextTranslateCTM(c.ctx, 4, 4);
  FillRect(c.ctx, {{0, 0}, {2, 2}}, 1, 0, 0);
  QdGContextEnd(c.ctx);
  EXPECT_NE(c.pixel(4, 4), 0u);
  EXPECT_EQ(c.pixel(3, 3), 0u);
  // The layer's states are gone: the translation no longer applies.
  FillRect(c.ctx, {{0, 0}, {1, 1}}, 0, 0, 1);
  EXPECT_EQ(c.pixel(0, 0) & 0xff, 0xffu);
}

}  // namespace
