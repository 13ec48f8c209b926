// What the machine's tests share: a suite fixture that starts the system layer and the machine
// (as the program does) and stops them after, modules assembled from descriptions, and owned
// module references.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"
#include "tools/module_assembler.h"
#include "vm/machine/builtin_module.h"
#include "vm/machine/foreign_binding.h"
#include "vm/machine/machine.h"

using QdTestBytes = std::vector<uint8_t>;

// The bytes of a module description; a description that does not assemble fails the test.
inline QdTestBytes QdTestAssemble(const std::string &description) {
  QdTestBytes bytes;
  std::string error;
  EXPECT_TRUE(QdModuleAssemble(description, &bytes, &error)) << error;
  return bytes;
}

// One reference to a module, released at the end of the scope.
class QdTestModule {
 public:
  QdTestModule() = default;
  QdTestModule(const QdTestModule &) = delete;
  QdTestModule &operator=(const QdTestModule &) = delete;
  ~QdTestModule() { QdScriptReleaseModule(module_); }
  QdScriptModule **out() {
    QdScriptReleaseModule(module_);
    module_ = nullptr;
    return &module_;
  }
  QdScriptModule *get() const { return module_; }
  QdScriptModule *operator->() const { return module_; }

 private:
  QdScriptModule *module_ = nullptr;
};

// Reads one module from bytes.
inline bool QdTestReadModule(const QdTestBytes &bytes, QdTestModule *r_module) {
  QdAutoRef<QdStreamRef> stream;
  EXPECT_TRUE(QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
  return QdScriptReadModule(stream, r_module->out());
}

class VmTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(QdSInitialize());
    ASSERT_TRUE(QdScriptInitialize());
  }
  static void TearDownTestSuite() {
    QdScriptFinalize();
    QdSFinalize();
  }
  void TearDown() override {
    EXPECT_FALSE(QdErrorIsPending()) << QdTestCaughtMessage();
    QdErrorReset();
  }
};

// A module made usable from a description, with its foreign types bound through the builtin
// shims (so "11" is the float type), and one instance of it.
class VmRunTest : public VmTest {
 protected:
  void Load(const std::string &description) {
    ASSERT_TRUE(QdTestReadModule(QdTestAssemble(description), &module_));
    QdScriptSetBuiltinModuleHooks(module_.get(), nullptr, nullptr, &kQdScriptBuiltinShims);
    ASSERT_TRUE(QdScriptModuleEnsureUsable(module_.get())) << QdTestCaughtMessage();
    ASSERT_TRUE(QdScriptModuleCreateInstance(module_.get(), &instance_));
  }
  void TearDown() override {
    QdScriptReleaseInstance(instance_);
    instance_ = nullptr;
    VmTest::TearDown();
  }
  // Calls the exported handler; the result is released at the end of the test.
  bool Call(const char *handler, std::vector<QdValueRef> arguments = {}) {
    result_.reset();
    QdValueRef result = nullptr;
    bool called = QdScriptInstanceCallHandler(instance_, QdNAME(handler), arguments.data(),
                                              static_cast<uint32_t>(arguments.size()), &result);
    result_.reset(result);
    for (QdValueRef argument : arguments) QdValueRelease(argument);
    return called;
  }

  QdTestModule module_;
  QdScriptInstance *instance_ = nullptr;
  QdAutoRef<QdValueRef> result_;
};

// A new foreign value of the type with the contents.
template <typename T>
QdValueRef QdTestForeign(QdTypeInfoRef type, T contents) {
  QdForeignValueRef value = nullptr;
  EXPECT_TRUE(QdForeignValueCreate(type, &contents, &value));
  return value;
}

// A new plain number.
inline QdValueRef QdTestNumber(double number) {
  QdNumberRef value = nullptr;
  EXPECT_TRUE(QdNumberCreateWithReal(number, &value));
  return value;
}

// Binds every foreign handler of the builtin module on a fresh instance, expecting each binding
// to be "c:" and the handler's own name and to find its function; gives the number bound.
inline uint32_t QdTestBindEveryForeignHandler(const char *module_name) {
  QdScriptModule *module = nullptr;
  EXPECT_TRUE(QdScriptLookupModule(QdNAME(module_name), &module));
  if (module == nullptr) return 0;
  EXPECT_TRUE(QdScriptIsModuleUsable(module));
  QdScriptInstance *instance = nullptr;
  if (!QdScriptModuleCreateInstance(module, &instance)) return 0;
  uint32_t bound = 0;
  for (uint32_t i = 0; i < module->definition_count; i++) {
    if (module->definitions[i]->kind != kQdScriptDefinitionKindForeignHandler) continue;
    auto *foreign = reinterpret_cast<QdScriptForeignHandlerDefinition *>(module->definitions[i]);
    const std::string name = QdTestText(QdNameGetString(module->definition_names[i]));
    EXPECT_EQ(QdTestText(foreign->binding), "c:" + name);
    bool available = false;
    EXPECT_TRUE(QdScriptInstanceTryBindForeignHandler(instance, foreign, &available)) << name;
    EXPECT_TRUE(available) << name;
    bound++;
  }
  QdScriptReleaseInstance(instance);
  return bound;
}
