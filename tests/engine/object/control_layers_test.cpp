// A control's layer: the effective mode its ink and requested mode give, and the tiles and
// dirty rectangles each kind of change produces, recorded by a stand-in for the stack's tile
// cache.
#include "engine/object/control.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/object/test_objects.h"

namespace {

// Drives controls through mode, rectangle, redraw and visibility changes and compares the exact
// sequence of notifications they send. Tile calls and dirty rectangles end up in one string,
// written by RecordingTiles and LayerServices, so the tests pin the order between the two kinds as
// well as their contents. The fixture installs those services for the stack, and Log hands over
// the string and empties it, so each comparison covers just what happened since the one before.
std::string RectText(const QdRectangle &r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

class RecordingTiles : public QdLayerTiles {
 public:
  void updateScenery(uint32_t layer, const QdRectangle &r) override {
    Note("scenery " + std::to_string(layer) + " " + RectText(r));
  }
  void insertScenery(uint32_t layer, const QdRectangle &r) override {
    Note("insert " + std::to_string(layer) + " " + RectText(r));
  }
  void removeScenery(uint32_t layer, const QdRectangle &r) override {
    Note("remove " + std::to_string(layer) + " " + RectText(r));
  }
  void repositionScenery(uint32_t layer, const QdRectangle &from, const QdRectangle &to) override {
    Note("move " + std::to_string(layer) + " " + RectText(from) + " to " + RectText(to));
  }
  void updateSprite(uint32_t sprite, const QdRectangle &r) override {
    Note("sprite " + std::to_string(sprite) + " " + RectText(r));
  }
  void flushSprite(uint32_t sprite) override { Note("flush " + std::to_string(sprite)); }
  void scrollSprite(uint32_t sprite, int32_t dx, int32_t dy) override {
    Note("scroll " + std::to_string(sprite) + " " + std::to_string(dx) + "," + std::to_string(dy));
  }
  // Entries are joined with "; " and the separator is left out before the first, so a log with one
  // entry reads as that entry alone.
  void Note(const std::string &what) { log += (log.empty() ? "" : "; ") + what; }
  std::string log;
};

class LayerServices : public TestStackServices {
 public:
  // Null stands for a stack without a tile cache; dirty rectangles are still recorded then,
  // because invalidateRect writes to the recorder directly.
  QdLayerTiles *getLayerTiles(QdObject *stack) override { return withCache ? &tiles : nullptr; }
  void invalidateRect(QdObject *stack, const QdRectangle &r) override {
    tiles.Note("dirty " + RectText(r));
  }
  bool withCache = true;
  RecordingTiles tiles;
};

class TestControl : public QdControl {
 public:
  explicit TestControl(QdObject *owner, QdChunkType type = kQdChunkTypeButton) : type_(type) {
    parent = owner;
    // Marks the control open without calling open(): a closed control sends no notifications at
    // all, and the logs below would stay empty.
    openCount = 1;
    rect = {10, 10, 40, 20};
  }
  QdChunkType getChunkType() const override { return type_; }

 private:
  QdChunkType type_;
};

class ControlLayers : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // Comes after the base setup, so the recording services are the ones in place when a test body
    // starts.
    gStackServices = &layers_;
  }
  std::string Log() { return std::exchange(layers_.tiles.log, ""); }
  LayerServices layers_;
  TestStack stack_{nullptr, "Main"};
  TestCard card_{&stack_, "One"};
};

// Of the inks tried here, 39 alone turns a static button into a sprite. A button that asks for
// scrolling ends up dynamic, and one that asks for container ends up static, so the requested mode
// is not always the one used.
TEST_F(ControlLayers, TheInkAndTheRequestedModeGiveTheEffectiveMode) {
  const struct {
    QdChunkType type;
    int32_t requested;
    uint8_t ink;
    bool border;
    QdLayerMode effective;
    bool sprite;
  } cases[] = {
      {kQdChunkTypeButton, kQdLayerModeStatic, 3, false, kQdLayerModeStatic, false},
      {kQdChunkTypeButton, kQdLayerModeStatic, 29, false, kQdLayerModeStatic, false},
      {kQdChunkTypeButton, kQdLayerModeStatic, 39, false, kQdLayerModeDynamic, true},
      {kQdChunkTypeButton, kQdLayerModeScrolling, 3, false, kQdLayerModeDynamic, true},
      {kQdChunkTypeButton, kQdLayerModeContainer, 3, false, kQdLayerModeStatic, false},
      {kQdChunkTypeButton, kQdLayerModeDynamic, 3, false, kQdLayerModeDynamic, true},
  };
  for (const auto &c : cases) {
    TestControl control(&card_, c.type);
    control.setRequestedLayerMode(c.requested);
    control.ink = c.ink;
    if (c.border) control.flags |= kQdObjectFlagShowBorder;
    // The argument says whether to store the result: with false the mode is computed and isSprite
    // stays as it was, with true it is stored and bit 0 of layerDirty is cleared.
    EXPECT_EQ(control.computeEffectiveLayerMode(false), c.effective) << int(c.ink);
    EXPECT_FALSE(control.isSprite()) << "not committed without commit";
    EXPECT_EQ(control.computeEffectiveLayerMode(true), c.effective);
    EXPECT_EQ(control.isSprite(), c.sprite) << int(c.ink);
    EXPECT_EQ(control.layerDirty & 1, 0);
  }
  TestControl control(&card_);
  // Stores the static mode first, so that the ink change below has an older answer to be held
  // against.
  control.computeEffectiveLayerMode(true);
  control.ink = 39;  // blendMultiply
  EXPECT_EQ(control.computeEffectiveLayerMode(false), kQdLayerModeStatic)
      << "the ink setter marks the layer dirty; until then the stored mode holds";
  control.layerDirty |= 1;
  EXPECT_EQ(control.computeEffectiveLayerMode(false), kQdLayerModeDynamic);
  control.resetLayer();
  EXPECT_EQ(control.layerId, 0u);
}

TEST_F(ControlLayers, MovingAStaticLayerMovesItsTilesAndMovingASpriteDropsNone) {
  TestControl control(&card_);
  control.computeEffectiveLayerMode(true);
  // The recorder gives out no layer ids, so the test sets one by hand; the number then shows up in
  // the log entries.
  control.layerId = 5;
  control.layerSetRect({50, 10, 40, 20}, false);
  EXPECT_EQ(Log(), "dirty 10,10,40,20; dirty 50,10,40,20; move 5 10,10,40,20 to 50,10,40,20");

  control.ink = 39;
  // Writing ink directly leaves the dirty bit alone, so without this the stored static mode would
  // be returned again and the control would not become a sprite.
  control.layerDirty |= 1;
  control.computeEffectiveLayerMode(true);
  control.layerId = 7;
  control.layerSetRect({90, 10, 40, 20}, false);
  EXPECT_EQ(Log(), "dirty 50,10,40,20; dirty 90,10,40,20") << "a sprite keeps its tiles";
  control.layerSetRect({90, 10, 60, 20}, false);
  // The dirty areas are in the card's coordinates, but the sprite's area starts at 0,0 and has the
  // old size, 40 by 20, not the new 60 by 20.
  EXPECT_EQ(Log(), "dirty 90,10,40,20; dirty 90,10,60,20; sprite 7 0,0,40,20")
      << "resizing a sprite drops all its tiles";
}

TEST_F(ControlLayers, AChangeInsideAGroupIsClippedToTheGroupUpToTheCard) {
  TestControl group(&card_, kQdChunkTypeGroup);
  group.rect = {0, 0, 30, 30};
  TestControl child(&group);
  // The area spans 20 to 60 both ways and the group ends at 30, which leaves 10 by 10 at 20,20.
  child.layerRedrawRect({20, 20, 40, 40});
  EXPECT_EQ(Log(), "dirty 20,20,10,10") << "the group has no layer: nothing to invalidate";
  group.computeEffectiveLayerMode(true);
  group.layerId = 3;
  child.layerRedrawRect({20, 20, 40, 40});
  // The child has no layer id of its own here; the tiles that change are those of the group it is
  // drawn in, layer 3.
  EXPECT_EQ(Log(), "scenery 3 20,20,10,10; dirty 20,20,10,10");
  // Its parent is the stack itself, so the walk up through the owners never meets a card.
  TestControl unplaced(&stack_);
  unplaced.layerRedrawAll();
  EXPECT_EQ(Log(), "") << "a control on no card produces nothing";
}

TEST_F(ControlLayers, VisibilityRedrawsTheAreaShownOrHidden) {
  TestControl control(&card_);
  // Read while the control is still shown, because hiding has to redraw the area it used to cover.
  const QdRectangle visible = control.getVisibleRectangle();
  control.flags &= ~kQdObjectFlagVisible;
  control.layerVisibilityChanged(visible);
  EXPECT_EQ(Log(), "dirty 10,10,40,20");
  control.flags |= kQdObjectFlagVisible;
  control.layerVisibilityChanged(visible);
  EXPECT_EQ(Log(), "dirty 10,10,40,20") << "showing counts the old area as empty";
  layers_.withCache = false;
  control.layerSetRect({50, 10, 40, 20}, false);
  EXPECT_EQ(Log(), "dirty 10,10,40,20; dirty 50,10,40,20") << "without a cache: dirt only";
  control.openCount = 0;
  control.layerSetRect({70, 10, 40, 20}, false);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(control.rect.x, 70) << "a closed control still takes its rectangle";
}

TEST(LayerOpacity, PercentScalesTo255WithIntegerDivision) {
  // The product is divided last and the fraction dropped: 50 * 255 / 100 is 127.5 and gives 127,
  // and 30 * 255 / 100 is 76.5 and gives 76, where rounding would give 128 and 77.
  EXPECT_EQ(QdLayerOpacityFromPercent(100), 255);
  EXPECT_EQ(QdLayerOpacityFromPercent(50), 127);
  EXPECT_EQ(QdLayerOpacityFromPercent(30), 76);
  EXPECT_EQ(QdLayerOpacityFromPercent(0), 0);
}

}  // namespace
