// The graphics context through the drawing-context interface: line placement, insets, inks,
// clips under device scales, dashes, caps, patterns, image text and layers with effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/render.h"
#include "foundation/foundation.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

// Every test here draws on a small bitmap context and then reads single pixels back, or calls one
// of the conversion functions the drawing context relies on. Drawing owns the target and the
// QdGraphicsContext over it: the scale goes on the target before the drawing context is made, and
// dc is declared after target so that it is destroyed first. It starts out opaque red, so a
// painted pixel reads 0xffff0000 and an untouched one 0. Tests that need another transform build
// Context and QdGraphicsContext themselves, in the same order.
struct Drawing {
  Context target;
  std::unique_ptr<QdGraphicsContext> dc;
  explicit Drawing(int32_t w = 20, int32_t h = 20, float scale = 1) : target(w, h) {
    if (scale != 1) QdGContextScaleCTM(target.ctx, scale, scale);
    dc = std::make_unique<QdGraphicsContext>(target.ctx);
    dc->setFunction(kQdInkSrcCopy);
    dc->setOpacity(255);
    dc->setForeground({0xffff, 0, 0});
  }
  uint32_t pixel(int x, int y) const { return target.pixel(x, y); }
  // Counts pixels that are not fully zero, whatever their colour, so a test can prove that nothing
  // was painted outside the expected shape. The w × h area must lie within the target.
  int count(int w, int h) const {
    int n = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) n += pixel(x, y) != 0;
    return n;
  }
};

TEST(GraphicsContext, HairlineRectangleSetsItsOutlinePixels) {
  Drawing d;
  d.dc->drawRect({0, 0, 10, 10}, false);
  // A 10 × 10 outline one pixel wide has 4 × 10 − 4 = 36 pixels, the corners being shared. The far
  // edges lie in column and row 9, not 10.
  EXPECT_EQ(d.count(20, 20), 36);
  for (int i = 0; i < 10; i++) {
    EXPECT_EQ(d.pixel(i, 0), 0xffff0000u) << i;
    EXPECT_EQ(d.pixel(0, i), 0xffff0000u) << i;
    EXPECT_EQ(d.pixel(i, 9), 0xffff0000u) << i;
    EXPECT_EQ(d.pixel(9, i), 0xffff0000u) << i;
  }
  EXPECT_EQ(d.pixel(10, 10), 0u);
}

TEST(GraphicsContext, OnePixelLineRunsThroughPixelCentres) {
  Drawing d;
  d.dc->drawLine(0, 0, 10, 0);
  EXPECT_EQ(d.pixel(0, 0), 0xffff0000u);
  EXPECT_EQ(d.pixel(9, 0), 0xffff0000u);
  EXPECT_EQ(d.pixel(0, 1), 0u);
}

TEST(GraphicsContext, FillInsetsOnlyWhenInside) {
  Drawing d;
  d.dc->fillRect({2, 2, 4, 4}, false);
  EXPECT_EQ(d.count(20, 20), 16);
  Drawing e;
  // The arguments are width, style, cap and join. The inset is half the width: 4 gives 2 here, and
  // 8 gives 4 below, where a side of 6 is less than 2 × 4.
  e.dc->setLineAttributes(4, 0, 1, 2);
  e.dc->fillRect({0, 0, 10, 10}, true);  // inset 2: {2, 2, 6, 6}
  EXPECT_EQ(e.count(20, 20), 36);
  EXPECT_EQ(e.pixel(2, 2), 0xffff0000u);
  EXPECT_EQ(e.pixel(1, 1), 0u);
  Drawing f;
  f.dc->setLineAttributes(8, 0, 1, 2);
  f.dc->fillRect({0, 0, 6, 6}, true);  // narrower than twice the inset: nothing
  EXPECT_EQ(f.count(20, 20), 0);
}

TEST(GraphicsContext, SrcCopyIsSourceOver) {
  EXPECT_EQ(QdInkToBlendMode(kQdInkSrcCopy), uint32_t(kQdGBlendModeSourceOver));
  EXPECT_EQ(QdInkToBlendMode(kQdInkBlendMultiply), uint32_t(kQdGBlendModeMultiply));
  EXPECT_EQ(QdInkToBlendMode(kQdInkBlendHardLight), uint32_t(kQdGBlendModeHardLight));
  // From here the results are not simple namesakes: two inks give modes known only by number,
  // kQdInkSrcBic falls back to source-over, and the bit 0x100 beside an ink does not change its
  // mode.
  EXPECT_EQ(QdInkToBlendMode(kQdInkNotSrcAnd), 32u);
  EXPECT_EQ(QdInkToBlendMode(kQdInkAddMax), 49u);
  EXPECT_EQ(QdInkToBlendMode(kQdInkSrcBic), uint32_t(kQdGBlendModeSourceOver));
  EXPECT_EQ(QdInkToBlendMode(0x100 | kQdInkBlendClear), uint32_t(kQdGBlendModeClear));
  Drawing d;
  d.dc->fillRect({0, 0, 4, 4}, false);
  d.dc->setForeground({0, 0, 0xffff});
  d.dc->setOpacity(128);
  // The opacity of 128 is set before begin and shows in the result: red keeps 255 × 127 / 255 =
  // 127 = 0x7f and blue gets 128 = 0x80. A true copy would leave no red.
  d.dc->begin(false);
  d.dc->fillRect({0, 0, 4, 4}, false);
  d.dc->end();
  // Half blue over red, not blue copied.
  EXPECT_TRUE(qd_graphics_test::Near(d.pixel(1, 1), 0xff7f0080u, 2)) << std::hex << d.pixel(1, 1);
}

TEST(GraphicsContext, SetClipToRectGrowsToWholeDevicePixels) {
  // Ten units are exactly 15 device pixels at 1.5, but 12.5 at 1.25, which must grow to 13 so that
  // the partly covered pixel stays inside the clip.
  for (auto [scale, pixels] : {std::pair{1.5f, 15u}, std::pair{1.25f, 13u}}) {
    Drawing d(40, 40, scale);
    d.dc->setClipToRect({0, 0, 10, 10});
    QdGIntegerRectangle clip = QdGContextGetDeviceClipBounds(d.target.ctx);
    EXPECT_EQ(clip.x, 0);
    EXPECT_EQ(clip.width, pixels) << scale;
    EXPECT_EQ(clip.height, pixels) << scale;
  }
}

// The same device rectangle reached under a scale, under a move by part of a pixel (both grown
// to whole pixels and mapped back) and under a move by whole pixels clips the same pixels.
TEST(GraphicsContext, SetClipToRectUnderAMoveByWholePixelsClipsAsUnderAnyTransform) {
  // Each case lands on device {2, 4, 6, 8}. Under the move by (0.5, 0.25) the rectangle spans 2.5
  // to 7.5 and 4.25 to 11.25, which grows to 2 to 8 and 4 to 12. The move by (3, −2) takes {−1, 6}
  // straight to {2, 4}.
  const struct {
    QdGAffineTransform transform;
    QdRectangle rect;
  } cases[] = {
      {QdGAffineTransformMakeScale(2, 2), {1, 2, 3, 4}},
      {QdGAffineTransformMakeTranslation(0.5f, 0.25f), {2, 4, 5, 7}},
      {QdGAffineTransformMakeTranslation(3, -2), {-1, 6, 6, 8}},
      {QdGAffineTransformMakeIdentity(), {2, 4, 6, 8}},
  };
  std::vector<uint32_t> first;
  for (const auto &k : cases) {
    Context target(20, 20);
    // The transform must be in place before setClipToRect, which maps its rectangle through it.
    QdGContextConcatCTM(target.ctx, k.transform);
    QdGraphicsContext dc(target.ctx);
    dc.setForeground({0xffff, 0, 0});
    dc.setClipToRect(k.rect);
    QdGIntegerRectangle clip = QdGContextGetDeviceClipBounds(target.ctx);
    EXPECT_EQ(clip.x, 2);
    EXPECT_EQ(clip.y, 4);
    EXPECT_EQ(clip.width, 6u);
    EXPECT_EQ(clip.height, 8u);
    // This is larger than the target under each of the transforms, so only the clip decides which
    // pixels turn red.
    dc.fillRect({-50, -50, 200, 200}, false);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) pixels.push_back(target.pixel(x, y));
    // The first case fills the reference and is compared with itself; the later ones must match it
    // pixel for pixel.
    if (first.empty()) first = pixels;
    EXPECT_EQ(pixels, first);
  }
  // The clip of 6 × 8 pixels is filled completely, with no soft edges: 48 pixels of full red.
  EXPECT_EQ(std::count(first.begin(), first.end(), 0xffff0000u), 48);
}

TEST(GraphicsContext, GetClipStaysInSixteenBits) {
  Context big(4, 4);
  QdGContextSetClipToRect(big.ctx, {{40000, 40000}, {100000, 100000}});
  QdGraphicsContext dc(big.ctx);
  QdRectangle r = QdRectangleFromGRectangle({{40000, 40000}, {100000, 100000}});
  // The position is held to the signed 16-bit maximum and the width to the unsigned one, instead
  // of wrapping.
  EXPECT_EQ(r.x, 32767);
  EXPECT_EQ(r.width, 65535);
  r = QdRectangleFromGRectangle({{-1.5f, 2}, {3, 4}});
  // The edges round outwards: −1.5 goes down to −2 and the right edge, −1.5 + 3 = 1.5, goes up to
  // 2, so the width becomes 4 rather than 3.
  EXPECT_EQ(r.x, -2);
  EXPECT_EQ(r.width, 4);
}

TEST(GraphicsContext, LineAttributesAndDashes) {
  Drawing d;
  // The cap of 5 is not kept as given: it reads back as 1 below.
  d.dc->setLineAttributes(2, 1, 5, 1);
  uint16_t width, style, cap, join;
  d.dc->getLineAttributes(width, style, cap, join);
  EXPECT_EQ(cap, 1);
  EXPECT_EQ(join, 1);
  const uint8_t lengths[] = {0, 3};
  d.dc->setDashes(0, lengths, 2);
  // The dashes are set before this call and must survive it, since the line drawn next still has
  // its gaps.
  d.dc->setLineAttributes(0, 1, 1, 2);
  d.dc->drawLine(0, 5, 19, 5);
  // The zero dash becomes 0.01: short dashes with three-pixel gaps.
  EXPECT_EQ(d.pixel(1, 5), 0u);
  EXPECT_EQ(d.pixel(2, 5), 0u);
}

TEST(GraphicsContext, QualityIgnoredUnderUnalignedTransform) {
  Drawing d(20, 20, 1.5f);
  d.dc->setQuality(0);
  d.dc->fillRect({1, 1, 3, 3}, false);  // device 1.5 .. 6: antialiased edges
  // Pixel (1, 1) is covered only from 1.5 on in both directions, about a quarter of its area. An
  // alpha strictly between 0 and 255 shows that the edge was smoothed although the quality was set
  // to 0.
  uint32_t edge = d.pixel(1, 1) >> 24;
  EXPECT_GT(edge, 0u);
  EXPECT_LT(edge, 255u);
}

TEST(GraphicsContext, FillStyleTiledPatternPaintsTheImage) {
  uint32_t pixels[4] = {0xff00ff00, 0xff0000ff, 0xff0000ff, 0xff00ff00};
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 2, 2, 8, pixels};
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImage(raster, 1, 0, &pattern));
  Drawing d;
  d.dc->setFillStyle(1, pattern, 0, 0);
  d.dc->fillRect({0, 0, 4, 4}, false);
  EXPECT_EQ(d.pixel(0, 0), 0xff00ff00u);
  EXPECT_EQ(d.pixel(1, 0), 0xff0000ffu);
  // The tile is 2 × 2, so (2, 2) repeats the pixel at (0, 0).
  EXPECT_EQ(d.pixel(2, 2), 0xff00ff00u);
  uint16_t style;
  QdPattern *kept;
  int16_t x, y;
  d.dc->getFillStyle(style, kept, x, y);
  // The pattern comes back as the same pointer. It is only compared; the single release below
  // answers the creation above.
  EXPECT_EQ(kept, pattern);
  QdPatternRelease(pattern);
}

TEST(GraphicsContext, IsolatedHalfOpacityLayerDoesNotDoubleAlpha) {
  Drawing d;
  d.dc->setOpacity(128);
  d.dc->begin(true);
  d.dc->fillRect({0, 0, 6, 6}, false);
  d.dc->fillRect({3, 3, 6, 6}, false);
  d.dc->end();
  // Pixel (1, 1) is under one fill and (4, 4) under both. The opacity is applied once to the
  // finished layer, so both have alpha 128; two separate fills at 128 would reach about 192 where
  // they overlap.
  EXPECT_EQ(d.pixel(1, 1) >> 24, d.pixel(4, 4) >> 24);
  EXPECT_NEAR(double(d.pixel(4, 4) >> 24), 128, 1);
}

TEST(GraphicsContext, NestedBeginsWithoutLayersUnwind) {
  Drawing d;
  d.dc->begin(false);
  d.dc->begin(false);
  d.dc->fillRect({0, 0, 2, 2}, false);
  d.dc->end();
  d.dc->end();
  d.dc->end();  // unmatched: nothing
  EXPECT_EQ(d.pixel(0, 0), 0xffff0000u);
}

QdBitmapEffects DefaultDropShadow() {
  QdBitmapEffects effects = {};
  // The present mask has one bit for each effect, at the effect's index in the array.
  effects.present = 1u << kQdBitmapEffectDropShadow;
  QdBitmapEffect &e = effects.effects[kQdBitmapEffectDropShadow];
  e.color = 0xff000000;
  // filter 3, size 0, angle 60; distance 5.
  e.attributes = (3u << 4) | (60u << 23);
  e.distance = 5;
  e.knockout = false;
  return effects;
}

TEST(GraphicsContext, DefaultDropShadowIsOffsetByThreeAndFour) {
  QdBitmapEffects effects = DefaultDropShadow();
  QdGLayerEffects layer;
  QdBitmapEffectsToLayerEffects(&effects, layer);
  EXPECT_TRUE(layer.hasDropShadow);
  // At 60 degrees a distance of 5 gives 5 × cos 60 = 2.5 and 5 × sin 60 = 4.33, which become the
  // whole offsets 3 and 4.
  EXPECT_FLOAT_EQ(layer.dropShadow.offsetX, 3);
  EXPECT_FLOAT_EQ(layer.dropShadow.offsetY, 4);
  Drawing d(30, 30);
  d.dc->beginWithEffects(&effects, {5, 5, 4, 4});
  // The fill covers 5 to 8 both ways, so its shadow covers columns 8 to 11 and rows 9 to 12.
  // Column 12 is therefore the first one clear of it.
  d.dc->fillRect({5, 5, 4, 4}, false);
  d.dc->end();
  EXPECT_EQ(d.pixel(5, 5), 0xffff0000u);
  EXPECT_EQ(d.pixel(11, 12), 0xff000000u);  // shadow of (8, 8)
  EXPECT_EQ(d.pixel(12, 12), 0u);
  EXPECT_EQ(d.pixel(7, 8), 0xffff0000u);
}

TEST(GraphicsContext, ImageTextPaintsTheBackgroundBox) {
  // Fixed metrics make the background box predictable: two units a character give "abc" a width of
  // 6, and the fractions in ascent and descent show how the box is rounded.
  struct FixedFont : QdTextDrawing {
    float getAscent(QdFont *) override { return 3.5f; }
    float getDescent(QdFont *) override { return 1.2f; }
    int32_t measureTextSubstring(QdFont *, QdStringRef, uint32_t, uint32_t length,
                                 QdGAffineTransform) override {
      return int32_t(length) * 2;
    }
  } font;
  // The drawing context gets its text metrics through this global, so the previous pointer is kept
  // and put back once the text is drawn.
  QdTextDrawing *previous = gTextDrawing;
  gTextDrawing = &font;
  Drawing d;
  d.dc->setBackground({0, 0xffff, 0});
  QdStringRef text = nullptr;
  ASSERT_TRUE(QdStringCreateWithCString("abc", &text));
  d.dc->drawText(2, 10, text, nullptr, true, 0, 0);
  QdValueRelease(text);
  gTextDrawing = previous;
  // {2, trunc(6.5) = 6, 6, trunc(4.7) = 4}
  EXPECT_EQ(d.pixel(2, 6), 0xff00ff00u);
  EXPECT_EQ(d.pixel(7, 9), 0xff00ff00u);
  EXPECT_EQ(d.pixel(2, 10), 0u);
  EXPECT_EQ(d.pixel(8, 6), 0u);
  // The foreground is still red.
  d.dc->fillRect({0, 0, 1, 1}, false);
  EXPECT_EQ(d.pixel(0, 0), 0xffff0000u);
}

}  // namespace
