// The widget host and its event delivery on modules whose handlers record their calls: the
// tree's placement rules and frames, timers against the control's state and tool, hit testing,
// painting, bubbling, hover, press and release with click counting, the wheel, and touches.
#include <math.h>

#include <algorithm>

#include "engine/print/print.h"
#include "tests/engine/controls/widget_fixture.h"

namespace {

const std::vector<std::string> kEvents = {
    "OnCreate",       "OnOpen",    "OnAttach",     "OnClose",       "OnDetach",
    "OnDestroy",      "OnTimer",   "OnMouseEnter", "OnMouseLeave",  "OnMouseMove",
    "OnMouseDown",    "OnMouseUp", "OnClick",      "OnMouseCancel", "OnGeometryChanged",
    "OnStartEditing", "OnPaint",   "OnTouchStart", "OnTouchFinish"};

class WidgetHostTest : public WidgetTest {
 protected:
  // The four kinds differ in how they answer events. test.root and test.kid log the names in
  // kEvents and stop what bubbles. test.quiet logs only its creation, so mouse events over it fall
  // to its owner. test.passer returns true from OnMouseDown alone, so only its presses go on. Kind
  // skips a module that is already loaded, so running this before each test costs little.
  void SetUp() override {
    WidgetTest::SetUp();
    Kind("test.root", kEvents);
    Kind("test.kid", kEvents);
    Kind("test.quiet", {"OnCreate"});
    Kind("test.passer", {"OnMouseDown", "OnMouseUp", "OnClick"}, {"OnMouseDown"});
  }

  // Delivers every pending message as the wait loop would once it is due.
  static void DeliverPending() {
    // The limit of 16 rounds keeps a message that stays pending, or that schedules another, from
    // hanging the test.
    for (int i = 0; i < 16 && gScreen->getPendingMessageCount() != 0; ++i) {
      // The clock is set an hour ahead, so the short delays used here count as due without any
      // waiting.
      double now = QdOsGetCurrentTime() + 3600, next = now + 3600;
      gScreen->handlePendingMessages(&now, &next, true);
    }
  }
};

// Covers moving a child within its owner, then the refusals. A refused call has to leave both
// child lists and the child's owner as they were, which is why the order is read again after the
// failures.
TEST_F(WidgetHostTest, PlacingReordersAndRefusesAnotherOwner) {
  QdWidget *control = Make("test.root");
  QdValueRef root = control->getRootWidget();
  ASSERT_NE(root, nullptr);
  std::vector<QdAutoRef<QdValueRef>> kids;
  for (int i = 0; i < 4; ++i) {
    kids.push_back(Child("test.quiet"));
    ASSERT_TRUE(QdWidgetPlaceChild(root, kids.back().get(), nullptr, false));
  }
  // Spells the child list as letters in creation order, bottom child first, so four fresh children
  // read "abcd".
  const auto order = [&](QdValueRef owner) {
    QdAutoRef<QdProperListRef> list;
    EXPECT_TRUE(QdWidgetCopyChildren(owner, &list));
    std::string out;
    for (uint32_t i = 0; i < QdProperListGetLength(list); ++i)
      for (size_t k = 0; k < kids.size(); ++k)
        if (QdProperListFetchElementAtIndex(list, i) == kids[k].get()) out += char('a' + k);
    return out;
  };
  // Index 1 above index 3: it lands at index 3, just above that widget (now at 2).
  ASSERT_TRUE(QdWidgetPlaceChild(root, kids[1].get(), kids[3].get(), false));
  EXPECT_EQ(order(root), "acdb");
  // A child placed relative to itself stays where it is, and the call still succeeds.
  ASSERT_TRUE(QdWidgetPlaceChild(root, kids[1].get(), kids[1].get(), false));
  EXPECT_EQ(order(root), "acdb");
  // With no relative widget the flag picks the end of the list: true puts the child at the bottom,
  // so "acdb" becomes "bacd", while false puts it on top.
  ASSERT_TRUE(QdWidgetPlaceChild(root, kids[1].get(), nullptr, true));
  EXPECT_EQ(order(root), "bacd");

  QdWidget *other = Make("test.root", {0, 200, 100, 100});
  EXPECT_FALSE(QdWidgetPlaceChild(other->getRootWidget(), kids[0].get(), nullptr, false));
  EXPECT_EQ(QdTestCaughtMessage(), "Widget is already placed inside another widget");
  EXPECT_EQ(order(root), "bacd");
  EXPECT_EQ(order(other->getRootWidget()), "");
  EXPECT_EQ(QdWidgetGetOwner(kids[0].get()), root);

  EXPECT_FALSE(QdWidgetUnplaceChild(other->getRootWidget(), kids[0].get()));
  EXPECT_EQ(QdTestCaughtMessage(), "Widget is not a child of this widget");
  // The stranger has no owner at all, so it cannot serve as the reference point for a placement in
  // this tree.
  QdAutoRef<QdValueRef> stranger = Child("test.quiet");
  EXPECT_FALSE(QdWidgetPlaceChild(root, kids[0].get(), stranger.get(), false));
  EXPECT_EQ(QdTestCaughtMessage(), "Relative widget is not a child of this widget");
  ASSERT_TRUE(QdWidgetUnplaceChild(root, kids[0].get()));
  EXPECT_EQ(order(root), "bcd");
  EXPECT_EQ(QdWidgetGetOwner(kids[0].get()), nullptr);
}

// The exact logs fix the order: open comes before attach on the way in, and detach before close on
// the way out. Creation is logged on its own, before the child has a place.
TEST_F(WidgetHostTest, CreationAndPlacementIntoAnOpenTreeRunTheLifeCycle) {
  QdWidget *control = Make("test.root");
  EXPECT_EQ(TakeLog(), "test.root:OnCreate test.root:OnOpen test.root:OnAttach");
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  EXPECT_EQ(TakeLog(), "test.kid:OnCreate");
  ASSERT_TRUE(QdWidgetPlaceChild(control->getRootWidget(), kid.get(), nullptr, false));
  EXPECT_EQ(TakeLog(), "test.kid:OnOpen test.kid:OnAttach");
  ASSERT_TRUE(QdWidgetUnplaceChild(control->getRootWidget(), kid.get()));
  EXPECT_EQ(TakeLog(), "test.kid:OnDetach test.kid:OnClose");
  // Unplacing must already have dropped the tree's reference. The test's own is then the last one,
  // and giving it up destroys the widget at once.
  kid.reset();
  EXPECT_EQ(TakeLog(), "test.kid:OnDestroy");

  QdAutoRef<QdValueRef> none;
  EXPECT_FALSE(QdWidgetCreateChild(QdNAME("no.such.kind"), &none));
  EXPECT_EQ(QdTestCaughtMessage(), "unknown module 'no.such.kind'");
}

// Only a frame that differs is reported. The third call changes nothing but the height, from 20 to
// 21, and that is enough.
TEST_F(WidgetHostTest, TheSameFrameTwiceSendsNoGeometryChange) {
  QdWidget *control = Make("test.root");
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  ASSERT_TRUE(QdWidgetPlaceChild(control->getRootWidget(), kid.get(), nullptr, false));
  TakeLog();
  ASSERT_TRUE(QdWidgetSetFrame(kid.get(), {10, 10, 50, 20}));
  EXPECT_EQ(TakeLog(), "test.kid:OnGeometryChanged");
  ASSERT_TRUE(QdWidgetSetFrame(kid.get(), {10, 10, 50, 20}));
  EXPECT_EQ(TakeLog(), "");
  ASSERT_TRUE(QdWidgetSetFrame(kid.get(), {10, 10, 50, 21}));
  EXPECT_EQ(TakeLog(), "test.kid:OnGeometryChanged");

  // The control stands at 0,0, so only the child's offset shows: 1 + 10 = 11 and 2 + 10 = 12.
  // Mapping back gives the starting point again.
  float x = 1, y = 2;
  QdWidgetMapPointToHost(kid.get(), &x, &y);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 12);
  QdWidgetMapPointFromHost(kid.get(), &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST_F(WidgetHostTest, FramesBecomeRectanglesByFloorAndCeiling) {
  // The edges are rounded outwards, not the size. Across, 1.5 to 4.5 becomes 1 to 5, a width of 4.
  // Down, -2.25 to -1.75 becomes -3 to -1, a height of 2, although the frame is only half a unit
  // high.
  const QdRectangle r = QdWidgetFrameToRectangle({1.5f, -2.25f, 3.0f, 0.5f});
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, -3);
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.height, 2);
  // Values beyond the rectangle's range are clamped instead of wrapping round, and a negative
  // height becomes 0.
  const QdRectangle huge = QdWidgetFrameToRectangle({-1e9f, 0, 3e9f, -5});
  EXPECT_EQ(huge.x, -32768);
  EXPECT_EQ(huge.width, 65535);
  EXPECT_EQ(huge.height, 0);
}

// Goes through a control that was never opened, an open one in the browse tool, an open one in the
// pointer tool, and a cancelled timer.
TEST_F(WidgetHostTest, TimersFollowTheControlAndTheTool) {
  // Closed: nothing is scheduled, so nothing ever fires.
  auto *closed = new QdWidget;
  closed->parent = one_;
  closed->bind(QdNAME("test.root"), nullptr);
  // Registered by hand because Make would have opened the control. TearDown closes and deletes it
  // like the others, so close must also cope with a control that was never opened.
  made_.push_back(closed);
  TakeLog();
  // Scheduling on a closed control still reports success; only the pending count shows that
  // nothing was queued.
  ASSERT_TRUE(QdWidgetScheduleTimer(closed->getRootWidget(), 0));
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
  DeliverPending();
  EXPECT_EQ(TakeLog(), "");

  QdWidget *control = Make("test.root");
  TakeLog();
  ASSERT_TRUE(QdWidgetScheduleTimer(control->getRootWidget(), 0));
  EXPECT_EQ(gScreen->getPendingMessageCount(), 1u);
  DeliverPending();
  EXPECT_EQ(TakeLog(), "test.root:OnTimer");

  // Due in the pointer tool (of an editable stack): deferred until the browse tool is chosen
  // again.
  stack_->mode = kQdStackModeTopLevelEditable;
  // The qualified call runs QdObject's own open and bypasses any override. The matching close and
  // the closed mode below put the stack back before the fixture tears it down.
  stack_->QdObject::open();
  EXPECT_EQ(Run("choose pointer tool"), "");
  TakeLog();
  ASSERT_TRUE(QdWidgetScheduleTimer(control->getRootWidget(), 0));
  DeliverPending();
  EXPECT_EQ(TakeLog(), "");
  // No new timer is scheduled here, so the OnTimer that follows comes from the one that fell due
  // in the pointer tool.
  EXPECT_EQ(Run("choose browse tool"), "");
  DeliverPending();
  EXPECT_EQ(TakeLog(), "test.root:OnTimer");
  stack_->QdObject::close();
  stack_->mode = kQdStackModeClosed;

  // A cancelled timer leaves nothing pending.
  ASSERT_TRUE(QdWidgetScheduleTimer(control->getRootWidget(), 10));
  ASSERT_TRUE(QdWidgetCancelTimer(control->getRootWidget()));
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
}

// A pending timer must not run a handler on a widget that is no longer in an open tree, even while
// the message still holds that widget.
TEST_F(WidgetHostTest, ATimerOfAWidgetThatLeftTheTreeDoesNotFire) {
  QdWidget *control = Make("test.root");
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  ASSERT_TRUE(QdWidgetPlaceChild(control->getRootWidget(), kid.get(), nullptr, false));
  ASSERT_TRUE(QdWidgetScheduleTimer(kid.get(), 0));
  // Released by the test and by the tree: the pending message alone keeps it.
  QdValueRef raw = kid.get();
  // This extra reference keeps raw usable after kid lets go, up to the unplacing. Once it is
  // released below, raw must not be touched again.
  QdValueRetain(raw);
  kid.reset();
  ASSERT_TRUE(QdWidgetUnplaceChild(control->getRootWidget(), raw));
  QdValueRelease(raw);
  TakeLog();
  DeliverPending();
  // Searches for the one word instead of comparing the whole log, since delivery may drop the last
  // reference and so log the widget's destruction.
  EXPECT_EQ(TakeLog().find("OnTimer"), std::string::npos);
}

TEST_F(WidgetHostTest, HitTestingMissesEdgesAndPrefersTheTopmost) {
  // The control is away from 0,0, so a hit test that forgot its offset would fail. In the
  // coordinates of the points below, the bottom child spans 110 to 160 and the top one 130 to 180,
  // both across and down.
  QdWidget *control = Make("test.root", {100, 100, 200, 100});
  QdValueRef root = control->getRootWidget();
  QdAutoRef<QdValueRef> bottom = Child("test.kid"), top = Child("test.kid");
  Place(root, bottom.get(), {10, 10, 50, 50});
  Place(root, top.get(), {30, 30, 50, 50});
  // Turns the hit into a word for the comparisons. A point outside the control still makes the
  // call succeed, with a null hit.
  const auto at = [&](float x, float y) {
    QdValueRef hit = nullptr;
    EXPECT_TRUE(QdWidgetHitTest(root, x, y, &hit));
    QdAutoRef<QdValueRef> held(hit);
    return hit == nullptr ? "none" : hit == root ? "root" : hit == top.get() ? "top" : "bottom";
  };
  EXPECT_STREQ(at(115, 115), "bottom");
  EXPECT_STREQ(at(140, 140), "top");
  EXPECT_STREQ(at(160, 115), "root");  // the bottom child's right edge is outside it
  EXPECT_STREQ(at(300, 150), "none");  // the control's own right edge
  EXPECT_STREQ(at(299, 199), "root");
  EXPECT_EQ(control->findControlAtPoint(150, 150), control);
  EXPECT_EQ(control->findControlAtPoint(300, 150), nullptr);
}

TEST_F(WidgetHostTest, PaintingCallsOnPaintOwnerFirstAndRestoresTheCanvas) {
  QdWidget *control = Make("test.root");
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  Place(control->getRootWidget(), kid.get(), {10, 10, 20, 20});
  // This kind has no OnPaint handler. Painting has to pass over it without an error and without a
  // word in the log.
  QdAutoRef<QdValueRef> quiet = Child("test.quiet");
  Place(control->getRootWidget(), quiet.get(), {40, 10, 20, 20});
  TakeLog();
  QdGContextRef context = nullptr;
  ASSERT_TRUE(QdGContextCreate(200, 100, true, &context));
  EXPECT_TRUE(QdWidgetPaint(control->getRootWidget(), context));
  EXPECT_EQ(TakeLog(), "test.root:OnPaint test.kid:OnPaint");
  QdGContextRelease(context);
}

// A recording device that draws every mark itself and keeps nothing.
class RecordingContext : public QdMetaContext {
 public:
  using QdMetaContext::QdMetaContext;
  // Accepting all marks, and refusing to begin a raster below, keeps the recorded marks as they
  // are, so the test can look at them afterwards.
  bool canRender(QdMetaMark *) override { return true; }
  void renderMark(QdMetaMark *) override {}
  bool beginRaster(QdRectangle, QdGContextRef &) override { return false; }
  void endRaster(QdGRegionRef) override {}
};

// Walks the sibling chain and goes down into groups, because the picture may be nested and not
// stand at the top level.
void CollectImages(QdMetaMark *mark, std::vector<QdMetaImageMark *> *r_images) {
  for (; mark != nullptr; mark = mark->next)
    if (mark->kind == kQdMetaMarkImage)
      r_images->push_back(static_cast<QdMetaImageMark *>(mark));
    else if (mark->kind == kQdMetaMarkGroup)
      CollectImages(static_cast<QdMetaGroupMark *>(mark)->first, r_images);
}

// Drawn into the print recorder, the tree paints through OnPaint into one picture of the
// control, placed over the control however large the area being printed.
TEST_F(WidgetHostTest, TheRecorderGetsOnePictureOfTheControl) {
  QdWidget *control = Make("test.root", {100, 50, 200, 100});
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  Place(control->getRootWidget(), kid.get(), {10, 10, 20, 20});
  TakeLog();
  RecordingContext recorder({0, 0, 400, 300});
  // The area drawn, 400 by 300, is larger than the control. The picture must still take the
  // control's own place and size, 100,50 and 200 by 100.
  ASSERT_TRUE(control->draw(&recorder, {0, 0, 400, 300}, false, false));
  EXPECT_EQ(TakeLog(), "test.root:OnPaint test.kid:OnPaint");
  std::vector<QdMetaImageMark *> images;
  CollectImages(recorder.getRoot()->first, &images);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->dx, 100);
  EXPECT_EQ(images[0]->dy, 50);
  EXPECT_EQ(images[0]->width, 200);
  EXPECT_EQ(images[0]->height, 100);
}

// The child covers 10 to 60 both ways, so x = 150 is outside it but still inside the control. The
// press binds the mouse to the child until the release.
TEST_F(WidgetHostTest, PressDragOutAndReleaseCompletesTheClick) {
  QdWidget *control = Make("test.root", {0, 0, 200, 100});
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  Place(control->getRootWidget(), kid.get(), {10, 10, 50, 50});
  TakeLog();
  // Enter and move reach both the child and its owner, child first, although the child's handlers
  // return nothing. These events do not follow the bubbling rule that presses do.
  EXPECT_TRUE(control->mouseMove(20, 20));
  EXPECT_EQ(TakeLog(),
            "test.kid:OnMouseEnter test.root:OnMouseEnter test.kid:OnMouseMove "
            "test.root:OnMouseMove");
  EXPECT_TRUE(control->mouseDown(1));
  EXPECT_EQ(TakeLog(), "test.kid:OnMouseDown");
  // While the press is held, leaving the pressed child also counts as leaving its owner, even
  // though the pointer is over the owner. Both go on receiving the moves.
  EXPECT_TRUE(control->mouseMove(150, 20));
  EXPECT_EQ(TakeLog(),
            "test.kid:OnMouseLeave test.root:OnMouseLeave test.kid:OnMouseMove "
            "test.root:OnMouseMove");
  EXPECT_TRUE(control->mouseMove(20, 30));
  EXPECT_EQ(TakeLog(),
            "test.kid:OnMouseEnter test.root:OnMouseEnter test.kid:OnMouseMove "
            "test.root:OnMouseMove");
  EXPECT_TRUE(control->mouseMove(150, 30));
  TakeLog();
  // The release happens outside the child, yet the child gets both the release and the click, and
  // the focus is given up.
  EXPECT_TRUE(control->mouseUp(1, false));
  EXPECT_EQ(TakeLog(), "test.kid:OnMouseUp test.kid:OnClick");
  EXPECT_EQ(gWidgetEventManager->mouseFocus.get(), nullptr);
}

TEST_F(WidgetHostTest, EventsBubbleWhileHandlersPassThemOn) {
  QdWidget *control = Make("test.root");
  QdAutoRef<QdValueRef> quiet = Child("test.quiet"), passer = Child("test.passer");
  Place(control->getRootWidget(), quiet.get(), {10, 10, 30, 30});
  Place(control->getRootWidget(), passer.get(), {100, 10, 30, 30});
  // mouseDown and mouseUp carry no position. They act on the widget found by the last move, so a
  // move has to come first.
  control->mouseMove(15, 15);
  TakeLog();
  // No handler: the owner gets it.
  control->mouseDown(1);
  control->mouseUp(1, false);
  EXPECT_EQ(TakeLog(), "test.root:OnMouseDown test.root:OnMouseUp test.root:OnClick");
  control->mouseMove(105, 15);
  TakeLog();
  // Moves the clock on so that the next press starts a new count and is not taken as following the
  // earlier click.
  gEventTime += 1000;
  // True passes it on; anything else stops it.
  control->mouseDown(1);
  control->mouseUp(1, false);
  EXPECT_EQ(TakeLog(),
            "test.passer:OnMouseDown test.root:OnMouseDown test.passer:OnMouseUp "
            "test.passer:OnClick");
}

// Both limits are inclusive: presses 250 apart in time and 4 apart in distance still belong
// together, while 251 or 5 starts again at 1.
TEST_F(WidgetHostTest, ClicksCountWithinTheDoubleClickTimeAndDistance) {
  QdWidget *control = Make("test.root");
  control->mouseMove(20, 20);
  // Returns the count after a full press and release. Time and distance are measured from the
  // press before: 100250 to 100400 is 150, so the count reaches 3; 100400 to 100651 is 251, so it
  // falls to 1; and x from 24 to 29 is 5, so it stays at 1 although only 49 has passed.
  const auto press = [&](uint32_t time, int32_t x) {
    gEventTime = time;
    control->mouseMove(x, 20);
    control->mouseDown(1);
    control->mouseUp(1, false);
    return gWidgetEventManager->clickCount;
  };
  EXPECT_EQ(press(100000, 20), 1u);
  EXPECT_EQ(press(100250, 24), 2u);
  EXPECT_EQ(press(100400, 24), 3u);
  EXPECT_EQ(press(100651, 24), 1u);
  EXPECT_EQ(press(100700, 29), 1u);
}

TEST_F(WidgetHostTest, ASecondButtonWhileTheFirstIsHeldSendsNothing) {
  QdWidget *control = Make("test.root");
  control->mouseMove(20, 20);
  TakeLog();
  // The event clock and the click count outlive a single test, so the step keeps an earlier test's
  // click from joining this one.
  gEventTime += 5000;
  control->mouseDown(1);
  EXPECT_EQ(TakeLog(), "test.root:OnMouseDown");
  // The second button's press and release are dropped whole. They must not end the first press
  // either, which still completes its click below.
  control->mouseDown(3);
  control->mouseUp(3, false);
  EXPECT_EQ(TakeLog(), "");
  control->mouseUp(1, false);
  EXPECT_EQ(TakeLog(), "test.root:OnMouseUp test.root:OnClick");
}

TEST_F(WidgetHostTest, TheWheelScrollsTheWidgetAndTheKeyGoesOn) {
  QdWidget *control = Make("test.root");
  control->mouseMove(20, 20);
  // OnMouseScroll logs nothing, so its arguments are read back through H and V. Both hold numbers
  // only after a scroll has arrived, so this must follow a keyDown.
  const auto deltas = [&]() {
    QdAutoRef<QdValueRef> h, v;
    EXPECT_TRUE(QdWidgetGetProperty(control->getRootWidget(), QdNAME("H"), &h));
    EXPECT_TRUE(QdWidgetGetProperty(control->getRootWidget(), QdNAME("V"), &v));
    char text[64];
    snprintf(text, sizeof text, "%g,%g", QdNumberFetchAsReal(static_cast<QdNumberRef>(h.get())),
             QdNumberFetchAsReal(static_cast<QdNumberRef>(v.get())));
    return std::string(text);
  };
  // The false result says the key was not used up, even though the widget did receive the scroll.
  EXPECT_FALSE(control->keyDown(kQdEmptyString, 0xFF1C));
  EXPECT_EQ(deltas(), "0,1");
  EXPECT_FALSE(control->keyDown(kQdEmptyString, 0xFF1D));
  EXPECT_EQ(deltas(), "0,-1");
  EXPECT_FALSE(control->keyDown(kQdEmptyString, 0xFF1F));
  EXPECT_EQ(deltas(), "-1,0");
}

TEST_F(WidgetHostTest, ClosingWhileAPressIsHeldCancelsIt) {
  QdWidget *control = Make("test.root");
  control->mouseMove(20, 20);
  gEventTime += 5000;
  control->mouseDown(1);
  TakeLog();
  // Closing first cancels the held press, then ends the hover, and only then takes the tree down.
  // TearDown closes the control a second time, so a repeated close must do no harm.
  control->close();
  EXPECT_EQ(TakeLog(),
            "test.root:OnMouseCancel test.root:OnMouseLeave test.root:OnDetach test.root:OnClose");
  EXPECT_EQ(gWidgetEventManager->mouseOver.get(), nullptr);
}

// Many overlapping children, some of no area or with a coordinate that is not a number: the hit
// is always the topmost child holding the point, also after a frame changes, a child is raised
// and one is unplaced.
TEST_F(WidgetHostTest, HitTestingManyChildrenFindsTheTopmostAfterEveryChange) {
  QdWidget *control = Make("test.root", {0, 0, 400, 300});
  QdValueRef root = control->getRootWidget();
  std::vector<QdAutoRef<QdValueRef>> kids;
  std::vector<QdWidgetFrame> frames;
  // A fixed seed gives the same layout on each run, so a failure can be repeated. The
  // multiplication wraps, which is well defined for unsigned numbers, and the shift drops the low
  // bits, which vary least in such a generator.
  uint32_t seed = 12345;
  const auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) % range);
  };
  for (int i = 0; i < 40; ++i) {
    // The braces guarantee that the four calls run from left to right, so the layout does not
    // depend on the compiler.
    QdWidgetFrame frame = {next(380), next(280), next(120), next(90)};
    // A width of 0 leaves no x that is at least left and less than left + 0, and comparisons with
    // NAN are false, so neither child can ever be hit.
    if (i == 7) frame.width = 0;
    if (i == 11) frame.left = NAN;
    if (i == 13) frame = {-50, -50, 600, 500};  // covers everything below the later ones
    kids.push_back(Child("test.quiet"));
    Place(root, kids.back().get(), frame);
    frames.push_back(frame);
  }
  std::vector<QdValueRef> order;
  for (auto &kid : kids) order.push_back(kid.get());
  // Compares the hit test with a plain search from the topmost child down, on a grid of 67 by 43
  // points. The grid's coordinates are never whole while the frames' are, so no point falls on an
  // edge. A failed ASSERT leaves only this lambda, and the test goes on to the next change.
  const auto check = [&](const char *when) {
    for (float y = 0.5f; y < 300; y += 7)
      for (float x = 0.25f; x < 400; x += 6) {
        QdValueRef want = root;
        for (size_t n = order.size(); n > 0; --n) {
          const QdWidgetFrame f = QdWidgetGetFrame(order[n - 1]);
          if (f.left <= x && x < f.left + f.width && f.top <= y && y < f.top + f.height) {
            want = order[n - 1];
            break;
          }
        }
        QdValueRef hit = nullptr;
        ASSERT_TRUE(QdWidgetHitTest(root, x, y, &hit));
        QdAutoRef<QdValueRef> held(hit);
        ASSERT_EQ(hit, want) << when << " at " << x << "," << y;
      }
  };
  check("placed");
  // This child lies below the one that covers the control, so it has to stay hidden at its new
  // place too.
  ASSERT_TRUE(QdWidgetSetFrame(order[3], {200, 100, 150, 150}));
  check("moved");
  ASSERT_TRUE(QdWidgetPlaceChild(root, order[0], nullptr, false));  // to the top
  // Repeats the raise in the expected order: the first entry goes to the end and the rest move
  // down by one.
  std::rotate(order.begin(), order.begin() + 1, order.end());
  check("raised");
  ASSERT_TRUE(QdWidgetUnplaceChild(root, order[20]));
  order.erase(order.begin() + 20);
  check("unplaced");
}

TEST_F(WidgetHostTest, UnplacingTheHoveredWidgetMovesTheHover) {
  QdWidget *control = Make("test.root");
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  Place(control->getRootWidget(), kid.get(), {10, 10, 50, 50});
  control->mouseMove(20, 20);
  EXPECT_EQ(gWidgetEventManager->mouseOver.get(), kid.get());
  TakeLog();
  ASSERT_TRUE(QdWidgetUnplaceChild(control->getRootWidget(), kid.get()));
  // The hover passes to the widget now under the pointer without waiting for another mouse move.
  EXPECT_EQ(gWidgetEventManager->mouseOver.get(), control->getRootWidget());
  const std::string log = TakeLog();
  EXPECT_NE(log.find("test.kid:OnMouseLeave"), std::string::npos) << log;
}

TEST_F(WidgetHostTest, TouchesReachWidgetsThatWantThem) {
  QdWidget *control = Make("test.root");
  TakeLog();
  EXPECT_TRUE(gWidgetEventManager->touch(control, 7, kQdWidgetTouchStart, 20, 20));
  EXPECT_EQ(gWidgetEventManager->activeTouches, 1u);
  // A second start for a touch already under way is refused, and it must not raise the count, or
  // the single finish below would not bring it back to 0.
  EXPECT_FALSE(gWidgetEventManager->touch(control, 7, kQdWidgetTouchStart, 20, 20));
  EXPECT_TRUE(gWidgetEventManager->touch(control, 7, kQdWidgetTouchFinish, 25, 20));
  EXPECT_EQ(TakeLog(), "test.root:OnTouchStart test.root:OnTouchFinish");
  EXPECT_EQ(gWidgetEventManager->activeTouches, 0u);
  EXPECT_EQ(gWidgetEventManager->touchWidget.get(), nullptr);
  // Touch 8 was never started, so its move has no widget to go to.
  EXPECT_FALSE(gWidgetEventManager->touch(control, 8, kQdWidgetTouchMove, 20, 20));
}

TEST_F(WidgetHostTest, PostingReachesTheOwnerOrTheControlsScripts) {
  const QdWidgetHostServices *host = QdWidgetGetHostServices();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->widget_type, kQdWidgetTypeInfo);
  QdWidget *control = Make("test.root");
  QdAutoRef<QdValueRef> kid = Child("test.kid");
  Place(control->getRootWidget(), kid.get(), {0, 0, 10, 10});
  TakeLog();
  QdAutoRef<QdProperListRef> none;
  ASSERT_TRUE(QdProperListCreate(nullptr, 0, &none));
  // The message "Click" posted by the child arrives at its owner as the handler OnClick.
  EXPECT_TRUE(host->post_to_owner(kid.get(), QdSTR("Click"), none));
  EXPECT_EQ(TakeLog(), "test.root:OnClick");
  // Outside the delivery of a post there is no target.
  EXPECT_EQ(host->get_target(), nullptr);

  // A root posts to its control, whose message goes on along the message path to the card.
  EXPECT_EQ(Run(""), "");
  QdAutoRef<QdStringRef> word;
  ASSERT_TRUE(QdStringCreateWithCString("hi", &word));
  QdValueRef elements[] = {word.get()};
  QdAutoRef<QdProperListRef> arguments;
  ASSERT_TRUE(QdProperListCreate(elements, 1, &arguments));
  // The root has no owner widget, so the post leaves the tree as a message. The text left in gOut
  // shows that a script handled it and received the argument.
  EXPECT_TRUE(host->post_to_owner(control->getRootWidget(), QdSTR("log"), arguments));
  EXPECT_EQ(Global("gOut"), "logged:hi");
}

}  // namespace
