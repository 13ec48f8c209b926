// The browser and JavaScript interop modules: the browser module's start-up switches the browser
// library on, and a library extension reaches the library's C interface through the module's
// foreign handlers; the interop module turns objects into pointers and back, refusing pointers
// it did not hand out, and its evaluation produces nothing.
#include "browser/core/core.h"
#include "browser/fake/fake.h"
#include "tests/engine/extensions/browser_user_module.h"
#include "tests/engine/extensions/extension_fixture.h"
#include "vm/stdlib/stdlib.h"

namespace {

// Loads a small library extension into the engine in-process and drives it with script lines, then
// calls the interop module's handlers directly on an instance. The fake browser is installed once
// for the suite, after the base fixture's own set-up, while the extension is loaded anew for each
// test. Tests that call Interop own the instance they get, and the values they create or receive,
// and release them at the end.
class BrowserModulesTest : public ExtensionFixture {
 protected:
  // This static function hides the base class's one, so the base must be called by hand.
  static void SetUpTestSuite() {
    ExtensionFixture::SetUpTestSuite();
    QdFakeBrowserInstall();
  }
  void SetUp() override {
    ExtensionFixture::SetUp();
    ASSERT_EQ(Load(Assemble(kBrowserUser)), "");
  }

  // The caller must release the instance. EXPECT is used because the fatal ASSERT forms work only
  // in functions that return nothing.
  static QdScriptInstance *Interop() {
    QdScriptModule *module = nullptr;
    EXPECT_TRUE(QdScriptLookupModule(QdNAME("com.zortavel.emscripten"), &module));
    QdScriptInstance *instance = nullptr;
    EXPECT_TRUE(QdScriptModuleCreateInstance(module, &instance));
    return instance;
  }
};

TEST_F(BrowserModulesTest, ALibraryReachesTheBrowserInterfaceThroughTheModule) {
  // "fake" is found because the suite installed it; "webkit" shows that an unknown factory gives
  // false and raises no error.
  EXPECT_EQ(Run("put findFactory(\"fake\") into gOut"), "true");
  EXPECT_EQ(Run("put findFactory(\"webkit\") into gOut"), "false");
  // Character 233 takes two bytes in UTF-8, so the text survives only if it is converted properly
  // both into the browser list and out of it.
  EXPECT_EQ(Run("put echoThroughList(\"h\" & numToCodepoint(233)) into gOut"), "h\xC3\xA9");
}

TEST_F(BrowserModulesTest, APointerTurnsBackIntoItsObjectAndAForeignOneRaises) {
  QdScriptInstance *instance = Interop();
  QdValueRef object = nullptr;
  ASSERT_TRUE(QdJSObjectCreate(17, nullptr, &object));
  QdValueRef pointer = nullptr, back = nullptr;
  ASSERT_TRUE(
      QdScriptInstanceCallHandler(instance, QdNAME("PointerFromJSObject"), &object, 1, &pointer));
  ASSERT_TRUE(
      QdScriptInstanceCallHandler(instance, QdNAME("PointerToJSObject"), &pointer, 1, &back));
  // The pointer leads to the very same object, not a copy, and the returned reference is a
  // separate one that has to be released.
  EXPECT_EQ(back, object);
  QdValueRelease(back);

  // A valid address is not enough: this one belongs to a local variable and was never given out
  // for an object.
  int anchor = 0;
  void *address = &anchor;
  QdForeignValueRef stranger = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(QdForeignPointerTypeInfo(), &address, &stranger));
  back = nullptr;
  EXPECT_FALSE(QdScriptInstanceCallHandler(instance, QdNAME("PointerToJSObject"),
                                           reinterpret_cast<QdValueRef *>(&stranger), 1, &back));
  EXPECT_EQ(back, nullptr);
  // The refusal leaves an error pending, which is cleared before the next handler call.
  QdErrorReset();

  // Once the object is gone, its pointer is refused as well.
  QdValueRelease(object);
  // The pointer value still exists here, but it did not keep the object alive.
  EXPECT_FALSE(
      QdScriptInstanceCallHandler(instance, QdNAME("PointerToJSObject"), &pointer, 1, &back));
  QdErrorReset();
  QdValueRelease(pointer);
  QdValueRelease(stranger);
  QdScriptReleaseInstance(instance);
}

TEST_F(BrowserModulesTest, EvaluationProducesNothingAndRaisesNothing) {
  QdScriptInstance *instance = Interop();
  QdValueRef arguments[2] = {nullptr, nullptr};
  ASSERT_TRUE(QdStringCreateWithCString("1+1", reinterpret_cast<QdStringRef *>(&arguments[0])));
  ASSERT_TRUE(QdProperListCreate(nullptr, 0, reinterpret_cast<QdProperListRef *>(&arguments[1])));
  QdValueRef result = nullptr;
  ASSERT_TRUE(QdScriptInstanceCallHandler(instance, QdNAME("EvalJavaScriptWithArguments"),
                                          arguments, 2, &result));
  // Both a null reference and the null value count as nothing; "1+1" must not come back as 2.
  EXPECT_TRUE(result == nullptr || result == kQdNull);
  QdValueRelease(result);
  result = nullptr;
  // The form without arguments takes just the script text, so the count is 1 and the list is left
  // out.
  ASSERT_TRUE(
      QdScriptInstanceCallHandler(instance, QdNAME("EvalJavaScript"), arguments, 1, &result));
  EXPECT_TRUE(result == nullptr || result == kQdNull);
  QdValueRelease(result);
  EXPECT_FALSE(QdErrorIsPending());
  for (QdValueRef argument : arguments) QdValueRelease(argument);
  QdScriptReleaseInstance(instance);
}

}  // namespace
