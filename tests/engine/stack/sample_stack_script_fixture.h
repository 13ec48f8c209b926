// The fixture of tests that run scripts on the sample stack built in memory, seen from a
// handler of its first card, with the property tables and the property expression started.
#pragma once

#include "engine/commands/global_property_workers.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
#include "engine/program/program.h"
#include "tests/engine/script/script_run_fixture.h"
#include "tests/engine/stack/stack_tree_support.h"

class SampleStackScriptTest : public ScriptRunFixture {
 protected:
  static void SetUpTestSuite() {
    ScriptRunFixture::SetUpTestSuite();
    QdEngineInstallLibraries();
  }
  static void TearDownTestSuite() {
    gPropertyMaker = nullptr;
    ScriptRunFixture::TearDownTestSuite();
  }
  void SetUp() override {
    ScriptRunFixture::SetUp();
    stack_ = MakeSampleStack();
    one_ = stack_->cards;
    stack_->currentCard = one_;
    gDefaultStack = stack_;
  }
  void TearDown() override {
    gDefaultStack.reset();
    delete stack_;
    ScriptRunFixture::TearDown();
  }

  QdStack *stack_ = nullptr;
  QdCard *one_ = nullptr;
};
