// Widget popups on the engine's host: a widget whose handler pops up another widget waits
// until the popped-up one closes itself, from its timer, and gets exactly the value it closed
// with; the popup opens at the size its widget prefers; a malformed preferred size shows
// nothing and leaves no popup behind; a script setting the opener's rectangle runs its
// geometry handler. Over the headless display device, presses reach the popup's window as the
// user's would: one outside the widget dismisses it; neither the popup nor its opener can be
// deleted while it waits.
#include <memory>

#include "engine/app/stack_input.h"
#include "engine/app/ui_screen.h"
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

// A popped-up widget that does nothing of its own: only a press outside it, or a deletion,
// ends its popup.
const char kStill[] = R"(module widget.still kind 3
dependency __builtin__
dependency com.zortavel.widget
value zero 0
)";

// A popped-up widget of 40 x 20 that paints only its top left 10 x 10, in red.
const char kCorner[] = R"(module widget.corner kind 3
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.widget
value zero 0
value one 1
value ten 10
value w 40
value h 20
import thiscanvas from com.zortavel.canvas foreign-handler QdCanvasThisCanvas
import rgba from com.zortavel.canvas foreign-handler QdCanvasColorMakeRGBA
import solid from com.zortavel.canvas foreign-handler QdCanvasSolidPaintMakeWithColor
import setpaint from com.zortavel.canvas foreign-handler QdCanvasSetPaint
import rectpath from com.zortavel.canvas foreign-handler QdCanvasPathMakeWithRectangle
import fill from com.zortavel.canvas foreign-handler QdCanvasFillPath
import ltrb from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithLTRB
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type run.type handler () returns oany.t
handler OnPaint run.type
  local canvas as oany.t
  local color as oany.t
  local paint as oany.t
  local rect as oany.t
  local path as oany.t
  local r as oany.t
  local z as oany.t
  local t as oany.t
  local ignored as oany.t
  assign-constant r one
  assign-constant z zero
  assign-constant t ten
  invoke thiscanvas ignored canvas
  invoke rgba ignored r z z r color
  invoke solid ignored color paint
  invoke setpaint ignored paint canvas
  invoke ltrb ignored z z t t rect
  invoke rectpath ignored rect path
  invoke fill ignored path canvas
  return z
end
handler getPreferred run.type
  local a as oany.t
  local b as oany.t
  local size as oany.t
  assign-constant a w
  assign-constant b h
  assign-list size a b
  return size
end
property preferredSize getPreferred none
export OnPaint
export getPreferred
export preferredSize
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
    UseScreen();
    stack_->openWindow(QdRectangle{0, 0, 200, 200}, kQdStackModeTopLevel, nullptr, 0, 0);
    // The machine keeps the modules for the rest of the suite once loaded.
    for (const std::string &module :
         {std::string(kOpener), Popped("widget.sized", "  assign-list size a b"),
          Popped("widget.plain", "  assign-constant size none"),
          Popped("widget.bad", "  assign-list size a b c"), kNester,
          std::string(kMenuer), std::string(kStill), std::string(kCorner)}) {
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
    if (stack_ != nullptr) stack_->close();
    DropScreen();
    ExtensionFixture::TearDown();
  }
  virtual void UseScreen() {}
  virtual void DropScreen() {}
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

// The same, with the engine's screen over the headless display device, so that the popup gets a
// window and device events reach it through the stacks' input path.
class HeadlessPopupTest : public WidgetPopupTest {
 protected:
  void UseScreen() override {
    delete gScreen;
    auto device = std::make_unique<QdUiHeadlessDevice>();
    gDevice = device.get();
    screen_ = new QdUiScreen(std::move(device));
    gScreen = screen_;
    ASSERT_TRUE(screen_->open());
    QdEngineInstallStackInput();
  }
  void DropScreen() override {
    QdEngineRemoveStackInput();
    screen_->close(true);
    delete screen_;
    gDevice = nullptr;
    // The base fixture deletes the screen it made.
    gScreen = new QdScreen;
    QdInputStateReset();
  }
  static QdStack *OpenPopup() {
    auto *popup = static_cast<QdStack *>(gDispatch->menuObject.get());
    if (popup != nullptr) gSeen = QdObjectHandle(popup);
    return popup;
  }
  // A press and release of button 1 at (x, y) of the open popup's window.
  static void Click(int32_t x, int32_t y) {
    QdStack *popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->window, 0u);
    for (QdUiEventKind kind : {kQdUiEventMotion, kQdUiEventButtonPress, kQdUiEventButtonRelease}) {
      QdUiEvent event;
      event.kind = kind;
      event.window = popup->window;
      event.x = x;
      event.y = y;
      event.button = kind == kQdUiEventMotion ? 0 : 1;
      event.time = gTime += 500;
      gDevice->postEvent(event);
    }
  }
  // Runs the action from the popup's wait, once the popup is up.
  static void DuringTheWait(void (*action)()) {
    ASSERT_TRUE(QdEventQueuePostCustom(
        [](void *user, bool dispatch) {
          if (dispatch) reinterpret_cast<void (*)()>(user)();
        },
        reinterpret_cast<void *>(action)));
  }
  // Pops up the kind as the opener's widget code does; the result as the caller gets it:
  // "nothing" when none was given.
  std::string PopUpDirectly(const char *kind) {
    QdValueRef saved = gCurrentWidget;
    gCurrentWidget = opener_->getRootWidget();
    QdValueRef result = nullptr;
    const bool ok = QdWidgetGetHostServices()->popup(QdNAME(kind), 5, 5, kQdEmptyArray, &result);
    gCurrentWidget = saved;
    EXPECT_TRUE(ok);
    std::string text = result == nullptr ? "nothing" : QdTestDescription(result);
    QdValueRelease(result);
    return text;
  }
  // The popup the last action saw; it must be gone once the popup returned.
  static bool PopupLeft() { return gSeen.isValid(); }

  QdUiScreen *screen_ = nullptr;
  static inline QdUiHeadlessDevice *gDevice = nullptr;
  static inline uint32_t gTime = 1000;
  static inline QdObjectHandle gSeen;
};

TEST_F(HeadlessPopupTest, APressOutsideTheWidgetDismissesThePopupWithNull) {
  // A press inside the widget leaves it up; the one outside ends it.
  DuringTheWait([] {
    Click(2, 2);
    DuringTheWait([] { Click(-5, -5); });
  });
  EXPECT_EQ(PopUpDirectly("widget.still"), "<null>");
  EXPECT_FALSE(gDispatch->menuObject.isValid());
  EXPECT_FALSE(PopupLeft());
}

// The popup is the dispatcher's menu object while it waits, which no deletion may take away:
// a script's delete is refused and the popup goes on until it is dismissed, giving null.
TEST_F(HeadlessPopupTest, APopupCannotBeDeletedDuringTheWait) {
  DuringTheWait([] {
    QdStack *popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->deleteObject(false));
    Click(-5, -5);
  });
  EXPECT_EQ(PopUpDirectly("widget.still"), "<null>");
  EXPECT_FALSE(gDispatch->menuObject.isValid());
  EXPECT_FALSE(PopupLeft());
  gExecErrors->clear();
}

// The popup's window shows the widget and is clear everywhere else, so what lies below shows
// through; it opens where the point it was asked for shows on the screen.
TEST_F(HeadlessPopupTest, ThePopupWindowIsClearOutsideWhatTheWidgetDraws) {
  // The opener's window away from the screen's edges, which a popup keeps clear of.
  stack_->close();
  stack_->rect = QdRectangle{100, 120, 200, 200};
  stack_->openWindow(stack_->rect, kQdStackModeTopLevel, nullptr, 0, 0);
  static QdStack *home;
  home = stack_;
  static uint32_t corner, elsewhere;
  static int32_t x, y, home_x, home_y;
  DuringTheWait([] {
    QdStack *popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    popup->invalidateRect(QdRectangle{0, 0, 40, 20});
    popup->updateView();
    QdGRaster raster;
    ASSERT_TRUE(gDevice->getWindowRaster(popup->window, &raster));
    ASSERT_EQ(raster.width, 40u);
    ASSERT_EQ(raster.height, 20u);
    const auto *pixels = static_cast<const uint32_t *>(raster.pixels);
    corner = pixels[5 * raster.width + 5];
    elsewhere = pixels[15 * raster.width + 30];
    uint32_t w, h;
    ASSERT_TRUE(gDevice->getWindowGeometry(popup->window, &x, &y, &w, &h));
    home_x = home->rect.x;
    home_y = home->rect.y;
    Click(-5, -5);
  });
  EXPECT_EQ(PopUpDirectly("widget.corner"), "<null>");
  EXPECT_EQ(corner, 0xFFFF0000u);
  EXPECT_EQ(elsewhere >> 24, 0u);
  // Asked for at (5, 5) of the card: the window's place plus that.
  EXPECT_EQ(x, home_x + 5);
  EXPECT_EQ(y, home_y + 5);
}

// While the opener's handler waits in the popup, neither its control nor its stack can be
// deleted: the engine refuses both, and the popup goes on until the user dismisses it.
TEST_F(HeadlessPopupTest, TheOpenerCannotBeDeletedWhileItsPopupWaits) {
  static QdStack *home;
  static QdWidget *opener;
  home = stack_;
  opener = opener_;
  DuringTheWait([] {
    ASSERT_NE(OpenPopup(), nullptr);
    EXPECT_FALSE(opener->deleteObject(false));
    EXPECT_FALSE(home->deleteObject(false));
    Click(-5, -5);
  });
  QdObjectHandle held(opener_);
  EXPECT_EQ(PopUp("widget.still"), "<null>");
  EXPECT_TRUE(held.isValid());
  EXPECT_FALSE(gDispatch->menuObject.isValid());
  EXPECT_FALSE(PopupLeft());
  gExecErrors->clear();
}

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
