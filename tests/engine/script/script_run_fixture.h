// The fixture of tests that run object scripts: the engine's libraries started for the suite
// as the program starts them, the deleted-object pools and empty globals for each test, and
// globals read as text.
#pragma once

#include "engine/commands/commands.h"
#include "engine/commands/global_property_workers.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/object/predefined_names.h"
#include "engine/program/program.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
#include "script_fixture.h"

class ScriptRunFixture : public ScriptTest {
 protected:
  static void SetUpTestSuite() {
    ScriptTest::SetUpTestSuite();
    QdEngineInstallLibraries();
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

  // For suites whose scripts send the engine's predefined messages.
  static void StartProperties() { ASSERT_TRUE(QdPredefinedNamesCreate()); }
  static void StopProperties() { QdPredefinedNamesRelease(); }

  static std::string Global(const char *name) {
    QdVariable *variable = QdVariableFindGlobalByCString(name);
    if (variable == nullptr) return "<none>";
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> text;
    if (!ctx.convertToString(variable->getValueRef(), &text)) return "<not text>";
    return Text(text);
  }
};

// A suite whose scripts send the predefined messages, whose names are made once for it.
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
