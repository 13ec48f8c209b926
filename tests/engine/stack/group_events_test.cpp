// Groups at work: scrolling clamped to the contents (or not, unbounded), the children kept in
// place by a resize from the top-left corner, the scrollbars' corner square, the pointer tool
// on a group with and without selectGroupedControls, radio behaviour, the frame and label
// drawn, and the drop and paste of the engine's own data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/object_drawing.h"
#include "tests/engine/stack/event_fixture.h"
#include "tests/engine/stack/group_support.h"
#include "tests/support/value_text.h"

namespace {

class GroupEvents : public EventFixture {
 protected:
  // The group as a fixed window of 100 by 100 onto a child 300 wide and high.
  void MakeScrolling() {
    group_->setFlag(true, kQdObjectFlagLockLocation);
    group_->setRectangle({0, 0, 100, 100});
    AddButton(group_, "Wide", {0, 0, 300, 300});
    group_->computeBounds(false);
  }
};

TEST_F(GroupEvents, ScrollingIsClampedToTheContentsUnlessUnbounded) {
  MakeScrolling();
  struct Case {
    bool unbounded;
    int32_t delta;
    int32_t expected;
  };
  // The contents are 308 wide with their margins, in a view of 100.
  for (const Case &c :
       {Case{false, 500, 208}, Case{false, -40, 0}, Case{true, 500, 500}, Case{true, -40, -40}}) {
    group_->setFlag(c.unbounded, kQdGroupFlagUnboundedHScroll);
    group_->scrollHorizontally(-group_->hScroll, false);
    group_->hScroll = 0;
    const int16_t left = a_->rect.x;
    group_->scrollHorizontally(c.delta, false);
    EXPECT_EQ(group_->hScroll, c.expected) << c.unbounded << " " << c.delta;
    EXPECT_EQ(a_->rect.x, left - c.expected);
    group_->scrollHorizontally(-group_->hScroll, false);
  }
}

TEST_F(GroupEvents, AScrollTellsTheGroupItsNewOffset) {
  MakeScrolling();
  group_->setScriptRef(
      Utf8("global gLog\non scrollbarDrag p\n  put p & \";\" after gLog\nend scrollbarDrag"));
  group_->parseScript(true, true);
  group_->scrollVertically(30, false);
  EXPECT_EQ(Log(), "30;");
}

TEST_F(GroupEvents, ResizingByTheTopLeftCornerKeepsTheChildrenInPlace) {
  MakeScrolling();
  group_->setFlag(true, kQdGroupFlagHScrollbar);
  group_->setFlag(true, kQdGroupFlagVScrollbar);
  const QdRectangle before = a_->rect;
  group_->setRectangle({-10, -20, 110, 120});
  EXPECT_EQ(a_->rect.x, before.x);
  EXPECT_EQ(a_->rect.y, before.y);
  EXPECT_EQ(group_->hScroll, 10);
  EXPECT_EQ(group_->vScroll, 20);
  // A move takes the children along and keeps the offsets.
  group_->setRectangle({0, 0, 110, 120});
  EXPECT_EQ(a_->rect.x, before.x + 10);
  EXPECT_EQ(group_->hScroll, 10);
}

TEST_F(GroupEvents, BothScrollbarsLeaveTheCornerSquareFree) {
  group_->rect = {0, 0, 200, 100};
  group_->scrollbarWidth = 16;
  group_->setFlag(true, kQdGroupFlagHScrollbar);
  group_->setFlag(true, kQdGroupFlagVScrollbar);
  QdRectangle h, v;
  group_->computeScrollbarRects(&h, &v);
  EXPECT_EQ(h.y, 84);
  EXPECT_EQ(h.width, 200 - 15);
  EXPECT_EQ(v.x, 184);
  EXPECT_EQ(v.height, 100 - 15);
  EXPECT_EQ(200 - (h.x + h.width), 15);
  EXPECT_EQ(100 - (v.y + v.height), 15);
  group_->setFlag(false, kQdGroupFlagVScrollbar);
  group_->computeScrollbarRects(&h, &v);
  EXPECT_EQ(h.width, 200);
}

TEST_F(GroupEvents, ThePointerToolDragsTheWholeGroupUnlessGroupedControlsAreSelected) {
  const bool grid = gGrid;
  gGrid = false;
  UsePointerTool();
  Move(25, 25);
  Press();
  EXPECT_TRUE(gSelection.contains(group_));
  EXPECT_FALSE(a_->getStateFlag(kQdObjectStatePressed));
  Move(35, 45);
  Release();
  EXPECT_EQ(a_->rect.x, 30);
  EXPECT_EQ(a_->rect.y, 40);
  gSelection.clear(false);
  gSelectGroupedControls = true;
  Move(35, 45);
  Press();
  EXPECT_TRUE(a_->getStateFlag(kQdObjectStatePressed));
  EXPECT_FALSE(gSelection.contains(group_));
  Release();
  gGrid = grid;
}

TEST_F(GroupEvents, AClickOnARadioButtonUnhilitesTheOthers) {
  std::vector<HiliteButton *> radios;
  for (const char *name : {"R1", "R2"}) {
    HiliteButton *radio = new HiliteButton;
    radio->id = stack_->allocateObjectId();
    radio->setNameFromCString(name);
    radio->rect = {int16_t(radios.size() * 50 + 20), 100, 40, 20};
    radio->makeRadio();
    group_->appendControl(radio);
    radio->open();
    radios.push_back(radio);
  }
  radios[1]->hilites[0] = true;
  // The clicked button hilites itself as its class does; the group unhilites the others.
  radios[0]->hilites[0] = true;
  Click(25, 105);
  EXPECT_EQ(group_->getMouseChild(), radios[0]);
  EXPECT_TRUE(radios[0]->hilites[0]);
  EXPECT_FALSE(radios[1]->hilites[0]);
}

TEST_F(GroupEvents, AnOpaqueGroupDrawsItsBackgroundAndABorderWithAGapForTheLabel) {
  constexpr int32_t kSize = 64;
  std::vector<uint32_t> pixels(size_t(kSize) * kSize, 0);
  QdGraphicsContext context(kSize, kSize, kSize * 4, pixels.data(), true);
  group_->rect = {4, 4, 50, 40};
  group_->flags |= kQdObjectFlagShowBorder | kQdObjectFlagOpaque | kQdGroupFlagShowName;
  group_->flags &= ~kQdObjectFlagThreeD;
  group_->borderWidth = 2;
  group_->label = Utf8("Label");
  ASSERT_TRUE(group_->setColorSlot(kQdColorSlotBack, QdColor{0, 0, 0xFFFF}, nullptr));
  ASSERT_TRUE(group_->setColorSlot(kQdColorSlotBorder, QdColor{0xFFFF, 0, 0}, nullptr));
  group_->draw(&context, group_->rect, false, false);
  QdGContextRef g = nullptr;
  context.lockGContext(g);
  context.unlockGContext(g);
  auto pixel = [&](int32_t x, int32_t y) { return pixels[size_t(y) * kSize + x] & 0xFFFFFF; };
  float ascent = 0, descent = 0;
  ASSERT_TRUE(group_->getFontMetrics(&ascent, &descent));
  const int32_t top = 4 + int32_t(ascent + 0.5f) / 2;
  EXPECT_EQ(pixel(30, 30), 0x0000FFu) << "the back colour fills the group";
  EXPECT_EQ(pixel(4, 30), 0xFF0000u) << "the left side of the frame";
  EXPECT_EQ(pixel(8, top), 0xFF0000u) << "the top edge before the label's gap";
  // The gap starts 6 pixels inside the border and is 4 wider than the (unmeasured) text.
  EXPECT_NE(pixel(13, top), 0xFF0000u);
  EXPECT_EQ(pixel(30, top), 0xFF0000u) << "the top edge after the gap";
  EXPECT_NE(pixel(30, 4), 0xFF0000u) << "the frame stands below the label's half ascent";
}

// Draws every text as a red bar 10 pixels to the character, above its baseline.
class BarText : public QdTextDrawing {
 public:
  int32_t measureTextSubstring(QdFont *, QdStringRef, uint32_t, uint32_t length,
                               QdGAffineTransform) override {
    return int32_t(length) * 10;
  }
  void drawText(QdGContextRef ctx, float x, float y, QdStringRef, uint32_t, uint32_t length,
                QdFont *, bool, bool) override {
    QdGContextSetFillRGBAColor(ctx, 1, 0, 0, 1);
    QdGContextAddRectangle(ctx, QdGRectangle{{x, y - 8}, {float(length) * 10, 8}});
    QdGContextFill(ctx);
  }
};

// A label wider than its group is cut at the group's right edge: nothing of it is drawn beside
// the group, while its start shows inside.
TEST_F(GroupEvents, ALabelWiderThanItsGroupStopsAtTheGroupsEdge) {
  BarText bars;
  QdTextDrawing *saved = gTextDrawing;
  gTextDrawing = &bars;
  constexpr int32_t kWidth = 200, kHeight = 40;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
  QdGraphicsContext context(kWidth, kHeight, kWidth * 4, pixels.data(), true);
  group_->rect = {4, 4, 60, 24};
  group_->flags |= kQdGroupFlagShowName;
  group_->flags &= ~(kQdObjectFlagShowBorder | kQdObjectFlagOpaque);
  group_->label = Utf8("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  constexpr uint32_t kForeSlot = 0;
  ASSERT_TRUE(group_->setColorSlot(kForeSlot, QdColor{0xFFFF, 0, 0}, nullptr));
  QdControlDrawIfVisible(group_, &context, {0, 0, kWidth, kHeight});
  QdGContextRef g = nullptr;
  context.lockGContext(g);
  context.unlockGContext(g);
  int inside = 0, beside = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      if (((pixels[size_t(y) * kWidth + x] >> 16) & 0xFF) > 0x40) (x < 64 ? inside : beside)++;
  gTextDrawing = saved;
  EXPECT_GT(inside, 20);
  EXPECT_EQ(beside, 0);
}

// A stand-in of the field drop services that records what the drop asks of it.
class RecordingDrops : public QdFieldDropServices {
 public:
  uint32_t locateCharAtPointer(QdObject *) override { return position; }
  void getSelection(QdObject *, uint32_t *r_start, uint32_t *r_end) override {
    *r_start = 5;
    *r_end = 10;
  }
  void moveSelection(QdObject *, uint32_t at) override {
    calls.push_back("move " + std::to_string(at));
  }
  void insertText(QdObject *, uint32_t at, QdStringRef) override {
    calls.push_back("insert " + std::to_string(at));
  }
  void deleteRange(QdObject *, uint32_t, uint32_t) override { calls.push_back("delete"); }
  uint32_t position = 0;
  std::vector<std::string> calls;
};

class DropEvents : public GroupEvents {
 protected:
  void SetUp() override {
    GroupEvents::SetUp();
    field_ = new TestField;
    field_->id = stack_->allocateObjectId();
    field_->rect = {20, 200, 100, 40};
    stack_->appendControl(field_);
    card_->appendControl(field_);
    gFieldDropServices = &drops_;
    ASSERT_TRUE(gDragBoard->addText(Utf8("dragged")));
  }
  void TearDown() override {
    gFieldDropServices = saved_;
    gDragBoard->clear();
    gDragSourceSnapshot.reset();
    gDragDestination.reset();
    gDragAction = 0;
    GroupEvents::TearDown();
  }
  // A text drag inside the field that moves its selection, dropped at the position.
  void DropOnItself(uint32_t position) {
    drops_.position = position;
    field_->state |= kQdFieldStateDragSource | kQdFieldStateDropPosition;
    gDragSourceSnapshot = field_;
    gDragDestination = field_;
    gDragAction = kQdDragActionMove;
    gDispatch->dropDone = false;
    gDispatch->completeDrop(false);
  }

  QdFieldDropServices *saved_ = gFieldDropServices;
  RecordingDrops drops_;
  TestField *field_ = nullptr;
};

TEST_F(DropEvents, ADropOnTheOwnSelectionMovesNothing) {
  Logs(field_, "field", {"dragDrop", "dragEnd"});
  DropOnItself(7);
  EXPECT_EQ(Log(), "dragDrop field;dragEnd field;");
  EXPECT_TRUE(drops_.calls.empty());
  EXPECT_EQ(field_->state & kQdFieldStateDropPosition, 0u);
}

TEST_F(DropEvents, AHandledDragDropStopsTheBuiltInInsert) {
  Logs(field_, "field", {"dragDrop"});
  DropOnItself(20);
  EXPECT_TRUE(drops_.calls.empty());
  field_->setScriptRef(Utf8(""));
  field_->parseScript(true, true);
  DropOnItself(20);
  EXPECT_EQ(drops_.calls, std::vector<std::string>{"move 20"});
}

TEST_F(DropEvents, AMovedTextLeavesItsSourceOnlyWhenDragEndIsNotHandled) {
  TestField *target = new TestField;
  target->id = stack_->allocateObjectId();
  target->rect = {200, 200, 100, 40};
  stack_->appendControl(target);
  card_->appendControl(target);
  for (bool handled : {true, false}) {
    Logs(field_, "source",
         handled ? std::initializer_list<const char *>{"dragEnd"}
                 : std::initializer_list<const char *>{});
    drops_.calls.clear();
    field_->state |= kQdFieldStateDragSource;
    target->state |= kQdFieldStateDropPosition;
    gDragSourceSnapshot = field_;
    gDragDestination = target;
    gDragAction = kQdDragActionMove;
    gDispatch->dropDone = false;
    gDispatch->completeDrop(false);
    std::vector<std::string> expected = {"insert 0"};
    if (!handled) expected.push_back("delete");
    EXPECT_EQ(drops_.calls, expected) << handled;
  }
  Log();
}

// What the display's drag loop was handed, and the drag board's text at that moment.
struct DragLoopCall {
  uint32_t window = 0, allowed = 0, image = 0;
  QdPoint offset = {0, 0};
  std::string text;
  uint32_t calls = 0;
};
DragLoopCall gDragLoopCall;

uint32_t RecordingDragLoop(uint32_t window, uint32_t allowed, uint32_t image, QdPoint offset) {
  gDragLoopCall.window = window;
  gDragLoopCall.allowed = allowed;
  gDragLoopCall.image = image;
  gDragLoopCall.offset = offset;
  QdAutoRef<QdStringRef> text;
  gDragBoard->lock();
  if (gDragBoard->copyText(&text)) gDragLoopCall.text = QdTestText(text.get());
  gDragBoard->unlock();
  ++gDragLoopCall.calls;
  return kQdDragActionMove;
}

// The stacks of these tests have no window of a display; one is named for them to be found by.
class WindowDropEvents : public DropEvents {
 protected:
  void SetUp() override {
    DropEvents::SetUp();
    stack_->window = 41;
  }
  void TearDown() override {
    stack_->window = 0;
    DropEvents::TearDown();
  }
};

TEST_F(WindowDropEvents, ADragFromAControlRunsTheDisplaysLoopWithTheScriptsSettings) {
  gDragLoopCall = {};
  gDoDragDrop = RecordingDragLoop;
  Logs(a_, "A", {"dragStart", "dragEnd"});
  Move(25, 25);
  Press();
  // A press leaves only copy allowed; the scripts' settings of the drag follow it.
  EXPECT_EQ(gAllowableDragActions, kQdDragActionCopy);
  ASSERT_TRUE(gDragBoard->addText(Utf8("dragged away")));
  gAllowableDragActions = 5;
  gDragImage = 9;
  gDragImageOffset = {3, 4};
  gDispatch->windowStartDrag(stack_->window);
  EXPECT_EQ(gDragLoopCall.calls, 1u);
  EXPECT_EQ(gDragLoopCall.window, stack_->window);
  EXPECT_EQ(gDragLoopCall.allowed, 5u);
  EXPECT_EQ(gDragLoopCall.image, 9u);
  EXPECT_EQ(gDragLoopCall.offset.x, 3);
  EXPECT_EQ(gDragLoopCall.offset.y, 4);
  EXPECT_EQ(gDragLoopCall.text, "dragged away");
  EXPECT_EQ(gDragAction, kQdDragActionMove);
  EXPECT_EQ(Log(), "dragStart A;dragEnd A;");
  // The drag is over: its data and source are gone.
  EXPECT_TRUE(gDragBoard->isEmpty());
  EXPECT_FALSE(gDragSource.isValid());
  // Without data on the drag board no drag starts.
  Release();
  Move(25, 25);
  Press();
  gDispatch->windowStartDrag(stack_->window);
  EXPECT_EQ(gDragLoopCall.calls, 1u);
  Release();
  gDoDragDrop = nullptr;
  Log();
}

TEST_F(WindowDropEvents, ADropEmptiesTheDragBoardAndALeaveKeepsTheEnginesOwnData) {
  for (bool drop : {true, false}) {
    gDispatch->dragEnter(stack_->window);
    EXPECT_TRUE(gDispatch->isDragging());
    ASSERT_TRUE(gDragBoard->addText(Utf8("incoming")));
    gDragAction = 0;
    EXPECT_EQ(gDispatch->dragMove(stack_->window, 30, 30), 0u);
    if (drop) {
      EXPECT_EQ(gDispatch->drop(stack_->window), 0u);
      EXPECT_TRUE(gDragBoard->isEmpty());
    } else {
      // The engine's own data stays through a leave; only another program's is forgotten.
      gDispatch->dragLeave(stack_->window);
      EXPECT_FALSE(gDragBoard->isEmpty());
      gDragBoard->clear();
    }
    EXPECT_FALSE(gDispatch->isDragging());
  }
}

TEST_F(DropEvents, PasteNeedsThePointerToolUnlessForced) {
  // A group of its own, since the stand-in buttons have no stack-file record to copy.
  QdGroup *copied = NewGroup(stack_, "Copied");
  copied->rect = {200, 100, 50, 50};
  stack_->appendControl(copied);
  card_->appendControl(copied);
  gSelection.add(copied, false);
  ASSERT_TRUE(gSelection.copy());
  gSelection.clear(false);
  const uint32_t entries = card_->countEntries();
  QdObject *pasted = nullptr;
  EXPECT_FALSE(gDispatch->pasteFromClipboard(&pasted, false));
  EXPECT_EQ(card_->countEntries(), entries);
  EXPECT_TRUE(gDispatch->pasteFromClipboard(&pasted, true));
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->getChunkType(), kQdChunkTypeGroup);
  EXPECT_NE(pasted->id, copied->id);
  EXPECT_EQ(card_->countEntries(), entries + 1);
  // Only the pointer tool selects what it pastes.
  EXPECT_FALSE(gSelection.contains(pasted));
  UsePointerTool();
  EXPECT_TRUE(gDispatch->pasteFromClipboard(&pasted, false));
  EXPECT_EQ(card_->countEntries(), entries + 2);
  EXPECT_TRUE(gSelection.contains(pasted));
}

}  // namespace
