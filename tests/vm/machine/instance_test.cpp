// Module instances: shared and per-widget instances, properties read and written through
// variables and handlers, handlers called by name, and handler values, which refuse to run once
// their instance has died.
#include "tests/vm/machine/machine_fixture.h"

namespace {

// Module source each test loads through LoadKind, which fills in the one %u with the module kind.
// Size maps straight to a number variable, which starts at 0, and Label to an any variable, which
// has no value until something is stored. Shown reaches that same label variable through getLabel
// and setLabel, so what is written by one route can be read by the other. Hidden has a setter but
// no getter.
constexpr const char *kWidget = R"(module instance.test kind %u
type any.t foreign "0"
type number.t foreign "3"
type string.t foreign "4"
type get.type handler () returns any.t
type set.type handler (in value as string.t) returns any.t
type native.type foreign-handler () returns any.t
variable size number.t
variable label any.t
variable shadow any.t
handler getLabel get.type
  local value as any.t
  fetch value label
  return value
end
handler setLabel set.type
  store value label
  return
end
foreign-handler native native.type "c:libm.so.6>cos"
property Size size size
property Label label label
property Shown getLabel setLabel
property Hidden none shadow
export Size
export Label
export Shown
export Hidden
export getLabel
export native
)";

class InstanceTest : public VmRunTest {
 protected:
  // The script text is itself the format string, so another percent sign in it would be taken as a
  // conversion. snprintf cuts text that does not fit the 2048 bytes, and the module would then
  // lose its last lines.
  void LoadKind(uint32_t kind) {
    char text[2048];
    snprintf(text, sizeof text, kWidget, kind);
    Load(text);
  }

  // Gives either the value's description or the error text behind a prefix, so one string
  // comparison covers both outcomes and a failure leaves no error pending for the next call.
  std::string Get(const char *property) {
    QdAutoRef<QdValueRef> value;
    if (!QdScriptInstanceGetProperty(instance_, QdNAME(property), &value))
      return "error: " + QdTestCaughtMessage();
    return QdTestDescription(value);
  }
  std::string Set(const char *property, QdValueRef value) {
    if (!QdScriptInstanceSetProperty(instance_, QdNAME(property), value))
      return "error: " + QdTestCaughtMessage();
    return "set";
  }
};

// After the shared instance dies, the next one starts from the type defaults again.
TEST_F(InstanceTest, NewSharedInstanceStartsFromTheDefaults) {
  LoadKind(kQdScriptModuleKindLibrary);
  ASSERT_EQ(Set("Size", kQdOne), "set");
  EXPECT_EQ(Get("Size"), "1");
  // The release has to come before the create: Size was 1 in the old instance, and reading 0
  // afterwards shows that the new one does not share its variables.
  QdScriptReleaseInstance(instance_);
  ASSERT_TRUE(QdScriptModuleCreateInstance(module_.get(), &instance_));
  EXPECT_EQ(Get("Size"), "0");
}

// The widget host's hooks run around every handler run of a widget instance, with its pointer.
struct HookLog {
  int entered = 0, left = 0;
  void *pointer = nullptr;
} gHooks;

void *Enter(QdScriptInstance *, void *host_pointer, QdValueRef *, uint32_t) {
  // The address returned here is the token that Leave must get back; Leave counts only when both
  // token and host pointer match, so left reaching 1 also proves that they were passed through.
  gHooks.entered++;
  gHooks.pointer = host_pointer;
  return &gHooks;
}

void Leave(QdScriptInstance *, void *host_pointer, void *token) {
  if (token == &gHooks && host_pointer == gHooks.pointer) gHooks.left++;
}

TEST_F(InstanceTest, WidgetHooksSurroundHandlerRuns) {
  LoadKind(kQdScriptModuleKindWidget);
  int host = 0;
  QdScriptSetInstanceHostPtr(instance_, &host);
  // Hooks go in after loading and the log is cleared last, so the counts cover just the one
  // property read below.
  QdScriptSetWidgetHooks(Enter, Leave);
  gHooks = {};
  // Reading Shown runs getLabel, which fails on the unassigned label; the leave hook is still
  // expected to run for a failed handler. For a module variable the message ends with the dot,
  // with no handler name after it.
  EXPECT_EQ(Get("Shown"),
            "error: Variables must be assigned before being used - variable label in "
            "instance.test.");
  // The hooks are set without naming an instance, so they are removed before the checks to keep
  // them out of later tests.
  QdScriptSetWidgetHooks(nullptr, nullptr);
  EXPECT_EQ(gHooks.entered, 1);
  EXPECT_EQ(gHooks.left, 1);
  EXPECT_EQ(gHooks.pointer, &host);
}

TEST_F(InstanceTest, PropertiesThroughVariablesAndHandlers) {
  LoadKind(kQdScriptModuleKindWidget);
  // Property lookup ignores case: size finds Size.
  EXPECT_EQ(Get("size"), "0");
  EXPECT_EQ(Get("Label"),
            "error: Properties must be set before begin used - property instance.test.Label");
  EXPECT_EQ(Get("Hidden"), "error: property is not readable");
  EXPECT_EQ(Get("Width"), "error: No property Width in module instance.test");
  EXPECT_EQ(Set("Size", kQdEmptyString).substr(0, 60),
            "error: Value is not of correct type for setting property - e");
  // The handler setter checks its parameter's type before it runs.
  EXPECT_EQ(Set("Shown", kQdOne).substr(0, 30), "error: Value is not of correct");
  QdAutoRef<QdStringRef> text = QdTestString("caption");
  EXPECT_EQ(Set("Shown", text), "set");
  EXPECT_EQ(Get("Label"), "\"caption\"");
  EXPECT_EQ(Get("Shown"), "\"caption\"");
  EXPECT_EQ(Set("Hidden", kQdOne), "set");
}

TEST_F(InstanceTest, HandlersByName) {
  LoadKind(kQdScriptModuleKindLibrary);
  QdValueRef result = nullptr;
  EXPECT_FALSE(QdScriptInstanceCallHandler(instance_, QdNAME("native"), nullptr, 0, &result));
  EXPECT_EQ(QdTestCaughtMessage(), "No handler native in module instance.test");
  // Foreign handlers are not callable by name.
  ASSERT_TRUE(
      QdScriptInstanceCallHandlerIfExists(instance_, QdNAME("native"), nullptr, 0, &result));
  // For a name it cannot call, this variant succeeds with the null value where the plain call
  // above raises an error.
  EXPECT_EQ(result, kQdNull);
  QdValueRelease(result);
  ASSERT_EQ(Set("Label", kQdTrue), "set");
  ASSERT_TRUE(QdScriptInstanceCallHandler(instance_, QdNAME("GETLABEL"), nullptr, 0, &result));
  EXPECT_EQ(result, kQdTrue);
  QdValueRelease(result);
}

TEST_F(InstanceTest, HandlerValueRefusesToRunAfterItsInstanceDied) {
  LoadKind(kQdScriptModuleKindWidget);
  ASSERT_EQ(Set("Label", kQdTrue), "set");
  QdScriptDefinition *definition;
  ASSERT_TRUE(QdScriptLookupHandlerDefinition(module_.get(), QdNAME("getLabel"), &definition));
  QdHandlerRef value, cached;
  ASSERT_TRUE(QdScriptInstanceGetHandlerValue(instance_, definition, &value));
  ASSERT_TRUE(QdScriptInstanceGetHandlerValue(instance_, definition, &cached));
  EXPECT_EQ(value, cached);
  EXPECT_TRUE(QdScriptHandlerIsInternal(value));
  EXPECT_EQ(QdTestDescription(value), "instance.test.getLabel()");
  // This extra reference keeps the handler value alive past its instance, which the calls after
  // the release depend on.
  QdAutoRef<QdHandlerRef> kept = QdAutoRef<QdHandlerRef>::Retained(value);
  QdValueRef result = nullptr;
  ASSERT_TRUE(QdHandlerInvoke(kept, nullptr, 0, &result));
  EXPECT_EQ(result, kQdTrue);
  QdValueRelease(result);

  QdScriptReleaseInstance(instance_);
  instance_ = nullptr;
  QdScriptInstance *owner;
  // The definition outlives the instance, but the owner must be written as null, since owner
  // starts uninitialized.
  QdScriptHandlerGetInstanceAndDefinition(kept, &owner, &definition);
  EXPECT_EQ(owner, nullptr);
  result = nullptr;
  EXPECT_FALSE(QdHandlerInvoke(kept, nullptr, 0, &result));
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(QdTestCaughtMessage(), "handler called after its instance was destroyed");
}

}  // namespace
