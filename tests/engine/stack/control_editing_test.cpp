// Editing controls in the pointer tool, driven through the dispatcher's pointer events on the
// headless device: selection handles and their hit test, resize drags (flips, the aspect
// ratio, a locked location), the modifier that duplicates a moved selection, a control dragged
// out with a creation tool, the handles drawn and hidden, and pasting a control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/interface_state.h"
#include "engine/print/meta_context.h"
#include "engine/stack/stack_view.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

// A control that takes the pointer tool's presses as the editable control classes do, and
// counts the mirrorings a handle drag asks of it.
class EditedControl : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
  bool mouseDown(uint16_t button) override {
    if (button != 1 || getStateFlag(kQdObjectStatePressed)) return false;
    state |= kQdObjectStatePressed;
    startEditDrag(true);
    return true;
  }
  bool mouseUp(uint16_t button, bool release) override {
    if (button != 1 || !getStateFlag(kQdObjectStatePressed)) return false;
    state &= ~kQdObjectStatePressed;
    finishEditDrag(true, release);
    return true;
  }
  void flipHorizontally() override { ++horizontalFlips; }
  void flipVertically() override { ++verticalFlips; }
  // A duplicating drag asks for a copy; none is made, so the drag moves nothing after it.
  QdControl *clone(bool, uint32_t, bool) override {
    ++clones;
    return nullptr;
  }
  int horizontalFlips = 0;
  int verticalFlips = 0;
  int clones = 0;
};

// A loaded native theme of the given family.
class FamilyTheme : public QdTheme {
 public:
  explicit FamilyTheme(uint16_t family) : family_(family) {}
  uint16_t getThemeFamily() override { return family_; }

 private:
  uint16_t family_;
};

// Records the fill style in force at each filled arc.
class HandleRecorder : public QdMetaContext {
 public:
  HandleRecorder() : QdMetaContext({0, 0, 400, 300}) {}
  void setFillStyle(uint16_t style, QdPattern *pattern, int16_t x, int16_t y) override {
    fillStyle = style;
    QdMetaContext::setFillStyle(style, pattern, x, y);
  }
  void fillArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) override {
    arcs.push_back(rect);
    arcStyles.push_back(fillStyle);
  }
  // Nothing is rendered: the recording is all the test reads.
  bool canRender(QdMetaMark *) override { return true; }
  void renderMark(QdMetaMark *) override {}
  bool beginRaster(QdRectangle, QdGContextRef &) override { return false; }
  void endRaster(QdGRegionRef) override {}

  uint16_t fillStyle = 0;
  std::vector<QdRectangle> arcs;
  std::vector<uint16_t> arcStyles;
};

// Records the messages posted for the next turn of the event loop.
class PostedMessages : public QdScreenServices {
 public:
  void scheduleMessage(QdObject *object, QdNameRef message, uint32_t delay) override {
    posted.push_back({object, Utf8(QdNameGetString(message)), delay});
  }
  struct Post {
    QdObject *object;
    std::string message;
    uint32_t delay;
    bool operator==(const Post &) const = default;
  };
  std::vector<Post> posted;
};

class ControlEditing : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    UsePointerTool();
    saved_grid_ = gGrid;
    saved_grid_size_ = gGridSize;
    gGrid = false;
    control_ = new EditedControl;
    control_->id = stack_->allocateObjectId();
    control_->setNameFromCString("E");
    control_->rect = {100, 100, 80, 40};
    stack_->appendControl(control_);
    card_->appendControl(control_);
    Logs(control_, "E", {"resizeControl", "moveControl", "newButton"});
  }
  void TearDown() override {
    gGrid = saved_grid_;
    gGridSize = saved_grid_size_;
    gCentered = false;
    QdUndoListClear(&gUndoList);
    EventFixture::TearDown();
  }
  // Presses at the point, moves through the others and lets go at the last.
  void Drag(std::initializer_list<QdPoint> points) {
    const QdPoint *point = points.begin();
    Move(point->x, point->y);
    Press();
    for (++point; point != points.end(); ++point) Move(point->x, point->y);
    Release();
  }
  QdRectangle Rect() const { return control_->rect; }

  EditedControl *control_ = nullptr;
  bool saved_grid_ = false;
  uint16_t saved_grid_size_ = 0;
};

testing::AssertionResult SameRect(const QdRectangle &a, const QdRectangle &b) {
  if (a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << a.x << "," << a.y << "," << a.width << "," << a.height;
}

TEST_F(ControlEditing, HandlesSitOnTheCornersAndEdgeCentres) {
  QdRectangle handles[8];
  QdControl::computeHandleRects({10, 20, 100, 50}, handles);
  const int16_t expected[8][2] = {{6, 16},   {56, 16}, {106, 16}, {6, 41},
                                  {106, 41}, {6, 66},  {56, 66},  {106, 66}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(handles[i].x, expected[i][0]) << i;
    EXPECT_EQ(handles[i].y, expected[i][1]) << i;
    EXPECT_EQ(handles[i].width, 8) << i;
  }
  // Narrower than a handle: the centre column is floored, not truncated towards zero.
  QdControl::computeHandleRects({10, 20, 3, 50}, handles);
  EXPECT_EQ(handles[1].x, 10 - 3);

  struct Hit {
    int32_t x, y;
    uint16_t edges;
  };
  // The control stands at (100, 100, 80, 40); each square reaches a pixel further.
  const Hit hits[] = {
      {96, 96, kQdControlStateResizeTop | kQdControlStateResizeLeft},
      {140, 100, kQdControlStateResizeTop},
      {184, 104, kQdControlStateResizeTop | kQdControlStateResizeRight},
      {95, 120, kQdControlStateResizeLeft},
      {180, 120, kQdControlStateResizeRight},
      {100, 140, kQdControlStateResizeBottom | kQdControlStateResizeLeft},
      {140, 144, kQdControlStateResizeBottom},
      {180, 140, kQdControlStateResizeBottom | kQdControlStateResizeRight},
      {140, 120, 0},
      {94, 120, 0},
  };
  for (const Hit &hit : hits)
    EXPECT_EQ(control_->getHandleAt(hit.x, hit.y), hit.edges) << hit.x << "," << hit.y;
  control_->flags |= kQdObjectFlagLockLocation;
  EXPECT_EQ(control_->getHandleAt(180, 120), 0);
}

TEST_F(ControlEditing, AHandleDragResizesAndUndoSwapsTheRectangleBack) {
  Click(140, 120);
  EXPECT_TRUE(control_->getStateFlag(kQdObjectStateSelected));
  // A click that moves nothing announces no move.
  EXPECT_EQ(Log(), "");
  Drag({{180, 120}, {190, 125}, {200, 125}});
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 100, 40}));
  EXPECT_EQ(Log(), "resizeControl E;");
  EXPECT_EQ(control_->getState() & kQdControlStateEditDrag, 0u);
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 80, 40}));
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 100, 40}));
}

TEST_F(ControlEditing, UndoingADeletionSelectsTheControlAndPostsTheNewsOfIt) {
  Logs(control_, "E", {"selectedObjectChanged"});
  gSelection.add(control_, false);
  ASSERT_TRUE(gSelection.deleteObjects());
  ASSERT_EQ(card_->findEntry(control_->id), nullptr);
  PostedMessages screen;
  QdScreenServices *saved = gScreenServices;
  gScreenServices = &screen;
  const bool undone = QdUndoListUndo(&gUndoList);
  gScreenServices = saved;
  ASSERT_TRUE(undone);
  EXPECT_EQ(control_->getOwner(), card_);
  EXPECT_TRUE(gSelection.contains(control_));
  // Selected with messages locked: the message waits for the event loop.
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(screen.posted,
            (std::vector<PostedMessages::Post>{{control_, "selectedObjectChanged", 0}}));
  // Undoing again deletes it, and posts nothing.
  screen.posted.clear();
  gScreenServices = &screen;
  EXPECT_TRUE(QdUndoListUndo(&gUndoList));
  gScreenServices = saved;
  EXPECT_EQ(card_->findEntry(control_->id), nullptr);
  EXPECT_TRUE(screen.posted.empty());
}

TEST_F(ControlEditing, ARightHandleDraggedPastTheLeftEdgeFlipsToTheLeftEdge) {
  Click(140, 120);
  Move(180, 120);
  Press();
  // At the crossing the width is 0, never negative, and the drag turns to the left edge.
  Move(90, 120);
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 0, 40}));
  EXPECT_EQ(control_->horizontalFlips, 1);
  EXPECT_TRUE(control_->getStateFlag(kQdControlStateResizeLeft));
  EXPECT_FALSE(control_->getStateFlag(kQdControlStateResizeRight));
  Move(60, 120);
  EXPECT_TRUE(SameRect(Rect(), {60, 100, 40, 40}));
  Release();
  EXPECT_EQ(control_->horizontalFlips, 1);
  EXPECT_EQ(control_->verticalFlips, 0);
}

TEST_F(ControlEditing, ShiftKeepsTheRatioAndCenteredMovesTheOppositeEdge) {
  Click(140, 120);
  // The bottom-right corner with shift: 80 x 40 keeps its 1:2 ratio.
  gModifierState = kQdModifierShift;
  Drag({{180, 140}, {220, 200}});
  gModifierState = 0;
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 120, 60}));
  // With "centered" the left edge moves as far as the right one.
  control_->rect = {100, 100, 80, 40};
  gCentered = true;
  Drag({{180, 120}, {190, 120}});
  EXPECT_TRUE(SameRect(Rect(), {90, 100, 100, 40}));
}

TEST_F(ControlEditing, LockLocationBlocksResizingAndStipplesTheHandles) {
  control_->flags |= kQdObjectFlagLockLocation;
  Click(140, 120);
  Drag({{180, 120}, {220, 160}});
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 80, 40}));
  Drag({{140, 120}, {150, 140}});
  EXPECT_TRUE(SameRect(Rect(), {100, 100, 80, 40}));
  EXPECT_EQ(Log().find("resizeControl"), std::string::npos);

  HandleRecorder locked;
  QdCardDrawSelections(card_, &locked, card_->rect);
  ASSERT_EQ(locked.arcs.size(), 8u);
  for (uint16_t style : locked.arcStyles) EXPECT_EQ(style, 2);
  EXPECT_EQ(locked.fillStyle, 0);
  EXPECT_TRUE(SameRect(locked.arcs[7], {176, 136, 8, 8}));

  control_->flags &= ~kQdObjectFlagLockLocation;
  HandleRecorder free;
  QdCardDrawSelections(card_, &free, card_->rect);
  ASSERT_EQ(free.arcs.size(), 8u);
  for (uint16_t style : free.arcStyles) EXPECT_EQ(style, 0);
  // Unselected, nothing is drawn.
  gSelection.clear(false);
  HandleRecorder none;
  QdCardDrawSelections(card_, &none, card_->rect);
  EXPECT_TRUE(none.arcs.empty());
}

TEST_F(ControlEditing, TheDuplicateModifierFollowsTheLookAndTheThemeFamily) {
  struct Case {
    uint32_t look;
    uint16_t themeFamily;  // 0: no theme loaded
    uint32_t modifiers;
    bool duplicates;
  };
  const Case cases[] = {
      {5, 0, kQdModifierCommand, true},
      {5, 0, kQdModifierOption, false},
      {4, 0, kQdModifierOption, true},
      {4, 0, kQdModifierCommand, false},
      // Held with the other modifier it is no duplicate modifier.
      {4, 0, kQdModifierOption | kQdModifierCommand, false},
      {5, 0, kQdModifierCommand | kQdModifierOption, false},
      // A theme of the Mac family makes alt the modifier whatever the look setting says.
      {5, 4, kQdModifierOption, true},
      {5, 4, kQdModifierCommand, false},
      {5, 5, kQdModifierCommand, true},
  };
  const uint32_t saved_look = gLookAndFeel;
  QdTheme *saved_theme = gTheme;
  for (const Case &c : cases) {
    FamilyTheme theme(c.themeFamily);
    gLookAndFeel = c.look;
    gTheme = c.themeFamily != 0 ? &theme : nullptr;
    gSelection.selectOnly(control_);
    control_->rect = {100, 100, 80, 40};
    control_->clones = 0;
    gModifierState = c.modifiers;
    Drag({{140, 120}, {160, 130}});
    gModifierState = 0;
    gTheme = saved_theme;
    EXPECT_EQ(control_->clones, c.duplicates ? 1 : 0)
        << c.look << " " << c.themeFamily << " " << c.modifiers;
    // A plain move drags the control itself.
    if (!c.duplicates) EXPECT_TRUE(SameRect(Rect(), {120, 110, 80, 40})) << c.modifiers;
  }
  gLookAndFeel = saved_look;
}

TEST_F(ControlEditing, HiddenHandlesComeBackWhenTheInterfaceIsRestored) {
  gSelection.add(control_, false);
  gSelectionHidden = true;
  HandleRecorder hidden;
  QdCardDrawSelections(card_, &hidden, card_->rect);
  EXPECT_TRUE(hidden.arcs.empty());
  // Only the reset that restores the interface shows them again.
  QdInterfaceStateReset(false);
  EXPECT_TRUE(gSelectionHidden);
  if (stack_->view->dirtyRegion != nullptr) QdGRegionSetEmpty(stack_->view->dirtyRegion);
  QdInterfaceStateReset(true);
  EXPECT_FALSE(gSelectionHidden);
  // The selected control is redrawn with its handles.
  ASSERT_NE(stack_->view->dirtyRegion, nullptr);
  EXPECT_TRUE(QdGRegionContainsPoint(stack_->view->dirtyRegion, 140, 120));
  EXPECT_TRUE(QdGRegionContainsPoint(stack_->view->dirtyRegion, 99, 99));
  HandleRecorder shown;
  QdCardDrawSelections(card_, &shown, card_->rect);
  EXPECT_EQ(shown.arcs.size(), 8u);
  // A new handle colour redraws the selection too.
  QdGRegionSetEmpty(stack_->view->dirtyRegion);
  Run("set the selectionHandleColor to \"255,0,0\"");
  EXPECT_TRUE(QdGRegionContainsPoint(stack_->view->dirtyRegion, 99, 99));
  EXPECT_FALSE(QdGRegionContainsPoint(stack_->view->dirtyRegion, 300, 250));
  Run("set the selectionHandleColor to \"0,0,0\"");
}

TEST_F(ControlEditing, ANewControlStartsAsAnEightPixelSquareAndGrowsFromItsCorner) {
  // Released before the drag could start: the square stays, at the snapped press point.
  gGrid = true;
  gGridSize = 8;
  EditedControl *released = new EditedControl;
  released->id = stack_->allocateObjectId();
  stack_->appendControl(released);
  card_->appendControl(released);
  released->startCreateDrag(53, 61);
  EXPECT_TRUE(SameRect(released->rect, {56, 64, 8, 8}));
  gGrid = false;

  // Held, the drag resizes from the bottom-right corner, and the release announces it.
  EditedControl *made = new EditedControl;
  made->id = stack_->allocateObjectId();
  stack_->appendControl(made);
  card_->appendControl(made);
  Logs(made, "made", {"newButton", "resizeControl"});
  gStackEventServices->setMouseButton(1, true);
  made->startCreateDrag(53, 61);
  EXPECT_TRUE(made->getStateFlag(kQdControlStateResizeRight | kQdControlStateResizeBottom));
  made->mouseMove(100, 90);
  EXPECT_TRUE(SameRect(made->rect, {53, 61, 48, 30}));
  gStackEventServices->setMouseButton(1, false);
  made->mouseUp(1, false);
  EXPECT_EQ(Log(), "newButton made;");
}

TEST_F(ControlEditing, AGrabbedControlStaysHeldWhereItWasPressed) {
  // Not pressed, the grab does nothing.
  Run("grab button \"E\"");
  EXPECT_FALSE(control_->getStateFlag(kQdControlStateGrabbed));
  control_->recordMove(110, 105);
  control_->state |= kQdObjectStatePressed;
  Run("grab button \"E\"");
  ASSERT_TRUE(control_->getStateFlag(kQdControlStateGrabbed));
  control_->mouseMove(150, 145);
  EXPECT_TRUE(SameRect(Rect(), {140, 140, 80, 40}));
}

TEST_F(ControlEditing, APasteGoesOntoAnEditableStackOnly) {
  EditedControl *pasted = new EditedControl;
  pasted->rect = {500, 500, 20, 20};
  stack_->mode = kQdStackModeTopLevel;
  pasted->paste();
  EXPECT_EQ(pasted->getOwner(), nullptr);
  stack_->mode = kQdStackModeTopLevelEditable;
  pasted->paste();
  // Its centre was off the card: it lands in the card's middle, with an id of the stack.
  EXPECT_EQ(pasted->getOwner(), card_);
  EXPECT_TRUE(SameRect(pasted->rect, {190, 140, 20, 20}));
  EXPECT_EQ(pasted->id, stack_->id);
  EXPECT_EQ(gSelection.count(), 1u);
  EXPECT_TRUE(gSelection.contains(pasted));
}

TEST_F(ControlEditing, TheScriptPasteTakesTheControlPasteInAnyTool) {
  // A group of groups, since the stand-in controls have no stack-file record to copy. Its
  // centre lies off the card.
  QdGroup *copied = NewGroup(stack_, "Copied");
  copied->rect = {450, 350, 50, 50};
  QdGroup *inner = NewGroup(stack_, "Inner");
  inner->rect = {460, 360, 20, 20};
  copied->appendControl(inner);
  stack_->appendControl(copied);
  card_->appendControl(copied);
  gSelection.selectOnly(copied);
  Run("copy");
  gSelection.clear(false);
  auto topmost = [&] {
    QdObject *top = nullptr;
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card_->objects))
      top = card_->resolveEntry(entry);
    return top;
  };

  // In the browse tool the copy lands, centred on the card, and is left unselected.
  gEngineSettings.tool = kQdToolNumberBrowse;
  Run("global gPasted\npaste\nput it into gPasted");
  QdObject *pasted = topmost();
  ASSERT_NE(pasted, copied);
  ASSERT_EQ(pasted->getChunkType(), kQdChunkTypeGroup);
  // The group fits itself round its child, so its size is what the copy keeps.
  const uint16_t w = copied->rect.width, h = copied->rect.height;
  EXPECT_TRUE(SameRect(pasted->rect, {int16_t((400 - w) / 2), int16_t((300 - h) / 2), w, h}));
  EXPECT_NE(pasted->id, copied->id);
  QdObject *child = static_cast<QdGroup *>(pasted)->children;
  ASSERT_NE(child, nullptr);
  EXPECT_NE(child->id, 0u);
  EXPECT_NE(child->id, inner->id);
  EXPECT_NE(child->id, pasted->id);
  QdAutoRef<QdStringRef> long_id;
  ASSERT_TRUE(pasted->formatName(kQdPropertyLongId, &long_id));
  EXPECT_EQ(Global("gPasted"), ::Utf8(long_id.get()));
  EXPECT_EQ(gSelection.count(), 0u);

  // In the pointer tool it becomes the one selected object.
  UsePointerTool();
  Run("paste");
  QdObject *second = topmost();
  ASSERT_NE(second, pasted);
  EXPECT_EQ(gSelection.count(), 1u);
  EXPECT_TRUE(gSelection.contains(second));

  // With nothing to paste the result says so.
  ASSERT_TRUE(gClipboard->lock());
  gClipboard->clear();
  gClipboard->unlock();
  Run("global gResult\npaste\nput the result into gResult");
  EXPECT_EQ(Global("gResult"), "can't paste (empty clipboard or locked destination)");
  EXPECT_EQ(topmost(), second);
}

}  // namespace
