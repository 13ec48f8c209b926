// The tile cache with the software compositor into an in-memory surface: runs of layers per
// cell, reuse across frames, invalidation, the budget, solid tiles and sprites with their ink.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/render.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

struct Paint {
  QdTileCacheRectangle region;
  uint32_t color;  // premultiplied ARGB
  int draws = 0;
};

bool FillRegion(void *context, QdGContextRef ctx, const QdRectangle &) {
  Paint *paint = static_cast<Paint *>(context);
  paint->draws++;
  uint32_t c = paint->color;
  QdGContextSetFillRGBAColor(ctx, (c >> 16 & 255) / 255.0f, (c >> 8 & 255) / 255.0f,
                             (c & 255) / 255.0f, (c >> 24) / 255.0f);
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, {{float(paint->region.x), float(paint->region.y)},
                               {float(paint->region.width), float(paint->region.height)}});
  QdGContextFill(ctx);
  return true;
}

struct Layer {
  Paint paint;
  QdTileCacheLayer record;
  Layer(QdTileCacheRectangle region, uint32_t color, bool opaque, uint32_t ink = kQdInkSrcCopy)
      : paint{region, color} {
    record = {0, region, opaque, {0, 0, 8192, 8192}, 255, ink, FillRegion, &paint};
    record.context = &paint;
  }
  Layer(const Layer &) = delete;
};

// The window's pixels, composited into through a bitmap surface.
struct Window {
  std::vector<uint32_t> pixels;
  uint32_t width, height;
  Window(uint32_t w, uint32_t h) : pixels(size_t(w) * h, 0), width(w), height(h) {}
  uint32_t getPixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
  uint32_t getWidth() const { return width; }
  uint32_t getHeight() const { return height; }
  // Composites the cache into the window for the rectangle; the area the compositor locked
  // comes back in r_drawn.
  bool composite(QdTileCache *cache, QdGIntegerRectangle rect, QdGIntegerRectangle *r_drawn = nullptr) {
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, width, height, width * 4, pixels.data()};
    QdBitmapSurface surface(raster, {0, 0, width, height}, kQdGRasterFormatPremultipliedARGB);
    if (!surface.lock()) return false;
    QdGRegionRef region = nullptr;
    EXPECT_TRUE(QdGRegionCreate(&region));
    QdGRegionSetRect(region, rect);
    bool ok = QdTileCacheComposite(cache, &surface, region);
    if (r_drawn != nullptr) *r_drawn = QdGRegionGetBounds(surface.getDrawnRegion());
    QdGRegionDestroy(region);
    surface.unlock();
    return ok;
  }
};

struct Scene {
  QdTileCache *cache = nullptr;
  Window surface;
  std::vector<Layer *> scenery;
  std::vector<Layer *> sprites;  // drawn above the scenery
  Scene(int32_t width, int32_t height, uint32_t limit = 1 << 24)
      : surface(uint32_t(width), uint32_t(height)) {
    EXPECT_TRUE(QdTileCacheCreate(32, limit, &cache));
    QdTileCacheSetCompositorType(cache, kQdCompositorTypeSoftware);
    QdTileCacheSetViewport(cache, {0, 0, uint16_t(width), uint16_t(height)});
  }
  ~Scene() { QdTileCacheDestroy(cache); }
  void frame() {
    if (!QdTileCacheIsValid(cache)) QdTileCacheFlush(cache);
    QdTileCacheBeginFrame(cache);
    for (Layer *s : sprites) QdTileCacheRenderSprite(cache, s->record);
    for (Layer *l : scenery) QdTileCacheRenderScenery(cache, l->record);
    QdTileCacheEndFrame(cache);
  }
  bool composite() { return surface.composite(cache, {0, 0, surface.getWidth(), surface.getHeight()}); }
  QdTileCacheStatistics stats() const { return QdTileCacheGetStatistics(cache); }
};

constexpr uint32_t kBlack = 0xff000000, kWhite = 0xffffffff, kRed = 0xffff0000;

TEST(TileCache, UnchangedCardRendersNothingTheSecondTime) {
  Scene scene(96, 64);
  Layer control({10, 10, 40, 20}, kRed, true);
  Layer card({0, 0, 96, 64}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.scenery = {&control, &card, &backstop};
  scene.frame();
  ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
  EXPECT_EQ(scene.stats().tilesRendered, 6u);  // 3 × 2 cells
  EXPECT_EQ(backstop.paint.draws, 0);          // the card covers every cell
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(15, 15), kRed);
  EXPECT_EQ(scene.surface.getPixel(60, 40), kWhite);
  uint32_t commands = scene.stats().commandCount;
  int draws = control.paint.draws + card.paint.draws;
  scene.frame();
  EXPECT_EQ(scene.stats().tilesRendered, 0u);
  EXPECT_EQ(control.paint.draws + card.paint.draws, draws);
  EXPECT_EQ(scene.stats().commandCount, commands);
  // One colour everywhere stores nothing.
  Scene plain(96, 64);
  Layer only({0, 0, 96, 64}, kWhite, true);
  plain.scenery = {&only};
  plain.frame();
  EXPECT_EQ(QdTileCacheGetBytesInUse(plain.cache), 0u);
  ASSERT_TRUE(plain.composite());
  EXPECT_EQ(plain.surface.getPixel(95, 63), kWhite);
}

TEST(TileCache, InvalidatingLayerThreeDropsOnlyTheRunThatHoldsIt) {
  Scene scene(96, 32);
  // Runs per cell: 1-2 in column 0, 2-5 in column 1, 4-6 in column 2.
  Layer l1({0, 0, 10, 10}, kRed, false);
  Layer l2({0, 0, 40, 32}, kWhite, true);
  Layer l3({40, 0, 5, 5}, kRed, false);
  Layer l4({40, 0, 30, 5}, kRed, false);
  Layer l5({32, 0, 32, 32}, kWhite, true);
  Layer l6({64, 0, 32, 32}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.scenery = {&l1, &l2, &l3, &l4, &l5, &l6, &backstop};
  scene.frame();
  ASSERT_EQ(scene.stats().tilesRendered, 3u);
  QdTileCacheInvalidateScenery(scene.cache, 3, 3, {0, 0, 96, 32});
  int before = l5.paint.draws + l6.paint.draws + l1.paint.draws;
  scene.frame();
  EXPECT_EQ(scene.stats().tilesRendered, 1u);
  EXPECT_EQ(scene.stats().layerDraws, 4u);  // layers 5, 4, 3 and 2
  EXPECT_EQ(l5.paint.draws + l6.paint.draws + l1.paint.draws, before + 1);
  QdTileCacheInsertScenery(scene.cache, 1, {0, 0, 96, 32});
  scene.frame();
  EXPECT_EQ(scene.stats().tilesRendered, 0u);
}

TEST(TileCache, LimitsTileSizesAndViewports) {
  Scene scene(100, 100);
  Layer dot({5, 5, 3, 3}, kRed, false);
  Layer card({0, 0, 128, 128}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.scenery = {&dot, &card, &backstop};
  scene.frame();
  uint32_t used = QdTileCacheGetBytesInUse(scene.cache);
  EXPECT_EQ(used, 32u * 32 * 4);  // the one cell the red square touches
  QdTileCacheSetCacheLimit(scene.cache, used + 1);
  EXPECT_FALSE(QdTileCacheIsFlushed(scene.cache));
  QdTileCacheSetCacheLimit(scene.cache, used - 1);
  EXPECT_TRUE(QdTileCacheIsFlushed(scene.cache));
  EXPECT_EQ(QdTileCacheGetBytesInUse(scene.cache), 0u);
  // Every tile in use by the frame and no room for one more: the cache gives up.
  scene.frame();
  EXPECT_FALSE(QdTileCacheIsValid(scene.cache));
  QdTileCacheSetCacheLimit(scene.cache, 1 << 24);
  scene.frame();
  ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
  // The same tile size rebuilds the grid and drops the scenery without a flush.
  QdTileCacheSetTileSize(scene.cache, 32);
  EXPECT_FALSE(QdTileCacheIsFlushed(scene.cache));
  scene.frame();
  EXPECT_EQ(scene.stats().tilesRendered, 16u);
  // Growing the viewport keeps the whole cells 0-2 of each axis.
  QdTileCacheSetViewport(scene.cache, {0, 0, 200, 100});
  scene.frame();
  EXPECT_EQ(scene.stats().tilesRendered, 7u * 4 - 9);
}

TEST(TileCache, SpriteWithMultiplyInkOverThreeSceneryLayers) {
  Scene scene(64, 64);
  // A multiplying sprite lets what is under it show, so it is not opaque.
  Layer sprite({0, 0, 32, 32}, 0xff808080, false, kQdInkBlendMultiply);
  Layer square({8, 8, 16, 16}, kRed, true);
  Layer card({0, 0, 64, 64}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.sprites = {&sprite};
  scene.scenery = {&square, &card, &backstop};
  scene.frame();
  ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
  EXPECT_EQ(sprite.record.id, 1u);
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(10, 10), 0xff800000u);
  EXPECT_EQ(scene.surface.getPixel(2, 2), 0xff808080u);
  EXPECT_EQ(scene.surface.getPixel(40, 40), kWhite);
  EXPECT_EQ(scene.surface.getPixel(33, 2), kWhite);
  // Moving the sprite renders no tile.
  sprite.record.region = {16, 16, 32, 32};
  scene.frame();
  EXPECT_EQ(scene.stats().tilesRendered, 0u);
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(40, 40), 0xff808080u);
  EXPECT_EQ(scene.surface.getPixel(10, 10), kRed);
}

// A frame that hands over what the last steady frame did keeps its command list without
// walking the cells; every change in between, or a different hand-over, builds it again. The
// pixels must be those of a cache that sees the same card for the first time.
TEST(TileCache, RepeatedFramesMatchAFreshCacheAfterEveryKindOfChange) {
  Scene scene(96, 64);
  Layer sprite({8, 8, 24, 24}, 0xff0000ff, true);
  Layer control({10, 30, 40, 20}, kRed, true);
  Layer card({0, 0, 96, 64}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.sprites = {&sprite};
  scene.scenery = {&control, &card, &backstop};
  auto expect_fresh = [&](const char *step) {
    ASSERT_TRUE(QdTileCacheIsValid(scene.cache)) << step;
    ASSERT_TRUE(scene.composite()) << step;
    Scene fresh(96, 64);
    Layer s2(sprite.record.region, sprite.paint.color, true);
    s2.paint.region = sprite.paint.region;
    Layer c2(control.record.region, control.paint.color, true);
    c2.paint.region = control.paint.region;
    Layer card2(card.record.region, kWhite, true), back2(backstop.record.region, kBlack, true);
    fresh.sprites = {&s2};
    fresh.scenery = {&c2, &card2, &back2};
    fresh.frame();
    ASSERT_TRUE(fresh.composite()) << step;
    EXPECT_EQ(scene.surface.pixels, fresh.surface.pixels) << step;
  };
  for (int i = 0; i < 3; i++) scene.frame();
  QdTileCacheStatistics steady = scene.stats();
  int draws = control.paint.draws + card.paint.draws + sprite.paint.draws;
  scene.frame();
  EXPECT_EQ(scene.stats().tilesTouched, steady.tilesTouched);
  EXPECT_EQ(scene.stats().commandCount, steady.commandCount);
  EXPECT_EQ(control.paint.draws + card.paint.draws + sprite.paint.draws, draws);
  expect_fresh("repeated");

  // A control repainted between frames.
  control.paint.color = 0xff00ff00;
  QdTileCacheUpdateScenery(scene.cache, control.record.id, {10, 30, 40, 20});
  scene.frame();
  EXPECT_GT(scene.stats().tilesRendered, 0u);
  scene.frame();
  expect_fresh("updated");

  // The sprite moved: the frame differs from the second hand-over on.
  scene.frame();
  sprite.record.region = {40, 20, 24, 24};
  scene.frame();
  scene.frame();
  expect_fresh("moved");

  // A change in the middle of a repeated frame.
  scene.frame();
  QdTileCacheBeginFrame(scene.cache);
  QdTileCacheRenderSprite(scene.cache, sprite.record);
  QdTileCacheRenderScenery(scene.cache, control.record);
  control.paint.color = 0xff00ffff;
  QdTileCacheUpdateScenery(scene.cache, control.record.id, {10, 30, 40, 20});
  QdTileCacheRenderScenery(scene.cache, card.record);
  QdTileCacheRenderScenery(scene.cache, backstop.record);
  QdTileCacheEndFrame(scene.cache);
  scene.frame();
  expect_fresh("changed during a frame");

  // One layer fewer ends the replay at the end of the frame.
  scene.frame();
  scene.scenery = {&card, &backstop};
  scene.frame();
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(20, 40), kWhite);
}

// Going from card to card over a shared background composites only the cells whose tiles
// differ from what the surface shows; a cell composited only in part, or a frame not shown,
// must still be shown in full later. The pixels must match a fresh cache's.
TEST(TileCache, CompositingChangesAcrossCardsMatchesAFreshCache) {
  Scene scene(128, 96);
  Layer first({10, 10, 20, 20}, kRed, true), second({70, 50, 30, 20}, 0xff00ff00, true);
  Layer shared({40, 0, 40, 96}, 0xff0000ff, true);
  Layer card({0, 0, 128, 96}, kWhite, true), backstop({0, 0, 8192, 8192}, kBlack, true);
  auto show = [&](std::vector<Layer *> layers, QdGIntegerRectangle rect) {
    scene.scenery = layers;
    scene.frame();
    QdGRegionRef region = nullptr;
    EXPECT_TRUE(QdGRegionCreate(&region));
    QdGRegionSetRect(region, rect);
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, scene.surface.width,
                        scene.surface.height, scene.surface.width * 4, scene.surface.pixels.data()};
    QdBitmapSurface surface(raster, {0, 0, scene.surface.width, scene.surface.height},
                            kQdGRasterFormatPremultipliedARGB);
    EXPECT_TRUE(surface.lock());
    EXPECT_TRUE(QdTileCacheCompositeChanges(scene.cache, &surface, region));
    surface.unlock();
    QdGRegionDestroy(region);
  };
  auto expect_fresh = [&](const char *step) {
    Scene fresh(128, 96);
    fresh.scenery = scene.scenery;
    for (Layer *l : fresh.scenery) l->record.id = 0;
    fresh.frame();
    ASSERT_TRUE(fresh.composite()) << step;
    EXPECT_EQ(scene.surface.pixels, fresh.surface.pixels) << step;
    for (Layer *l : fresh.scenery) l->record.id = 0;
    QdTileCacheFlush(scene.cache);
    QdTileCacheForgetShown(scene.cache);
  };
  const QdGIntegerRectangle whole = {0, 0, 128, 96};
  show({&first, &shared, &card, &backstop}, whole);
  show({&second, &shared, &card, &backstop}, whole);
  expect_fresh("next card");

  // A frame shown in part: the rest of the changed cells follows at the next update.
  show({&first, &shared, &card, &backstop}, whole);
  show({&second, &shared, &card, &backstop}, {0, 0, 16, 16});
  show({&second, &shared, &card, &backstop}, whole);
  expect_fresh("shown in part");

  // A frame rendered but never shown, then the card it left.
  show({&first, &shared, &card, &backstop}, whole);
  scene.scenery = {&second, &shared, &card, &backstop};
  scene.frame();
  show({&first, &shared, &card, &backstop}, whole);
  show({&second, &shared, &card, &backstop}, whole);
  expect_fresh("frame not shown");

  // An unchanged card composites nothing: pixels written behind the cache's back stay.
  show({&first, &shared, &card, &backstop}, whole);
  scene.surface.pixels[0] = 0x12345678;
  show({&first, &shared, &card, &backstop}, whole);
  EXPECT_EQ(scene.surface.pixels[0], 0x12345678u);
}

// A cell can go back to tiles it kept while something else showed there, rendering nothing
// new: compositing the changes must still show it again, whether a scenery layer or a sprite
// was over it. A layer repainted in place then gets new tiles in the same cells.
TEST(TileCache, CompositingChangesShowsKeptTilesAgainAndRepaintedOnes) {
  struct Case {
    const char *name;
    bool sprite;
  };
  for (const Case &test : {Case{"scenery", false}, Case{"sprite", true}}) {
    SCOPED_TRACE(test.name);
    Scene scene(96, 64);
    // Not opaque: the layers below it are still composited, and their tiles stay the same.
    Layer cover({0, 0, 64, 64}, 0xff0000ff, false), dot({10, 10, 20, 20}, kRed, true);
    Layer card({0, 0, 96, 64}, kWhite, true), backstop({0, 0, 8192, 8192}, kBlack, true);
    const QdGIntegerRectangle whole = {0, 0, 96, 64};
    auto show = [&](bool covered) {
      scene.sprites.clear();
      scene.scenery = {&dot, &card, &backstop};
      if (covered && test.sprite) scene.sprites = {&cover};
      if (covered && !test.sprite) scene.scenery.insert(scene.scenery.begin(), &cover);
      scene.frame();
      ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
      QdGRegionRef region = nullptr;
      ASSERT_TRUE(QdGRegionCreate(&region));
      QdGRegionSetRect(region, whole);
      QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 96, 64, 96 * 4,
                          scene.surface.pixels.data()};
      QdBitmapSurface surface(raster, {0, 0, 96, 64}, kQdGRasterFormatPremultipliedARGB);
      EXPECT_TRUE(surface.lock());
      EXPECT_TRUE(QdTileCacheCompositeChanges(scene.cache, &surface, region));
      surface.unlock();
      QdGRegionDestroy(region);
    };
    show(false);
    show(true);
    EXPECT_EQ(scene.surface.getPixel(15, 15), 0xff0000ffu);
    const int draws = dot.paint.draws + card.paint.draws;
    auto expect_fresh = [&](const char *step) {
      Scene fresh(96, 64);
      Layer d(dot.record.region, dot.paint.color, true), c(card.record.region, kWhite, true);
      Layer b(backstop.record.region, kBlack, true);
      fresh.scenery = {&d, &c, &b};
      fresh.frame();
      ASSERT_TRUE(fresh.composite()) << step;
      EXPECT_EQ(scene.surface.pixels, fresh.surface.pixels) << step;
    };
    show(false);
    EXPECT_EQ(dot.paint.draws + card.paint.draws, draws);
    expect_fresh("uncovered");
    dot.paint.color = 0xff00ff00;
    QdTileCacheUpdateScenery(scene.cache, dot.record.id, {10, 10, 20, 20});
    show(false);
    expect_fresh("repainted");
  }
}

// A break below the layers that change keeps the runs under it: the layers above get tiles of
// their own, and the layers below are drawn once however often those above change.
TEST(TileCache, ABreakKeepsTheRunsBelowItWhileTheLayersAboveChange) {
  Scene scene(96, 64);
  Layer first({10, 10, 20, 20}, kRed, true), second({40, 30, 30, 20}, 0xff00ff00, true);
  Layer shared({0, 0, 96, 40}, 0xff0000ff, false), card({0, 0, 96, 64}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  auto frame = [&](Layer *own) {
    QdTileCacheBeginFrame(scene.cache);
    QdTileCacheRenderScenery(scene.cache, own->record);
    QdTileCacheBreakRuns(scene.cache, shared.record.region);
    QdTileCacheRenderScenery(scene.cache, shared.record);
    QdTileCacheRenderScenery(scene.cache, card.record);
    QdTileCacheRenderScenery(scene.cache, backstop.record);
    QdTileCacheEndFrame(scene.cache);
    ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
    ASSERT_TRUE(scene.composite());
  };
  auto expect_fresh = [&](Layer *own, const char *step) {
    Scene fresh(96, 64);
    Layer o(own->record.region, own->paint.color, true), sh(shared.record.region, shared.paint.color, false);
    Layer c(card.record.region, kWhite, true), b(backstop.record.region, kBlack, true);
    fresh.scenery = {&o, &sh, &c, &b};
    fresh.frame();
    ASSERT_TRUE(fresh.composite()) << step;
    EXPECT_EQ(scene.surface.pixels, fresh.surface.pixels) << step;
  };
  frame(&first);
  expect_fresh(&first, "first");
  const int below = shared.paint.draws + card.paint.draws;
  // Another layer on top in the first one's place (a card change): only it is drawn.
  second.record.id = 0;
  frame(&second);
  EXPECT_EQ(shared.paint.draws + card.paint.draws, below);
  EXPECT_EQ(second.paint.draws, 1);
  EXPECT_EQ(scene.stats().layerDraws, 1u);
  expect_fresh(&second, "second");
  // The same frame again is replayed, break and all.
  frame(&second);
  EXPECT_EQ(scene.stats().tilesRendered, 0u);
  expect_fresh(&second, "repeated");
  // A change below the break still drops the tiles that hold it.
  shared.paint.color = 0xff00ffff;
  QdTileCacheUpdateScenery(scene.cache, shared.record.id, {0, 0, 96, 40});
  first.record.id = 0;
  frame(&first);
  EXPECT_GT(shared.paint.draws + card.paint.draws, below);
  expect_fresh(&first, "changed below");
}

// A card change renumbers the layers below the cards' own: one own layer more moves the shared
// layers a number down, one fewer moves them up, and the same count keeps their numbers while
// the own layer's tiles go. The shared layers keep their tiles through every change, and the
// pixels match a fresh cache's.
TEST(TileCache, CardChangesRenumberTheSharedLayersAndTheyKeepTheirTiles) {
  Scene scene(128, 96);
  Layer a({10, 10, 20, 20}, kRed, true), b({70, 50, 30, 20}, 0xff00ff00, true);
  Layer c({40, 40, 20, 40}, 0xffffff00, true);
  Layer shared({20, 0, 70, 60}, 0xff0000ff, false), card({0, 0, 128, 96}, kWhite, true);
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  auto show = [&](std::vector<Layer *> own, const char *step) {
    for (Layer *l : own) l->record.id = 0;
    QdTileCacheBeginFrame(scene.cache);
    for (Layer *l : own) QdTileCacheRenderScenery(scene.cache, l->record);
    QdTileCacheBreakRuns(scene.cache, {0, 0, 128, 96});
    for (Layer *l : {&shared, &card, &backstop}) QdTileCacheRenderScenery(scene.cache, l->record);
    QdTileCacheEndFrame(scene.cache);
    ASSERT_TRUE(QdTileCacheIsValid(scene.cache)) << step;
    ASSERT_TRUE(scene.composite()) << step;
    Scene fresh(128, 96);
    std::vector<Layer *> copies;
    for (Layer *l : own) copies.push_back(new Layer(l->record.region, l->paint.color, true));
    copies.push_back(new Layer(shared.record.region, shared.paint.color, false));
    copies.push_back(new Layer(card.record.region, kWhite, true));
    copies.push_back(new Layer(backstop.record.region, kBlack, true));
    fresh.scenery = copies;
    fresh.frame();
    EXPECT_TRUE(fresh.composite()) << step;
    EXPECT_EQ(scene.surface.pixels, fresh.surface.pixels) << step;
    for (Layer *l : copies) delete l;
  };
  show({&a}, "one own layer");
  const int below = shared.paint.draws + card.paint.draws;
  show({&b, &c}, "two own layers");
  EXPECT_EQ(scene.stats().layerDraws, 2u);
  show({}, "none");
  EXPECT_EQ(scene.stats().layerDraws, 0u);
  show({&a}, "one again");
  show({&b}, "another one");
  show({&c, &a}, "two again");
  EXPECT_EQ(scene.stats().layerDraws, 2u);
  EXPECT_EQ(shared.paint.draws + card.paint.draws, below);
}

// A layer left out of a frame takes its tiles' numbers with it: a new layer given the same
// number later must not find them.
TEST(TileCache, ALayerLeftOutDoesNotLendItsTilesToTheNextWithItsNumber) {
  Scene scene(64, 64);
  Layer gone({4, 4, 20, 20}, kRed, true), next({8, 8, 10, 10}, 0xff00ff00, true);
  Layer card({0, 0, 64, 64}, kWhite, true), backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.scenery = {&gone, &card, &backstop};
  scene.frame();
  scene.frame();
  scene.scenery = {&next, &card, &backstop};
  scene.frame();
  scene.frame();
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(5, 5), kWhite);
  EXPECT_EQ(scene.surface.getPixel(10, 10), 0xff00ff00u);
}

// Flushing a sprite between frames drops its tiles: the next frame that hands it over renders
// them again, with what the sprite draws now.
TEST(TileCache, AFlushedSpriteRendersItsTilesAgain) {
  Scene scene(64, 64);
  Layer sprite({8, 8, 32, 32}, 0xff0000ff, true);
  Layer card({0, 0, 64, 64}, kWhite, true), backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.sprites = {&sprite};
  scene.scenery = {&card, &backstop};
  scene.frame();
  scene.frame();
  sprite.paint.color = kRed;
  QdTileCacheFlushSprite(scene.cache, sprite.record.id);
  scene.frame();
  ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
  EXPECT_GT(scene.stats().tilesRendered, 0u);
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(20, 20), kRed);
  scene.frame();
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(20, 20), kRed);
}

TEST(TileCache, SpriteContentPastColumn254ShiftsTheGrid) {
  Scene scene(64, 32);
  // The content starts 128 tiles left of the viewport: its visible part lies past column 254
  // of the sprite's tile space, so the grid shifts.
  const int32_t far = -128 * 32 - 40;
  Layer sprite({far, 0, -far + 64, 32}, 0xff0000ff, true);
  sprite.paint.region = {0, 0, -far + 64, 32};  // content coordinates
  Layer backstop({0, 0, 8192, 8192}, kBlack, true);
  scene.sprites = {&sprite};
  scene.scenery = {&backstop};
  scene.frame();
  ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
  ASSERT_TRUE(scene.composite());
  EXPECT_EQ(scene.surface.getPixel(0, 0), 0xff0000ffu);
  EXPECT_EQ(scene.surface.getPixel(63, 31), 0xff0000ffu);
}

TEST(TileCache, SoftwareCompositorClipsHalfOutsideTiles) {
  Scene scene(64, 64);
  Layer dots({3, 3, 1, 1}, kRed, false);
  Layer card({0, 0, 64, 64}, kWhite, true);
  scene.scenery = {&dots, &card};
  scene.frame();
  // Paint only the region from (2, 2): the tile at (0, 0) blends from its offset (2, 2).
  QdGIntegerRectangle updated;
  ASSERT_TRUE(scene.surface.composite(scene.cache, {2, 2, 10, 10}, &updated));
  EXPECT_EQ(scene.surface.getPixel(3, 3), kRed);
  EXPECT_EQ(scene.surface.getPixel(2, 2), kWhite);
  EXPECT_EQ(scene.surface.getPixel(1, 1), 0u);
  EXPECT_EQ(scene.surface.getPixel(12, 12), 0u);
  EXPECT_EQ(updated.x, 2);
  EXPECT_EQ(updated.width, 10u);
  // A region off the surface locks nothing and fails.
  EXPECT_FALSE(scene.surface.composite(scene.cache, {100, 100, 10, 10}));
}

// A tile is judged by every one of its rows, also the one its scan reaches last (the middle):
// a single pixel there makes it a stored tile rather than a clear one, and a single clear row
// there makes it blended rather than copied over what the window shows.
TEST(TileCache, ATilesMiddleRowDecidesWhetherItIsSolidAndWhetherItIsOpaque) {
  constexpr uint32_t kBlue = 0xff0000ff;
  struct Case {
    const char *name;
    std::vector<QdTileCacheRectangle> fills;
    uint32_t middle, elsewhere;  // pixels at (5, 16) and at (5, 3) after compositing
  };
  const Case cases[] = {
      {"one pixel in row 16", {{5, 16, 1, 1}}, kRed, kBlue},
      {"red but row 16", {{0, 0, 32, 16}, {0, 17, 32, 15}}, kBlue, kRed},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(32, 32);
    std::vector<Layer *> layers;
    for (const QdTileCacheRectangle &fill : c.fills)
      layers.push_back(new Layer(fill, kRed, false));
    std::fill(scene.surface.pixels.begin(), scene.surface.pixels.end(), kBlue);
    // With nothing below, a break settles the layers' run as a tile blended over the window.
    QdTileCacheBeginFrame(scene.cache);
    for (Layer *l : layers) QdTileCacheRenderScenery(scene.cache, l->record);
    QdTileCacheBreakRuns(scene.cache, {0, 0, 32, 32});
    QdTileCacheEndFrame(scene.cache);
    ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
    ASSERT_TRUE(scene.composite());
    EXPECT_EQ(scene.surface.getPixel(5, 16), c.middle);
    EXPECT_EQ(scene.surface.getPixel(5, 3), c.elsewhere);
    for (Layer *l : layers) delete l;
  }
}

// The pixels new tiles are drawn into stay from frame to frame: what an earlier frame drew there
// never shows in the translucent tiles, scenery or sprite, of a later one.
TEST(TileCache, TilesDrawnWherePixelsWereKeptMatchAFreshCache) {
  Scene scene(128, 96);
  Layer flood({0, 0, 128, 96}, kRed, true);
  Layer glass({20, 20, 50, 30}, 0x80000080, false);
  Layer sprite({60, 40, 40, 30}, 0x80008000, false);
  const struct {
    const char *name;
    std::vector<Layer *> sprites, scenery;
  } steps[] = {
      {"scenery", {}, {&glass}},
      {"sprite", {&sprite}, {}},
      {"both", {&sprite}, {&glass}},
  };
  // With nothing below, a break settles the layers' runs as tiles blended over the window.
  auto framed = [](Scene &s) {
    QdTileCacheBeginFrame(s.cache);
    for (Layer *l : s.sprites) QdTileCacheRenderSprite(s.cache, l->record);
    for (Layer *l : s.scenery) QdTileCacheRenderScenery(s.cache, l->record);
    QdTileCacheBreakRuns(s.cache, {0, 0, 128, 96});
    QdTileCacheEndFrame(s.cache);
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.name);
    // A frame that draws red over every pixel of its bitmap.
    scene.sprites = {};
    scene.scenery = {&flood};
    scene.frame();
    scene.sprites = step.sprites;
    scene.scenery = step.scenery;
    framed(scene);
    ASSERT_TRUE(QdTileCacheIsValid(scene.cache));
    EXPECT_GT(scene.stats().tilesRendered, 0u);
    Window shown(128, 96);
    ASSERT_TRUE(shown.composite(scene.cache, {0, 0, 128, 96}));
    Scene fresh(128, 96);
    for (Layer *l : step.sprites) l->record.id = 0;
    for (Layer *l : step.scenery) l->record.id = 0;
    fresh.sprites = step.sprites;
    fresh.scenery = step.scenery;
    framed(fresh);
    ASSERT_TRUE(fresh.composite());
    EXPECT_EQ(shown.pixels, fresh.surface.pixels);
    for (Layer *l : step.sprites) l->record.id = 0;
    for (Layer *l : step.scenery) l->record.id = 0;
    QdTileCacheFlush(scene.cache);
  }
}


}  // namespace
