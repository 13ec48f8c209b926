// The control base class: the mouse entering and leaving, which tools let a control claim the
// mouse, hit tests that only touch an edge, and the keys a control answers itself.
#include "engine/object/control.h"

#include "graphics/graphics.h"
#include "tests/engine/object/input_recorder.h"

namespace {

// Exercises how a control claims, keeps and loses the mouse, and how it answers hit tests, keys
// and lookups. The fixture places two recording controls side by side in a stack and lets both
// write the messages they get into one log, so the order of messages across controls can be
// checked. moveTo plays the part of the card: it offers a point to both controls and passes the
// one that claims it to QdControlTrackMouse, which sends enter and leave and keeps gMouseControl
// up to date. ToolServices lets a test choose the current tool and the handlers a script appears
// to have.
class ToolServices : public TestStackServices {
 public:
  uint32_t getEffectiveTool(QdObject *, QdObject *) override { return tool; }
  // Every script compiles to the special handlers of `flags`.
  bool compileScript(QdObject *, QdStringRef, QdHandlerList *&) override { return true; }
  uint8_t getHandlerFlags(QdHandlerList *) override { return flags; }
  uint32_t tool = kQdToolNumberBrowse;
  uint8_t flags = 0;
};

// Records the objects idle is scheduled for.
class IdleScreen : public QdScreenServices {
 public:
  // Keeps repeats, so the size of the list is the number of requests and not the number of
  // different objects.
  void scheduleIdle(QdObject *object) override { scheduled.push_back(object); }
  std::vector<QdObject *> scheduled;
};

class ControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InputTestStart(&services));
    stack.parent = nullptr;
    for (RecordingControl *control : {&first, &second}) {
      control->stack = &stack;
      control->parent = &stack;
      control->log = &log;
    }
    // The controls cover x 10 to 29 and x 50 to 69 on the same rows, with a gap between them, so a
    // point can hit one, the other or neither.
    first.rect = {10, 10, 20, 20};
    second.rect = {50, 10, 20, 20};
  }
  void TearDown() override {
    // The global outlives the fixture, so a control left in it would carry over into the next
    // test.
    gMouseControl.reset();
    InputTestStop();
  }

  // What a card does on a mouse move: the first child that claims the mouse is under it.
  void moveTo(int32_t x, int32_t y) {
    QdControl *hit = nullptr;
    for (RecordingControl *control : {&first, &second}) {
      // mouseMove stands first in the condition so that both controls hear the move even when one
      // has claimed it already; with the operands swapped, the second would miss moves that hit
      // the first.
      if (control->mouseMove(x, y) && hit == nullptr) hit = control;
    }
    // A null hit means the mouse is over neither control, and the one it was on gets its
    // mouseLeave.
    QdControlTrackMouse(hit);
  }

  ToolServices services;
  TestStack stack;
  RecordingControl first, second;
  std::vector<std::string> log;
};

TEST_F(ControlTest, NewControlDefaults) {
  RecordingControl control;
  EXPECT_EQ(control.rect.x, -1);
  EXPECT_EQ(control.rect.width, 128);
  EXPECT_EQ(control.rect.height, 32);
  EXPECT_EQ(control.leftMargin, 4);
  EXPECT_EQ(control.bottomMargin, 4);
  control.state |= kQdObjectStateFocused;
  control.leftMargin = 9;
  // A copy takes over settings such as margins but not passing state: focus stays with the control
  // that has it.
  RecordingControl copy(control);
  EXPECT_EQ(copy.leftMargin, 9);
  EXPECT_EQ(copy.state & kQdObjectStateFocused, 0u);
}

// The move that brings the mouse onto a control sends only mouseEnter; mouseMove starts with the
// next one inside it. Going straight from one control to the other, the old one gets its leave
// before the new one gets its enter.
TEST_F(ControlTest, MouseOverAndOffSendsEnterAndLeave) {
  moveTo(15, 15);
  EXPECT_TRUE(gMouseControl.refersTo(&first));
  moveTo(16, 16);
  moveTo(55, 15);
  EXPECT_TRUE(gMouseControl.refersTo(&second));
  moveTo(200, 200);
  EXPECT_FALSE(gMouseControl.isValid());
  EXPECT_EQ(log, (std::vector<std::string>{"mouseEnter", "mouseMove 16 16", "mouseLeave",
                                           "mouseEnter", "mouseLeave"}));
}

TEST_F(ControlTest, EnteringStartsIdleForAMouseWithinHandler) {
  IdleScreen screen;
  // The global now points at a local of this test, so it has to be let go before the test returns.
  gScreenServices = &screen;
  first.setScriptRef(QdAutoRef<QdStringRef>::Retained(QdSTR("on mouseWithin\nend mouseWithin")));
  second.setScriptRef(QdAutoRef<QdStringRef>::Retained(QdSTR("on idle\nend idle")));
  struct Case {
    uint8_t flags;
    RecordingControl *control;
    size_t scheduled;
  } cases[] = {
      {kQdHandlerFlagMouseWithin, &first, 1},
      // Its own idle handler keeps the timer going already.
      {kQdHandlerFlagMouseWithin | kQdHandlerFlagIdle, &second, 0},
      {0, &first, 0},
  };
  for (const Case &c : cases) {
    services.flags = c.flags;
    c.control->parseScript(false, true);
    screen.scheduled.clear();
    // The last case uses the same control as the first one; without the reset it would still count
    // as under the mouse and mouseEnter would not be a fresh entry.
    gMouseControl.reset();
    c.control->mouseEnter();
    EXPECT_EQ(screen.scheduled.size(), c.scheduled) << int(c.flags);
  }
  gMouseControl.reset();
  QdObjectServicesReset();
}

TEST_F(ControlTest, HidingTheControlUnderTheMouseLeavesIt) {
  first.open();
  moveTo(15, 15);
  ASSERT_TRUE(gMouseControl.refersTo(&first));
  first.state |= uint32_t(kQdObjectStateFocused) | uint32_t(kQdControlStateGrabbed);
  // Visibility is cleared before hideCleanup, which deals with what a hidden control may no longer
  // hold: focus goes first, then the mouse, and the focused and grabbed bits end up clear.
  first.flags &= ~kQdObjectFlagVisible;
  first.hideCleanup();
  EXPECT_EQ(log, (std::vector<std::string>{"mouseEnter", "focusOut", "mouseLeave"}));
  EXPECT_EQ(gMouseControl.get(), nullptr);
  EXPECT_EQ(first.state & (uint32_t(kQdObjectStateFocused) | uint32_t(kQdControlStateGrabbed)), 0u);
  // A control the mouse is not over only loses what it held.
  log.clear();
  second.open();
  second.flags &= ~kQdObjectFlagVisible;
  second.hideCleanup();
  EXPECT_TRUE(log.empty());
}

// The control dies at the end of the inner block while gMouseControl refers to it. The reference
// must turn invalid by itself, and tracking to null afterwards must cope with there being nobody
// left to send a leave to.
TEST_F(ControlTest, DestroyedControlUnderTheMouseIsForgotten) {
  {
    RecordingControl gone;
    gone.stack = &stack;
    gone.rect = {0, 0, 5, 5};
    QdControlTrackMouse(gone.mouseMove(1, 1) ? &gone : nullptr);
    EXPECT_TRUE(gMouseControl.refersTo(&gone));
  }
  EXPECT_FALSE(gMouseControl.isValid());
  QdControlTrackMouse(nullptr);
}

// Moves and point lookups follow the same rule, so both are checked before and after the tool
// changes.
TEST_F(ControlTest, DisabledControlClaimsTheMouseOnlyInThePointerTool) {
  first.flags |= kQdObjectFlagDisabled;
  EXPECT_FALSE(first.mouseMove(15, 15));
  EXPECT_EQ(first.findControlAtPoint(15, 15), nullptr);
  services.tool = kQdToolNumberPointer;
  EXPECT_TRUE(first.mouseMove(15, 15));
  EXPECT_EQ(first.findControlAtPoint(15, 15), &first);
}

TEST_F(ControlTest, EdgeContactIsNoHit) {
  // The control spans x 10 to 29, so an area starting at 30 only touches its edge, while one
  // starting at 29 shares a column with it.
  EXPECT_FALSE(first.isInRectangle({30, 10, 5, 5}));
  EXPECT_TRUE(first.isInRectangle({29, 10, 5, 5}));
  first.flags &= ~kQdObjectFlagVisible;
  EXPECT_FALSE(first.isInRectangle({15, 15, 1, 1}));
}

TEST_F(ControlTest, TheHitTestAgreesWithTheOverlapOfTheRectangles) {
  // Edges, corners, empty rectangles, negative places and sizes past the 16-bit range, for areas
  // and for the single points of moves.
  const QdRectangle controls[] = {{10, 10, 20, 20}, {-40, -40, 30, 30}, {0, 0, 0, 5},
                                  {32000, 32000, 65535, 65535}, {-32768, 0, 1, 1}};
  const QdRectangle areas[] = {{9, 9, 1, 1},     {10, 10, 1, 1},    {29, 29, 1, 1},
                               {30, 29, 1, 1},   {29, 30, 1, 1},    {0, 0, 100, 100},
                               {-11, -11, 1, 1}, {-10, -10, 1, 1},  {0, 0, 0, 0},
                               {20, 20, 0, 3},   {32767, 32767, 1, 1}, {-32768, 0, 1, 1},
                               {-32768, 0, 65535, 1}};
  // The control at 32000 with width 65535 ends at 97535. In 16 bits that sum would wrap to 31999,
  // left of its own start, and the pixel at 32767,32767 would be missed.
  for (const QdRectangle &rect : controls) {
    first.rect = rect;
    for (const QdRectangle &area : areas) {
      const QdRectangle overlap = QdRectangleIntersect(area, rect);
      // Asks for a shared pixel, not just for edges in the right order: the area at 20,20 of width
      // 0 lies within the first control and still must not hit it.
      EXPECT_EQ(first.isInRectangle(area), overlap.width != 0 && overlap.height != 0)
          << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " against "
          << area.x << "," << area.y << " " << area.width << "x" << area.height;
    }
    // A move misses the control exactly when its pixel (the point cut to 16 bits, so 70000
    // is 4464) shares none with it.
    const int32_t points[][2] = {{9, 9},      {10, 10},    {29, 29},   {30, 29},
                                 {29, 30},    {-11, -11},  {-10, -10}, {32767, 32767},
                                 {-32768, 0}, {70000, 10}, {4464, 10}, {-70000, 0}};
    for (const auto &point : points) {
      // Cut the same way as the control cuts the point of a move; -70000 becomes -4464.
      const QdRectangle pixel = {int16_t(point[0]), int16_t(point[1]), 1, 1};
      const QdRectangle overlap = QdRectangleIntersect(pixel, rect);
      EXPECT_EQ(first.isQuietMiss(point[0], point[1]), overlap.width == 0 || overlap.height == 0)
          << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height << " against "
          << point[0] << "," << point[1];
    }
  }
}

TEST_F(ControlTest, AMoveOffTheControlReachesItOnlyWhilePressedGrabbedOrDragged) {
  // The control under the mouse hears a move off it while a press, a grab or a drag of the
  // pointer tool holds it; otherwise the move is only noted.
  const uint32_t holds[] = {kQdObjectStatePressed, kQdControlStateGrabbed, kQdControlStateMoving,
                            kQdControlStateResizing};
  for (uint32_t hold : holds) {
    // Puts the control under the mouse without an enter, so the log holds nothing but the answer
    // to the move.
    gMouseControl = &first;
    first.state |= hold;
    log.clear();
    EXPECT_TRUE(first.mouseMove(200, 190)) << hold;
    EXPECT_EQ(log, (std::vector<std::string>{"mouseMove 200 190"})) << hold;
    // Taken off again so that each kind of hold is tried alone and none is left for the plain move
    // after the loop.
    first.state &= ~hold;
  }
  log.clear();
  EXPECT_FALSE(first.mouseMove(300, 290));
  EXPECT_TRUE(log.empty());
  // The move is refused and logs nothing, yet the position is stored, so lastMouseX and lastMouseY
  // can lie outside the control.
  EXPECT_EQ(first.lastMouseX, 300);
  EXPECT_EQ(first.lastMouseY, 290);
}

TEST_F(ControlTest, ReleaseLeavesTheLastMouseOutside) {
  moveTo(15, 15);
  first.releaseMouseFocus();
  // One pixel left of and above the control's corner at 10,10, so the stored position is no longer
  // inside it.
  EXPECT_EQ(first.lastMouseX, 9);
  EXPECT_EQ(first.lastMouseY, 9);
  EXPECT_FALSE(gMouseControl.isValid());
  EXPECT_EQ(log.back(), "mouseLeave");
}

TEST_F(ControlTest, UnhandledActivationKeysSendMouseUp) {
  for (uint32_t key : {uint32_t(' '), uint32_t(kQdKeyReturn), uint32_t(kQdKeyKeypadEnter)}) {
    log.clear();
    EXPECT_TRUE(first.keyDown(kQdEmptyString, key));
    EXPECT_EQ(log.back(), "mouseUp 1");
  }
  log.clear();
  // Once the control's returnKey message counts as handled, the key press ends there: the log
  // stops after it and has no mouseUp.
  first.handled.insert("returnKey");
  EXPECT_TRUE(first.keyDown(kQdEmptyString, kQdKeyReturn));
  EXPECT_EQ(log, (std::vector<std::string>{"rawKeyDown 65293", "returnKey"}));
}

TEST_F(ControlTest, LookupsCountMatchingControls) {
  first.id = 7;
  first.altId = 3;
  int16_t count = 0;
  // A control of the wanted type takes one off count: 0 becomes -1 and the control is returned, 2
  // becomes 1 and the search goes on. One of another type leaves count alone, so a caller can
  // carry it from control to control.
  EXPECT_EQ(first.findByNumber(kQdChunkTypeControl, &count), &first);
  EXPECT_EQ(count, -1);
  count = 2;
  EXPECT_EQ(first.findByNumber(kQdChunkTypeButton, &count), nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(first.findByNumber(kQdChunkTypeField, &count), nullptr);
  EXPECT_EQ(count, 1);
  // 3 is only the control's altId, its id being 7; the alternative id is looked at when the last
  // argument is true.
  EXPECT_EQ(first.findById(kQdChunkTypeButton, 3, false), nullptr);
  EXPECT_EQ(first.findById(kQdChunkTypeButton, 3, true), &first);
  first.setNameFromCString("OK");
  QdAutoRef<QdStringRef> searched;
  // The searched text may carry the type word and quotes around the name, and OK matches ok, so
  // case is ignored.
  ASSERT_TRUE(QdStringCreateWithCString("button \"ok\"", &searched));
  EXPECT_EQ(first.findByName(kQdChunkTypeControl, searched), &first);
  EXPECT_EQ(first.findByName(kQdChunkTypeField, searched), nullptr);
  count = 0;
  // Here count goes up for each match instead, and true reports that the given control has been
  // reached.
  EXPECT_TRUE(first.countUpTo(kQdChunkTypeControl, &first, &count));
  EXPECT_EQ(count, 1);
}

}  // namespace
