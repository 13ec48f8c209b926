// The drawing context: defaults, the state stack, validity, clips, fills and strokes with
// gradients, dashes, hairlines, stipple and the blend modes Cairo would otherwise unbound.
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include "graphics/context_record.h"
#include "graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

// Fills a rectangle through a path of its own. The caller must not have a path open, since
// beginning a second one invalidates the context; the fill uses this one up, so calls can follow
// one another.
void FillRect(QdGContextRef ctx, QdGRectangle rect) {
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, rect);
  QdGContextFill(ctx);
}

TEST(Context, StartsWithOpaqueBlackAndTheIdentity) {
  Context c(4, 4);
  QdGContextRef ctx = c.ctx;
  EXPECT_TRUE(QdGContextIsValid(ctx));
  EXPECT_FALSE(QdGContextIsOpaque(ctx));
  EXPECT_TRUE(QdGAffineTransformIsIdentity(QdGContextGetDeviceTransform(ctx)));
  // The surface starts fully transparent, so a zero pixel further down means that nothing was
  // drawn there.
  EXPECT_EQ(c.pixel(1, 1), 0u);
  FillRect(ctx, {{0, 0}, {2, 2}});
  EXPECT_EQ(c.pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(c.pixel(3, 3), 0u);
  // No stroke paint by default: a stroke draws nothing and succeeds.
  QdGContextBeginPath(ctx);
  // The line runs through the centre of pixel row 3, so with stroke paint set it would mark the
  // pixel tested below.
  QdGContextAddLine(ctx, {0, 3.5f}, {4, 3.5f});
  QdGContextStroke(ctx);
  EXPECT_TRUE(QdGContextIsValid(ctx));
  EXPECT_EQ(c.pixel(2, 3), 0u);
}

// A context made after another was destroyed starts as new, whatever that one left set.
TEST(Context, NewContextKeepsNothingOfTheLastDestroyed) {
  {
    // The inner block ends before the next context is made, so this one is destroyed with two
    // saves not restored, a path still open and a clip of one pixel.
    Context used(8, 8);
    QdGContextSave(used.ctx);
    QdGContextScaleCTM(used.ctx, 2, 3);
    QdGContextSetFillRGBAColor(used.ctx, 1, 0, 0, 0.5f);
    QdGContextSetBlendMode(used.ctx, kQdGBlendModeXor);
    QdGContextSetOpacity(used.ctx, 0.25f);
    QdGContextSetFillPaintStyle(used.ctx, kQdGPaintStyleStippled);
    QdGContextClipToRect(used.ctx, {{1, 1}, {1, 1}});
    FillRect(used.ctx, {{0, 0}, {4, 4}});
    QdGContextSave(used.ctx);
    QdGContextBeginPath(used.ctx);
    QdGContextAddRectangle(used.ctx, {{0, 0}, {1, 1}});
  }
  Context fresh(8, 8);
  EXPECT_TRUE(QdGAffineTransformIsIdentity(QdGContextGetDeviceTransform(fresh.ctx)));
  QdGIntegerRectangle clip = QdGContextGetDeviceClipBounds(fresh.ctx);
  EXPECT_EQ(clip.width, 8u);
  EXPECT_EQ(clip.height, 8u);
  FillRect(fresh.ctx, {{0, 0}, {8, 8}});
  EXPECT_TRUE(QdGContextIsValid(fresh.ctx));
  for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 6}}) EXPECT_EQ(fresh.pixel(x, y), 0xFF000000u);
  // The new context has no saved state, so this restore must invalidate it. Had one of the two
  // open saves been carried over, the restore would succeed.
  QdGContextRestore(fresh.ctx);
  EXPECT_FALSE(QdGContextIsValid(fresh.ctx));
}

TEST(Context, UnbalancedRestoreAndDoubleBeginPathInvalidate) {
  Context a(4, 4), b(4, 4);
  QdGContextSave(a.ctx);
  QdGContextRestore(a.ctx);
  EXPECT_TRUE(QdGContextIsValid(a.ctx));
  QdGContextRestore(a.ctx);
  EXPECT_FALSE(QdGContextIsValid(a.ctx));
  // Once a context is invalid, drawing on it has no effect, which the untouched pixel confirms.
  FillRect(a.ctx, {{0, 0}, {4, 4}});
  EXPECT_EQ(a.pixel(0, 0), 0u);

  QdGContextBeginPath(b.ctx);
  QdGContextBeginPath(b.ctx);
  EXPECT_FALSE(QdGContextIsValid(b.ctx));
  // Validity is tracked apart from Cairo's status: misuse of the path calls invalidates the
  // context while Cairo itself reports no error.
  EXPECT_EQ(QdGContextGetCairoStatus(b.ctx), CAIRO_STATUS_SUCCESS);
}

TEST(Context, SaveRestoreReturnsTheTransformAndComposes) {
  Context c(8, 8);
  QdGContextTranslateCTM(c.ctx, 2, 0);
  QdGContextSave(c.ctx);
  // The new transform is combined with the translation in force. The scale applies to user points
  // first and the translation after it, so tx stays 2; replacing the matrix would give 0, and the
  // opposite order 4.
  QdGContextSetTransform(c.ctx, QdGAffineTransformMakeScale(2, 2));
  QdGAffineTransform inside = QdGContextGetDeviceTransform(c.ctx);
  EXPECT_EQ(inside.a, 2);
  EXPECT_EQ(inside.tx, 2);
  QdGContextRestore(c.ctx);
  QdGAffineTransform after = QdGContextGetDeviceTransform(c.ctx);
  EXPECT_EQ(after.a, 1);
  EXPECT_EQ(after.tx, 2);
  QdGContextResetCTM(c.ctx);
  // Angles are in degrees, and later calls act on user coordinates first. The origin is moved to
  // (10, 0) and then turned by 90 degrees to (0, 10).
  QdGContextRotateCTM(c.ctx, 90);
  QdGContextTranslateCTM(c.ctx, 10, 0);
  QdGPoint moved = QdGPointApplyAffineTransform({0, 0}, QdGContextGetDeviceTransform(c.ctx));
  EXPECT_NEAR(moved.x, 0, 1e-5);
  EXPECT_NEAR(moved.y, 10, 1e-5);
}

TEST(Context, ClipBoundsFollowTheTransformAndVanishWhenSingular) {
  Context c(20, 10);
  QdGContextScaleCTM(c.ctx, 2, 2);
  // Clip bounds are reported in user space: 20 × 10 device pixels at scale 2 are 10 × 5 units. The
  // device bounds below go the other way, from x = 1 and width 2 to 2 and 4.
  QdGRectangle bounds = QdGContextGetClipBounds(c.ctx);
  EXPECT_EQ(bounds.size.width, 10);
  EXPECT_EQ(bounds.size.height, 5);
  QdGContextClipToRect(c.ctx, {{1, 1}, {2, 2}});
  QdGIntegerRectangle device = QdGContextGetDeviceClipBounds(c.ctx);
  EXPECT_EQ(device.x, 2);
  EXPECT_EQ(device.width, 4u);
  // A zero scale cannot be inverted, so there are no user bounds to report and they come back
  // empty. Cairo goes into a lasting error when given such a matrix, so the fill that follows must
  // be handled without passing it on.
  QdGContextScaleCTM(c.ctx, 0, 1);
  bounds = QdGContextGetClipBounds(c.ctx);
  EXPECT_EQ(bounds.size.width, 0);
  EXPECT_EQ(bounds.size.height, 0);
  FillRect(c.ctx, {{0, 0}, {10, 10}});
  EXPECT_TRUE(QdGContextIsValid(c.ctx));
  EXPECT_EQ(QdGContextGetCairoStatus(c.ctx), CAIRO_STATUS_SUCCESS);
}

// A rectangle clip is the clip to a path of that one rectangle, pixel for pixel, under any
// transform; one whose corners map to no finite point clips everything away.
TEST(Context, RectangleClipEqualsTheClipToItsPath) {
  const float inf = INFINITY;
  // The list covers whole and fractional edges, a rotation, a mirrored axis, negative sizes, an
  // infinite width and a rectangle far larger than the surface.
  const struct {
    QdGAffineTransform transform;
    QdGRectangle rect;
  } cases[] = {
      {QdGAffineTransformMakeIdentity(), {{2, 3}, {9, 7}}},
      {QdGAffineTransformMakeTranslation(0.3f, -1.6f), {{2.25f, 3.5f}, {9.1f, 7.7f}}},
      {QdGAffineTransformMakeRotation(30), {{4, -2}, {8, 9}}},
      {QdGAffineTransformMakeScale(-1.5f, 0.75f), {{-12, 1}, {6, 14}}},
      {QdGAffineTransformMakeIdentity(), {{14, 12}, {-9, -7}}},
      {QdGAffineTransformMakeIdentity(), {{1, 1}, {inf, 4}}},
      {QdGAffineTransformMakeIdentity(), {{-1e9f, -1e9f}, {2e9f, 2e9f}}},
  };
  for (const auto &k : cases) {
    Context byRect(16, 16), byPath(16, 16);
    QdGContextSetTransform(byRect.ctx, k.transform);
    QdGContextSetTransform(byPath.ctx, k.transform);
    // This call replaces the clip where the path variant intersects it. On a new context the two
    // agree, as there is no earlier clip to narrow.
    QdGContextSetClipToRect(byRect.ctx, k.rect);
    QdGPathRef path = nullptr;
    ASSERT_TRUE(QdGPathCreateMutable(&path));
    QdGPathAddRectangle(path, k.rect);
    QdGContextClipToPath(byPath.ctx, path);
    QdGPathRelease(path);
    for (Context *c : {&byRect, &byPath}) {
      // The transform is reset so that the fill covers the whole surface and the pixels that
      // remain empty are due to the clip alone.
      QdGContextResetCTM(c->ctx);
      FillRect(c->ctx, {{0, 0}, {16, 16}});
    }
    uint32_t filled = 0;
    for (int32_t y = 0; y < 16; y++)
      for (int32_t x = 0; x < 16; x++) {
        ASSERT_EQ(byRect.pixel(x, y), byPath.pixel(x, y)) << x << "," << y;
        filled += byRect.pixel(x, y) != 0;
      }
    // Two contexts that both drew nothing would also agree pixel for pixel. Counting the filled
    // pixels rules that out for the finite rectangles and demands it for the infinite one.
    EXPECT_EQ(filled == 0, !isfinite(k.rect.size.width));
  }
}

// A rectangle over every pixel narrows nothing, whether it reaches Cairo (turned a quarter, or
// on a surface it does not cover) or is known to cover without it: intersected it leaves the
// clip as it was, replacing it clears the clip, and a restore brings back the one saved.
TEST(Context, RectangleOverEveryPixelClipsAsCairoWould) {
  // What one run leaves behind: the top-left 16 × 16 pixels, and the device clip bounds before and
  // after the restore.
  struct Outcome {
    std::vector<uint32_t> pixels;
    QdGIntegerRectangle inside, after;
  };
  // Paints red under the clip being tested, restores, then paints blue over the left six columns.
  // With the saved clip of (4, 4, 8, 8) back in force, blue may reach columns 4 and 5 alone.
  auto run = [](int32_t width, QdGAffineTransform t, QdGRectangle rect, bool replace) {
    Context c(width, 16);
    QdGContextClipToRect(c.ctx, {{4, 4}, {8, 8}});
    QdGContextSave(c.ctx);
    QdGContextSetTransform(c.ctx, t);
    replace ? QdGContextSetClipToRect(c.ctx, rect) : QdGContextClipToRect(c.ctx, rect);
    QdGContextResetCTM(c.ctx);
    QdGContextSetFillRGBAColor(c.ctx, 1, 0, 0, 1);
    FillRect(c.ctx, {{0, 0}, {float(width), 16}});
    Outcome o;
    o.inside = QdGContextGetDeviceClipBounds(c.ctx);
    QdGContextRestore(c.ctx);
    o.after = QdGContextGetDeviceClipBounds(c.ctx);
    QdGContextSetFillRGBAColor(c.ctx, 0, 0, 1, 1);
    FillRect(c.ctx, {{0, 0}, {6, 16}});
    for (int32_t y = 0; y < 16; y++)
      for (int32_t x = 0; x < 16; x++) o.pixels.push_back(c.pixel(x, y));
    return o;
  };
  const QdGRectangle around = {{-1, -1}, {18, 18}};
  // The first case, a quarter turn, is the reference for the rest. The second has a surface 32
  // wide, which the rectangle does not cover. The others span the surface by at least the pixel on
  // their left: mirrored, x from -17 to 1 becomes -1 to 17.
  const struct {
    int32_t width;
    QdGAffineTransform transform;
    QdGRectangle rect;
  } cases[] = {
      {16, QdGAffineTransformMakeRotation(90), {{-20, -20}, {40, 40}}},
      {32, QdGAffineTransformMakeIdentity(), around},
      {16, QdGAffineTransformMakeIdentity(), around},
      {16, QdGAffineTransformMakeScale(-1, 1), {{-17, -1}, {18, 18}}},
      {16, QdGAffineTransformMakeTranslation(3, -2), {{-4, 1}, {17, 17}}},
  };
  for (bool replace : {false, true}) {
    const Outcome general = run(16, cases[0].transform, cases[0].rect, replace);
    EXPECT_EQ(general.inside.width, replace ? 16u : 8u);
    EXPECT_EQ(general.after.x, 4);
    EXPECT_EQ(general.after.width, 8u);
    EXPECT_EQ(general.pixels[5 * 16 + 5], 0xFF0000FFu);
    EXPECT_EQ(general.pixels[5 * 16 + 8], 0xFFFF0000u);
    // Pixel (8, 1) lies above the first clip, so it turns red just when that clip was replaced.
    // The index is row × 16 + column.
    EXPECT_EQ(general.pixels[1 * 16 + 8], replace ? 0xFFFF0000u : 0u);
    for (size_t i = 1; i < sizeof(cases) / sizeof(cases[0]); i++) {
      const Outcome o = run(cases[i].width, cases[i].transform, cases[i].rect, replace);
      EXPECT_EQ(o.pixels, general.pixels) << i << " " << replace;
      // On the wide surface a replaced clip reaches to x = 17, not 16, so its inner bounds rightly
      // differ from the reference and are not compared. The pixels still are, as they come from
      // the first 16 columns.
      if (cases[i].width == 16) {
        EXPECT_EQ(o.inside.x, general.inside.x) << i << " " << replace;
        EXPECT_EQ(o.inside.width, general.inside.width) << i << " " << replace;
        EXPECT_EQ(o.inside.height, general.inside.height) << i << " " << replace;
      }
      EXPECT_EQ(o.after.y, general.after.y) << i << " " << replace;
      EXPECT_EQ(o.after.height, general.after.height) << i << " " << replace;
    }
  }
}

// Each restore brings back the clip of its save, however many saves came between without a
// clip of their own, and across a layer begun and ended between them.
TEST(Context, RestoresBringBackTheClipOfTheirSave) {
  Context c(16, 16);
  auto width = [&] { return QdGContextGetDeviceClipBounds(c.ctx).width; };
  // Five saves follow, with a clip set after the second, fourth and fifth, giving widths of 12, 4
  // and 16. The five restores must then read 4, 12, 12, 16 and 16.
  QdGContextSave(c.ctx);
  QdGContextSave(c.ctx);
  QdGContextClipToRect(c.ctx, {{0, 0}, {12, 16}});
  QdGContextSave(c.ctx);
  QdGContextSave(c.ctx);
  QdGContextSetClipToRect(c.ctx, {{0, 0}, {4, 16}});
  EXPECT_EQ(width(), 4u);
  QdGContextSave(c.ctx);
  // Replacing the clip may widen it past the one in force: the width goes from 4 to the full 16,
  // and the restore has to bring the 4 back.
  QdGContextSetClipToRect(c.ctx, {{-1, -1}, {18, 18}});
  EXPECT_EQ(width(), 16u);
  QdGContextRestore(c.ctx);
  EXPECT_EQ(width(), 4u);
  QdGContextRestore(c.ctx);
  EXPECT_EQ(width(), 12u);
  // The layer is begun and ended between a save and its restore. Its own save and clip must not
  // disturb the width of 12 that was in force when it began.
  QdGContextBegin(c.ctx, true);
  QdGContextSave(c.ctx);
  QdGContextClipToRect(c.ctx, {{0, 0}, {2, 16}});
  EXPECT_EQ(width(), 2u);
  QdGContextRestore(c.ctx);
  QdGContextEnd(c.ctx);
  EXPECT_EQ(width(), 12u);
  QdGContextRestore(c.ctx);
  EXPECT_EQ(width(), 12u);
  QdGContextRestore(c.ctx);
  EXPECT_EQ(width(), 16u);
  QdGContextRestore(c.ctx);
  EXPECT_EQ(width(), 16u);
  // The bounds alone could be right while Cairo still held a narrower clip, so a fill has to reach
  // the far corner as well.
  FillRect(c.ctx, {{0, 0}, {16, 16}});
  EXPECT_EQ(c.pixel(15, 15), 0xFF000000u);
  EXPECT_TRUE(QdGContextIsValid(c.ctx));
  EXPECT_EQ(QdGContextGetCairoStatus(c.ctx), CAIRO_STATUS_SUCCESS);
}

TEST(Context, ClipRestoresAndRegionsClipInDevicePixels) {
  Context c(10, 10);
  QdGContextSave(c.ctx);
  QdGContextBeginPath(c.ctx);
  QdGContextAddRectangle(c.ctx, {{0, 0}, {2, 2}});
  // Clipping uses up the path, which is why FillRect can begin one of its own straight afterwards
  // without invalidating the context.
  QdGContextClip(c.ctx);
  FillRect(c.ctx, {{0, 0}, {10, 10}});
  EXPECT_EQ(c.pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(c.pixel(5, 5), 0u);
  QdGContextRestore(c.ctx);
  EXPECT_EQ(QdGContextGetDeviceClipBounds(c.ctx).width, 10u);

  QdGRegionRef region;
  ASSERT_TRUE(QdGRegionCreate(&region));
  QdGRegionAddRect(region, {1, 1, 2, 2});
  QdGContextSave(c.ctx);
  QdGContextTranslateCTM(c.ctx, 5, 5);
  // The region is moved by the translation in force, so its pixels 1 and 2 become 6 and 7. The
  // clip then stays where it is when the transform is reset.
  QdGContextClipToRegion(c.ctx, region);
  QdGContextResetCTM(c.ctx);
  QdGContextSetFillRGBAColor(c.ctx, 1, 0, 0, 1);
  FillRect(c.ctx, {{0, 0}, {10, 10}});
  QdGContextRestore(c.ctx);
  QdGRegionDestroy(region);
  EXPECT_EQ(c.pixel(6, 6), 0xFFFF0000u);
  EXPECT_EQ(c.pixel(7, 7), 0xFFFF0000u);
  EXPECT_EQ(c.pixel(8, 8), 0u);
  EXPECT_EQ(c.pixel(5, 5), 0u);
}

TEST(Context, FillRulesDecideNestedSquares) {
  for (uint32_t rule : {kQdGFillRuleNonZero, kQdGFillRuleEvenOdd}) {
    Context c(10, 10);
    QdGContextBeginPath(c.ctx);
    QdGContextAddRectangle(c.ctx, {{0, 0}, {10, 10}});
    QdGContextAddRectangle(c.ctx, {{3, 3}, {4, 4}});
    // The rule is set after the path is built, so it must be the one in force at the fill that
    // counts. Both squares wind the same way: the inner one has winding number 2, which non-zero
    // fills and even-odd leaves as a hole.
    QdGContextSetFillRule(c.ctx, rule);
    QdGContextFill(c.ctx);
    EXPECT_EQ(c.pixel(1, 1), 0xFF000000u);
    EXPECT_EQ(c.pixel(5, 5), rule == kQdGFillRuleNonZero ? 0xFF000000u : 0u);
  }
}

TEST(Context, FillWithoutPaintConsumesThePath) {
  Context c(4, 4);
  QdGContextSetFillNone(c.ctx);
  FillRect(c.ctx, {{0, 0}, {4, 4}});
  EXPECT_TRUE(QdGContextIsValid(c.ctx));
  EXPECT_EQ(c.pixel(0, 0), 0u);
  // Beginning a path while one is open would invalidate the context, so this call shows that the
  // fill without paint still used up its path.
  QdGContextBeginPath(c.ctx);
  EXPECT_TRUE(QdGContextIsValid(c.ctx));
  QdGContextAddDot(c.ctx, {3, 4});
  QdGPathRef copy;
  QdGContextCopyPath(c.ctx, &copy);
  QdGRectangle bounds;
  ASSERT_TRUE(QdGPathGetBoundingBox(copy, &bounds));
  EXPECT_EQ(bounds.origin.x, 3);
  // A dot is not a path of zero length: its bounding box starts at the given x and is 0.25 wide.
  EXPECT_EQ(bounds.size.width, 0.25f);
  QdGPathRelease(copy);
}

TEST(Context, OpacitiesAreClamped) {
  Context c(4, 4);
  QdGContextSetFillOpacity(c.ctx, 2);
  // The stored opacities are read straight from the context's state, so the clamping is seen apart
  // from its effect on pixels.
  EXPECT_EQ(c.ctx->state->fillOpacity, 1);
  QdGContextSetFillOpacity(c.ctx, -1);
  EXPECT_EQ(c.ctx->state->fillOpacity, 0);
  // NaN cannot be ordered against the limits, so it needs a result of its own, which is full
  // opacity.
  QdGContextSetOpacity(c.ctx, NAN);
  EXPECT_EQ(c.ctx->state->opacity, 1);
  QdGContextSetFillOpacity(c.ctx, 0.5f);
  FillRect(c.ctx, {{0, 0}, {4, 4}});
  // The opacity is back at 1, so the fill's 0.5 acts alone: 127.5 becomes 127, or 0x7F. Black has
  // no colour to scale, so the other bytes are zero.
  EXPECT_EQ(c.pixel(0, 0), 0x7F000000u);
}

// Grey of a black-white-white-black ramp at gradient coordinate u (mirrored twice, clamped).
uint32_t MirroredGrey(double u) {
  u = u < 0 ? 0 : u > 1 ? 1 : u;
  // The level rises to 1 at the middle and falls back: u = 0.25 and u = 0.75 both give 0.5, which
  // rounds to a grey of 128.
  double level = u < 0.5 ? u / 0.5 : 1 - (u - 0.5) / 0.5;
  uint32_t g = uint32_t(lround(level * 255));
  return 0xFF000000u | g << 16 | g << 8 | g;
}

// Strokes in a row each get their own pen: a wide one, a hairline, a dashed one, a plain one
// and one after a restore, although unchanged pens are not handed to Cairo again.
TEST(Context, EachStrokeDrawsWithItsOwnPen) {
  Context c(16, 16);
  QdGContextRef ctx = c.ctx;
  // Without antialiasing a pixel is either fully black or empty, so the covered pixels of a row
  // can simply be counted.
  QdGContextSetShouldAntialias(ctx, false);
  QdGContextSetStrokeRGBAColor(ctx, 0, 0, 0, 1);
  auto row = [&](float y) {
    QdGContextBeginPath(ctx);
    QdGContextAddLine(ctx, {0, y}, {16, y});
    QdGContextStroke(ctx);
  };
  auto covered = [&](int y) {
    int count = 0;
    for (int x = 0; x < 16; x++) count += c.pixel(x, y) == 0xFF000000u;
    return count;
  };
  QdGContextSetStrokeWidth(ctx, 3);
  row(2.5f);  // rows 1 to 3
  // Width 0 means a line of one device pixel, not an invisible one. If the earlier width of 3 were
  // still in use, rows 5 and 7 would be covered too.
  QdGContextSetStrokeWidth(ctx, 0);
  row(6.5f);  // row 6 alone
  const float dashes[2] = {2, 2};
  QdGContextSetStrokeDashes(ctx, 0, dashes, 2);
  // Two pixels on and two off cover 8 of the 16. The next line is solid again once the dashes are
  // set to none.
  row(9.5f);
  QdGContextSetStrokeDashes(ctx, 0, nullptr, 0);
  row(11.5f);
  // The width of 3 is set and then undone without a stroke in between. Row 14 must come out one
  // pixel thick, so the pen last used and the pen now in force have to be told apart correctly
  // after a restore.
  QdGContextSave(ctx);
  QdGContextSetStrokeWidth(ctx, 3);
  QdGContextRestore(ctx);
  row(14.5f);
  ASSERT_TRUE(QdGContextIsValid(ctx));
  EXPECT_EQ(covered(1), 16);
  EXPECT_EQ(covered(3), 16);
  EXPECT_EQ(covered(5), 0);
  EXPECT_EQ(covered(6), 16);
  EXPECT_EQ(covered(7), 0);
  EXPECT_EQ(covered(9), 8);
  EXPECT_EQ(covered(11), 16);
  EXPECT_EQ(covered(13), 0);
  EXPECT_EQ(covered(14), 16);
  EXPECT_EQ(covered(15), 0);
}

TEST(Context, AnEllipseTakesAMirroredGradientAndADashedStroke) {
  Context c(64, 64);
  QdGContextRef ctx = c.ctx;
  const float offsets[2] = {0, 1};
  const QdGColor colors[2] = {0xFF000000, 0xFFFFFFFF};
  // The matrix lays gradient coordinates 0 to 1 over x = 8 to 56, the full width of the ellipse.
  // That is why the expected grey is taken at (x + 0.5 - 8) / 48, with 0.5 for the pixel centre.
  QdGAffineTransform across = {48, 0, 0, 1, 8, 0};
  QdGContextSetFillGradient(ctx, kQdGGradientFunctionLinear, offsets, colors, 2, true, false, 2,
                            across, 0);
  QdGContextSetStrokeRGBAColor(ctx, 1, 0, 0, 1);
  QdGContextSetStrokeWidth(ctx, 2);
  const float dashes[3] = {4, 2, 1};
  QdGContextSetStrokeDashes(ctx, 0, dashes, 3);
  QdGContextBeginPath(ctx);
  QdGContextAddEllipse(ctx, {32, 32}, {24, 16}, 0);
  QdGContextFillAndStroke(ctx);
  ASSERT_TRUE(QdGContextIsValid(ctx));
  for (int x : {12, 20, 31, 32, 40, 50}) {
    EXPECT_PIXEL_NEAR(c.pixel(x, 32), MirroredGrey((x + 0.5 - 8) / 48)) << x;
  }
  // The dashes start with a drawn part at the ellipse's rightmost point, so this pixel is red.
  EXPECT_EQ(c.pixel(55, 32), 0xFFFF0000u);
  EXPECT_EQ(c.pixel(2, 2), 0u);
  int red = 0, other = 0;
  // The outline is sampled at 120 points, one every three degrees. Demanding more than 20 of both
  // kinds shows that there are dashes and gaps without fixing where each lies.
  for (int degrees = 0; degrees < 360; degrees += 3) {
    double t = degrees * M_PI / 180;
    int x = int(floor(32 + 24 * cos(t))), y = int(floor(32 + 16 * sin(t)));
    (c.pixel(x, y) == 0xFFFF0000u ? red : other)++;
  }
  EXPECT_GT(red, 20);
  EXPECT_GT(other, 20);
}

TEST(Context, GeneralizedGradientsFill) {
  const float offsets[3] = {0, 0.5f, 1};
  const QdGColor colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int function : {kQdGGradientFunctionSpiral, kQdGGradientFunctionSweep,
                       kQdGGradientFunctionSqrtXY, kQdGGradientFunctionDiamond}) {
    Context c(32, 32);
    QdGContextSetFillGradient(c.ctx, function, offsets, colors, 3, false, true, 1,
                              {12, 0, 0, 12, 16, 16}, 0);
    FillRect(c.ctx, {{0, 0}, {32, 32}});
    ASSERT_TRUE(QdGContextIsValid(c.ctx));
    int distinct = 0;
    for (int x = 0; x < 32; x++) {
      EXPECT_EQ(c.pixel(x, 5) >> 24, 255u);
      // This counts the pixels that differ from the first one in the row, not the number of
      // different colours.
      distinct += c.pixel(x, 5) != c.pixel(0, 5);
    }
    EXPECT_GT(distinct, 4) << function;
  }
  // Through a user transform the shader still works in device pixels: a sweep centred on
  // device (4, 4) is a red-green mix at 45 degrees and a green-blue one at 225.
  Context c(16, 16);
  QdGContextScaleCTM(c.ctx, 2, 2);
  // The gradient is centred on user point (2, 2), which the scale of 2 takes to device (4, 4).
  QdGContextSetFillGradient(c.ctx, kQdGGradientFunctionSweep, offsets, colors, 3, false, false,
                            1, {1, 0, 0, 1, 2, 2}, 0);
  FillRect(c.ctx, {{0, 0}, {8, 8}});
  // The colours lie at 0, 0.5 and 1 of a turn. Pixel (5, 5) is at 45 degrees, or 0.125, three
  // parts red to one of green; pixel (2, 2) is at 225 degrees, or 0.625, three parts green to one
  // of blue.
  uint32_t below_right = c.pixel(5, 5), above_left = c.pixel(2, 2);
  EXPECT_EQ(below_right & 255, 0u);
  EXPECT_GT((below_right >> 16) & 255, (below_right >> 8) & 255);
  EXPECT_GT(above_left & 255, 0u);
  EXPECT_EQ((above_left >> 16) & 255, 0u);
}

TEST(Context, UnboundedModesLeaveThePixelsOutsideTheShape) {
  // Cairo treats these four operators as unbounded and would also clear the destination outside
  // the shape. The context has to confine them to the shape, for strokes as well as fills.
  for (uint32_t mode : {kQdGBlendModeSourceIn, kQdGBlendModeSourceOut,
                        kQdGBlendModeDestinationIn, kQdGBlendModeDestinationAtop}) {
    for (bool stroke : {false, true}) {
      Context c(16, 16);
      QdGContextSetFillRGBAColor(c.ctx, 0, 0, 1, 1);
      FillRect(c.ctx, {{0, 0}, {16, 16}});
      QdGContextSetBlendMode(c.ctx, mode);
      QdGContextSetFillRGBAColor(c.ctx, 1, 0, 0, 1);
      QdGContextSetStrokeRGBAColor(c.ctx, 1, 0, 0, 1);
      QdGContextSetStrokeWidth(c.ctx, 4);
      QdGContextBeginPath(c.ctx);
      QdGContextAddRectangle(c.ctx, {{4, 4}, {8, 8}});
      if (stroke) {
        QdGContextStroke(c.ctx);
      } else {
        QdGContextFill(c.ctx);
      }
      ASSERT_TRUE(QdGContextIsValid(c.ctx));
      EXPECT_EQ(c.pixel(0, 0), 0xFF0000FFu) << mode << stroke;
      EXPECT_EQ(c.pixel(15, 8), 0xFF0000FFu) << mode << stroke;
      // One pixel serves both kinds of drawing: it is inside the filled square, and the stroke, 4
      // wide around x = 4, covers columns 2 to 5.
      uint32_t inside = c.pixel(4, 8);
      // Opaque over opaque: IN takes the source, OUT clears, DEST_IN and DEST_ATOP keep.
      uint32_t expected = mode == kQdGBlendModeSourceIn    ? 0xFFFF0000u
                          : mode == kQdGBlendModeSourceOut ? 0u
                                                           : 0xFF0000FFu;
      EXPECT_EQ(inside, expected) << mode << stroke;
    }
  }
}

TEST(Context, HairlinesAreOneDevicePixelUnderAnyScale) {
  Context c(32, 32);
  QdGContextScaleCTM(c.ctx, 4, 4);
  QdGContextSetStrokeRGBAColor(c.ctx, 0, 1, 0, 1);
  QdGContextBeginPath(c.ctx);
  // No width is set, so this is the default pen. At scale 4 the line lies at 2.125 × 4 = 8.5, the
  // centre of row 8; a pen of one user unit would be four pixels thick and cover rows 7 and 9 too.
  QdGContextAddLine(c.ctx, {0, 2.125f}, {8, 2.125f});
  QdGContextStroke(c.ctx);
  EXPECT_EQ(c.pixel(10, 8), 0xFF00FF00u);
  EXPECT_EQ(c.pixel(10, 7), 0u);
  EXPECT_EQ(c.pixel(10, 9), 0u);
}

// Cairo drawing on its own what a test draws through the context, on a 16 × 16 surface of
// opaque blue with the orange source set, and the pixel-for-pixel comparison of the two.
struct CairoReference {
  cairo_surface_t *surface;
  cairo_t *cr;
  CairoReference(bool alpha, bool antialias) {
    surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, 16, 16);
    cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 1, 1);
    // The blue background is painted before the antialiasing mode and the orange source are set,
    // so what a test adds afterwards is drawn with both in place.
    cairo_paint(cr);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 1, 0x80 / 255.0, 0, 1);
  }
  ~CairoReference() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Compares all 256 pixels and stops at the first difference. A failed ASSERT returns from this
  // function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end the test as well.
  void expectSamePixels(const Context &c) {
    // Cairo may hold back drawing to a surface, so it must be flushed before its memory is read
    // directly.
    cairo_surface_flush(surface);
    const uint8_t *expected = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < 16; row++)
      for (int column = 0; column < 16; column++) {
        uint32_t word;
        memcpy(&word, expected + size_t(row) * stride + 4 * size_t(column), 4);
        ASSERT_EQ(c.pixel(column, row), word) << "pixel " << column << "," << row;
      }
  }
};

// Hairline rectangles against Cairo's own stroke of the same device path at width 1, pixel for
// pixel, over a background the stroke must replace: rings on pixel centres (some partly off
// the surface, one under a scale) and rectangles off the centres.
TEST(Context, HairlineRectanglesMatchCairo) {
  struct Case {
    QdGRectangle rect;
    float scale;
  };
  // At scale 2 the corner 1.25 lands on 2.5, a pixel centre, while 2.25 at scale 1 lies off it.
  // The width of -3 runs the outline backwards, and the width of 0 folds it into a vertical line.
  const Case cases[] = {{{{2.5f, 3.5f}, {6, 4}}, 1},   {{{-3.5f, -2.5f}, {8, 7}}, 1},
                        {{{10.5f, 10.5f}, {9, 9}}, 1}, {{{4.5f, 4.5f}, {1, 1}}, 1},
                        {{{7.5f, 4.5f}, {-3, 2}}, 1},  {{{2.25f, 3.5f}, {6, 4}}, 1},
                        {{{1.25f, 1.25f}, {3, 2}}, 2}, {{{4.5f, 4.5f}, {0, 3}}, 1}};
  for (bool alpha : {true, false})
    for (bool antialias : {false, true})
      for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.rect.origin.x << "," << k.rect.origin.y << " " << k.rect.size.width << "x"
                     << k.rect.size.height << " aa " << antialias << " alpha " << alpha);
        Context c(16, 16, alpha);
        QdGContextSetFillRGBAColor(c.ctx, 0, 0, 1, 1);
        FillRect(c.ctx, {{0, 0}, {16, 16}});
        // Antialiasing is switched after the background is filled, so it affects the stroke being
        // compared.
        QdGContextSetShouldAntialias(c.ctx, antialias);
        QdGContextScaleCTM(c.ctx, k.scale, k.scale);
        QdGContextSetStrokeRGBAColor(c.ctx, 1, 0x80 / 255.0f, 0, 1);
        QdGContextBeginPath(c.ctx);
        QdGContextAddRectangle(c.ctx, k.rect);
        QdGContextStroke(c.ctx);

        CairoReference reference(alpha, antialias);
        cairo_t *cr = reference.cr;
        // The pen is measured in device pixels: the reference scales the coordinates itself and
        // leaves Cairo's matrix alone, so a width of 1 stays one pixel at scale 2. Joins matter
        // too, since a different one could change the corner pixels.
        cairo_set_line_width(cr, 1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_set_miter_limit(cr, 10);
        double s = k.scale, x = k.rect.origin.x * s, y = k.rect.origin.y * s;
        double w = k.rect.size.width * s, h = k.rect.size.height * s;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + w, y);
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
        cairo_close_path(cr);
        cairo_stroke(cr);
        ASSERT_NO_FATAL_FAILURE(reference.expectSamePixels(c));
      }
}

// Opaque fills of rectangles against Cairo's own fill of the same device path, pixel for pixel,
// over a background they must replace: on pixel edges (some partly off the surface, reversed,
// empty, closed by a fourth line, under a scale) and off them, under either fill rule.
TEST(Context, RectangleFillsMatchCairo) {
  struct Case {
    QdGRectangle rect;
    float scale;
    bool closedByLine;
    uint32_t rule;
  };
  // At scale 2, 1.5 lands on the pixel edge 3 while 1.25 gives 2.5, off the edges. The rectangle
  // at 10 with size 9 reaches 19 on a surface of 16, and the one of zero width must leave the
  // background untouched.
  const Case cases[] = {{{{2, 3}, {6, 4}}, 1, false, kQdGFillRuleNonZero},
                        {{{-3, -2}, {8, 7}}, 1, false, kQdGFillRuleNonZero},
                        {{{10, 10}, {9, 9}}, 1, false, kQdGFillRuleEvenOdd},
                        {{{7, 4}, {-3, 2}}, 1, false, kQdGFillRuleNonZero},
                        {{{4, 4}, {0, 3}}, 1, false, kQdGFillRuleNonZero},
                        {{{1, 2}, {5, 5}}, 1, true, kQdGFillRuleEvenOdd},
                        {{{1.5f, 1.5f}, {3, 2}}, 2, false, kQdGFillRuleNonZero},
                        {{{2.25f, 3.5f}, {6, 4}}, 1, false, kQdGFillRuleNonZero},
                        {{{1.25f, 1.25f}, {3, 2}}, 2, true, kQdGFillRuleNonZero}};
  for (bool alpha : {true, false})
    for (bool antialias : {false, true})
      for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message()
                     << k.rect.origin.x << "," << k.rect.origin.y << " " << k.rect.size.width << "x"
                     << k.rect.size.height << " scale " << k.scale << " aa " << antialias
                     << " alpha " << alpha);
        Context c(16, 16, alpha);
        QdGContextSetFillRGBAColor(c.ctx, 0, 0, 1, 1);
        FillRect(c.ctx, {{0, 0}, {16, 16}});
        QdGContextSetShouldAntialias(c.ctx, antialias);
        QdGContextSetFillRule(c.ctx, k.rule);
        QdGContextScaleCTM(c.ctx, k.scale, k.scale);
        QdGContextSetFillRGBAColor(c.ctx, 1, 0x80 / 255.0f, 0, 1);
        const float left = k.rect.origin.x, top = k.rect.origin.y;
        const float right = left + k.rect.size.width, bottom = top + k.rect.size.height;
        QdGContextBeginPath(c.ctx);
        // The outline is also drawn point by point, with a fourth line back to the start and then
        // a close. The closing segment has no length, and the result must equal that of the plain
        // rectangle.
        if (k.closedByLine) {
          QdGContextMoveTo(c.ctx, {left, top});
          QdGContextLineTo(c.ctx, {right, top});
          QdGContextLineTo(c.ctx, {right, bottom});
          QdGContextLineTo(c.ctx, {left, bottom});
          QdGContextLineTo(c.ctx, {left, top});
          QdGContextCloseSubpath(c.ctx);
        } else {
          QdGContextAddRectangle(c.ctx, k.rect);
        }
        QdGContextFill(c.ctx);

        CairoReference reference(alpha, antialias);
        cairo_t *cr = reference.cr;
        cairo_set_fill_rule(
            cr, k.rule == kQdGFillRuleNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        const double s = k.scale;
        // The scale is applied to the coordinates here and not to Cairo's matrix, so both sides
        // are meant to fill the same device path.
        cairo_move_to(cr, left * s, top * s);
        cairo_line_to(cr, right * s, top * s);
        cairo_line_to(cr, right * s, bottom * s);
        cairo_line_to(cr, left * s, bottom * s);
        cairo_close_path(cr);
        cairo_fill(cr);
        ASSERT_NO_FATAL_FAILURE(reference.expectSamePixels(c));
      }
}

// A hairline rectangle honours the clip, and draws whole again once a restore removes it.
TEST(Context, HairlineRectanglesKeepToTheClip) {
  Context c(16, 16);
  QdGContextSetStrokeRGBAColor(c.ctx, 1, 0, 0, 1);
  auto ring = [&](float y) {
    QdGContextBeginPath(c.ctx);
    QdGContextAddRectangle(c.ctx, {{2.5f, y}, {10, 2}});
    QdGContextStroke(c.ctx);
  };
  QdGContextSave(c.ctx);
  QdGContextClipToRect(c.ctx, {{0, 0}, {8, 16}});
  ring(1.5f);
  // A save and restore with no clip between them must leave the outer clip in force, so the second
  // ring is cut off like the first.
  QdGContextSave(c.ctx);
  QdGContextRestore(c.ctx);
  ring(5.5f);
  QdGContextRestore(c.ctx);
  ring(9.5f);
  // The rings have their sides in columns 2 and 12, and the clip ends after column 7, so the right
  // side must be missing for both.
  for (int top : {1, 5}) {
    EXPECT_EQ(c.pixel(2, top), 0xFFFF0000u) << top;
    EXPECT_EQ(c.pixel(12, top), 0u) << top;
  }
  EXPECT_EQ(c.pixel(2, 9), 0xFFFF0000u);
  EXPECT_EQ(c.pixel(12, 9), 0xFFFF0000u);
  // The last ring has its horizontal lines in rows 9 and 11, so row 10 between them shows that it
  // is an outline and not a filled shape.
  EXPECT_EQ(c.pixel(7, 10), 0u);
}

TEST(Context, StippleKeepsEveryOtherPixel) {
  Context c(8, 8);
  QdGContextSetFillPaintStyle(c.ctx, kQdGPaintStyleStippled);
  FillRect(c.ctx, {{0, 0}, {8, 8}});
  // Pixels whose column and row add up to an odd number are painted and the others skipped, so the
  // pattern shifts by one from row to row.
  EXPECT_EQ(c.pixel(0, 0), 0u);
  EXPECT_EQ(c.pixel(1, 0), 0xFF000000u);
  EXPECT_EQ(c.pixel(1, 1), 0u);
  EXPECT_EQ(c.pixel(2, 1), 0xFF000000u);
}

TEST(Context, BadInputNeverLeavesCairoInError) {
  Context c(16, 16);
  QdGContextRef ctx = c.ctx;
  QdGContextSetStrokeRGBAColor(ctx, 1, 1, 1, 1);
  QdGContextSetStrokeWidth(ctx, 3);
  // The matrix is finite and can be inverted, but it takes the rectangle far outside the range of
  // Cairo's fixed-point coordinates. The NaN matrix after it cannot be used at all; neither may
  // invalidate the context.
  QdGContextSetTransform(ctx, {1e30f, 0, 0, 1e30f, 0, 0});
  FillRect(ctx, {{-1, -1}, {2, 2}});
  QdGContextSetTransform(ctx, {NAN, 0, 0, 1, 0, 0});
  FillRect(ctx, {{0, 0}, {2, 2}});
  QdGContextResetCTM(ctx);
  QdGContextBeginPath(ctx);
  QdGContextAddLine(ctx, {NAN, 0}, {1e38f, 3});
  QdGContextStroke(ctx);
  EXPECT_TRUE(QdGContextIsValid(ctx));
  // A gradient whose space lies beyond Cairo's fixed point draws nothing.
  const float offsets[2] = {0, 1};
  const QdGColor colors[2] = {0xFFFF0000, 0xFF0000FF};
  QdGContextSetFillGradient(ctx, kQdGGradientFunctionLinear, offsets, colors, 2, false, true, 1,
                            {1, 0, 0, 1, 3e38f, 0}, 0);
  QdGContextSetFillOpacity(ctx, 0.5f);
  // The earlier calls may have painted here, so the pixel is compared with its value before the
  // fill and not with zero.
  uint32_t before = c.pixel(8, 8);
  FillRect(ctx, {{0, 0}, {16, 16}});
  EXPECT_TRUE(QdGContextIsValid(ctx));
  EXPECT_EQ(c.pixel(8, 8), before);
  // Dashes too fine for the path's length draw it solid.
  const float fine[2] = {1e-6f, 1e-6f};
  QdGContextSetStrokeWidth(ctx, 2);
  // On a line of 16 units these dashes would make 16 / 2e-6, about eight million on-off pairs, so
  // they are dropped and the line is drawn solid.
  QdGContextSetStrokeDashes(ctx, 0, fine, 2);
  QdGContextBeginPath(ctx);
  QdGContextAddLine(ctx, {0, 8}, {16, 8});
  QdGContextStroke(ctx);
  EXPECT_TRUE(QdGContextIsValid(ctx));
  EXPECT_EQ(c.pixel(4, 8), 0xFFFFFFFFu);
  EXPECT_EQ(c.pixel(5, 7), 0xFFFFFFFFu);
  // A pen stretched far along one axis by a transform whose area scale stays small.
  QdGContextSetStrokeDashes(ctx, 0, nullptr, 0);
  // The transform's determinant is 1e6 × 1e-6 = 1, so its area scale suggests an ordinary pen.
  // Along x, though, the pen is 4e6 × 1e6 = 4e12 pixels wide, so the stretch of each axis has to
  // be considered.
  QdGContextSetStrokeWidth(ctx, 4e6f);
  QdGContextSetStrokeCapStyle(ctx, kQdGCapStyleRound);
  QdGContextSetTransform(ctx, {1e6f, 0, 0, 1e-6f, 0, 0});
  QdGContextBeginPath(ctx);
  QdGContextAddLine(ctx, {0, 0}, {1e-5f, 0});
  QdGContextStroke(ctx);
  QdGContextSetStrokeCapStyle(ctx, kQdGCapStyleButt);
  EXPECT_TRUE(QdGContextIsValid(ctx));
  EXPECT_EQ(QdGContextGetCairoStatus(ctx), CAIRO_STATUS_SUCCESS);
  // A shaded gradient under a transform too extreme to invert exactly.
  QdGContextSetFillGradient(ctx, kQdGGradientFunctionDiamond, offsets, colors, 2, false, false, 1,
                            {1, 0, 0, 1, 0, 0}, 0);
  QdGContextSetTransform(ctx, {95.5f, 95.5f, -11.5f, 3e38f, 3e38f, 2.26e18f});
  QdGContextRotateCTM(ctx, 95.5f);
  QdGContextBeginPath(ctx);
  QdGContextQuadraticTo(ctx, {95, 95.5f}, {-23, 3e38f});
  QdGContextFill(ctx);
  EXPECT_TRUE(QdGContextIsValid(ctx));
  EXPECT_EQ(QdGContextGetCairoStatus(ctx), CAIRO_STATUS_SUCCESS);
  QdGContextResetCTM(ctx);
  // Dashes that add up to zero are treated as a misuse and invalidate the context, unlike the
  // extreme numbers above. Cairo has an error of its own for such a pattern, and the clean status
  // shows that it was not handed over.
  const float bad[2] = {0, 0};
  QdGContextSetStrokeDashes(ctx, 0, bad, 2);
  QdGContextBeginPath(ctx);
  QdGContextAddLine(ctx, {0, 0}, {5, 5});
  QdGContextStroke(ctx);
  EXPECT_FALSE(QdGContextIsValid(ctx));
  EXPECT_EQ(QdGContextGetCairoStatus(ctx), CAIRO_STATUS_SUCCESS);
}

// Far points of a nearly singular transform are clamped as they go to Cairo, and taken back
// to user space, where the pen dashes, the unit line is 1e35 long: its dashes must go, or
// Cairo would lay down that many (or take minutes over the transform's inverse).
TEST(Context, DashesCountTheLengthCairoSees) {
  auto draw = [](Context &c, bool dashed) {
    const float dashes[2] = {1, 1};
    QdGContextSetStrokeRGBAColor(c.ctx, 1, 0, 0, 1);
    QdGContextSetStrokeWidth(c.ctx, 1);
    if (dashed) QdGContextSetStrokeDashes(c.ctx, 0, dashes, 2);
    // The determinant is 4e21 × 5e-30 - 2e21 × 1e-30 = 1.8e-8, so the matrix counts as invertible.
    // By its own length of 1 the line would hold a single dash, which is why a limit based on the
    // path as given would not catch it.
    QdGContextSetTransform(c.ctx, {4e21f, 2e21f, 1e-30f, 5e-30f, 0, 0});
    QdGContextBeginPath(c.ctx);
    QdGContextAddLine(c.ctx, {0, 0}, {1, 0});
    QdGContextStroke(c.ctx);
    EXPECT_TRUE(QdGContextIsValid(c.ctx));
  };
  Context dashed(16, 16), solid(16, 16);
  draw(dashed, true);
  draw(solid, false);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) ASSERT_EQ(dashed.pixel(x, y), solid.pixel(x, y)) << x << "," << y;
  }
}

TEST(Context, DrawsIntoCallerPixels) {
  uint32_t pixels[4 * 2] = {};
  QdGContextRef ctx;
  // The stride is in bytes: four pixels of four bytes make 16.
  ASSERT_TRUE(QdGContextCreateWithPixels(4, 2, 16, pixels, true, &ctx));
  FillRect(ctx, {{1, 0}, {1, 1}});
  // The returned pointer is not used. The call comes before the array is read, so that the drawing
  // has reached the caller's memory.
  QdGContextGetPixelPtr(ctx);
  EXPECT_EQ(pixels[1], 0xFF000000u);
  // The array is changed behind the context's back. Drawing beneath an opaque pixel must leave it
  // as it is, so black here would mean that the context had missed the new contents.
  pixels[2] = 0xFF00FF00;
  QdGContextSetBlendMode(ctx, kQdGBlendModeDestinationOver);
  FillRect(ctx, {{2, 0}, {1, 1}});
  QdGContextGetPixelPtr(ctx);
  EXPECT_EQ(pixels[2], 0xFF00FF00u);
  QdGContextRelease(ctx);
  // Ten bytes cannot hold a row of four pixels, so creation is refused.
  EXPECT_FALSE(QdGContextCreateWithPixels(4, 2, 10, pixels, true, &ctx));
}

}  // namespace
