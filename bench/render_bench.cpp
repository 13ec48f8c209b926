// The rendering core against peers in the same run: compositing a frame of tiles with the
// pixel combiners against pixman, frames of the tile cache against drawing the whole card,
// shadows, glows and the mask blur against a plain separable box blur, and premultiplying an
// image against pixman's format conversion.
#include <pixman.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench_support.h"
#include "engine/render/render.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "graphics/mask_blur.h"

namespace {

// Races five pieces of the rendering code against simpler or pixman-based peers. Each benchmark
// runs both sides in the same iteration, times them separately with Seconds, sums the times and
// hands the means to ReportPeer. The library's own time column covers both sides together, so the
// counters are what to read. The inputs come from fixed seeds or plain shapes, which makes runs
// comparable, and setup stays outside the timed calls.
bool Start() {
  static const bool started = QdInitialize() && QdGInitialize();
  return started;
}

// Makes premultiplied pixels: the first colour channel is at most the alpha, and the others are a
// half and a third of it. With alpha 128 and c 100 the pixel is 0x80643221. The seed is fixed, so
// each call with the same arguments gives the same pixels.
std::vector<uint32_t> RandomPixels(size_t count, bool opaque) {
  std::vector<uint32_t> pixels(count);
  uint32_t seed = 12345;
  for (uint32_t &p : pixels) {
    seed = seed * 1103515245 + 12345;
    uint32_t a = opaque ? 255 : (seed >> 24);
    uint32_t c = a == 0 ? 0 : (seed >> 8) % (a + 1);
    p = a << 24 | c << 16 | (c / 2) << 8 | (c / 3);
  }
  return pixels;
}

// Both totals must cover the same iterations. Nothing is reported when no time was measured, which
// avoids a division by zero.
void ReportMegapixels(benchmark::State &state, const char *name, double pixels, double seconds) {
  if (seconds > 0) state.counters[name] = pixels / seconds / 1e6;
}

// range(0): frame width (height 9/16 of it); range(1): ink; range(2): opacity.
void BM_CompositeFrame(benchmark::State &state) {
  // A width of 192 gives a height of 108, so 6 by 4 tiles with the last row only 12 pixels high;
  // the loops below clip such edge tiles with std::min.
  const int32_t width = int32_t(state.range(0)), height = width * 9 / 16, t = 32;
  const uint8_t ink = uint8_t(state.range(1)), opacity = uint8_t(state.range(2));
  // The peer gets its own copy, so both sides start from the same pixels and neither draws over
  // the other's result.
  std::vector<uint32_t> frame = RandomPixels(size_t(width) * height, true), peer_frame = frame;
  std::vector<uint32_t> tile = RandomPixels(size_t(t) * t, false);
  // The pixman images use the vectors' memory without owning it, so the vectors must not be
  // resized while the images live.
  pixman_image_t *tile_image =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, t, t, tile.data(), t * 4);
  pixman_image_t *frame_image =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, peer_frame.data(), width * 4);
  // Multiplying by 257 widens 8 bits to the 16 that pixman takes: 255 becomes 65535 and 128
  // becomes 32896.
  pixman_color_t alpha = {0, 0, 0, uint16_t(opacity * 257)};
  // Full opacity needs no mask, which spares pixman the extra multiplication.
  pixman_image_t *mask = opacity == 255 ? nullptr : pixman_image_create_solid_fill(&alpha);
  // Every ink but multiply is compared with OVER, so an ink added to CompositeArgs needs its
  // operator chosen here.
  pixman_op_t op = ink == kQdInkBlendMultiply ? PIXMAN_OP_MULTIPLY : PIXMAN_OP_OVER;
  // These combiners are for an opaque destination, which is why the frame was made with alpha 255
  // throughout.
  QdPixelCombiner combiner = kQdOpaqueDestinationCombiners[ink];
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int32_t y = 0; y < height; y += t)
        for (int32_t x = 0; x < width; x += t)
          combiner(frame.data() + size_t(y) * width + x, width * 4, tile.data(), t * 4,
                   uint32_t(std::min(t, width - x)), uint32_t(std::min(t, height - y)), opacity);
    });
    theirs += qd_bench::Seconds([&] {
      for (int32_t y = 0; y < height; y += t)
        for (int32_t x = 0; x < width; x += t)
          pixman_image_composite32(op, tile_image, mask, frame_image, 0, 0, 0, 0, x, y,
                                   std::min(t, width - x), std::min(t, height - y));
    });
  }
  benchmark::DoNotOptimize(frame.data());
  double rounds = double(state.iterations()), pixels = double(width) * height * rounds;
  ReportMegapixels(state, "Mpix_s", pixels, ours);
  ReportMegapixels(state, "pixman_Mpix_s", pixels, theirs);
  qd_bench::ReportPeer(state, "pixman", ours / rounds, theirs / rounds);
  if (mask != nullptr) pixman_image_unref(mask);
  pixman_image_unref(tile_image);
  pixman_image_unref(frame_image);
}

// The values must stay in the order the benchmark reads them: width, ink, opacity. Two inks and
// two opacities make four runs.
void CompositeArgs(benchmark::internal::Benchmark *bench) {
  for (int ink : {int(kQdInkSrcCopy), int(kQdInkBlendMultiply)})
    for (int opacity : {255, 128}) bench->Args({qd_bench::Size(192, 1920), ink, opacity});
}

BENCHMARK(BM_CompositeFrame)->Apply(CompositeArgs)->Unit(benchmark::kMillisecond);

// A card of controls: each a filled rectangle of its own colour.
struct Control {
  QdGRectangle box;
  float red, green, blue;
  QdTileCacheLayer layer;
};

// The context is the Control that the layer was set up with. The rectangle passed in is ignored,
// and the whole box is filled each time.
bool DrawControl(void *context, QdGContextRef ctx, const QdRectangle &) {
  const Control *c = static_cast<const Control *>(context);
  QdGContextSetFillRGBAColor(ctx, c->red, c->green, c->blue, 1);
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, c->box);
  QdGContextFill(ctx);
  return true;
}

// The layers hold pointers to the controls and the sprite inside this very object, so a Card must
// not be copied or moved, nor its vector resized, once it is constructed.
struct Card {
  int32_t width, height;
  std::vector<Control> controls;  // top-down; the last is the card's background
  Control sprite;
  Card(int32_t w, int32_t h, int count) : width(w), height(h), controls(size_t(count) + 1) {
    uint32_t seed = 7;
    for (int i = 0; i < count; i++) {
      seed = seed * 1103515245 + 12345;
      // Keeps each 60 by 30 box inside the card: at width 320, x is 0 to 259, so the right edge is
      // at most 319. The card must be wider than 60 and higher than 40 for the remainders to work.
      float x = float(seed % uint32_t(w - 60)), y = float((seed >> 12) % uint32_t(h - 40));
      controls[i].box = {{x, y}, {60, 30}};
      controls[i].red = (seed & 255) / 255.0f, controls[i].green = 0.5f, controls[i].blue = 0.2f;
    }
    controls[count].box = {{0, 0}, {float(w), float(h)}};
    controls[count].red = controls[count].green = controls[count].blue = 0.9f;
    for (Control &c : controls) {
      QdTileCacheRectangle r = {int32_t(c.box.origin.x), int32_t(c.box.origin.y),
                                int32_t(c.box.size.width), int32_t(c.box.size.height)};
      c.layer = {0, r, true, {0, 0, w, h}, 255, kQdInkSrcCopy, DrawControl, &c};
    }
    sprite.box = {{0, 0}, {50, 50}};
    sprite.red = 1, sprite.green = sprite.blue = 0;
    sprite.layer = {0, {100, 100, 50, 50}, true, {0, 0, w, h}, 255, kQdInkSrcCopy, DrawControl, &sprite};
  }
  // An invalid cache is flushed before the frame begins. Layers are then handed over front to
  // back: the sprite, then the controls down to the background.
  void frame(QdTileCache *cache) {
    if (!QdTileCacheIsValid(cache)) QdTileCacheFlush(cache);
    QdTileCacheBeginFrame(cache);
    QdTileCacheRenderSprite(cache, sprite.layer);
    for (Control &c : controls) QdTileCacheRenderScenery(cache, c.layer);
    QdTileCacheEndFrame(cache);
  }
  // Paints back to front, the reverse of frame(), because here later drawing covers earlier
  // drawing. The index is unsigned, so it is tested before being decremented, and the loop ends
  // after element 0.
  void drawUncached(QdGContextRef ctx) {
    QdRectangle all = {0, 0, uint16_t(width), uint16_t(height)};
    for (size_t i = controls.size(); i-- > 0;) DrawControl(&controls[i], ctx, all);
    DrawControl(&sprite, ctx, all);
  }
};

// range(0): card width; range(1): 0 no change, 1 one control changed, 2 the sprite moved.
void BM_TileCacheFrame(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  const int32_t width = int32_t(state.range(0)), height = width * 3 / 4;
  const int change = int(state.range(1));
  Card card(width, height, 200);
  QdTileCache *cache = nullptr;
  QdTileCacheCreate(32, 1u << 26, &cache);
  QdTileCacheSetCompositorType(cache, kQdCompositorTypeSoftware);
  QdTileCacheSetViewport(cache, {0, 0, uint16_t(width), uint16_t(height)});
  // One untimed frame fills the cache, so that the loop measures the frames that follow a first
  // one.
  card.frame(cache);
  QdGContextRef ctx = nullptr;
  QdGContextCreate(width, height, false, &ctx);
  double ours = 0, theirs = 0;
  int32_t step = 0;
  for (auto _ : state) {
    if (change == 1) {
      Control &c = card.controls[50];
      // Red flips between two values, so the control looks different in every iteration and its
      // area has to be reported as changed.
      c.red = 1 - c.red;
      // The 60 by 30 here repeats the box size set in Card's constructor; the two must agree.
      QdRectangle r = {int16_t(c.box.origin.x), int16_t(c.box.origin.y), 60, 30};
      QdTileCacheUpdateScenery(cache, c.layer.id, r);
    } else if (change == 2) {
      // The position steps from 101 to 149, then back to 100 and round again, so the sprite moves
      // before every frame.
      card.sprite.layer.region.x = 100 + (++step % 50);
    }
    ours += qd_bench::Seconds([&] { card.frame(cache); });
    theirs += qd_bench::Seconds([&] { card.drawUncached(ctx); });
  }
  double rounds = double(state.iterations());
  state.counters["tiles_rendered"] = QdTileCacheGetStatistics(cache).tilesRendered;
  qd_bench::ReportPeer(state, "uncached", ours / rounds, theirs / rounds);
  QdGContextRelease(ctx);
  QdTileCacheDestroy(cache);
}

void FrameArgs(benchmark::internal::Benchmark *bench) {
  for (int change = 0; change < 3; change++) bench->Args({qd_bench::Size(320, 1024), change});
}

BENCHMARK(BM_TileCacheFrame)->Apply(FrameArgs)->Unit(benchmark::kMicrosecond);

// A plain separable blur of three box passes per axis, with the radius split as ours does.
void PlainBoxBlur(const uint8_t *source, int32_t w, int32_t h, int32_t radius,
                  std::vector<uint8_t> &out, int32_t &r_w, int32_t &r_h) {
  // A radius of 20 splits into 7, 7 and 6. The last part takes whatever remains, so the three
  // always add up to the radius.
  int32_t radii[3] = {(radius + 2) / 3, 0, 0};
  radii[1] = (radius - radii[0] + 1) / 2;
  radii[2] = radius - radii[0] - radii[1];
  std::vector<uint8_t> image(source, source + size_t(w) * h), next;
  // Each pass widens its axis by r on both sides, so after three passes a side of 64 with radius
  // 20 has become 104.
  auto pass = [&](int32_t r, bool horizontal) {
    int32_t ow = horizontal ? w + 2 * r : w, oh = horizontal ? h : h + 2 * r;
    next.assign(size_t(ow) * oh, 0);
    int32_t lines = horizontal ? h : w, length = horizontal ? w : h;
    for (int32_t line = 0; line < lines; line++) {
      uint32_t sum = 0;
      // A running sum over 2r + 1 inputs, so the cost per pixel does not depend on the radius.
      // Output i covers inputs i - 2r to i, which centres it on i - r. With r = 7 the window is 15
      // wide, and at i = 15 input 0 drops out.
      for (int32_t i = 0; i < length + 2 * r; i++) {
        auto at = [&](int32_t j) {
          return horizontal ? image[size_t(line) * w + j] : image[size_t(j) * w + line];
        };
        // Positions outside the image add nothing, yet the sum is still divided by the full
        // window, so the edges fade out.
        if (i < length) sum += at(i);
        if (i - 2 * r - 1 >= 0 && i - 2 * r - 1 < length) sum -= at(i - 2 * r - 1);
        uint8_t v = uint8_t(sum / uint32_t(2 * r + 1));
        if (horizontal)
          next[size_t(line) * ow + i] = v;
        else
          next[size_t(i) * ow + line] = v;
      }
    }
    // The sizes change only after the whole pass, since the reads above use w as the row length of
    // the old image.
    image.swap(next);
    w = ow, h = oh;
  };
  for (int32_t r : radii) pass(r, true);
  for (int32_t r : radii) pass(r, false);
  out.swap(image);
  r_w = w, r_h = h;
}

// range(0): mask side.
void BM_MaskBlur(benchmark::State &state) {
  const int32_t side = int32_t(state.range(0));
  std::vector<uint8_t> bytes(size_t(side) * side, 0);
  // Fills a centred square of half the side, leaving an empty border: for 64, rows and columns 16
  // to 47.
  for (int32_t y = side / 4; y < side * 3 / 4; y++) memset(&bytes[size_t(y) * side + side / 4], 255, size_t(side / 2));
  QdGMask mask = {bytes.data(), 0, 0, side, side, uint32_t(side), kQdGMaskFormatA8};
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdGMask result;
      // The result's pixels are the caller's to free, and only when the blur succeeded. The peer's
      // allocation is timed as well.
      if (QdGBlurMask(&mask, 20, 20, 0, &result)) free(result.pixels);
    });
    theirs += qd_bench::Seconds([&] {
      std::vector<uint8_t> out;
      int32_t w, h;
      PlainBoxBlur(bytes.data(), side, side, 20, out, w, h);
      benchmark::DoNotOptimize(out.data());
    });
  }
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "plain_box_blur", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_MaskBlur)->Apply([](benchmark::internal::Benchmark *b) { qd_bench::Sizes(b, {64, 512}); })->Unit(benchmark::kMillisecond);

// A drop shadow and an outer glow of size 20 around a control; the peer blurs the control's
// mask twice with the plain blur.
void BM_ShadowAndGlow(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  const int32_t w = int32_t(state.range(0)), h = w * 2 / 3;
  QdGContextRef ctx = nullptr;
  // Leaves 50 pixels free on each side of the control, where the effects can spread.
  QdGContextCreate(w + 100, h + 100, true, &ctx);
  QdGLayerEffects effects = {};
  effects.hasDropShadow = effects.hasOuterGlow = true;
  effects.dropShadow = {0xbf000000, kQdGBlendModeSourceOver, 20, 0, 3, 4, false};
  effects.outerGlow = {0xbfffff00, kQdGBlendModeSourceOver, 20, 0};
  // The control is a filled rectangle, so its mask is opaque all over.
  std::vector<uint8_t> bytes(size_t(w) * h, 255);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      // The effects belong to the group between begin and end, so the whole sequence is timed, the
      // fill included.
      QdGContextBeginWithEffects(ctx, {{50, 50}, {float(w), float(h)}}, &effects);
      QdGContextSetFillRGBAColor(ctx, 0.2f, 0.4f, 0.8f, 1);
      QdGContextBeginPath(ctx);
      QdGContextAddRectangle(ctx, {{50, 50}, {float(w), float(h)}});
      QdGContextFill(ctx);
      QdGContextEnd(ctx);
    });
    theirs += qd_bench::Seconds([&] {
      for (int i = 0; i < 2; i++) {
        std::vector<uint8_t> out;
        int32_t ow, oh;
        PlainBoxBlur(bytes.data(), w, h, 20, out, ow, oh);
        benchmark::DoNotOptimize(out.data());
      }
    });
  }
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "plain_box_blur", ours / rounds, theirs / rounds);
  QdGContextRelease(ctx);
}

BENCHMARK(BM_ShadowAndGlow)->Apply([](benchmark::internal::Benchmark *b) { qd_bench::Sizes(b, {60, 300}); })->Unit(benchmark::kMillisecond);

// range(0): image width (height 9/16 of it).
void BM_Premultiply(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  const int32_t w = int32_t(state.range(0)), h = w * 9 / 16;
  std::vector<uint32_t> straight = RandomPixels(size_t(w) * h, false);
  // Setting the top bit makes every channel at least 128 and leaves the alpha alone. Without it
  // the pixels would already be premultiplied.
  for (uint32_t &p : straight) p |= 0x00808080;  // straight colour may exceed the alpha
  std::vector<uint32_t> converted(straight.size());
  // The two formats differ in the order of red and blue. Pixman takes both as premultiplied, so
  // the peer only reorders channels and does no multiplication by alpha.
  pixman_image_t *from = pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, straight.data(), w * 4);
  pixman_image_t *to = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, converted.data(), w * 4);
  QdGRaster raster = {kQdGRasterFormatARGB, uint32_t(w), uint32_t(h), uint32_t(w) * 4, straight.data()};
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdGImageRef image = nullptr;
      // Creating and releasing the image are timed together, whereas the peer writes into a buffer
      // allocated beforehand.
      if (QdGImageCreateWithRaster(&raster, &image)) QdGImageRelease(image);
    });
    theirs += qd_bench::Seconds([&] {
      pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, w, h);
    });
  }
  double rounds = double(state.iterations());
  ReportMegapixels(state, "Mpix_s", double(w) * h * rounds, ours);
  qd_bench::ReportPeer(state, "pixman", ours / rounds, theirs / rounds);
  pixman_image_unref(from);
  pixman_image_unref(to);
}

BENCHMARK(BM_Premultiply)->Apply([](benchmark::internal::Benchmark *b) { qd_bench::Sizes(b, {384, 3840}); })->Unit(benchmark::kMillisecond);

}  // namespace
