// The widget library against a host that records its calls: the two guards, child order and
// the refusal of placements that would make a cycle, centre-keeping geometry, point tests,
// touches, annotations, timers, colours, native layers, posting to the owner and popups.
#include <math.h>

#include "tests/vm/canvas/canvas_fixture.h"
#include "tests/vm/canvas/pixel_image_rep.h"
#include "tests/vm/widget/widget_fake_host.h"

namespace {

// Each test gets its own host_, registered with the library before the test body runs and removed
// after TearDown. A test therefore starts with an empty log, no current widget and no touches, and
// acts as a handler by setting host_.current.
class WidgetLibraryTest : public VmTest {
 protected:
  // The tests call the library's functions directly, so they start its module as the widget
  // host does before it makes a widget.
  static void SetUpTestSuite() {
    VmTest::SetUpTestSuite();
    ASSERT_TRUE(QdWidgetModuleEnsureStarted());
  }
  void TearDown() override {
    // The pointer is borrowed and the host still exists at this point, so it is cleared before the
    // base class tears down, and nothing there can act on a current widget.
    host_.current = nullptr;
    VmTest::TearDown();
  }
  // The message of the pending error, which is cleared; "" when nothing is pending.
  static std::string Caught() { return QdErrorIsPending() ? QdTestCaughtMessage() : ""; }

  FakeWidgetHost host_;
};

// Uses EXPECT because the ASSERT macros return without a value and so cannot be used in a function
// that returns one.
QdTestValue Rectangle(float left, float top, float width, float height) {
  QdTestValue value;
  EXPECT_TRUE(QdCanvasRectangleCreateWithGRectangle({{left, top}, {width, height}}, &value));
  return value;
}

QdTestValue Point(float x, float y) {
  QdTestValue value;
  EXPECT_TRUE(QdCanvasPointCreateWithGPoint({x, y}, &value));
  return value;
}

// Gives NAN for null or for a value that is not a number. NAN equals nothing, so a comparison in a
// test then fails instead of reading a wrong type.
double Real(QdValueRef number) {
  return number != nullptr && QdValueGetTypeCode(number) == kQdValueTypeCodeNumber
             ? QdNumberFetchAsReal(static_cast<QdNumberRef>(number))
             : NAN;
}

// Both coordinates stay NAN unless the value really is a canvas point, so a null or a foreign
// value fails the comparison that follows.
QdGPoint PointOf(QdValueRef point) {
  QdGPoint p{NAN, NAN};
  if (point != nullptr && QdValueGetTypeInfo(point) == kQdCanvasPointTypeInfo)
    QdCanvasPointGetGPoint(point, &p);
  return p;
}

// The current widget is null from the start here, so the first guard must stop each call before it
// reaches the host.
TEST_F(WidgetLibraryTest, MyOperationsOutsideAHandlerRaiseNoCurrentWidget) {
  struct Case {
    const char *name;
    void (*call)();
  };
  const Case cases[] = {
      {"rectangle", [] { QdTestValue v; QdWidgetGetMyRectangle(&v); }},
      {"bounds", [] { QdTestValue v; QdWidgetGetMyBounds(&v); }},
      {"width", [] { double w = 0; QdWidgetGetMyWidth(&w); }},
      {"font", [] { QdTestValue v; QdWidgetGetMyFont(&v); }},
      {"paint", [] { QdTestValue v; QdWidgetGetMyPaint(0, &v); }},
      {"name", [] { QdAutoRef<QdStringRef> v; QdWidgetGetMyName(&v); }},
      {"redraw", [] { QdWidgetExecRedrawAll(); }},
      {"timer", [] { QdWidgetExecScheduleTimerIn(1); }},
      {"this widget", [] { QdTestValue v; QdWidgetEvalThisWidget(&v); }},
      {"children", [] { QdAutoRef<QdProperListRef> v; QdWidgetEvalMyChildren(&v); }},
      {"mouse", [] { QdTestValue v; QdWidgetGetMousePosition(false, &v); }},
      {"touch ids", [] { QdTestValue v; QdWidgetGetTouchIDs(&v); }},
      {"button state", [] { QdWidgetGetMouseButtonState(); }},
      {"native layer", [] { void *v = nullptr; QdWidgetGetMyNativeLayer(&v); }},
      {"popup menu", [] { QdTestValue v; QdWidgetExecPopupMenuAtLocation(QdSTR("a"), nullptr, &v); }},
      {"is popup", [] { bool v = false; QdWidgetEvalIsPopup(&v); }},
  };
  // Caught also clears the error, so each case starts with nothing pending and cannot pass on the
  // error of the one before.
  for (const Case &c : cases) {
    c.call();
    EXPECT_EQ(Caught(), "No current widget.") << c.name;
  }
  // The cases above compare only the message. Calling the guard directly leaves its error pending,
  // so that its type can be checked as well.
  EXPECT_FALSE(QdWidgetRequireCurrentWidget());
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdWidgetNoCurrentWidgetErrorTypeInfo);
  // An empty log shows that none of the refused calls went on to redraw, start a timer or open a
  // menu.
  EXPECT_EQ(host_.TakeLog(), "");
}

// The guard passes a child whose owner is null or is the current widget, and answers any other
// owner with the same error as a missing current widget.
TEST_F(WidgetLibraryTest, TheChildGuardRefusesAWidgetPlacedInAnotherOne) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef other = host_.Widget("other");
  QdValueRef child = host_.Widget("child");
  FakeWidgetHost::Of(child)->frame = {1, 2, 3, 4};
  // Sets the owner without going through Place, so no child list holds the widget and no reference
  // is taken. It must be undone the same way, not with an unplace.
  FakeWidgetHost::Of(child)->owner = other;
  host_.current = root;
  QdTestValue rectangle;
  QdWidgetGetRectangleOfWidget(child, &rectangle);
  EXPECT_EQ(Caught(), "No current widget.");
  // A refused getter leaves its result untouched.
  EXPECT_EQ(rectangle.get(), nullptr);
  // Unplaced, and placed in the current widget, it passes.
  FakeWidgetHost::Of(child)->owner = nullptr;
  QdWidgetGetRectangleOfWidget(child, &rectangle);
  EXPECT_EQ(Caught(), "");
  FakeWidgetHost::Of(child)->owner = root;
  float width = 0;
  QdWidgetGetWidthOfWidget(child, &width);
  EXPECT_EQ(Caught(), "");
  // The frame is left, top, width, height, so 3 is the third number of the one set above.
  EXPECT_EQ(width, 3);
  FakeWidgetHost::Of(child)->owner = nullptr;
}

TEST_F(WidgetLibraryTest, ChildOrderFollowsThePlacement) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef a = host_.Widget("a"), b = host_.Widget("b"), c = host_.Widget("c");
  host_.current = root;
  // With no position given a widget goes on top, so a and b end up as "a,b". Placing c with true
  // puts it at the bottom, before both.
  QdWidgetExecPlaceWidget(a);
  QdWidgetExecPlaceWidget(b);
  QdWidgetExecPlaceWidgetAt(c, true);
  EXPECT_EQ(host_.Kinds(root), "c,a,b");
  // A widget placed relative to itself stays where it is. Taking it out first would leave no
  // relative to measure from.
  QdWidgetExecPlaceWidgetRelative(a, false, a);
  EXPECT_EQ(host_.Kinds(root), "c,a,b");
  // Here true means below: b leaves index 2 and goes in at index 1, where a was, which pushes a to
  // the top.
  QdWidgetExecPlaceWidgetRelative(b, true, a);
  EXPECT_EQ(host_.Kinds(root), "c,b,a");
  QdAutoRef<QdProperListRef> children;
  QdWidgetEvalMyChildren(&children);
  ASSERT_EQ(QdProperListGetLength(children), 3u);
  EXPECT_EQ(QdProperListFetchElementAtIndex(children, 0), c);
  QdWidgetExecUnplaceWidget(c);
  EXPECT_EQ(host_.Kinds(root), "b,a");
  // By now c has no owner, so it passes the child guard and the error comes from the host's own
  // search of its list.
  QdWidgetExecUnplaceWidget(c);
  EXPECT_EQ(Caught(), "Widget is not a child of this widget");
  // Each pass removes the topmost child, so the loop ends with an empty root that no longer holds
  // references to its children.
  while (!FakeWidgetHost::Of(root)->children.empty())
    QdWidgetExecUnplaceWidget(FakeWidgetHost::Of(root)->children.back());
}

// Accepting one of these placements would make a widget its own owner, directly or through a
// chain, or would put a root inside another widget. Walks up the owners, such as the point
// mapping, end only at a null owner and would never finish in a cycle.
TEST_F(WidgetLibraryTest, PlacingTheCurrentWidgetItsOwnersOrARootIsRefused) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef outer = host_.Widget("outer"), inner = host_.Widget("inner");
  QdValueRef other_root = host_.Widget("other root", true);
  // An unplaced widget passes the child guard, so each of these reaches the placement.
  host_.current = outer;
  QdWidgetExecPlaceWidget(inner);
  // Drops the entry for placing inner, so that the check for an empty log below covers the refused
  // calls alone.
  host_.TakeLog();
  struct Case {
    const char *name;
    // In the third case outer has no owner and so passes the child guard, but it owns inner; only
    // a walk up from the current widget finds the cycle.
    QdValueRef current, child;
  } const cases[] = {
      {"a root placing itself", root, root},
      {"an unplaced widget placing itself", outer, outer},
      {"a child placing its unplaced owner", inner, outer},
      {"a child placing a root", inner, other_root},
  };
  for (const Case &c : cases) {
    host_.current = c.current;
    QdWidgetExecPlaceWidget(c.child);
    EXPECT_EQ(Caught(), "Widget cannot be placed inside itself or its owners") << c.name;
  }
  // The host logs a placement that succeeds, so an empty log means that none did.
  EXPECT_EQ(host_.TakeLog(), "");
  EXPECT_EQ(host_.Kinds(outer), "inner");
  // A widget inside another than the current one meets the child guard first.
  host_.current = root;
  // Here inner belongs to outer while root is current, so the message is that of the child guard
  // and not that of the cycle check.
  QdWidgetExecPlaceWidget(inner);
  EXPECT_EQ(Caught(), "No current widget.");
  host_.current = outer;
  QdWidgetExecUnplaceWidget(inner);
}

TEST_F(WidgetLibraryTest, WidthAndHeightKeepTheCentre) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef child = host_.Widget("child");
  FakeWidgetHost::Of(child)->frame = {0, 10, 100, 40};
  host_.current = root;
  // The centre is at x 50, so a width of 50 puts the left edge at 50 - 25 = 25. The centre is at y
  // 30, so a height of 20 puts the top edge at 30 - 10 = 20.
  QdWidgetSetWidthOfWidget(50, child);
  QdWidgetSetHeightOfWidget(20, child);
  EXPECT_EQ(host_.TakeLog(), "frame child 25 10 50 40\nframe child 25 20 50 20\n");
  QdTestValue location;
  // The location is the centre, 25 + 50 / 2 and 20 + 20 / 2, not the top left corner.
  QdWidgetGetLocationOfWidget(child, &location);
  EXPECT_EQ(PointOf(location).x, 50);
  EXPECT_EQ(PointOf(location).y, 30);
  // Moves the centre and keeps the size of 50 by 20, which gives a left of -25 and a top of -10.
  QdWidgetSetLocationOfWidget(Point(0, 0), child);
  EXPECT_EQ(host_.TakeLog(), "frame child -25 -10 50 20\n");
  QdWidgetSetRectangleOfWidget(Rectangle(1, 2, 3, 4), child);
  EXPECT_EQ(host_.TakeLog(), "frame child 1 2 3 4\n");
  bool enabled = false;
  // Enabled and disabled are two views of one flag: setting disabled must turn enabled off, and
  // setting enabled must clear disabled.
  QdWidgetSetDisabledOfWidget(true, child);
  QdWidgetGetEnabledOfWidget(child, &enabled);
  EXPECT_FALSE(enabled);
  QdWidgetSetEnabledOfWidget(true, child);
  EXPECT_FALSE(FakeWidgetHost::Of(child)->disabled);
}

// The rectangle spans x from 10 up to but not including 40, and y from 20 up to but not including
// 60. Two rectangles side by side therefore never both contain a point on their shared edge.
TEST_F(WidgetLibraryTest, APointOnTheFarEdgesIsOutside) {
  struct Case {
    float x, y;
    bool within;
  } const cases[] = {{10, 20, true}, {40, 20, false}, {10, 60, false}, {39.5f, 59.5f, true},
                     {9.9f, 30, false}};
  for (const Case &c : cases) {
    // Both results start as the opposite of what is expected, so a call that writes nothing fails
    // the test.
    bool within = !c.within, outside = c.within;
    QdWidgetEvalIsPointWithinRect(Point(c.x, c.y), Rectangle(10, 20, 30, 40), &within);
    QdWidgetEvalIsPointNotWithinRect(Point(c.x, c.y), Rectangle(10, 20, 30, 40), &outside);
    EXPECT_EQ(within, c.within) << c.x << "," << c.y;
    EXPECT_EQ(outside, !c.within) << c.x << "," << c.y;
  }
}

TEST_F(WidgetLibraryTest, TouchIdsComeBackSortedAndNullWithoutTouches) {
  QdValueRef root = host_.Widget("root", true);
  FakeWidgetHost::Of(root)->frame = {100, 50, 200, 200};
  host_.current = root;
  QdTestValue ids;
  QdWidgetGetTouchIDs(&ids);
  // Without touches the answer is null and not an empty list.
  EXPECT_EQ(ids.get(), kQdNull);
  QdTestValue id;
  QdWidgetGetTouchId(&id);
  EXPECT_EQ(id.get(), kQdNull);
  // The touches are listed as 7, 2, 5 to show that the library sorts the numbers itself.
  host_.touches = {{7, 110, 60}, {2, 120, 70}, {5, 130, 80}};
  QdWidgetGetTouchIDs(&ids);
  EXPECT_EQ(QdTestReals(ids), (std::vector<double>{2, 5, 7}));
  uint32_t count = 0;
  QdWidgetGetNumberOfTouches(&count);
  EXPECT_EQ(count, 3u);
  host_.current_touch = 2;
  QdWidgetGetTouchId(&id);
  EXPECT_EQ(Real(id), 2);
  QdTestValue where;
  // Touch 2 is at 120,70 on the host and the root starts at 100,50, which leaves 20,20.
  QdWidgetGetTouchPosition(&where);
  EXPECT_EQ(PointOf(where).x, 20);
  EXPECT_EQ(PointOf(where).y, 20);
  QdWidgetGetPositionOfTouch(5, &where);
  EXPECT_EQ(PointOf(where).x, 30);
  // No touch has the number 9, so the position is null and the earlier point in where is replaced.
  QdWidgetGetPositionOfTouch(9, &where);
  EXPECT_EQ(where.get(), kQdNull);
  // A touch that ended is no longer the one being handled.
  host_.current_touch = 4;
  QdWidgetGetTouchId(&id);
  EXPECT_EQ(id.get(), kQdNull);
}

// The origins of the child and its root add up to 110,70. The mouse at 115,75 is thus at 5,5 in
// the child, and the click at 110,70 is at its corner.
TEST_F(WidgetLibraryTest, EventPositionsAreInTheCurrentWidgetsCoordinates) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef child = host_.Widget("child");
  FakeWidgetHost::Of(root)->frame = {100, 50, 200, 200};
  FakeWidgetHost::Of(child)->frame = {10, 20, 50, 50};
  // The mapping follows owner pointers only, so setting the owner is enough here and the root's
  // child list stays empty.
  FakeWidgetHost::Of(child)->owner = root;
  host_.current = child;
  host_.mouse[0] = 115;
  host_.mouse[1] = 75;
  host_.click[0] = 110;
  host_.click[1] = 70;
  host_.click_button = 3;
  host_.click_count = 2;
  QdTestValue point;
  QdWidgetGetMousePosition(false, &point);
  EXPECT_EQ(PointOf(point).x, 5);
  EXPECT_EQ(PointOf(point).y, 5);
  QdWidgetGetClickPosition(false, &point);
  EXPECT_EQ(PointOf(point).x, 0);
  uint32_t button = 0, count = 0;
  QdWidgetGetClickButton(false, &button);
  QdWidgetGetClickCount(false, &count);
  EXPECT_EQ(button, 3u);
  EXPECT_EQ(count, 2u);
  // With true the call asks for the current click instead of the last one, which raises a "not
  // implemented" error that names the phrase.
  QdWidgetGetClickButton(true, &button);
  EXPECT_EQ(Caught(), "'the current click button' is not implemented yet");
  QdWidgetGetClickCount(true, &count);
  EXPECT_EQ(Caught(), "'the current click count' is not implemented yet");
  FakeWidgetHost::Of(child)->owner = nullptr;
}

TEST_F(WidgetLibraryTest, AnnotationNamesAreCaseSensitive) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef child = host_.Widget("child");
  host_.current = root;
  // The temporary gives up its reference at the end of the statement, and the annotation lives on
  // because the host retained it.
  QdWidgetSetAnnotationOfWidget(QdTestValue(QdTestNumber(1)), QdSTR("Key"), child);
  QdWidgetSetAnnotationOfWidget(QdTestValue(QdTestNumber(2)), QdSTR("key"), child);
  QdTestValue upper, lower, absent;
  QdWidgetGetAnnotationOfWidget(QdSTR("Key"), child, &upper);
  QdWidgetGetAnnotationOfWidget(QdSTR("key"), child, &lower);
  // A third spelling finds neither entry and gives null without an error.
  QdWidgetGetAnnotationOfWidget(QdSTR("KEY"), child, &absent);
  EXPECT_EQ(Real(upper), 1);
  EXPECT_EQ(Real(lower), 2);
  EXPECT_EQ(absent.get(), kQdNull);
  // Properties are kept in a map apart from the annotations, so this goes through a different pair
  // of services.
  QdWidgetSetPropertyOfWidget(QdTestValue(QdTestNumber(7)), QdSTR("value"), child);
  QdTestValue property;
  QdWidgetGetPropertyOfWidget(QdSTR("value"), child, &property);
  EXPECT_EQ(Real(property), 7);
}

// Negative delays and NAN become 0, while 1e12 and infinity both become 2147483.647 seconds. NAN
// needs its own care, since it compares false with any bound.
TEST_F(WidgetLibraryTest, TimerDelaysAreBoundedBeforeTheyReachTheHost) {
  QdValueRef root = host_.Widget("root", true);
  host_.current = root;
  for (double seconds : {1.5, -3.0, static_cast<double>(NAN), 1e12, static_cast<double>(INFINITY)})
    QdWidgetExecScheduleTimerIn(seconds);
  QdWidgetExecCancelTimer();
  QdWidgetExecRedrawAll();
  QdWidgetExecTriggerAll();
  EXPECT_EQ(host_.TakeLog(),
            "timer root 1.500\ntimer root 0.000\ntimer root 0.000\ntimer root 2147483.647\n"
            "timer root 2147483.647\ncancel root\nredraw root\ntrigger root\n");
}

TEST_F(WidgetLibraryTest, MyPaintIsTheHostsColourOrPatternOrBlack) {
  // Declared first so that it is destroyed last, after the image and the paints that use it.
  QdTestImageScope images;
  QdValueRef root = host_.Widget("root", true);
  FakeWidgetHost::Of(root)->frame = {30, 40, 10, 10};
  host_.current = root;
  host_.paint.kind = kQdWidgetHostPaintColor;
  // Colour parts run up to 65535 on the host and up to 1 in the library, so full red reads back as
  // 1.
  host_.paint.red = 65535;
  QdTestValue paint;
  QdWidgetGetMyPaint(1, &paint);
  ASSERT_EQ(QdValueGetTypeInfo(paint), kQdCanvasSolidPaintTypeInfo);
  QdTestValue color;
  QdCanvasSolidPaintGetColor(paint, &color);
  // The starting values are the wrong answers, so a getter that writes nothing is noticed.
  float red = 0, blue = 1;
  QdCanvasColorGetRed(color, &red);
  QdCanvasColorGetBlue(color, &blue);
  EXPECT_EQ(red, 1);
  EXPECT_EQ(blue, 0);
  // Without a host paint the answer is the shared black colour, even though red is still set in
  // the host's record.
  host_.paint.kind = kQdWidgetHostPaintNone;
  QdWidgetGetMyPaint(2, &paint);
  QdCanvasSolidPaintGetColor(paint, &color);
  EXPECT_EQ(color.get(), kQdCanvasBlackColor);
  // A pattern keeps its place on the card: its origin is taken relative to the host.
  QdTestValue image;
  const uint8_t pixels[4] = {255, 0, 0, 255};
  QdAutoRef<QdDataRef> bytes;
  ASSERT_TRUE(QdDataCreateWithBytes(pixels, sizeof pixels, &bytes));
  QdCanvasImageMakeWithPixels(1, 1, bytes, &image);
  // The outcome is read from the image itself, and a failure prints the pending error.
  ASSERT_NE(image.get(), nullptr) << Caught();
  // Starts from an empty paint so that nothing of the colour case carries over.
  host_.paint = QdWidgetHostPaint{};
  host_.paint.kind = kQdWidgetHostPaintPattern;
  // The host only borrows the image, which the local variable keeps alive until the end of the
  // test.
  host_.paint.image = image;
  // An identity transform adds no movement of its own, so the translation checked below comes from
  // the origin alone: 35 - 30 = 5 and 38 - 40 = -2.
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, host_.paint.transform);
  host_.paint.origin_x = 35;
  host_.paint.origin_y = 38;
  QdWidgetGetMyPaint(0, &paint);
  ASSERT_EQ(QdValueGetTypeInfo(paint), kQdCanvasPatternTypeInfo);
  QdTestValue transform;
  QdCanvasPatternGetTransform(paint, &transform);
  QdAutoRef<QdProperListRef> translation;
  QdCanvasTransformGetTranslationAsList(transform, &translation);
  EXPECT_EQ(QdTestReals(translation), (std::vector<double>{5, -2}));
  // Slot numbers reach the host unchanged and in call order.
  EXPECT_EQ(host_.TakeLog(), "paint slot 1\npaint slot 2\npaint slot 0\n");
}

TEST_F(WidgetLibraryTest, OnlyARegisteredViewBecomesANativeLayer) {
  QdValueRef root = host_.Widget("root", true);
  host_.current = root;
  int registered = 0, stray = 0;
  host_.native_view = &registered;
  QdWidgetSetMyNativeLayer(&stray);
  EXPECT_EQ(Caught(), "not a native layer");
  QdWidgetSetMyNativeLayer(&registered);
  // Null removes the layer and is accepted although it is not the registered view, so it must not
  // be put through that check.
  QdWidgetSetMyNativeLayer(nullptr);
  EXPECT_EQ(host_.TakeLog(), "layer root view\nlayer root none\n");
  void *layer = nullptr;
  // The fake answers with native_view, whatever was set before, so this checks that the getter
  // passes the host's pointer on.
  QdWidgetGetMyNativeLayer(&layer);
  EXPECT_EQ(layer, &registered);
  bool can_render = true;
  QdWidgetGetMyNativeLayerCanRenderToContext(&can_render);
  EXPECT_FALSE(can_render);
}

// The message goes to the owner of the current widget, with "On" put before its name: "Changed"
// from child becomes "OnChanged" in root, with two arguments.
TEST_F(WidgetLibraryTest, PostingRunsTheOwnersHandlerWithThePosterAsTarget) {
  QdValueRef root = host_.Widget("root", true);
  QdValueRef child = host_.Widget("child");
  host_.current = root;
  QdWidgetExecPlaceWidget(child);
  host_.current = child;
  host_.TakeLog();
  EXPECT_TRUE(QdWidgetCurrentIsChild());
  EXPECT_TRUE(QdWidgetPostToOwner(QdSTR("Changed"), QdTestNumbers({1, 2})));
  EXPECT_EQ(host_.TakeLog(), "dispatch root OnChanged 2 target child\n");
  // The target is child only while the dispatch runs; afterwards the library puts back the
  // previous one, which was null.
  EXPECT_EQ(host_.target, nullptr);
  host_.current = root;
  EXPECT_FALSE(QdWidgetCurrentIsChild());
  // The root has to be current again, because unplacing works on the children of the current
  // widget.
  QdWidgetExecUnplaceWidget(child);
}

// The new widget is not in the host's own list, so the local value holds its reference and
// releases it at the end of the test.
TEST_F(WidgetLibraryTest, ANewWidgetStartsUnplacedAndAnUnknownKindFails) {
  QdTestValue widget;
  QdWidgetEvalANewWidget(QdSTR("com.example.knob"), &widget);
  ASSERT_NE(widget.get(), nullptr);
  EXPECT_EQ(FakeWidgetHost::Of(widget)->owner, nullptr);
  QdTestValue missing;
  // The fake host refuses this kind, and the result must stay null next to the pending error.
  QdWidgetEvalANewWidget(QdSTR("missing"), &missing);
  EXPECT_EQ(Caught(), "unknown module 'missing'");
  EXPECT_EQ(missing.get(), nullptr);
}

TEST_F(WidgetLibraryTest, PopupsMapTheLocationAndHandBackTheResult) {
  QdValueRef root = host_.Widget("root", true);
  FakeWidgetHost::Of(root)->frame = {100, 50, 200, 200};
  host_.current = root;
  QdTestValue result;
  // The point 10,20 in a root at 100,50 becomes 110,70 on the host. The last number in the log is
  // the count of properties, none here.
  QdWidgetExecPopupAtLocation(QdSTR("com.example.list"), Point(10, 20), &result);
  EXPECT_EQ(result.get(), nullptr);
  // The host takes over this reference and hands out a further one for each popup.
  host_.popup_result = QdTestNumber(42);
  // Coordinates far out of range are limited to the signed 16-bit range, 32767 and -32768.
  QdWidgetExecPopupAtLocation(QdSTR("com.example.list"), Point(1e9f, -1e9f), &result);
  EXPECT_EQ(Real(result), 42);
  EXPECT_EQ(host_.TakeLog(), "popup com.example.list 110 70 0\npopup com.example.list 32767 -32768 0\n");
  // A menu: a pick is its text, clicking away gives nothing.
  QdTestValue pick;
  host_.menu_pick = "Two";
  // The point 5,5 is mapped to 105,55 and logged after a 1, which says that a location was given.
  QdWidgetExecPopupMenuAtLocation(QdSTR("One\nTwo"), Point(5, 5), &pick);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(pick.get())), "Two");
  host_.menu_pick.clear();
  // Without a location the host gets a 0 flag and zero coordinates, and the root's origin is not
  // added. The earlier pick must be replaced by null.
  QdWidgetExecPopupMenuAtLocation(QdSTR("One\nTwo"), nullptr, &pick);
  EXPECT_EQ(pick.get(), nullptr);
  EXPECT_EQ(host_.TakeLog(), "menu 1 105 55\nmenu 0 0 0\n");
}

TEST_F(WidgetLibraryTest, OnlyThePoppedUpWidgetClosesThePopup) {
  QdValueRef shown = host_.Widget("shown", true);
  QdValueRef other = host_.Widget("other", true);
  host_.popup_widget = shown;
  host_.current = other;
  bool is_popup = true;
  QdWidgetEvalIsPopup(&is_popup);
  EXPECT_FALSE(is_popup);
  // A widget that is not the popup may ask for this, but the request never reaches the host.
  QdWidgetExecClosePopupWithResult(QdTestNumbers({1}));
  EXPECT_EQ(host_.TakeLog(), "");
  host_.current = shown;
  QdWidgetEvalIsPopup(&is_popup);
  EXPECT_TRUE(is_popup);
  QdWidgetExecClosePopupWithResult(QdSTR("picked"));
  // Closing without a result passes null, which the log shows as "<null>" where a text appears in
  // quotes.
  QdWidgetExecClosePopup();
  EXPECT_EQ(host_.TakeLog(), "close shown \"picked\"\nclose shown <null>\n");
}

// Null, empty text and an empty list all mean "no preference" and give the defaults of 64 by 48.
// Anything else must be two numbers, in a list or in an array with the keys 1 and 2, and must lie
// within bounds.
TEST_F(WidgetLibraryTest, PreferredSizesAreTwoBoundedNumbers) {
  struct Case {
    const char *name;
    QdValueRef value;
    bool accepted;
    uint32_t width, height;
  };
  // The constant is retained first because the local value releases a reference when it goes out
  // of scope.
  QdTestValue empty_list = QdTestValue(QdValueRetain(kQdEmptyProperList));
  QdTestValue pair = QdTestValue(QdTestNumbers({200, 100}).take());
  // Fractions are cut off, not rounded: 20.7 gives 20, where rounding would give 21.
  QdTestValue fraction = QdTestValue(QdTestNumbers({20.7, 10}).take());
  QdTestValue three = QdTestValue(QdTestNumbers({1, 2, 3}).take());
  QdTestValue negative = QdTestValue(QdTestNumbers({-1, 10}).take());
  QdTestValue infinite = QdTestValue(QdTestNumbers({10, INFINITY}).take());
  QdTestValue huge = QdTestValue(QdTestNumbers({40000, 10}).take());
  // Texts that look like numbers are refused, not converted.
  QdTestValue text = QdTestValue(QdTestListOf({QdSTR("10"), QdSTR("10")}).take());
  QdAutoRef<QdArrayRef> sequence, keyed;
  ASSERT_TRUE(QdArrayCreateMutable(&sequence));
  ASSERT_TRUE(QdArrayStoreValueAtIndex(sequence, 1, QdAutoRef<QdValueRef>(QdTestNumber(30))));
  ASSERT_TRUE(QdArrayStoreValueAtIndex(sequence, 2, QdAutoRef<QdValueRef>(QdTestNumber(40))));
  // This array also has two entries, but the second is under "x" and not under 2, so a check of
  // the count alone would let it through.
  ASSERT_TRUE(QdArrayCreateMutable(&keyed));
  ASSERT_TRUE(QdArrayStoreValueAtIndex(keyed, 1, QdAutoRef<QdValueRef>(QdTestNumber(30))));
  ASSERT_TRUE(QdArrayStoreValue(keyed, false, QdNAME("x"), QdAutoRef<QdValueRef>(QdTestNumber(40))));
  const Case cases[] = {
      {"null", kQdNull, true, 64, 48},
      {"empty text", kQdEmptyString, true, 64, 48},
      {"empty list", empty_list, true, 64, 48},
      {"pair", pair, true, 200, 100},
      {"fraction", fraction, true, 20, 10},
      {"array sequence", sequence, true, 30, 40},
      {"three", three, false, 0, 0},
      {"negative", negative, false, 0, 0},
      {"infinite", infinite, false, 0, 0},
      {"huge", huge, false, 0, 0},
      {"strings", text, false, 0, 0},
      {"keyed array", keyed, false, 0, 0},
      {"a number", QdAutoRef<QdValueRef>(QdTestNumber(5)), false, 0, 0},
  };
  for (const Case &c : cases) {
    uint32_t width = 0, height = 0;
    const bool accepted = QdWidgetPopupReadPreferredSize(c.value, 64, 48, &width, &height);
    EXPECT_EQ(accepted, c.accepted) << c.name;
    if (accepted) {
      EXPECT_EQ(width, c.width) << c.name;
      EXPECT_EQ(height, c.height) << c.name;
      continue;
    }
    // Only refused cases get here. Catching the error also clears it for the next case.
    QdAutoRef<QdErrorRef> error;
    ASSERT_TRUE(QdErrorCatch(&error)) << c.name;
    EXPECT_EQ(QdValueGetTypeInfo(error), kQdWidgetSizeFormatErrorTypeInfo) << c.name;
    EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "Size must be a list of two numbers");
  }
}

TEST_F(WidgetLibraryTest, WithoutAHostEveryOperationAnswersNoCurrentWidget) {
  QdValueRef root = host_.Widget("root", true);
  host_.current = root;
  // A current widget is still set, but the library has no table left through which to ask for it,
  // so the usual error covers this case too.
  QdWidgetSetHostServices(nullptr);
  QdWidgetExecRedrawAll();
  EXPECT_EQ(Caught(), "No current widget.");
  QdTestValue widget;
  // Making a widget needs no current widget when a host is present, yet without one it fails with
  // the same message.
  QdWidgetEvalANewWidget(QdSTR("com.example.knob"), &widget);
  EXPECT_EQ(Caught(), "No current widget.");
  bool edit = true;
  // The variable starts as true, so the check shows that the library writes false when there is no
  // host.
  QdWidgetEvalInEditMode(&edit);
  EXPECT_FALSE(edit);
}

}  // namespace
