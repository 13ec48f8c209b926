// Widget popups on the engine's host: a widget whose handler pops up another widget waits
// until the popped-up one closes itself, from its timer, and gets exactly the value it closed
// with; the popup opens at the size its widget prefers; a malformed preferred size shows
// nothing and leaves no popup behind; a script setting the opener's rectangle runs its
// geometry handler.
#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "tests/engine/extensions/extension_fixture.h"

namespace {

// The widget that opens popups: on a geometry change it pops up the kind named by its "kind"
// annotation and keeps what came back in its "result" annotation.
const char kOpener[] = R"(module widget.opener kind 3
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.widget
value kindKey "kind"
value resultKey "result"
import thiswidget from com.zortavel.widget foreign-handler QdWidgetEvalThisWidget
import getnote from com.zortavel.widget foreign-handler QdWidgetGetAnnotationOfWidget
import setnote from com.zortavel.widget foreign-handler QdWidgetSetAnnotationOfWidget
import popup from com.zortavel.widget foreign-handler QdWidgetExecPopupAtLocation
import point from com.zortavel.canvas foreign-handler QdCanvasPointMake
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type run.type handler () returns oany.t
value five 5
handler OnGeometryChanged run.type
  local me as oany.t
  local key as oany.t
  local kind as oany.t
  local at as oany.t
  local n as oany.t
  local result as oany.t
  local ignored as oany.t
  invoke thiswidget ignored me
  assign-constant key kindKey
  invoke getnote ignored key me kind
  assign-constant n five
  invoke point ignored n n at
  invoke popup ignored kind at result
  assign-constant key resultKey
  invoke setnote ignored result key me
  return
end
export OnGeometryChanged
)";

// What every popped-up widget here does when it opens: ask for its timer at once, so that it
// acts from inside the popup's wait. Modules that use it import "timer" and define "zero".
const char kOpenThenTimer[] = R"(type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type run.type handler () returns oany.t
handler OnOpen run.type
  local z as oany.t
  local ignored as oany.t
  assign-constant z zero
  invoke timer ignored z
  return
end
)";

// Popped-up widgets: one that prefers 120 x 30, one with no preference, one whose preference
// is three numbers. Each closes itself from a timer with its own width and height.
std::string Popped(const std::string &name, const std::string &preferred) {
  return "module " + name + R"( kind 3
dependency __builtin__
dependency com.zortavel.widget
value zero 0
value none null
value w 120
value h 30
value three 3
import timer from com.zortavel.widget foreign-handler QdWidgetExecScheduleTimerIn
import close from com.zortavel.widget foreign-handler QdWidgetExecClosePopupWithResult
import mywidth from com.zortavel.widget foreign-handler QdWidgetGetMyWidth
import myheight from com.zortavel.widget foreign-handler QdWidgetGetMyHeight
)" + std::string(kOpenThenTimer) + R"(handler OnTimer run.type
  local a as oany.t
  local b as oany.t
  local size as oany.t
  local ignored as oany.t
  invoke mywidth ignored a
  invoke myheight ignored b
  assign-list size a b
  invoke close ignored size
  return
end
handler getPreferred run.type
  local a as oany.t
  local b as oany.t
  local c as oany.t
  local size as oany.t
  assign-constant a w
  assign-constant b h
  assign-constant c three
)" + preferred + R"(
  return size
end
property preferredSize getPreferred none
export OnOpen
export OnTimer
export getPreferred
export preferredSize
)";
}

// A popped-up widget that pops up another from its timer and closes itself with what that one
// gave back: the inner popup must hand the outer one back as the current popup.
const std::string kNester = R"(module widget.nester kind 3
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.widget
value zero 0
value inner "widget.sized"
import timer from com.zortavel.widget foreign-handler QdWidgetExecScheduleTimerIn
import close from com.zortavel.widget foreign-handler QdWidgetExecClosePopupWithResult
import popup from com.zortavel.widget foreign-handler QdWidgetExecPopupAtLocation
import point from com.zortavel.canvas foreign-handler QdCanvasPointMake
)" + std::string(kOpenThenTimer) + R"(handler OnTimer run.type
  local z as oany.t
  local kind as oany.t
  local at as oany.t
  local result as oany.t
  local ignored as oany.t
  assign-constant z zero
  assign-constant kind inner
  invoke point ignored z z at
  invoke popup ignored kind at result
  invoke close ignored result
  return
end
export OnOpen
export OnTimer
)";

// A widget that pops up a two-item menu on a geometry change and keeps the pick.
const char kMenuer[] = R"(module widget.menuer kind 3
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.widget
value items "One\nTwo"
value resultKey "result"
value five 5
import thiswidget from com.zortavel.widget foreign-handler QdWidgetEvalThisWidget
import setnote from com.zortavel.widget foreign-handler QdWidgetSetAnnotationOfWidget
import menu from com.zortavel.widget foreign-handler QdWidgetExecPopupMenuAtLocation
import point from com.zortavel.canvas foreign-handler QdCanvasPointMake
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type run.type handler () returns oany.t
handler OnGeometryChanged run.type
  local me as oany.t
  local text as oany.t
  local at as oany.t
  local n as oany.t
  local key as oany.t
  local pick as oany.t
  local ignored as oany.t
  invoke thiswidget ignored me
  assign-constant text items
  assign-constant n five
  invoke point ignored n n at
  invoke menu ignored text at pick
  assign-constant key resultKey
  invoke setnote ignored pick key me
  return
end
export OnGeometryChanged
)";

class WidgetPopupTest : public ExtensionFixture {
 protected:
  static void SetUpTestSuite() {
    ExtensionFixture::SetUpTestSuite();
    QdControlsLibraryInitialize();
    QdExtensionInstallWidgetServices();
    QdWidgetInstallPopupOperations();
  }
  void SetUp() override {
    ExtensionFixture::SetUp();
    stack_->openWindow(QdRectangle{0, 0, 200, 200}, kQdStackModeTopLevel, nullptr, 0, 0);
    // The machine keeps the modules for the rest of the suite once loaded.
    for (const std::string &module :
         {std::string(kOpener), Popped("widget.sized", "  assign-list size a b"),
          Popped("widget.plain", "  assign-constant size none"),
          Popped("widget.bad", "  assign-list size a b c"), kNester,
          std::string(kMenuer)}) {
      const std::string loaded = Load(Assemble(module));
      ASSERT_TRUE(loaded.empty() || loaded == "module already loaded") << loaded;
    }
    Run("create widget \"Opener\" as \"widget.opener\"");
    for (QdObject *control : QdListRange<QdObject>(stack_->controls))
      if (control->getChunkType() == kQdChunkTypeWidget) opener_ = static_cast<QdWidget *>(control);
    ASSERT_NE(opener_, nullptr);
    // Placing it pops up a kind no module has, which shows nothing.
    SetKind("widget.none");
    Run("set the rect of widget \"Opener\" to 10,10,50,40");
  }
  QdWidget *Control(const char *name) {
    for (QdObject *control : QdListRange<QdObject>(stack_->controls))
      if (control->getChunkType() == kQdChunkTypeWidget && QdNameGetString(control->getName()) != nullptr &&
          Text(QdNameGetString(control->getName())) == name)
        return static_cast<QdWidget *>(control);
    return nullptr;
  }
  void TearDown() override {
    stack_->close();
    ExtensionFixture::TearDown();
  }
  void SetKind(const char *kind) {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdStringCreateWithCString(kind, &text));
    EXPECT_TRUE(QdWidgetSetAnnotation(opener_->getRootWidget(), QdNAME("kind"), text));
  }
  // Pops up the kind from the opener's handler; what the popup gave back, described.
  std::string PopUp(const char *kind) {
    SetKind(kind);
    QdValueRef root = opener_->getRootWidget();
    EXPECT_TRUE(QdWidgetSetAnnotation(root, QdNAME("result"), kQdNull));
    gWidgetEventManager->geometryChanged(opener_);
    return Result();
  }
  std::string Result() {
    QdValueRef root = opener_->getRootWidget();
    QdAutoRef<QdValueRef> result;
    EXPECT_TRUE(QdWidgetGetAnnotation(root, QdNAME("result"), &result));
    if (QdValueGetTypeCode(result) != kQdValueTypeCodeProperList) return QdTestDescription(result);
    std::string size;
    for (uint32_t i = 0; i < QdProperListGetLength(static_cast<QdProperListRef>(result.get())); i++)
      size += (i ? "x" : "") +
              std::to_string(int(QdNumberFetchAsReal(static_cast<QdNumberRef>(
                  QdProperListFetchElementAtIndex(static_cast<QdProperListRef>(result.get()), i)))));
    return size;
  }

  QdWidget *opener_ = nullptr;
};

TEST_F(WidgetPopupTest, TheOpenerGetsWhatThePopupClosedWith) {
  EXPECT_EQ(PopUp("widget.sized"), "120x30");
  // Nothing of the popup is left once it returned.
  EXPECT_FALSE(gDispatch->menuObject.isValid());
}

// A script that moves or resizes the opener's control tells its widget, which pops up from its
// "OnGeometryChanged"; setting the same rectangle again tells it nothing.
TEST_F(WidgetPopupTest, SettingTheRectOfTheControlTellsTheWidget) {
  SetKind("widget.sized");
  ASSERT_TRUE(QdWidgetSetAnnotation(opener_->getRootWidget(), QdNAME("result"), kQdNull));
  EXPECT_EQ(Run("set the rect of widget \"Opener\" to 12,10,52,40"), "");
  EXPECT_EQ(Result(), "120x30");
  ASSERT_TRUE(QdWidgetSetAnnotation(opener_->getRootWidget(), QdNAME("result"), kQdNull));
  EXPECT_EQ(Run("set the rect of widget \"Opener\" to 12,10,52,40"), "");
  EXPECT_EQ(Result(), "<null>");
}

TEST_F(WidgetPopupTest, ANestedPopupHandsTheOuterOneBack) {
  EXPECT_EQ(PopUp("widget.nester"), "120x30");
  EXPECT_FALSE(gDispatch->menuObject.isValid());
}

// The menu's wait ends when it closes: with a pick (made here as a click on the item would
// deliver it) the pick comes back, without one nothing.
TEST_F(WidgetPopupTest, APopupMenuGivesThePickOrNothing) {
  Run("create widget \"Menuer\" as \"widget.menuer\"\nset the rect of widget \"Menuer\" to 60,10,90,40");
  QdWidget *menuer = Control("Menuer");
  ASSERT_NE(menuer, nullptr);
  // The pointer is over the stack, as the press that ran the handler left it.
  gStackEventServices->setMouseStack(stack_);
  static bool pick;
  for (bool picking : {true, false}) {
    pick = picking;
    ASSERT_TRUE(QdEventQueuePostCustom(
        [](void *, bool dispatch) {
          auto *button = static_cast<QdButton *>(gMenuObject.get());
          if (!dispatch || button == nullptr) return;
          if (pick) button->pickCallback->takePick(button, QdSTR("Two"), nullptr);
          button->closeMenu(false, true);
        },
        nullptr));
    ASSERT_TRUE(QdWidgetSetAnnotation(menuer->getRootWidget(), QdNAME("result"), kQdNull));
    gWidgetEventManager->geometryChanged(menuer);
    QdAutoRef<QdValueRef> result;
    ASSERT_TRUE(QdWidgetGetAnnotation(menuer->getRootWidget(), QdNAME("result"), &result));
    EXPECT_EQ(QdTestDescription(result), picking ? "\"Two\"" : "<null>") << picking;
  }
  // The temporary button is gone from the stack.
  for (QdObject *control : QdListRange<QdObject>(stack_->controls))
    EXPECT_NE(control->getChunkType(), kQdChunkTypeButton);
}

TEST_F(WidgetPopupTest, NoPreferredSizeOpensAtTheWidgetsOwnSize) {
  const std::string size = PopUp("widget.plain");
  EXPECT_NE(size, "120x30");
  EXPECT_NE(size.find('x'), std::string::npos) << size;
}

TEST_F(WidgetPopupTest, AMalformedPreferredSizeShowsNothing) {
  EXPECT_EQ(PopUp("widget.bad"), "<null>");
  EXPECT_FALSE(gDispatch->menuObject.isValid());
  QdErrorReset();
}

}  // namespace
