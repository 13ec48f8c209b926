// The widget module through the machine: its handlers bind to the program's functions of their
// names, and a module assembled with the builder calls them as compiled widget code does, with
// the current widget of a recording host, and without one.
#include "tests/vm/canvas/canvas_fixture.h"
#include "tests/vm/widget/widget_fake_host.h"

namespace {

const char kModule[] = R"(module widget.test
dependency __builtin__
dependency com.zortavel.widget
value yes true
import mywidth from com.zortavel.widget foreign-handler QdWidgetGetMyWidth
import newwidget from com.zortavel.widget foreign-handler QdWidgetEvalANewWidget
import place from com.zortavel.widget foreign-handler QdWidgetExecPlaceWidgetAt
import setwidth from com.zortavel.widget foreign-handler QdWidgetSetWidthOfWidget
import rectof from com.zortavel.widget foreign-handler QdWidgetGetRectangleOfWidget
import Widget from com.zortavel.widget type Widget
type any.t foreign "0"
type oany.t optional any.t
type widget.t defined Widget
type width.type handler () returns oany.t
type child.type handler (in pKind as oany.t, in pWidth as oany.t) returns oany.t
handler width width.type
  local w as oany.t
  local ignored as oany.t
  invoke mywidth ignored w
  return w
end
handler child child.type
  local made as widget.t
  local rect as oany.t
  local bottom as oany.t
  local ignored as oany.t
  invoke newwidget ignored pKind made
  assign-constant bottom yes
  invoke place ignored made bottom
  invoke setwidth ignored pWidth made
  invoke rectof ignored made rect
  return rect
end
export width
export child
)";

class WidgetModuleTest : public VmRunTest {
 protected:
  void TearDown() override {
    host_.current = nullptr;
    VmRunTest::TearDown();
  }
  FakeWidgetHost host_;
};

TEST_F(WidgetModuleTest, EveryHandlerBindsToItsNamesake) {
  EXPECT_EQ(QdTestBindEveryForeignHandler("com.zortavel.widget"), 71u);
  QdScriptModule *module = nullptr;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("com.zortavel.widget"), &module));
  // A phrase with a getter and a setter lists both.
  QdAutoRef<QdProperListRef> methods;
  ASSERT_TRUE(QdScriptQuerySyntaxOfModule(module, QdNAME("WidgetWidthProperty"), &methods));
  ASSERT_EQ(QdProperListGetLength(methods), 2u);
  auto setter = static_cast<QdProperListRef>(QdProperListFetchElementAtIndex(methods, 1));
  EXPECT_EQ(QdTestText(QdNameGetString(
                static_cast<QdNameRef>(QdProperListFetchElementAtIndex(setter, 0)))),
            "QdWidgetSetWidthOfWidget");
}

TEST_F(WidgetModuleTest, WidgetCodeReachesTheHostThroughTheMachine) {
  Load(kModule);
  QdValueRef root = host_.Widget("root", true);
  FakeWidgetHost::Of(root)->frame = {0, 0, 120, 30};
  EXPECT_FALSE(Call("width"));
  EXPECT_EQ(QdTestCaughtMessage(), "No current widget.");
  host_.current = root;
  ASSERT_TRUE(Call("width")) << QdTestCaughtMessage();
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(result_.get())), 120);
  // A child made, placed at the bottom and narrowed about its centre.
  ASSERT_TRUE(Call("child", {QdValueRetain(QdSTR("com.example.knob")), QdTestNumber(40)}))
      << QdTestCaughtMessage();
  EXPECT_EQ(QdTestDescription(result_), "<rectangle (-20, 0) - (20, 0)>");
  EXPECT_EQ(host_.Kinds(root), "com.example.knob");
  EXPECT_EQ(host_.TakeLog(), "place com.example.knob\nframe com.example.knob -20 0 40 0\n");
}

}  // namespace
