// The fixture of tests that run object scripts: the syntax classes and the execution library
// started for the suite, the deleted-object pools and empty globals for each test, and globals
// read as text.
#pragma once

#include "engine/commands/commands.h"
#include "engine/commands/global_property_workers.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/object/predefined_names.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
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
    // Globals live as long as the suite's script state; each test starts with them empty, so
    // what one test left in a global never shows in the next.
    for (QdVariable *global = gGlobalVariables; global != nullptr; global = global->next)
      global->clear();
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
  }
  void TearDown() override { QdDeletedObjectPoolsFinalize(); }

  // For suites whose scripts read and set properties and send the engine's predefined
  // messages: the property tables and the property expression, and the predefined names.
  static void StartProperties() {
    QdExecGlobalPropertiesInitialize();
    QdPropertyExpressionInitialize();
    QdObjectPropertiesInitialize();
    ASSERT_TRUE(QdPredefinedNamesCreate());
  }
  static void StopProperties() {
    gPropertyMaker = nullptr;
    QdPredefinedNamesRelease();
  }

  static std::string Global(const char *name) {
    QdVariable *variable = QdVariableFindGlobalByCString(name);
    if (variable == nullptr) return "<none>";
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> text;
    if (!ctx.convertToString(variable->getValueRef(), &text)) return "<not text>";
    return Text(text);
  }
};

// A suite whose scripts use properties and the predefined messages, started once for it.
class ScriptRunPropertiesFixture : public ScriptRunFixture {
 protected:
  static void SetUpTestSuite() {
    ScriptRunFixture::SetUpTestSuite();
    StartProperties();
  }
  static void TearDownTestSuite() {
    StopProperties();
    ScriptRunFixture::TearDownTestSuite();
  }
};
