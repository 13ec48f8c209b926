// The fixture of the dispatcher's tests: scripts run with global and object properties, the
// predefined message names made for the suite, and for each test the property and stack libraries
// started with a fresh dispatcher for a program at programPath().
#pragma once

#include <string>

#include "engine/commands/global_property_workers.h"
#include "engine/properties/properties.h"
#include "engine/program/program.h"
#include "tests/engine/script/script_run_fixture.h"
#include "tests/engine/stack/stack_tree_support.h"

class DispatchFixture : public ScriptRunFixture {
 protected:
  static void SetUpTestSuite() {
    ScriptRunFixture::SetUpTestSuite();
    ASSERT_TRUE(QdPredefinedNamesCreate());
  }
  static void TearDownTestSuite() {
    QdPredefinedNamesRelease();
    ScriptRunFixture::TearDownTestSuite();
  }
  void SetUp() override {
    ScriptRunFixture::SetUp();
    // A test before may have put headless services back.
    QdEngineInstallLibraries();
    QdDispatchCreate(::Text(programPath().c_str()));
  }
  void TearDown() override {
    gOpenStacks.closeAll();
    gDefaultStack.reset();
    QdDispatchDestroy();
    // The engine drops removed inserted scripts after each step; a test is one step, so the
    // next one starts with lists that hold only what it inserts.
    QdInsertedScriptsPrune();
    ScriptRunFixture::TearDown();
  }
  virtual std::string programPath() const { return "/opt/program"; }
};
