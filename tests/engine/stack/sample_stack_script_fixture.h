// The fixture of tests that run commands on the sample stack built in memory, seen from a
// handler of its first card, with the engine's libraries started as the program starts them.
#pragma once

#include <string>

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
    // Opening a stack and the other engine messages go by their predefined names.
    ASSERT_TRUE(QdPredefinedNamesCreate());
  }
  static void TearDownTestSuite() {
    QdPredefinedNamesRelease();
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

  // Runs the body as handler "t" of the first card, whose script holds the other handlers
  // after it: gOut, or "parse " and the parse errors when the script does not compile, or
  // "error " and the execution errors.
  // The body runs in the first card of stack_, which a test may point at another stack.
  std::string Run(const std::string &body, const std::string &handlers = "") {
    QdCard *first = stack_->cards;
    first->setScriptRef(Utf8("global gOut\non t\nput empty into gOut\n" + body + "\nend t\n" +
                             handlers));
    if (!first->parseScript(false, true)) {
      std::string errors = "parse " + ListText(gParseErrors);
      gParseErrors->clear();
      return errors;
    }
    if (first->message(QdNAME("t"), nullptr) != kQdExecStatusNormal) {
      std::string errors = "error " + ListText(gExecErrors);
      gExecErrors->clear();
      return errors;
    }
    return Global("gOut");
  }

  QdStack *stack_ = nullptr;
  QdCard *one_ = nullptr;
};
