// The widget library on the engine's own widget host: a widget module loaded as scripts load
// it, a widget control created by the create command, and module properties whose getters ask
// the library about the widget they run in (geometry about the centre, child order, touches,
// annotations, the refusal of a placement inside itself, what it learns of its control and
// stack, keyed properties); an OnPaint drawing into its host.
#include "engine/controls/controls.h"
#include "tests/engine/extensions/extension_fixture.h"

namespace {

// Assembles the module text below, loads it into the scripting engine and drives it mostly by
// script. Reading a property of the Dial control enters the getter the module names for it, which
// invokes foreign handlers of the widget and canvas libraries for the widget it runs in, and
// returns a value or a list that the script puts into gOut for comparison. The fixture loads the
// module and creates the control anew before each test. Some tests also call library or manager
// functions directly and then look at the root widget, the pixels or a script global.
const char kModule[] = R"(module widget.host kind 3
dependency __builtin__
dependency com.zortavel.foreign
dependency com.zortavel.canvas
dependency com.zortavel.widget
dependency com.zortavel.engine
value kind "widget.host"
value arrive "arrive"
value one 1
value two 2
value three 3
value zero 0
value yes true
value upper "Key"
value lower "key"
import post from com.zortavel.engine handler QdEngineExecPost
import thiscanvas from com.zortavel.canvas foreign-handler QdCanvasThisCanvas
import rgba from com.zortavel.canvas foreign-handler QdCanvasColorMakeRGBA
import solid from com.zortavel.canvas foreign-handler QdCanvasSolidPaintMakeWithColor
import setpaint from com.zortavel.canvas foreign-handler QdCanvasSetPaint
import rectpath from com.zortavel.canvas foreign-handler QdCanvasPathMakeWithRectangle
import fill from com.zortavel.canvas foreign-handler QdCanvasFillPath
import ltrb from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithLTRB
import left from com.zortavel.canvas foreign-handler QdCanvasRectangleGetLeft
import top from com.zortavel.canvas foreign-handler QdCanvasRectangleGetTop
import bounds from com.zortavel.widget foreign-handler QdWidgetGetMyBounds
import mywidth from com.zortavel.widget foreign-handler QdWidgetGetMyWidth
import thiswidget from com.zortavel.widget foreign-handler QdWidgetEvalThisWidget
import newwidget from com.zortavel.widget foreign-handler QdWidgetEvalANewWidget
import place from com.zortavel.widget foreign-handler QdWidgetExecPlaceWidget
import placeat from com.zortavel.widget foreign-handler QdWidgetExecPlaceWidgetAt
import placerel from com.zortavel.widget foreign-handler QdWidgetExecPlaceWidgetRelative
import children from com.zortavel.widget foreign-handler QdWidgetEvalMyChildren
import setrect from com.zortavel.widget foreign-handler QdWidgetSetRectangleOfWidget
import getrect from com.zortavel.widget foreign-handler QdWidgetGetRectangleOfWidget
import setwidth from com.zortavel.widget foreign-handler QdWidgetSetWidthOfWidget
import setheight from com.zortavel.widget foreign-handler QdWidgetSetHeightOfWidget
import touchids from com.zortavel.widget foreign-handler QdWidgetGetTouchIDs
import setnote from com.zortavel.widget foreign-handler QdWidgetSetAnnotationOfWidget
import getnote from com.zortavel.widget foreign-handler QdWidgetGetAnnotationOfWidget
import myname from com.zortavel.widget foreign-handler QdWidgetGetMyName
import myfont from com.zortavel.widget foreign-handler QdWidgetGetMyFont
import mypaint from com.zortavel.widget foreign-handler QdWidgetGetMyPaint
import myscale from com.zortavel.widget foreign-handler QdWidgetGetMyPixelScale
import editing from com.zortavel.widget foreign-handler QdWidgetEvalInEditMode
import mouse from com.zortavel.widget foreign-handler QdWidgetGetMousePosition
import myobject from com.zortavel.widget foreign-handler QdWidgetGetMyScriptObject
import fontsize from com.zortavel.canvas foreign-handler QdCanvasFontGetSize
import paintcolor from com.zortavel.canvas foreign-handler QdCanvasSolidPaintGetColor
import red from com.zortavel.canvas foreign-handler QdCanvasColorGetRed
import pointx from com.zortavel.canvas foreign-handler QdCanvasPointGetX
import pointy from com.zortavel.canvas foreign-handler QdCanvasPointGetY
import Widget from com.zortavel.widget type Widget
import list from __builtin__ type list
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type list.t defined list
type widget.t defined Widget
type get.type handler () returns oany.t
handler OnPaint get.type
  local canvas as oany.t
  local color as oany.t
  local paint as oany.t
  local rect as oany.t
  local path as oany.t
  local r as oany.t
  local z as oany.t
  local ignored as oany.t
  assign-constant r one
  assign-constant z zero
  invoke thiscanvas ignored canvas
  invoke rgba ignored r z z r color
  invoke solid ignored color paint
  invoke setpaint ignored paint canvas
  invoke bounds ignored rect
  invoke rectpath ignored rect path
  invoke fill ignored path canvas
  return z
end
handler OnGeometryChanged get.type
  local text as oany.t
  local ignored as oany.t
  assign-constant text arrive
  invoke post ignored text
  return
end
handler getWidth get.type
  local w as oany.t
  local ignored as oany.t
  invoke mywidth ignored w
  return w
end
handler getOrder get.type
  local a as widget.t
  local b as widget.t
  local c as widget.t
  local name as oany.t
  local bottom as oany.t
  local z as oany.t
  local n as oany.t
  local rect as oany.t
  local ignored as oany.t
  assign-constant name kind
  assign-constant bottom yes
  assign-constant z zero
  invoke newwidget ignored name a
  invoke newwidget ignored name b
  invoke newwidget ignored name c
  assign-constant n one
  invoke ltrb ignored z z n n rect
  invoke setrect ignored rect a
  assign-constant n two
  invoke ltrb ignored z z n n rect
  invoke setrect ignored rect b
  assign-constant n three
  invoke ltrb ignored z z n n rect
  invoke setrect ignored rect c
  invoke place ignored a
  invoke place ignored b
  invoke placeat ignored c bottom
  invoke placerel ignored a bottom a
  return z
end
handler getCentre get.type
  local child as widget.t
  local name as oany.t
  local rect as oany.t
  local l as oany.t
  local t as oany.t
  local z as oany.t
  local ten as oany.t
  local w as oany.t
  local h as oany.t
  local result as oany.t
  local ignored as oany.t
  assign-constant name kind
  assign-constant z zero
  invoke newwidget ignored name child
  invoke place ignored child
  invoke mywidth ignored w
  invoke ltrb ignored z z w w rect
  invoke setrect ignored rect child
  invoke setwidth ignored z child
  invoke setheight ignored z child
  invoke getrect ignored child rect
  invoke left ignored rect l
  invoke top ignored rect t
  assign-list result l t
  return result
end
handler getTouches get.type
  local ids as oany.t
  local ignored as oany.t
  invoke touchids ignored ids
  return ids
end
handler getNotes get.type
  local me as widget.t
  local a as oany.t
  local b as oany.t
  local k1 as oany.t
  local k2 as oany.t
  local r as oany.t
  local z as oany.t
  local result as oany.t
  local ignored as oany.t
  assign-constant k1 upper
  assign-constant k2 lower
  assign-constant r one
  assign-constant z zero
  invoke thiswidget ignored me
  invoke setnote ignored r k1 me
  invoke setnote ignored z k2 me
  invoke getnote ignored k1 me a
  invoke getnote ignored k2 me b
  assign-list result a b
  return result
end
handler getItself get.type
  local me as widget.t
  local ignored as oany.t
  invoke thiswidget ignored me
  invoke place ignored me
  return me
end
handler getFacts get.type
  local name as oany.t
  local font as oany.t
  local size as oany.t
  local z as oany.t
  local paint as oany.t
  local color as oany.t
  local r as oany.t
  local scale as oany.t
  local edit as oany.t
  local live as oany.t
  local at as oany.t
  local x as oany.t
  local y as oany.t
  local object as oany.t
  local result as oany.t
  local ignored as oany.t
  invoke myname ignored name
  invoke myfont ignored font
  invoke fontsize ignored font size
  assign-constant z zero
  invoke mypaint ignored z paint
  invoke paintcolor ignored paint color
  invoke red ignored color r
  invoke myscale ignored scale
  invoke editing ignored edit
  assign-constant live yes
  invoke mouse ignored live at
  invoke pointx ignored at x
  invoke pointy ignored at y
  invoke myobject ignored object
  assign-list result name size r scale edit x y
  return result
end
type getel.type handler (in pKey as oany.t) returns oany.t
type setel.type handler (in pKey as oany.t, in pValue as oany.t) returns oany.t
handler GetBagOfElement getel.type
  local me as widget.t
  local value as oany.t
  local ignored as oany.t
  invoke thiswidget ignored me
  invoke getnote ignored pKey me value
  return value
end
handler SetBagOfElement setel.type
  local me as widget.t
  local ignored as oany.t
  invoke thiswidget ignored me
  invoke setnote ignored pValue pKey me
  return
end
property facts getFacts none
property width getWidth none
property order getOrder none
property centre getCentre none
property touches getTouches none
property notes getNotes none
property itself getItself none
export OnPaint
export OnGeometryChanged
export getWidth
export getOrder
export getCentre
export getTouches
export getNotes
export getItself
export getFacts
export GetBagOfElement
export SetBagOfElement
export facts
export width
export order
export centre
export touches
export notes
export itself
)";

// Gives each test one widget control named Dial, made from kModule. Many expected numbers below
// derive from its rectangle, so changing that means reworking the width, centre, mouse and pixel
// checks.
class WidgetRealHostTest : public ExtensionFixture {
 protected:
  // Runs once for the suite, while SetUp runs for each test. This static function hides the base
  // version, so it has to call it itself, or whatever the extension fixture prepares for a suite
  // would be missing.
  static void SetUpTestSuite() {
    ExtensionFixture::SetUpTestSuite();
    QdControlsLibraryInitialize();
    QdExtensionInstallWidgetServices();
  }
  // A failed ASSERT returns from SetUp at once and googletest then skips the test body, so no test
  // goes on without the module loaded.
  void SetUp() override {
    ExtensionFixture::SetUp();
    ASSERT_EQ(Load(Assemble(kModule)), "");
    // The rectangle reads left, top, right, bottom: the widget is 50 - 10 = 40 wide and 40 - 10 =
    // 30 high, and its own origin lies at (10, 10) of the stack.
    Run("create widget \"Dial\" as \"widget.host\"\nset the rect of widget \"Dial\" to 10,10,50,40");
  }
  // Finds the control by its chunk type, not its name, and returns the first match. That is enough
  // while SetUp creates a single widget control; a second one could be returned instead. Null
  // means the stack has none.
  QdWidget *Dial() {
    for (QdObject *control : QdListRange<QdObject>(stack_->controls))
      if (control->getChunkType() == kQdChunkTypeWidget) return static_cast<QdWidget *>(control);
    return nullptr;
  }
};

TEST_F(WidgetRealHostTest, TheLibraryAnswersForTheWidgetItRunsIn) {
  // The getter passes no widget to the library: mywidth answers for the widget whose handler is
  // running.
  EXPECT_EQ(Run("put the width of widget \"Dial\" into gOut"), "40");
  // c (3 wide) placed at the bottom goes first; a (1 wide) placed relative to itself stays.
  EXPECT_EQ(Run("put the order of widget \"Dial\" into gOut"), "0");
  // The children that getOrder placed stay in the root widget after the getter returns, so they
  // can be read from outside. This has to come before the centre property is read, because its
  // getter places one more child.
  QdAutoRef<QdProperListRef> children;
  ASSERT_TRUE(QdWidgetCopyChildren(Dial()->getRootWidget(), &children));
  std::string widths;
  for (uint32_t i = 0; i < QdProperListGetLength(children); i++)
    widths += std::to_string(int(QdWidgetGetFrame(QdProperListFetchElementAtIndex(children, i)).width));
  // The frames are 1, 2 and 3 wide for a, b and c, so the widths spell the child order from the
  // bottom up. Placing a, then b, gives 12; c at the bottom makes it 312. Had c gone on top, the
  // result would be 123.
  EXPECT_EQ(widths, "312");
  // A 40 x 40 child narrowed and flattened to nothing about its centre.
  EXPECT_EQ(Run("put the centre of widget \"Dial\" into tC\nput tC[1] & \",\" & tC[2] into gOut"),
            "20,20");
  // With no touch in progress the list of touch ids is empty, and the script turns that into a
  // word that can be told apart from other output.
  EXPECT_EQ(Run("put the touches of widget \"Dial\" into gOut\n"
                "if gOut is empty then put \"none\" into gOut"),
            "none");
  // The getter stores 1 under "Key" and then 0 under "key". Reading back 1 and 0 shows that
  // annotation keys keep their case; with folded keys the second write would replace the first and
  // both would read 0.
  EXPECT_EQ(Run("put the notes of widget \"Dial\" into tN\nput tN[1] & \",\" & tN[2] into gOut"),
            "1,0");
  // The getter tries to place its own widget inside itself. Only the presence of an error is
  // checked here, not its wording.
  EXPECT_NE(Run("get the itself of widget \"Dial\"").find("error"), std::string::npos);
}

// What the widget learns of its control comes from the control and its stack: the name, the
// effective text size, the foreground colour, the stack's scale, the tool and the live mouse in
// the widget's own coordinates.
TEST_F(WidgetRealHostTest, TheWidgetSeesItsControlAndStack) {
  // Both values are set on the control by script, and the getter sees them through the library's
  // font and paint: size 17, and a red component of 1 for 255.
  Run("set the textSize of widget \"Dial\" to 17\nset the foreColor of widget \"Dial\" to 255,0,0");
  stack_->scaleFactor = 2;
  // The mouse is given in stack coordinates. Less the widget's origin it is 30 - 10 = 20 and 25 -
  // 10 = 15; the scale of 2 does not enter into it.
  gMouseX = 30;
  gMouseY = 25;
  // The list holds name, text size, red, scale, edit mode, x and y. The loop adds a comma after
  // each of the seven, hence the one at the end.
  EXPECT_EQ(Run("put the facts of widget \"Dial\" into tF\n"
                "repeat with i = 1 to 7\n  put tF[i] & \",\" after gOut\nend repeat"),
            "Dial,17,1,2,false,20,15,");
  // The mouse position is global and outlives the test, so it is put back for the tests that
  // follow.
  stack_->scaleFactor = 1;
  gMouseX = gMouseY = 0;
}

// A keyed read or write of a widget property goes to the module's element handlers with the
// key; a control's ordinary custom property sets still answer where the module has none.
TEST_F(WidgetRealHostTest, KeyedPropertiesReachTheElementHandlers) {
  // Bag is served by SetBagOfElement and GetBagOfElement, which keep each value as an annotation
  // under the given key. "Lid" and "lid" stay apart; if case were lost on the way, both reads
  // would give 8.
  EXPECT_EQ(Run("set the Bag[\"Lid\"] of widget \"Dial\" to 7\n"
                "set the Bag[\"lid\"] of widget \"Dial\" to 8\n"
                "put the Bag[\"Lid\"] of widget \"Dial\" & \",\" & "
                "the Bag[\"lid\"] of widget \"Dial\" into gOut"),
            "7,8");
  QdAutoRef<QdValueRef> note;
  // Reading the annotation straight from the root widget shows that the write went through the
  // module's handler and did not end in a custom property set of the control, which a script read
  // alone could not tell.
  ASSERT_TRUE(QdWidgetGetAnnotation(Dial()->getRootWidget(), QdNAME("Lid"), &note));
  // The quotes in the description show that the script's 7 was stored as a string.
  EXPECT_EQ(QdTestDescription(note), "\"7\"");
  // The module has no element handlers for box, so both the write and the read fall to the
  // control's custom property set.
  EXPECT_EQ(Run("set the box[\"lid\"] of widget \"Dial\" to 3\n"
                "put the box[\"lid\"] of widget \"Dial\" into gOut"),
            "3");
}

// Headless there is no native view to show: the control has no layer, its stack's window no
// layer container, the screen no display; a pointer the engine did not make is refused.
TEST_F(WidgetRealHostTest, HeadlessTheNativeLayerEntriesAnswerNothing) {
  // These entries are called from C++ and not from a running handler, so the test names the
  // current widget itself and keeps the old one to put back.
  QdValueRef saved = gCurrentWidget;
  gCurrentWidget = Dial()->getRootWidget();
  // The address of a local serves as a pointer that is valid but is no native layer.
  int stranger = 0;
  QdWidgetSetMyNativeLayer(&stranger);
  EXPECT_EQ(QdTestCaughtMessage(), "not a native layer");
  // Each output starts as the opposite of the expected answer. An entry that returned without
  // writing would leave &stranger or true behind and fail the checks below.
  void *layer = &stranger, *view = &stranger, *display = &stranger;
  bool can_render = true;
  QdWidgetGetMyNativeLayer(&layer);
  QdWidgetGetMyNativeLayerCanRenderToContext(&can_render);
  QdWidgetGetMyStackNativeView(&view);
  QdWidgetGetMyStackNativeDisplay(&display);
  // Put back before the checks, so the global does not go on pointing at this test's widget.
  gCurrentWidget = saved;
  EXPECT_EQ(layer, nullptr);
  EXPECT_FALSE(can_render);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(display, nullptr);
  // The refusal above raised an error on purpose. None may be left over from it, nor may the four
  // queries have raised one: having no native layer is an answer, not a failure.
  EXPECT_FALSE(QdErrorIsPending());
}

// Untargeted posts of widget code go to the control that hosts the widget.
TEST_F(WidgetRealHostTest, APostFromAWidgetReachesItsControl) {
  QdWidget *dial = Dial();
  ASSERT_NE(dial, nullptr);
  // The handler sits in the control's own script, so the global can only become "control" if the
  // message arrives there.
  dial->setScriptRef(Utf8("on arrive\n  global gArrived\n  put \"control\" into gArrived\nend arrive\n"));
  // Cleared first, so a value left by earlier script cannot pass for the result.
  Run("global gArrived\nput empty into gArrived");
  // Leads to the module's OnGeometryChanged, which posts "arrive" without naming a target.
  gWidgetEventManager->geometryChanged(dial);
  // A posted message is queued, not sent at once; the wait lets the engine deliver it before the
  // global is read.
  gScreen->wait(0, true, true);
  EXPECT_EQ(Global("gArrived"), "control");
}

TEST_F(WidgetRealHostTest, AnOnPaintDrawsIntoItsHost) {
  QdWidget *dial = Dial();
  ASSERT_NE(dial, nullptr);
  ASSERT_NE(dial->getRootWidget(), nullptr);
  // One 32-bit value per pixel, all zero, so anything painted shows. The context draws into this
  // memory, and the vector has to outlive it.
  std::vector<uint32_t> pixels(64 * 64, 0);
  QdGContextRef context = nullptr;
  ASSERT_TRUE(QdGContextCreateWithPixels(64, 64, 64 * 4, pixels.data(), true, &context));
  // OnPaint fills the widget's own bounds with opaque red and knows nothing of the control's
  // position; the offset of (10, 10) comes from painting through the root widget.
  EXPECT_TRUE(QdWidgetPaint(dial->getRootWidget(), context)) << QdTestCaughtMessage();
  QdGContextRelease(context);
  // Red inside the control's rectangle (10, 10) - (50, 40), nothing outside it.
  EXPECT_EQ(pixels[20 * 64 + 20] & 0xFFFFFF, 0xFF0000u);
  // Pixels are indexed as row * 64 + column. This is column 49, row 39, the last one inside, since
  // the right and bottom edges at 50 and 40 are exclusive.
  EXPECT_EQ(pixels[39 * 64 + 49] & 0xFFFFFF, 0xFF0000u);
  // Compared without the mask, so the top byte has to be untouched as well.
  EXPECT_EQ(pixels[5 * 64 + 5], 0u);
  // Column 20 lies within the widget's width, but row 45 is below its bottom edge.
  EXPECT_EQ(pixels[45 * 64 + 20], 0u);
}

}  // namespace
