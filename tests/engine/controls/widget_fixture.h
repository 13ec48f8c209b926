// What the widget tests share: widget modules assembled with the module builder whose handlers
// record each call in a shared log module ("kind:Handler" words), widget controls on the first
// card of the sample stack, the machine started for the suite and a screen for timers.
#pragma once

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/extensions/extensions.h"
#include "tests/engine/syntax/card_script_fixture.h"
#include "tests/support/value_text.h"
#include "tools/module_assembler.h"
#include "vm/machine/builtin_module.h"

// The log: one shared instance whose Record handler appends a word to its Text.
constexpr const char *kWidgetLogModule = R"(module widget.test.log kind 2
dependency __builtin__
dependency com.zortavel.string
import concat from com.zortavel.string foreign-handler QdStringEvalConcatenateWithSpace
type any.t foreign "0"
type oany.t optional any.t
type string.t foreign "4"
type record.type handler (in what as string.t) returns oany.t
variable text string.t
handler Record record.type
  local t as string.t
  local ignored as oany.t
  fetch t text
  invoke concat ignored t what t
  store t text
  return
end
property Text text text
export Record
export Text
)";

// A widget module named kind: every handler in `recorded` logs "kind:Name"; those in `passing`
// then return true (so the event bubbles on). It keeps a state for "OnSave" and "OnLoad", a
// boolean property Flag, a text property Label, and the wheel's last deltas as H and V.
inline std::string WidgetModule(const std::string &kind, const std::vector<std::string> &recorded,
                                const std::vector<std::string> &passing = {}) {
  std::string text = "module " + kind + " kind 3\n";
  text += R"(dependency __builtin__
dependency widget.test.log
import rec from widget.test.log handler Record
type any.t foreign "0"
type oany.t optional any.t
type string.t foreign "4"
type boolean.t foreign "2"
type event.type handler () returns oany.t
type save.type handler (out state as oany.t) returns oany.t
type load.type handler (in state as oany.t) returns oany.t
type scroll.type handler (in h as any.t, in v as any.t) returns oany.t
value yes true
variable kept oany.t
variable flag boolean.t
variable label string.t
variable h oany.t
variable v oany.t
handler OnSave save.type
  fetch state kept
  return
end
handler OnLoad load.type
  store state kept
  return
end
handler OnMouseScroll scroll.type
  store h h
  store v v
  return
end
property Flag flag flag
property Label label label
property State kept kept
property H h h
property V v v
export OnSave
export OnLoad
export OnMouseScroll
export Flag
export Label
export State
export H
export V
)";
  for (const std::string &name : recorded) {
    bool passes = false;
    for (const std::string &p : passing) passes = passes || p == name;
    text += "value w" + name + " \"" + kind + ":" + name + "\"\n";
    text += "handler " + name + " event.type\n  local w as string.t\n  local ignored as oany.t\n";
    text += "  local r as oany.t\n  assign-constant w w" + name + "\n  invoke rec ignored w\n";
    if (passes)
      text += "  assign-constant r yes\n  return r\n";
    else
      text += "  return\n";
    text += "end\nexport " + name + "\n";
  }
  return text;
}

class WidgetTest : public CardScriptTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(QdSInitialize());
    ASSERT_TRUE(QdScriptInitialize());
    CardScriptTest::SetUpTestSuite();
    QdExtensionInstallWidgetServices();
  }
  static void TearDownTestSuite() {
    for (QdScriptModule *module : modules_) QdScriptReleaseModule(module);
    modules_.clear();
    CardScriptTest::TearDownTestSuite();
    QdExtensionFinalize();
    QdScriptFinalize();
    QdSFinalize();
  }
  void SetUp() override {
    CardScriptTest::SetUp();
    gScreen = new QdScreen;
    gEngineSettings.tool = kQdToolNumberBrowse;
    if (!Loaded("widget.test.log")) LoadModule(kWidgetLogModule);
    ClearLog();
  }
  void TearDown() override {
    for (QdWidget *widget : made_) {
      widget->close();
      delete widget;
    }
    made_.clear();
    // The event manager keeps no widget of a finished test.
    gWidgetEventManager->mouseOver.clear();
    gWidgetEventManager->mouseFocus.clear();
    gWidgetEventManager->touchWidget.clear();
    gWidgetEventManager->buttonState = 0;
    delete gScreen;
    gScreen = nullptr;
    EXPECT_FALSE(QdErrorIsPending());
    QdErrorReset();
    CardScriptTest::TearDown();
  }

  static bool Loaded(const char *name) {
    QdScriptModule *module = nullptr;
    return QdScriptLookupModule(QdNAME(name), &module);
  }
  static void LoadModule(const std::string &description) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(QdModuleAssemble(description, &bytes, &error)) << error;
    QdAutoRef<QdDataRef> data;
    ASSERT_TRUE(QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data));
    QdScriptModule *module = nullptr;
    ASSERT_TRUE(QdScriptCreateModuleFromData(data, &module)) << QdTestCaughtMessage();
    // Its foreign types ("0", "4", ...) bind through the builtin shims.
    QdScriptSetBuiltinModuleHooks(module, nullptr, nullptr, &kQdScriptBuiltinShims);
    modules_.push_back(module);
  }
  // Loads the widget module once per suite.
  static void Kind(const std::string &kind, const std::vector<std::string> &recorded,
                   const std::vector<std::string> &passing = {}) {
    if (!Loaded(kind.c_str())) LoadModule(WidgetModule(kind, recorded, passing));
  }

  static QdScriptInstance *LogInstance() {
    QdScriptModule *module = nullptr;
    EXPECT_TRUE(QdScriptLookupModule(QdNAME("widget.test.log"), &module));
    EXPECT_TRUE(QdScriptModuleEnsureUsable(module)) << QdTestCaughtMessage();
    QdScriptInstance *instance = nullptr;
    EXPECT_TRUE(QdScriptModuleCreateInstance(module, &instance));
    return instance;
  }
  static void ClearLog() {
    QdScriptInstance *instance = LogInstance();
    EXPECT_TRUE(QdScriptInstanceSetProperty(instance, QdNAME("Text"), kQdEmptyString));
    QdScriptReleaseInstance(instance);
  }
  // The words logged since the last call, joined by spaces.
  static std::string TakeLog() {
    QdScriptInstance *instance = LogInstance();
    QdAutoRef<QdValueRef> text;
    EXPECT_TRUE(QdScriptInstanceGetProperty(instance, QdNAME("Text"), &text));
    QdScriptReleaseInstance(instance);
    ClearLog();
    std::string out = QdTestText(static_cast<QdStringRef>(text.get()));
    // ConcatenateWithSpace puts a space before the first word too.
    if (!out.empty() && out[0] == ' ') out.erase(0, 1);
    return out;
  }

  // A widget control of the kind on the first card, at the rectangle, opened.
  QdWidget *Make(const char *kind, QdRectangle rect = {0, 0, 200, 100},
                 QdValueRef state = nullptr) {
    auto *widget = new QdWidget;
    widget->rect = rect;
    widget->parent = one_;
    widget->bind(QdNAME(kind), state);
    widget->open();
    made_.push_back(widget);
    return widget;
  }
  // A new child of the kind, unplaced (the test holds the reference).
  static QdAutoRef<QdValueRef> Child(const char *kind) {
    QdAutoRef<QdValueRef> child;
    EXPECT_TRUE(QdWidgetCreateChild(QdNAME(kind), &child)) << QdTestCaughtMessage();
    return child;
  }
  static void Place(QdValueRef owner, QdValueRef child, QdWidgetFrame frame) {
    ASSERT_TRUE(QdWidgetPlaceChild(owner, child, nullptr, false)) << QdTestCaughtMessage();
    ASSERT_TRUE(QdWidgetSetFrame(child, frame)) << QdTestCaughtMessage();
  }

  inline static std::vector<QdScriptModule *> modules_;
  std::vector<QdWidget *> made_;
};
