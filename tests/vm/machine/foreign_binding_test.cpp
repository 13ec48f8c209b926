// Foreign handler binding: the binding-string grammar, builtin shims by number, C functions
// found through the module's library cache or called through their registered direct callers,
// probing, and the kinds this platform cannot bind.
#include <dlfcn.h>
#include <ffi.h>

#include "tests/vm/machine/machine_fixture.h"
#include "vm/machine/builtin_module.h"
#include "vm/machine/foreign_binding.h"

namespace {

// Follows a binding string from its text to a callable function. The parser tests look at the
// separate parts of a string; the later tests assemble a small module through BoundModule, make an
// instance of it, and bind its handlers by index. Binding fills in the handler definition itself,
// so the tests read the kind, function and call layout from there and then call through them.
// Ensure raises an error when a binding can't be made, while Try reports that through a flag.
class ForeignBindingTest : public VmTest {};

// Null gets a text of its own, so a part that was never set can't pass for an empty one.
std::string Text(QdStringRef string) {
  return string == nullptr ? "<none>" : QdTestText(string);
}

TEST_F(ForeignBindingTest, BindingStringsParseIntoTheirParts) {
  // Convention 1 and affinity 0 are what a string without suffixes gets, and "!default" gives 1
  // too. Suffixes are matched without regard to case, as "f!CDECL?UI" shows. In "c:" nothing
  // follows the colon, so c is the function's name and not a language.
  const struct {
    const char *binding;
    QdScriptBindingLanguage language;
    const char *library, *function;
    uint32_t convention, affinity;
  } cases[] = {
      {"mylib>myfunction!stdcall?ui", kQdScriptBindingLanguageC, "mylib", "myfunction", 2, 1},
      {"c:", kQdScriptBindingLanguageC, "", "c", 1, 0},
      {"cos", kQdScriptBindingLanguageC, "", "cos", 1, 0},
      {"c:libm.so.6>cos!default", kQdScriptBindingLanguageC, "libm.so.6", "cos", 1, 0},
      {"f!CDECL?UI", kQdScriptBindingLanguageC, "", "f", 5, 1},
      {"f?ui", kQdScriptBindingLanguageC, "", "f", 1, 1},
  };
  for (const auto &entry : cases) {
    QdScriptBinding binding;
    ASSERT_TRUE(QdScriptParseBindingString(QdSTR(entry.binding), &binding)) << entry.binding;
    EXPECT_EQ(binding.language, entry.language) << entry.binding;
    EXPECT_EQ(Text(binding.library), entry.library) << entry.binding;
    EXPECT_EQ(Text(binding.function), entry.function) << entry.binding;
    EXPECT_EQ(binding.calling_convention, entry.convention) << entry.binding;
    EXPECT_EQ(binding.thread_affinity, entry.affinity) << entry.binding;
    // A successful parse fills the binding with strings, which are given back before the next
    // case.
    QdScriptFreeBinding(&binding);
  }
}

TEST_F(ForeignBindingTest, ObjcAndJavaBindingsParse) {
  QdScriptBinding binding;
  ASSERT_TRUE(QdScriptParseBindingString(QdSTR("objc:AppKit>NSView.+alloc?ui"), &binding));
  EXPECT_EQ(binding.language, kQdScriptBindingLanguageObjc);
  EXPECT_EQ(Text(binding.library), "AppKit");
  EXPECT_EQ(Text(binding.class_name), "NSView");
  EXPECT_EQ(Text(binding.method), "alloc");
  // The plus sign before the method's name becomes this flag and is not part of the method text.
  EXPECT_TRUE(binding.is_class_method);
  EXPECT_EQ(binding.thread_affinity, 1u);
  QdScriptFreeBinding(&binding);

  // The arguments keep their parentheses, and what follows them is the return type. "get." and
  // "set." are taken off the name and show in the call kind instead: "get.size()I!static" gives
  // the method size with kind 7. Without a signature both parts are empty strings, not null.
  const struct {
    const char *binding, *class_name, *method, *arguments, *returned;
    uint32_t kind;
  } cases[] = {
      {"java:com.example.Thing>new(I)V", "com.example.Thing", "new", "(I)", "V", 3},
      {"java:a.B>get.size()I!static", "a.B", "size", "()", "I", 7},
      {"java:a.B>set.size(I)V", "a.B", "size", "(I)", "V", 6},
      {"java:a.B>run(Ljava/lang/String;)V!nonvirtual?ui", "a.B", "run", "(Ljava/lang/String;)", "V",
       2},
      {"java:a.B>plain", "a.B", "plain", "", "", 0},
  };
  for (const auto &entry : cases) {
    ASSERT_TRUE(QdScriptParseBindingString(QdSTR(entry.binding), &binding)) << entry.binding;
    EXPECT_EQ(binding.language, kQdScriptBindingLanguageJava);
    EXPECT_EQ(Text(binding.class_name), entry.class_name) << entry.binding;
    EXPECT_EQ(Text(binding.method), entry.method) << entry.binding;
    EXPECT_EQ(Text(binding.arguments), entry.arguments) << entry.binding;
    EXPECT_EQ(Text(binding.return_type), entry.returned) << entry.binding;
    EXPECT_EQ(binding.call_kind, entry.kind) << entry.binding;
    QdScriptFreeBinding(&binding);
  }
}

TEST_F(ForeignBindingTest, MalformedBindingStringsRaiseTheirReasons) {
  // In "c:?ui" there is text after the colon, so c counts as the language; once the affinity is
  // taken off, no function name remains. Compare "c:" alone, which parses.
  const struct {
    const char *binding, *message;
  } cases[] = {
      {"c:?ui", "no function specified in binding string"},
      {"f!bogus", "unknown calling convention"},
      {"f?main", "unknown thread affinity specified in binding string"},
      {"objc:?", "no function specified in binding string"},
      {"java:a.B>run()V!sideways", "unknown calling convention"},
  };
  for (const auto &entry : cases) {
    QdScriptBinding binding;
    EXPECT_FALSE(QdScriptParseBindingString(QdSTR(entry.binding), &binding)) << entry.binding;
    EXPECT_EQ(QdTestCaughtMessage(), entry.message) << entry.binding;
  }
}

TEST_F(ForeignBindingTest, SplittingAPrefixNeedsTextAfterTheSeparator) {
  // When nothing follows the separator, the separator is dropped and the text before it becomes
  // the rest, with an empty prefix: "c:" gives "" and "c". A separator at the very start also
  // gives an empty prefix.
  const struct {
    const char *text, *prefix, *rest;
  } cases[] = {{"c:cos", "c", "cos"}, {"c:", "", "c"}, {"cos", "", "cos"}, {":x", "", "x"}};
  for (const auto &entry : cases) {
    // The split replaces text through the pointer, so the test passes in a reference of its own
    // and afterwards releases whatever string it was left with.
    QdStringRef text = static_cast<QdStringRef>(QdValueRetain(QdSTR(entry.text)));
    QdStringRef prefix = nullptr;
    ASSERT_TRUE(QdScriptSplitPrefixAtChar(&text, ':', &prefix));
    EXPECT_EQ(Text(prefix), entry.prefix) << entry.text;
    EXPECT_EQ(Text(text), entry.rest) << entry.text;
    QdValueRelease(prefix);
    QdValueRelease(text);
  }
}

// A usable module whose foreign handlers take and return a double, with an instance.
class BoundModule {
 public:
  // The import takes definition 0, so the foreign handlers appended to the text are numbered from
  // 1 in the order written.
  explicit BoundModule(const std::string &handlers, bool shims = false) {
    std::string description = R"(module bind.test
dependency __builtin__
import double from __builtin__ type double
type double.type defined double
type math foreign-handler (in x as double.type) returns double.type
)" + handlers;
    // ASSERT macros return from the function and can't be used in a constructor. Failures are
    // recorded here, and each test asserts that instance() is not null before going on.
    EXPECT_TRUE(QdTestReadModule(QdTestAssemble(description), &module_));
    if (module_.get() == nullptr) return;
    // The shims have to be in place before the module is made usable and anything is bound.
    if (shims)
      QdScriptSetBuiltinModuleHooks(module_.get(), nullptr, nullptr, &kQdScriptBuiltinShims);
    EXPECT_TRUE(QdScriptModuleEnsureUsable(module_.get())) << QdTestCaughtMessage();
    EXPECT_TRUE(QdScriptModuleCreateInstance(module_.get(), &instance_));
  }
  // The instance is released in the body, while module_ is still alive; members are destroyed
  // after it.
  ~BoundModule() { QdScriptReleaseInstance(instance_); }

  QdScriptForeignHandlerDefinition *handler(uint32_t index) {
    // The cast is unchecked, so the index must be that of a foreign handler.
    return reinterpret_cast<QdScriptForeignHandlerDefinition *>(module_->definitions[index]);
  }
  QdScriptInstance *instance() { return instance_; }
  QdScriptModule *module() { return module_.get(); }

 private:
  QdTestModule module_;
  QdScriptInstance *instance_ = nullptr;
};

TEST_F(ForeignBindingTest, CFunctionBindsWithItsCallLayout) {
  BoundModule bound(
      "foreign-handler cos math \"c:libm.so.6>cos\"\n"
      "foreign-handler sin math \"libm.so.6>sin?ui\"\n");
  ASSERT_NE(bound.instance(), nullptr);
  QdScriptForeignHandlerDefinition *cos_handler = bound.handler(1);
  ASSERT_TRUE(QdScriptInstanceEnsureForeignBinding(bound.instance(), cos_handler));
  EXPECT_EQ(cos_handler->binding_kind, uint32_t(kQdScriptBindingKindC));
  ASSERT_NE(cos_handler->call_layout, nullptr);
  double x = 0, result = 0;
  void *arguments[] = {&x};
  // libffi takes the addresses of the values, not the values, and writes the return value into
  // result. The layout made by the binding tells it that both are doubles; cos(0) is 1.
  ffi_call(cos_handler->call_layout, FFI_FN(cos_handler->function), &result, arguments);
  EXPECT_EQ(result, 1.0);
  // The second binding of the same library finds it in the module's cache.
  QdScriptForeignHandlerDefinition *sin_handler = bound.handler(2);
  bool available = false;
  // A successful probe also binds.
  ASSERT_TRUE(QdScriptInstanceTryBindForeignHandler(bound.instance(), sin_handler, &available));
  EXPECT_TRUE(available);
  EXPECT_EQ(sin_handler->thread_affinity, 1u);
  // "c:libm.so.6" and "libm.so.6" name the same library once the language is split off, so one
  // entry serves both handlers.
  EXPECT_EQ(QdArrayGetCount(bound.module()->library_cache), 1u);
}

// Counts its calls and calls the function it stands for, as a direct caller does.
int gTanCalls = 0;
// Set by the test before anything can call TanShim, which calls through it without a check.
double (*gTan)(double) = nullptr;
void TanShim(void *result, void **arguments) {
  gTanCalls++;
  *static_cast<double *>(result) = gTan(*static_cast<double *>(arguments[0]));
}

TEST_F(ForeignBindingTest, ACFunctionWithADirectCallerBindsToIt) {
  void *library = dlopen("libm.so.6", RTLD_NOW);
  ASSERT_NE(library, nullptr);
  // Shims are looked up by function address. The module's own load of the same library yields this
  // same address, which is what lets the binding find the entry.
  gTan = reinterpret_cast<double (*)(double)>(dlsym(library, "tan"));
  ASSERT_NE(gTan, nullptr);
  EXPECT_EQ(QdScriptFindNativeShim(reinterpret_cast<void *>(gTan)), nullptr);
  // Static, so the address given to the registry is still good after the test returns.
  // Registration has to come before the handler is bound, because the binding settles on its kind
  // at that moment.
  static QdScriptNativeShim entry = {reinterpret_cast<void *>(gTan), TanShim, nullptr};
  QdScriptRegisterNativeShim(&entry);
  EXPECT_EQ(QdScriptFindNativeShim(reinterpret_cast<void *>(gTan)), &TanShim);
  BoundModule bound(
      "foreign-handler tan math \"c:libm.so.6>tan\"\n"
      "foreign-handler cos math \"c:libm.so.6>cos\"\n");
  ASSERT_NE(bound.instance(), nullptr);
  QdScriptForeignHandlerDefinition *tan_handler = bound.handler(1);
  ASSERT_TRUE(QdScriptInstanceEnsureForeignBinding(bound.instance(), tan_handler));
  EXPECT_EQ(tan_handler->binding_kind, uint32_t(kQdScriptBindingKindBuiltinShim));
  // The result starts at 1, so the 0 expected for tan(0) must have been written by the call.
  double x = 0, result = 1;
  void *arguments[] = {&x};
  // The function field now holds the shim, not tan, so it is called with the shim's signature and
  // without libffi.
  reinterpret_cast<QdScriptShim>(tan_handler->function)(&result, arguments);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(gTanCalls, 1);
  // A function nobody registered keeps its libffi call.
  ASSERT_TRUE(QdScriptInstanceEnsureForeignBinding(bound.instance(), bound.handler(2)));
  EXPECT_EQ(bound.handler(2)->binding_kind, uint32_t(kQdScriptBindingKindC));
  // Closed last, since gTan and the shim's calls rely on the library staying loaded.
  dlclose(library);
}

TEST_F(ForeignBindingTest, BindingsThatCannotBeMadeAreUnavailableWhenProbed) {
  BoundModule bound(
      "foreign-handler missing math \"c:libm.so.6>no_such_function\"\n"
      "foreign-handler nearby math \"c:./libm.so.6>cos\"\n"
      "foreign-handler objc math \"objc:Foo.+bar\"\n"
      "foreign-handler numbered math \"12\"\n"
      "foreign-handler lua math \"lua:print\"\n");
  ASSERT_NE(bound.instance(), nullptr);
  // The number in "12" finds nothing because this module was built without shims. The unknown
  // language is left out of the probing and checked with Ensure alone.
  const struct {
    uint32_t index;
    bool probes;
    const char *message;
  } cases[] = {
      {1, true, "Unable to bind foreign handler bind.test.missing"},
      {2, true, "unable to load foreign library"},
      {3, true, "objc binding not supported on this platform"},
      {4, true, "Unable to bind foreign handler bind.test.numbered"},
      {5, false, "unknown language"},
  };
  for (const auto &entry : cases) {
    QdScriptForeignHandlerDefinition *handler = bound.handler(entry.index);
    // Starts as true, so a probe that never wrote its answer would be noticed.
    bool available = true;
    if (entry.probes) {
      // The probe itself succeeds even though the handler can't be bound: the answer is in
      // available, and no error stays behind.
      EXPECT_TRUE(QdScriptInstanceTryBindForeignHandler(bound.instance(), handler, &available))
          << entry.message;
      EXPECT_FALSE(available) << entry.message;
      EXPECT_FALSE(QdErrorIsPending()) << entry.message;
    }
    // Asking again after the probe still fails, this time with the reason raised, and the handler
    // stays unbound.
    EXPECT_FALSE(QdScriptInstanceEnsureForeignBinding(bound.instance(), handler));
    EXPECT_EQ(QdTestCaughtMessage(), entry.message);
    EXPECT_EQ(handler->binding_kind, uint32_t(kQdScriptBindingKindUnbound));
  }
}

TEST_F(ForeignBindingTest, NumberedBindingOfABuiltinModuleIsItsShim) {
  // The table has 20 entries, numbered 0 to 19, so "16" picks a real shim and "20" is the first
  // number past the end.
  BoundModule bound("foreign-handler shimmed math \"16\"\nforeign-handler beyond math \"20\"\n",
                    true);
  ASSERT_NE(bound.instance(), nullptr);
  ASSERT_TRUE(QdScriptInstanceEnsureForeignBinding(bound.instance(), bound.handler(1)));
  EXPECT_EQ(bound.handler(1)->binding_kind, uint32_t(kQdScriptBindingKindBuiltinShim));
  EXPECT_EQ(bound.handler(1)->function,
            reinterpret_cast<void *>(kQdScriptBuiltinShims.entries[16]));
  EXPECT_FALSE(QdScriptInstanceEnsureForeignBinding(bound.instance(), bound.handler(2)));
  EXPECT_EQ(QdTestCaughtMessage(), "Unable to bind foreign handler bind.test.beyond");
}

}  // namespace
