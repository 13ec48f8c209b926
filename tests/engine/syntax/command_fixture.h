// Fixtures of tests that run commands: statements run as a handler's body in a button's
// script (a new button each run, since an object compiles its script once), and a statement
// of a command id parsed alone for its first parse error.
#pragma once

#include <memory>
#include <string>

#include "engine/script/syntax_factory.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"
#include "tests/engine/syntax/eval_fixture.h"

class CommandRunTest : public ScriptRunFixture {
 protected:
  using TestRoot = TestObject<kQdChunkTypeNone>;

  void SetUp() override {
    ScriptRunFixture::SetUp();
    saved_ = gStackServices;
    gStackServices = &services_;
  }
  void TearDown() override {
    gStackServices = saved_;
    ScriptRunFixture::TearDown();
  }

  // Runs the statements and answers the global gOut, or "error " and the error lists.
  std::string Run(const std::string &body) {
    auto button = std::make_unique<TestButton>(&card, "Go");
    button->setScriptRef(Utf8("global gOut\non probe\n" + body + "\nend probe\n"));
    gExecErrors->clear();
    gParseErrors->clear();
    if (button->message(QdNAME("probe"), nullptr) != kQdExecStatusNormal)
      return "error " + ListText(gParseErrors) + ListText(gExecErrors);
    return Global("gOut");
  }

  TestStackServices services_;
  QdStackServices *saved_ = nullptr;
  TestRoot root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "First"};
};

class CommandParseTest : public EvalTest {
 protected:
  // The first parse error code of the command's statement, or "" when it parses.
  std::string ParseCode(QdCommandId command, const std::string &script) {
    bool parsed = false;
    std::string all = ParseErrors(command, script, parsed);
    return parsed ? "" : all.substr(0, all.find(','));
  }

  // The codes of every parse error in order (a shared reader's before the statement's own),
  // or "" when the statement parses.
  std::string ParseCodes(QdCommandId command, const std::string &script) {
    bool parsed = false;
    std::string all = ParseErrors(command, script, parsed), codes;
    for (size_t start = 0; !parsed && start < all.size();) {
      size_t end = all.find('\n', start);
      if (end == std::string::npos) end = all.size();
      const std::string line = all.substr(start, end - start);
      codes += (codes.empty() ? "" : ",") + line.substr(0, line.find(','));
      start = end + 1;
    }
    return codes;
  }

  // Parses the statement alone; after a failure the error list as text, which is then
  // cleared (a statement that parses leaves the codes its arguments recorded in the list).
  std::string ParseErrors(QdCommandId command, const std::string &script, bool &r_parsed) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdTokenClass token_class;
    EXPECT_EQ(point.next(token_class), kQdParseStatusNormal);
    QdStatement *statement = QdNewStatement(command);
    r_parsed = statement->parse(point) == kQdParseStatusNormal;
    delete statement;
    if (r_parsed) return "";
    std::string all = ListText(gParseErrors);
    gParseErrors->clear();
    return all;
  }
};
