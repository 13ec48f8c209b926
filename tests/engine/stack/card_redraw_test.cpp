// A card drawn through its stack's tile cache into the stack's surface: the layers a frame hands
// over, the tiles a moved control re-renders, sprites that move without rendering, a flush that
// resets the layer ids, and the visual effects played with a clock the test steps.
#include <gtest/gtest.h>

#include "engine/stack/card_render.h"
#include "engine/stack/stack_view.h"
#include "tests/engine/stack/navigation_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// A control that paints its rectangle red.
class SolidControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated,
            bool sprite) override {
    ++draws;
    context->setForeground(QdColor{0xFFFF, 0, 0});
    context->fillRect(rect, false);
    return true;
  }
  int draws = 0;
};

// A clock that moves only when the effect waits: each wait jumps to the time asked for.
class SteppedClock : public QdVisualEffectClock {
 public:
  double now() override { return time; }
  bool waitUntil(double until, bool anyEvent) override {
    time = std::max(time, until);
    ++waits;
    return true;
  }
  double time = 100;
  int waits = 0;
};

class CardRedraw : public NavigationFixture {
 protected:
  void SetUp() override {
    NavigationFixture::SetUp();
    stack_->rect = {0, 0, 256, 128};
    for (QdCard *card : {one_, two_, three_}) card->rect = {0, 0, 256, 128};
    QdRedrawServicesReset();
    QdEngineInstallLibraries();
    control_ = new SolidControl;
    control_->id = stack_->allocateObjectId();
    control_->rect = {10, 10, 20, 20};
    stack_->appendControl(control_);
    one_->appendControl(control_);
    ASSERT_TRUE(QdStackSetCompositorType(stack_, kQdCompositorTypeSoftware, 32, 1 << 22));
    ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    Log();
    Update();
    background_ = Pixel(200, 100);
  }
  void TearDown() override {
    QdVisualEffectQueueDiscard();
    QdVisualEffectClockReset();
    QdRedrawServicesReset();
    NavigationFixture::TearDown();
  }
  // The deferred update the event loop runs.
  void Update() {
    gEngineDeferredActions &= ~kQdEngineDeferredScreenUpdate;
    stack_->updateView();
  }
  uint32_t Pixel(int32_t x, int32_t y) {
    QdStackView *view = stack_->view;
    return view->pixels[size_t(y) * view->width + x];
  }
  QdTileCacheStatistics Stats() { return QdTileCacheGetStatistics(QdStackGetTileCache(stack_)); }
  SolidControl *control_ = nullptr;
  // The card's colour, where no control stands.
  uint32_t background_ = 0;
};

TEST_F(CardRedraw, TheFirstFrameHandsOverTheCardsLayersAndShowsThem) {
  EXPECT_NE(one_->foregroundLayerId, 0u);
  EXPECT_NE(one_->backgroundLayerId, 0u);
  EXPECT_NE(one_->foregroundLayerId, one_->backgroundLayerId);
  EXPECT_NE(control_->layerId, 0u);
  EXPECT_EQ(Pixel(15, 15), kRed);
  EXPECT_NE(background_, kRed);
  EXPECT_EQ(background_ >> 24, 0xFFu) << "the card background is opaque";
  EXPECT_FALSE(stack_->updateView()) << "nothing dirty: no frame";
}

TEST_F(CardRedraw, MovingAStaticControlRendersOnlyItsTilesAtBothPlaces) {
  control_->layerSetRect({50, 10, 20, 20}, false);
  EXPECT_NE(gEngineDeferredActions & kQdEngineDeferredScreenUpdate, 0u) << "an update is due";
  Update();
  const QdTileCacheStatistics moved = Stats();
  // The old place lies in the first 32-pixel tile, the new one in the second and third.
  EXPECT_GT(moved.tilesRendered, 0u);
  EXPECT_LE(moved.tilesRendered, 3u);
  EXPECT_EQ(Pixel(15, 15), background_);
  EXPECT_EQ(Pixel(55, 15), kRed);
}

TEST_F(CardRedraw, AMultiplyInkMakesASpriteThatMovesWithoutRendering) {
  control_->ink = 39;  // blendMultiply
  control_->layerDirty |= 1;
  control_->layerRedrawAll();
  Update();
  EXPECT_TRUE(control_->isSprite());
  control_->layerSetRect({50, 10, 20, 20}, false);
  Update();
  EXPECT_EQ(Stats().tilesRendered, 0u) << "a moved sprite keeps its tiles";
  // Red multiplied into the card's grey keeps only the red part of the grey.
  EXPECT_EQ(Pixel(55, 15), 0xFF000000 | (background_ & 0xFF0000));
  EXPECT_EQ(Pixel(15, 15), background_);
}

TEST_F(CardRedraw, AFlushResetsTheLayerIdsBeforeTheNextFrame) {
  stack_->redrawAll();
  EXPECT_EQ(control_->layerId, 0u);
  EXPECT_NE(control_->layerDirty & 1, 0);
  Update();
  EXPECT_NE(control_->layerId, 0u);
  EXPECT_EQ(Pixel(15, 15), kRed);
}

TEST_F(CardRedraw, WithoutATileCacheTheCardIsDrawnDirectly) {
  ASSERT_TRUE(QdStackSetCompositorType(stack_, kQdCompositorTypeNone, 32, 0));
  Update();
  EXPECT_EQ(Pixel(15, 15), kRed);
  EXPECT_FALSE(QdStackSetCompositorType(stack_, kQdCompositorTypeSoftware, 48, 1 << 20))
      << "48 is no power of two";
}

TEST_F(CardRedraw, AWipePlaysClockPacedFramesFromTheOldCardToTheNew) {
  SteppedClock clock;
  gVisualEffectClock = &clock;
  auto *effect = new QdVisualEffect;
  effect->kind = kQdVisualKindWipe;
  effect->direction = kQdVisualDirectionLeft;
  effect->speed = kQdVisualSpeedVeryFast;  // 400 ms
  QdVisualEffectQueueAppend(effect);
  EXPECT_EQ(stack_->goToCard(two_, true, false), 1u);
  EXPECT_EQ(gVisualEffectQueue, nullptr);
  // Every frame waits a millisecond past the one before: 401 frames, the start shown first.
  EXPECT_EQ(stack_->view->effectFrames, 402u);
  EXPECT_EQ(Pixel(15, 15), background_) << "the last frame is the new card";
  EXPECT_FALSE(QdRedrawIsScreenLocked());
}

TEST_F(CardRedraw, WithNoSnapshotTheQueueIsDiscarded) {
  QdVisualEffectQueueAppend(new QdVisualEffect);
  QdStack other;
  EXPECT_FALSE(other.runVisualEffects({0, 0, 10, 10}));
  EXPECT_EQ(gVisualEffectQueue, nullptr);
  EXPECT_EQ(other.view, nullptr) << "nothing was drawn";
}

}  // namespace

namespace {

// Counts what the card's border drawing asks of a context, through a real graphics context.
class CardBorder : public CardRedraw {
 protected:
  bool Draws(const QdRectangle &dirty) {
    std::vector<uint32_t> pixels(256 * 128);
    QdGraphicsContext context(256, 128, 256 * 4, pixels.data(), true);
    return QdCardDrawBorder(one_, &context, dirty);
  }
};

TEST_F(CardBorder, ADirtyRectangleInsideTheBorderSkipsIt) {
  one_->flags |= kQdObjectFlagShowBorder;
  one_->borderWidth = 2;
  EXPECT_FALSE(Draws({10, 10, 20, 20}));
  EXPECT_TRUE(Draws({1, 10, 20, 20})) << "touching the border band redraws it";
  EXPECT_TRUE(Draws({240, 100, 15, 27}));
  one_->flags &= ~kQdObjectFlagShowBorder;
  EXPECT_FALSE(Draws({0, 0, 256, 128}));
}

TEST_F(CardBorder, InvalidatingGrowsByHalfTheFocusBorderAndAPixel) {
  const uint32_t saved = gFocusBorderWidth;
  gFocusBorderWidth = 4;
  QdGRegionSetEmpty(stack_->view->dirtyRegion);
  QdCardInvalidateRect(one_, {100, 50, 10, 10});
  const QdGIntegerRectangle dirty = QdGRegionGetBounds(stack_->view->dirtyRegion);
  EXPECT_EQ(dirty.x, 97);
  EXPECT_EQ(dirty.y, 47);
  EXPECT_EQ(dirty.width, 16u);
  EXPECT_EQ(dirty.height, 16u);
  gFocusBorderWidth = saved;
}

}  // namespace
