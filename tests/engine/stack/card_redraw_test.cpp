// A card drawn through its stack's tile cache into the stack's surface: the layers a frame hands
// over, the tiles a moved control re-renders, sprites that move without rendering, a flush that
// resets the layer ids, and the visual effects played with a clock the test steps.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/stack/card_render.h"
#include "engine/stack/stack_view.h"
#include "tests/engine/stack/navigation_fixture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// A control that paints its rectangle in its colour, red unless told otherwise.
class SolidControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) override {
    ++draws;
    context->setForeground(color);
    context->fillRect(rect, false);
    return true;
  }
  int draws = 0;
  QdColor color = {0xFFFF, 0, 0};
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
  // What the surface shows equals the card rendered again from an emptied cache.
  void ExpectSameAsRedrawnWhole() {
    const std::vector<uint32_t> shown = stack_->view->pixels;
    stack_->redrawAll();
    Update();
    EXPECT_EQ(shown, stack_->view->pixels);
  }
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

// The name of a control shows in group labels and buttons, so renaming an open one draws it
// again; a name that does not change draws nothing.
TEST_F(CardRedraw, RenamingAnOpenControlDrawsItAgain) {
  ASSERT_NE(control_->getOpenCount(), 0u);
  QdExecContext ctx(control_, nullptr, nullptr);
  control_->setName(&ctx, ::Text("Renamed"));
  const int before = control_->draws;
  EXPECT_TRUE(stack_->updateView());
  EXPECT_GT(control_->draws, before);
  control_->setName(&ctx, ::Text("Renamed"));
  EXPECT_FALSE(stack_->updateView()) << "the same name: no frame";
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

TEST_F(CardRedraw, ManyMovesRenderOnlyTheFirstAndLastPlaces) {
  for (int16_t x = 20; x <= 200; x += 5) control_->layerSetRect({x, 10, 20, 20}, false);
  EXPECT_TRUE(control_->layerMovePending);
  Update();
  EXPECT_FALSE(control_->layerMovePending);
  // The first place lies in the first 32-pixel tile, the last in the seventh.
  EXPECT_LE(Stats().tilesRendered, 3u);
  EXPECT_EQ(Pixel(15, 15), background_);
  EXPECT_EQ(Pixel(105, 15), background_) << "a place passed through shows nothing";
  EXPECT_EQ(Pixel(205, 15), kRed);
  ExpectSameAsRedrawnWhole();
}

// Moves held for the update, then another change before it: the frame must show what drawing
// the card afresh shows.
TEST_F(CardRedraw, HeldMovesThenAnotherChangeShowTheCardAsDrawnAfresh) {
  struct Case {
    const char *name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"nothing else", [] {}},
      {"back to the start",
       [this] {
         control_->layerSetRect({10, 10, 20, 20}, false);
       }},
      {"a resize",
       [this] {
         control_->layerSetRect({90, 40, 50, 60}, false);
       }},
      {"hidden",
       [this] {
         const QdRectangle visible = control_->getVisibleRectangle();
         control_->flags &= ~kQdObjectFlagVisible;
         control_->layerVisibilityChanged(visible);
       }},
      {"selected and moved",
       [this] {
         control_->state |= kQdObjectStateSelected;
         control_->layerSetRect({150, 70, 20, 20}, false);
         control_->state &= ~kQdObjectStateSelected;
       }},
      {"made a sprite and moved",
       [this] {
         control_->ink = 39;  // blendMultiply
         control_->layerDirty |= 1;
         control_->layerRedrawAll();
         control_->layerSetRect({150, 70, 20, 20}, false);
       }},
      {"removed and deleted",
       [this] {
         one_->removeControl(control_);
         delete control_;
         control_ = nullptr;
       }},
      {"relayered", [this] { ASSERT_TRUE(one_->setControlLayer(control_, 1)); }},
      {"redrawn whole", [this] { stack_->redrawAll(); }},
      {"the cache stopped",
       [this] { ASSERT_TRUE(QdStackSetCompositorType(stack_, kQdCompositorTypeNone, 32, 0)); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    control_->layerSetRect({60, 30, 20, 20}, false);
    control_->layerSetRect({100, 50, 20, 20}, false);
    c.change();
    Update();
    if (control_ != nullptr) {
      EXPECT_FALSE(control_->layerMovePending);
    }
    ExpectSameAsRedrawnWhole();
    // A later move starts afresh.
    if (control_ == nullptr) continue;
    control_->layerSetRect({30, 90, 20, 20}, false);
    Update();
    ExpectSameAsRedrawnWhole();
  }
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
  // A part of the window drawn again lands where it belongs, away from the window's corner.
  control_->layerSetRect({100, 60, 20, 20}, false);
  Update();
  EXPECT_EQ(Pixel(15, 15), background_);
  EXPECT_EQ(Pixel(100, 60), kRed);
  EXPECT_EQ(Pixel(119, 79), kRed);
  EXPECT_EQ(Pixel(120, 80), background_);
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

TEST_F(CardRedraw, ALockForAnEffectTakesTheLookItsUnlockPlaysFrom) {
  SteppedClock clock;
  gVisualEffectClock = &clock;
  Run("lock screen for visual effect in rect \"0,0,100,64\"");
  EXPECT_TRUE(QdRedrawIsScreenLocked());
  EXPECT_EQ(gVisualEffectRect.width, 100u);
  ASSERT_NE(stack_->view->effectSnapshot, nullptr);
  EXPECT_EQ(QdGImageGetWidth(stack_->view->effectSnapshot), 100u) << "only the lock's area";
  EXPECT_EQ(QdGImageGetHeight(stack_->view->effectSnapshot), 64u);
  // Inside the lock neither a second lock nor the card change takes another look.
  Run("lock screen for visual effect\nvisual dissolve\ngo to card 2");
  EXPECT_EQ(QdGImageGetWidth(stack_->view->effectSnapshot), 100u);
  EXPECT_EQ(gVisualEffectQueue, nullptr) << "the held screen dropped the go's effect";
  Run("unlock screen");
  EXPECT_TRUE(QdRedrawIsScreenLocked());
  EXPECT_EQ(stack_->view->effectFrames, 0u);
  Run("unlock screen with visual effect wipe left very fast");
  EXPECT_FALSE(QdRedrawIsScreenLocked());
  EXPECT_EQ(gVisualEffectQueue, nullptr);
  EXPECT_EQ(stack_->view->effectFrames, 402u) << "400 ms, a frame a millisecond";
  EXPECT_EQ(stack_->currentCard, two_);
  EXPECT_EQ(Pixel(15, 15), background_) << "the last frame shows the new card";
}

TEST_F(CardRedraw, HidingWithAnEffectPlaysItOverTheControlUnlessTheScreenIsHeld) {
  SteppedClock clock;
  gVisualEffectClock = &clock;
  Run("hide button 1 with visual effect dissolve very fast");
  EXPECT_FALSE(control_->isShown());
  EXPECT_EQ(stack_->view->effectFrames, 802u) << "a dissolve lasts twice as long";
  EXPECT_EQ(QdGImageGetWidth(stack_->view->effectSnapshot), 20u) << "over the control alone";
  EXPECT_EQ(Pixel(15, 15), background_);
  EXPECT_FALSE(QdRedrawIsScreenLocked());
  Run("lock screen\nshow button 1 with visual effect dissolve\nunlock screen");
  EXPECT_TRUE(control_->isShown()) << "shown at once";
  EXPECT_EQ(stack_->view->effectFrames, 802u) << "nothing played";
  EXPECT_EQ(gVisualEffectQueue, nullptr);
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

// Cards over shared backgrounds: going from card to card renders only what the two cards do
// not share, and shows what drawing the new card straight into the window shows.
class SharedBackground : public CardRedraw {
 protected:
  void SetUp() override {
    CardRedraw::SetUp();
    // The first two cards share the fixture's background, the third has one of its own and the
    // fourth none; each card but the first adds a control of its own.
    QdGroup *background = NavigationFixture::background_;
    background->rect = {0, 0, 256, 128};
    shared_ = AddChild(background, {100, 40, 60, 50}, {0, 0, 0xFFFF});
    QdGroup *other = NewBackground(stack_, "Other");
    other->rect = {0, 0, 256, 128};
    stack_->appendControl(other);
    three_->appendEntry(other->id);
    other_ = AddChild(other, {20, 70, 90, 40}, {0, 0x8000, 0});
    four_ = NewCard(stack_, "Four");
    four_->rect = {0, 0, 256, 128};
    own_ = {AddOwn(two_, {120, 60, 30, 30}), AddOwn(three_, {70, 20, 40, 40}),
            AddOwn(four_, {200, 5, 30, 100})};
    stack_->redrawAll();
    Update();
  }
  SolidControl *AddChild(QdGroup *group, QdRectangle rect, QdColor color) {
    SolidControl *child = new SolidControl;
    child->id = stack_->allocateObjectId();
    child->rect = rect;
    child->color = color;
    group->appendChild(child);
    if (group->getOpenCount() != 0) child->open();
    return child;
  }
  SolidControl *AddOwn(QdCard *card, QdRectangle rect) {
    SolidControl *own = new SolidControl;
    own->id = stack_->allocateObjectId();
    own->rect = rect;
    own->color = {0xFFFF, 0xFFFF, 0};
    stack_->appendControl(own);
    card->appendEntry(own->id);
    return own;
  }
  // What the window shows equals the card drawn straight into a surface of its size, without
  // the tile cache.
  void ExpectSameAsDrawnStraight() {
    std::vector<uint32_t> straight(size_t(stack_->view->width) * stack_->view->height);
    {
      QdGraphicsContext context(int32_t(stack_->view->width), int32_t(stack_->view->height),
                                stack_->view->width * 4, straight.data(), true);
      QdStackDrawCard(stack_, &context, stack_->currentCard->rect);
    }
    EXPECT_EQ(stack_->view->pixels, straight);
  }
  SolidControl *shared_ = nullptr, *other_ = nullptr;
  QdCard *four_ = nullptr;
  std::vector<SolidControl *> own_;
};

TEST_F(SharedBackground, AnotherCardRendersOnlyWhatTheCardsDoNotShare) {
  struct Case {
    const char *name;
    // The card gone to, from the first card; the fixture's cards are made anew for each case.
    std::function<QdCard *()> to;
    std::function<void()> change;
    bool shared_drawn;
  };
  const Case cases[] = {
      {"the same background", [this] { return two_; }, [] {}, false},
      {"another background", [this] { return three_; }, [] {}, false},
      {"no background", [this] { return four_; }, [] {}, false},
      {"a changed background child", [this] { return two_; },
       [this] {
         shared_->color = {0xFFFF, 0, 0xFFFF};
         shared_->layerRedrawAll();
       },
       true},
      {"a moved background child", [this] { return two_; },
       [this] {
         shared_->layerSetRect({130, 20, 60, 50}, false);
       },
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    QdCard *to = c.to();
    ASSERT_EQ(Pixel(110, 50), 0xFF0000FFu) << "the first card shows the shared child";
    c.change();
    shared_->draws = other_->draws = 0;
    for (SolidControl *own : own_) own->draws = 0;
    EXPECT_EQ(stack_->goToCard(to, true, false), 1u);
    Update();
    EXPECT_EQ(shared_->draws != 0, c.shared_drawn) << "the shared child's tiles are kept";
    if (to == three_) EXPECT_NE(other_->draws, 0) << "a new background is drawn";
    for (SolidControl *own : own_)
      if (own->parent.get() == to) EXPECT_NE(own->draws, 0);
    ExpectSameAsDrawnStraight();
  }
}

TEST_F(SharedBackground, BackAndForthKeepsBothCardsRight) {
  QdCard *from = one_;
  for (QdCard *card : {two_, one_, two_, three_, two_, one_}) {
    SCOPED_TRACE(Text(QdNameGetString(card->getName())));
    shared_->draws = 0;
    EXPECT_EQ(stack_->goToCard(card, true, false), 1u);
    Update();
    if (card != three_) EXPECT_EQ(Pixel(105, 45), 0xFF0000FFu);
    // The own control of the second card lies over the shared child.
    if (card == two_) EXPECT_EQ(Pixel(125, 65), 0xFFFFFF00u);
    // Drawn only when the card before did not show it.
    EXPECT_EQ(shared_->draws != 0, card != three_ && from == three_);
    ExpectSameAsDrawnStraight();
    from = card;
  }
}

// A group's bounds follow its child through moves the stack holds for the update, and the
// frame shows the child where the last move put it.
TEST_F(SharedBackground, HeldMovesOfAGroupedChildKeepTheGroupAroundIt) {
  QdGroup *group = NavigationFixture::background_;
  group->setRequestedLayerMode(kQdLayerModeContainer);
  stack_->redrawAll();
  Update();
  ASSERT_EQ(group->computeEffectiveLayerMode(false), kQdLayerModeContainer);
  group->computeBounds(false);
  const auto right = [](const QdRectangle &r) { return r.x + r.width; };
  // The shared child stands furthest right and moves right.
  const int32_t margin = right(group->rect) - right(shared_->rect);
  for (int16_t dx = 10; dx <= 60; dx += 10) {
    shared_->layerSetRect({int16_t(100 + dx), 40, 60, 50}, false);
    ASSERT_TRUE(shared_->layerMovePending) << "the move is held";
    EXPECT_EQ(right(group->rect), right(shared_->rect) + margin);
  }
  Update();
  EXPECT_EQ(Pixel(165, 45), 0xFF0000FFu);
  ExpectSameAsDrawnStraight();
}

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

namespace {

// A control that fills its rectangle, or only strokes its edge, at an opacity.
class ShapeControl : public QdControl {
 public:
  ShapeControl(const QdRectangle &r, bool hollow, uint8_t alpha) : hollow_(hollow), alpha_(alpha) {
    rect = r;
  }
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  bool draw(QdDrawContext *context, const QdRectangle &, bool, bool) override {
    // The opacity applies to the layer the control draws in.
    context->setOpacity(alpha_);
    context->begin(true);
    context->setForeground(QdColor{0, 0, 0xFFFF});
    if (hollow_)
      context->drawRect(rect, true);
    else
      context->fillRect(rect, false);
    context->end();
    return true;
  }

 private:
  bool hollow_;
  uint8_t alpha_;
};

class ObjectsIntersect : public CardRedraw {
 protected:
  ShapeControl *Add(const QdRectangle &r, bool hollow, uint8_t alpha) {
    auto *control = new ShapeControl(r, hollow, alpha);
    control->id = stack_->allocateObjectId();
    stack_->appendControl(control);
    one_->appendControl(control);
    return control;
  }
};

TEST_F(ObjectsIntersect, ThresholdsChooseBetweenRectanglesAndPixels) {
  // A frame around a smaller filled square that its edge never touches.
  ShapeControl *frame = Add({0, 0, 100, 100}, true, 255);
  ShapeControl *inside = Add({40, 40, 20, 20}, false, 255);
  ShapeControl *half = Add({90, 90, 20, 20}, false, 128);
  ShapeControl *far = Add({200, 0, 10, 10}, false, 255);
  // The alpha the half-covered square draws with.
  QdGImageRef picture = QdObjectSnapshot(half, nullptr, nullptr, 1, false);
  ASSERT_NE(picture, nullptr);
  uint32_t pixel = 0;
  QdGImageGetPixel(picture, 5, 5, &pixel);
  QdGImageRelease(picture);
  const uint32_t alpha = pixel >> 24;
  ASSERT_GT(alpha, 100u);
  ASSERT_LT(alpha, 200u);
  const struct {
    QdObject *a, *b;
    uint32_t threshold;
    bool meet;
    const char *why;
  } cases[] = {
      {frame, inside, 0, true, "0 compares the rectangles"},
      {frame, inside, 1, false, "the frame's pixels miss the square"},
      {frame, inside, 256, false, "256 and above never meet"},
      {frame, far, 0, false, "apart"},
      {frame, half, alpha, true, "both masks reach an alpha equal to the threshold"},
      {frame, half, alpha + 1, false, "the half-covered square stays below"},
      {one_, inside, 254, true, "the card covers the overlap; the square's alpha is above it"},
      {one_, inside, 255, false, "no alpha is above 255"},
      {one_, half, alpha, false, "against a covered rectangle the alpha must be above it"},
      {one_, half, alpha - 1, true, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QdObjectsIntersect(c.a, c.b, c.threshold), c.meet)
        << c.why << " (threshold " << c.threshold << ")";
}

TEST_F(ObjectsIntersect, TheFunctionsPixelFormsReachTheMasks) {
  Add({0, 0, 100, 100}, true, 255)->setNameFromCString("Frame");
  Add({40, 40, 20, 20}, false, 255)->setNameFromCString("Square");
  Run("global gLog\n"
      "put intersect(button \"Frame\", button \"Square\") && "
      "intersect(button \"Frame\", button \"Square\", \"pixels\") && "
      "intersect(button \"Frame\", button \"Square\", \"OPAQUE PIXELS\") && "
      "intersect(button \"Frame\", button \"Square\", 300) into gLog");
  EXPECT_EQ(Log(), "true false false false");
}

uint32_t ImagePixel(QdGImageRef image, uint32_t x, uint32_t y) {
  uint32_t pixel = 0;
  QdGImageGetPixel(image, x, y, &pixel);
  return pixel;
}

TEST_F(ObjectsIntersect, ASnapshotDrawsTheObjectAtTheSizeAsked) {
  EXPECT_EQ(QdObjectSnapshot(stack_, nullptr, nullptr, 1, false), nullptr) << "a stack has none";
  const struct {
    QdRectangle clip;
    bool clipped;
    QdPoint size;
    bool sized;
    float scale;
    uint32_t width, height;
  } cases[] = {
      {{}, false, {}, false, 1, 20, 20},
      {{0, 0, 15, 15}, true, {}, false, 1, 5, 5},
      {{}, false, {40, 10}, true, 1, 40, 10},
      {{}, false, {}, false, 1.5f, 30, 30},
  };
  for (const auto &c : cases) {
    QdGImageRef image = QdObjectSnapshot(control_, c.clipped ? &c.clip : nullptr,
                                         c.sized ? &c.size : nullptr, c.scale, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QdGImageGetWidth(image), c.width);
    EXPECT_EQ(QdGImageGetHeight(image), c.height);
    EXPECT_EQ(ImagePixel(image, c.width - 1, c.height - 1), kRed);
    QdGImageRelease(image);
  }
  const QdRectangle away{300, 300, 5, 5};
  EXPECT_EQ(QdObjectSnapshot(control_, &away, nullptr, 1, false), nullptr) << "an empty area";

  // A card whole: its background where no control stands.
  QdGImageRef card = QdObjectSnapshot(one_, nullptr, nullptr, 1, false);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(QdGImageGetWidth(card), 256u);
  EXPECT_EQ(ImagePixel(card, 15, 15), kRed);
  EXPECT_EQ(ImagePixel(card, 200, 100), background_);
  QdGImageRelease(card);
}

TEST_F(ObjectsIntersect, ASnapshotOfAClosedUnownedControlOpensItForTheDrawing) {
  // Draws only while open, as controls whose look needs their open state do.
  class OpenOnly : public ShapeControl {
   public:
    OpenOnly() : ShapeControl({0, 0, 4, 4}, false, 255) {}
    bool draw(QdDrawContext *context, const QdRectangle &dirty, bool a, bool b) override {
      owned = parent.get() != nullptr;
      return getOpenCount() != 0 && ShapeControl::draw(context, dirty, a, b);
    }
    bool owned = false;
  } loose;
  QdGImageRef image = QdObjectSnapshot(&loose, nullptr, nullptr, 1, false);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(ImagePixel(image, 1, 1), 0xFF0000FFu);
  EXPECT_TRUE(loose.owned) << "drawn on the default stack's card";
  EXPECT_EQ(loose.getOpenCount(), 0u);
  EXPECT_EQ(loose.parent.get(), nullptr) << "the borrowed owner is dropped";
  QdGImageRelease(image);
}

// The display's wait a control's snapshot runs first, where pending updates are drawn: it may
// run a script that deletes the control.
class SettlingWindows : public QdStackWindowServices {
 public:
  void waitForScreen(double seconds, bool dispatch) override {
    waits.push_back({seconds, dispatch});
    if (victim != nullptr) delete victim;
    victim = nullptr;
  }
  std::vector<std::pair<double, bool>> waits;
  QdControl *victim = nullptr;
};

TEST_F(ObjectsIntersect, AControlsSnapshotLetsTheScreenSettleAndGivesNoneWhenThatDeletesIt) {
  SettlingWindows windows;
  QdStackWindowServices *saved = gStackWindowServices;
  gStackWindowServices = &windows;
  QdGImageRef card = QdObjectSnapshot(one_, nullptr, nullptr, 1, false);
  EXPECT_TRUE(windows.waits.empty()) << "a card draws without waiting";
  QdGImageRef picture = QdObjectSnapshot(control_, nullptr, nullptr, 1, false);
  ASSERT_EQ(windows.waits.size(), 1u);
  EXPECT_EQ(windows.waits[0], std::make_pair(0.0, true));
  EXPECT_NE(picture, nullptr);
  // A closed, unowned control is opened for the picture; the wait deletes it.
  auto *loose = new ShapeControl({0, 0, 4, 4}, false, 255);
  windows.victim = loose;
  EXPECT_EQ(QdObjectSnapshot(loose, nullptr, nullptr, 1, false), nullptr);
  EXPECT_EQ(windows.victim, nullptr);
  gStackWindowServices = saved;
  QdGImageRelease(card);
  QdGImageRelease(picture);
}

// A control known by a mask of its own, as an image with transparency is: 8 x 8 pixels at the
// card's top left, drawn from a mask of 8 x 8 times the scale whose columns from `from` on carry
// the alpha.
class MaskedControl : public ShapeControl {
 public:
  MaskedControl(uint32_t from, uint8_t alpha, float scale)
      : ShapeControl({0, 0, 8, 8}, false, 255), scale_(scale) {
    const uint32_t n = uint32_t(8 * scale);
    pixels_.assign(size_t(n) * n, 0);
    for (uint32_t y = 0; y < n; ++y)
      for (uint32_t x = uint32_t(from * scale); x < n; ++x)
        pixels_[y * n + x] = uint32_t(alpha) << 24;
  }
  void getShape(QdObjectShape &r_shape) override {
    const uint32_t n = uint32_t(8 * scale_);
    r_shape.kind = 2;
    r_shape.bounds = rect;
    r_shape.mask = {kQdGRasterFormatPremultipliedARGB, n, n, n * 4, pixels_.data()};
    r_shape.scale = scale_;
  }

 private:
  float scale_;
  std::vector<uint32_t> pixels_;
};

TEST_F(ObjectsIntersect, MasksMeetWhereBothAlphasReachTheThreshold) {
  const struct {
    uint32_t fromA;
    uint8_t alphaA;
    uint32_t fromB;
    float scaleB;
    uint32_t threshold;
    bool meet;
    const char *why;
  } cases[] = {
      {4, 255, 0, 1, 128, true, "the right half meets a whole mask"},
      {4, 128, 0, 1, 128, true, "an alpha equal to the threshold counts"},
      {4, 128, 0, 1, 129, false, "one below it does not"},
      {4, 255, 8, 1, 1, false, "a clear mask meets nothing"},
      {4, 255, 6, 2, 128, true, "a mask at twice the scale is sampled at its own pixels"},
  };
  for (const auto &c : cases) {
    MaskedControl a(c.fromA, c.alphaA, 1), b(c.fromB, 255, c.scaleB);
    for (MaskedControl *m : {&a, &b}) {
      m->id = stack_->allocateObjectId();
      m->parent = QdObjectHandle(one_);
    }
    EXPECT_EQ(QdObjectsIntersect(&a, &b, c.threshold), c.meet) << c.why;
    // Against the card, which covers its rectangle, an alpha must be above the threshold.
    EXPECT_EQ(QdObjectsIntersect(one_, &a, c.alphaA), false) << c.why;
    EXPECT_EQ(QdObjectsIntersect(one_, &a, c.alphaA - 1u), true) << c.why;
  }
}

}  // namespace

namespace {

// Sets the object's property from a text, as a script's set does.
bool SetProperty(QdObject *object, uint32_t property, const char *text) {
  QdExecContext ctx(object, nullptr, nullptr);
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text, &string)) return false;
  QdExecValue value = {};
  QdExecValueSetValueRef(value, QdValueRetain(QdValueRef(string.get())));
  const bool ok = object->setProperty(&ctx, 0, property, nullptr, false, value) &&
                  ctx.getStatus() != kQdExecStatusError;
  QdExecValueRelease(value);
  gExecErrors->clear();
  return ok;
}

// The stack's compositor properties start, retune and stop the tile cache its view renders
// through, so that what they report is what draws the window.
TEST_F(CardRedraw, TheCompositorPropertiesDriveTheViewsTileCache) {
  ASSERT_TRUE(SetProperty(stack_, kQdPropertyIdAcceleratedrendering, "false"));
  EXPECT_EQ(QdStackGetTileCache(stack_), nullptr);
  ASSERT_TRUE(SetProperty(stack_, kQdPropertyIdAcceleratedrendering, "true"));
  ASSERT_NE(QdStackGetTileCache(stack_), nullptr);
  EXPECT_EQ(QdTileCacheGetCompositorType(QdStackGetTileCache(stack_)), 1u);
  EXPECT_EQ(QdTileCacheGetCacheLimit(QdStackGetTileCache(stack_)), 0x2000000u);
  ASSERT_TRUE(SetProperty(stack_, kQdPropertyIdCompositortilesize, "64"));
  EXPECT_EQ(QdTileCacheGetTileSize(QdStackGetTileCache(stack_)), 64u);
  Update();
  EXPECT_EQ(Pixel(15, 15), kRed);
  ASSERT_TRUE(SetProperty(stack_, kQdPropertyIdCompositortype, ""));
  EXPECT_EQ(QdStackGetTileCache(stack_), nullptr);
  ASSERT_TRUE(SetProperty(stack_, kQdPropertyIdCompositortype, "Software"));
  ASSERT_NE(QdStackGetTileCache(stack_), nullptr);
  EXPECT_EQ(QdTileCacheGetCacheLimit(QdStackGetTileCache(stack_)), 0x400000u);
}

// The ink feeds the layer rules: changing it on a shown control makes the control a sprite or
// scenery again at the next frame, without a redraw of the whole stack.
TEST_F(CardRedraw, ChangingTheInkOfAShownControlChangesItsLayerAtTheNextFrame) {
  ASSERT_FALSE(control_->isSprite());
  ASSERT_TRUE(SetProperty(control_, kQdPropertyIdInk, "srcAnd"));
  Update();
  EXPECT_TRUE(control_->isSprite());
  EXPECT_EQ(Pixel(15, 15), 0xFF000000 | (kRed & background_));
  ASSERT_TRUE(SetProperty(control_, kQdPropertyIdInk, "srcCopy"));
  Update();
  EXPECT_FALSE(control_->isSprite());
  EXPECT_EQ(Pixel(15, 15), kRed);
  ExpectSameAsRedrawnWhole();
}

}  // namespace
