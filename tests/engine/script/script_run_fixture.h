// The fixture of tests that run object scripts: the syntax classes and the execution library
// started for the suite, the deleted-object pools for each test, and globals read as text.
#pragma once

#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "script_fixture.h"

class ScriptRunFixture : public ScriptTest {
 protected:
  static void SetUpTestSuite() {
    ScriptTest::SetUpTestSuite();
    QdSyntaxInitialize();
    QdExecInitialize();
  }
  static void TearDownTestSuite() {
    QdSyntaxUnregisterAll();
    ScriptTest::TearDownTestSuite();
  }
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
  }
  void TearDown() override { QdDeletedObjectPoolsFinalize(); }

  static std::string Global(const char *name) {
    QdVariable *variable = QdVariableFindGlobalByCString(name);
    if (variable == nullptr) return "<none>";
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> text;
    if (!ctx.convertToString(variable->getValueRef(), &text)) return "<not text>";
    return Text(text);
  }
};
