// The fixture of tests whose scripts run from the first card of the sample stack built in
// memory, the default stack: a body runs as handler "t" beside the card's other handlers and
// answers the global gOut, or its parse or execution errors.
#pragma once

#include <string>

#include "tests/engine/script/script_run_fixture.h"
#include "tests/engine/stack/stack_tree_support.h"

class CardScriptTest : public ScriptRunPropertiesFixture {
 protected:
  void SetUp() override {
    ScriptRunPropertiesFixture::SetUp();
    stack_ = MakeSampleStack();
    stack_->currentCard = stack_->cards;
    gDefaultStack = stack_;
  }
  void TearDown() override {
    gDefaultStack.reset();
    delete stack_;
    ScriptRunPropertiesFixture::TearDown();
  }

  // Runs the body as handler "t" of the first card: gOut, "parse " and the parse errors, or
  // "error " and the execution errors.
  std::string Run(const std::string &body) {
    QdCard *one = stack_->cards;
    one->setScriptRef(Utf8(
        ("global gOut\non t\nput empty into gOut\n" + body + "\nend t\n" + handlers_).c_str()));
    if (!one->parseScript(false, true)) {
      std::string errors = "parse " + ListText(gParseErrors);
      gParseErrors->clear();
      return errors;
    }
    QdExecStatus status = one->message(QdNAME("t"), nullptr);
    if (status != kQdExecStatusNormal) {
      std::string errors = "error " + ListText(gExecErrors);
      gExecErrors->clear();
      return errors;
    }
    return Global("gOut");
  }

  // The code of the first execution error the body raises, or "ok".
  std::string FirstError(const std::string &body) {
    const std::string out = Run(body);
    if (out.rfind("error ", 0) != 0) return out.rfind("parse ", 0) == 0 ? out : "ok";
    return out.substr(6, out.find(',') - 6);
  }

  QdStack *stack_ = nullptr;
  // Handlers of the first card beside "t".
  std::string handlers_ = "on log p\n  put \"logged:\" & p after gOut\nend log\n";
};
