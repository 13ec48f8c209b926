// The runtime error types and their raisers: messages filled from the module, definition,
// parameter and register names, keys left out where a form has none, and unnamed modules.
#include <stdio.h>

#include <functional>

#include "tests/vm/machine/machine_fixture.h"

namespace {

// Raises each runtime error against a small usable module and checks the message or the values the
// error carries. SetUp builds the module and an instance, and the raisers find names through that
// instance together with a definition and an index. Raisers return false and leave the error
// pending, so each test must catch it before raising the next. A derived fixture runs the same
// setup with the module's definition names left out.
class RuntimeErrorsTest : public VmTest {
 protected:
  // A usable module with a variable, a handler with a parameter and a local, and a group.
  void SetUp() override {
    // The %s is filled with the word unnamed or with nothing, which decides whether the module
    // keeps the names of its definitions.
    const char *description = R"(module errors.test %s
type any foreign "0"
type h handler (in first as any) returns any
variable count any
handler run h
  local scratch as any
  return
end
handler walk h
  return
end
group both run walk
)";
    char text[1024];
    snprintf(text, sizeof text, description, unnamed_ ? "unnamed" : "");
    ASSERT_TRUE(QdTestReadModule(QdTestAssemble(text), &module_));
    // The type any is bound by the number "0", which resolves only through a shim table, so the
    // table is set before the module is made usable.
    QdScriptSetBuiltinModuleHooks(module_.get(), nullptr, nullptr, &kQdScriptBuiltinShims);
    ASSERT_TRUE(QdScriptModuleEnsureUsable(module_.get()));
    ASSERT_TRUE(QdScriptModuleCreateInstance(module_.get(), &instance_));
  }
  void TearDown() override {
    // The instance belongs to module_, so it is released here, while the module and the machine
    // still exist.
    QdScriptReleaseInstance(instance_);
    VmTest::TearDown();
  }

  // Indices follow the order in the description: count is 0, run is 1, walk is 2 and the group
  // both is 3.
  QdScriptDefinition *definition(uint32_t index) { return module_->definitions[index]; }

  bool unnamed_ = false;
  QdTestModule module_;
  QdScriptInstance *instance_ = nullptr;
};

// The raiser has already run by the time this is entered, as it is the argument. Its result must
// be false, and the error it left pending supplies the text.
std::string RaisedMessage(bool raised) {
  EXPECT_FALSE(raised);
  return QdTestCaughtMessage();
}

TEST_F(RuntimeErrorsTest, MessagesNameTheModuleAndDefinitions) {
  QdScriptDefinition *run = definition(1), *group = definition(3);
  QdAutoRef<QdProperListRef> arguments;
  // The types of these two values, boolean and string, are what the message about no matching
  // handler lists.
  QdValueRef values[] = {kQdTrue, kQdEmptyString};
  ASSERT_TRUE(QdProperListCreate(values, 2, &arguments));
  // The raisers are wrapped in functions so that building the table raises nothing. Each error is
  // raised in the loop and caught before the next one.
  const struct {
    std::function<bool()> raise;
    const char *message;
  } cases[] = {
      {[&] { return QdScriptThrowPropertyNotFoundError(instance_, QdNAME("size")); },
       "No property size in module errors.test"},
      {[&] { return QdScriptThrowPropertyIsReadOnlyError(instance_, QdNAME("size")); },
       "Cannot set read-only property errors.test.size"},
      {[&] { return QdScriptThrowHandlerNotFoundError(instance_, QdNAME("jump")); },
       "No handler jump in module errors.test"},
      {[&] { return QdScriptThrowWrongNumberOfArgumentsError(instance_, run, 5); },
       "Wrong number of arguments passed to handler errors.test.run"},
      {[&] { return QdScriptThrowLocalVariableUsedBeforeAssignedError(instance_, run, 1); },
       "Variables must be assigned before being used - variable scratch in errors.test.run"},
      {[&] { return QdScriptThrowUnableToBindForeignHandlerError(instance_, run); },
       "Unable to bind foreign handler errors.test.run"},
      {[&] { return QdScriptThrowNoMatchingHandlerError(instance_, group, arguments); },
       "No matching handler for arguments with types (<type: zortavel.lang.boolean>,"
       "<type: zortavel.lang.string>) - possible handlers (run,walk)"},
      {[&] { return QdScriptThrowNotAStringValueError(kQdTrue); }, "Value is not a string"},
      {[&] { return QdScriptThrowUnknownCallingConventionError(); }, "unknown calling convention"},
      {[&] { return QdScriptThrowUnknownThreadAffinityError(); },
       "unknown thread affinity specified in binding string"},
  };
  for (const auto &entry : cases) EXPECT_EQ(RaisedMessage(entry.raise()), entry.message);
}

// The information carries the values the message names: the parameter's name and type, and the
// offending value.
TEST_F(RuntimeErrorsTest, InvalidArgumentCarriesParameterTypeAndValue) {
  // Index 0 is the parameter first of the handler run, declared with the type any.
  EXPECT_FALSE(QdScriptThrowInvalidArgumentError(instance_, definition(1), 0, kQdTrue));
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  QdValueRef value = nullptr, type = nullptr, parameter = nullptr;
  QdArrayRef info = QdErrorGetInfo(error);
  ASSERT_TRUE(QdArrayFetchValue(info, false, QdNAME("value"), &value));
  ASSERT_TRUE(QdArrayFetchValue(info, false, QdNAME("type"), &type));
  ASSERT_TRUE(QdArrayFetchValue(info, false, QdNAME("parameter"), &parameter));
  EXPECT_EQ(value, kQdTrue);
  EXPECT_EQ(type, kQdAnyTypeInfo);
  EXPECT_EQ(QdTestText(QdNameGetString(static_cast<QdNameRef>(parameter))), "first");
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdScriptArgumentValueTypeErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdNameGetString(QdErrorGetDomain(error))), "runtime");
  // Past the last parameter the type is the null type.
  EXPECT_FALSE(QdScriptThrowInvalidArgumentError(instance_, definition(1), 3, kQdTrue));
  ASSERT_TRUE(QdErrorCatch(&error));
  // The information is fetched again because error now holds the second error.
  ASSERT_TRUE(QdArrayFetchValue(QdErrorGetInfo(error), false, QdNAME("type"), &type));
  EXPECT_EQ(type, kQdNullTypeInfo);
}

// The module-variable form has no handler key, so that placeholder stays unfilled.
TEST_F(RuntimeErrorsTest, GlobalVariableFormCarriesNoHandler) {
  EXPECT_FALSE(QdScriptThrowGlobalVariableUsedBeforeAssignedError(instance_, definition(0)));
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  QdValueRef handler;
  EXPECT_FALSE(QdArrayFetchValue(QdErrorGetInfo(error), false, QdNAME("handler"), &handler));
  // The text is searched, not compared whole, because what follows the dot is the placeholder left
  // unfilled.
  EXPECT_NE(QdTestText(QdErrorGetMessage(error)).find("variable count in errors.test."),
            std::string::npos)
      << QdTestText(QdErrorGetMessage(error));
}

// The error is handed back through the argument and nothing becomes pending, so the caller decides
// whether to raise it.
TEST_F(RuntimeErrorsTest, PropagatedWithoutObjectIsMadeNotRaised) {
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdScriptCreateErrorPropagatedWithoutObjectError(&error));
  EXPECT_FALSE(QdErrorIsPending());
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "error propagated without error object");
}

class UnnamedRuntimeErrorsTest : public RuntimeErrorsTest {
 protected:
  // Set in the constructor because SetUp, which runs after it, reads the flag when it writes the
  // description.
  UnnamedRuntimeErrorsTest() { unnamed_ = true; }
};

// Only the definitions lose their names. The module still knows its own, so the message ends right
// after the dot in errors.test. with the handler's name empty.
TEST_F(UnnamedRuntimeErrorsTest, DefinitionsOfAModuleWithoutNamesAreEmpty) {
  EXPECT_EQ(RaisedMessage(QdScriptThrowWrongNumberOfArgumentsError(instance_, definition(1), 0)),
            "Wrong number of arguments passed to handler errors.test.");
}

}  // namespace
