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
#include "vm/vm.h"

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
