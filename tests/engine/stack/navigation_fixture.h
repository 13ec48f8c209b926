// The fixture of the card navigation tests: a stack of three cards in memory, the first two
// sharing a background that holds a group, the second with a group of its own, and a stack
// script that logs every open and close message it receives (with its parameter) to gLog.
#pragma once

#include <string>

#include "tests/engine/object/test_objects.h"
#include "engine/program/program.h"
#include "tests/engine/script/script_run_fixture.h"
#include "tests/engine/stack/stack_tree_support.h"

class NavigationFixture : public ScriptRunFixture {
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
    saved_services_ = gStackServices;
    // A test before may have put headless services back.
    QdEngineInstallLibraries();
    stack_ = new QdStack;
    stack_->setNameFromCString("Nav");
    // The end of the message path; a stack without an owner runs no script.
    stack_->parent = &root_;
    one_ = NewCard(stack_, "One");
    two_ = NewCard(stack_, "Two");
    three_ = NewCard(stack_, "Three");
    background_ = NewBackground(stack_, "Bg");
    inner_ = NewGroup(stack_, "Inner");
    background_->appendChild(inner_);
    local_ = NewGroup(stack_, "Local");
    local_->flags |= kQdGroupFlagNotBackground;
    stack_->appendControl(background_);
    stack_->appendControl(local_);
    one_->appendEntry(background_->id);
    two_->appendEntry(background_->id);
    two_->appendEntry(local_->id);
    for (QdGroup *group : {background_, inner_, local_})
      SetScript(group, Logger({"preOpenControl", "openControl", "closeControl"},
                              Text(QdNameGetString(group->getName())), false));
    SetScript(stack_, Logger({"preOpenStack", "openStack", "closeStack", "preOpenBackground",
                              "openBackground", "closeBackground", "preOpenCard", "openCard",
                              "closeCard", "newCard"},
                             "", true));
    gDefaultStack = stack_;
    Run("global gLog\nput empty into gLog");
  }
  void TearDown() override {
    gDefaultStack.reset();
    delete stack_;
    gStackServices = saved_services_;
    gChunkObjectLookup = nullptr;
    ScriptRunFixture::TearDown();
  }

  // Handlers that log "message[ who][ background id];", and pass the message on when asked.
  static std::string Logger(std::initializer_list<const char *> messages, const std::string &who,
                            bool pass) {
    std::string script = "global gLog\n";
    for (const char *message : messages) {
      std::string entry = std::string("\"") + message + (who.empty() ? "" : " " + who) + "\"";
      if (std::string(message).find("Background") != std::string::npos) entry += " & \" \" & p";
      script += std::string("on ") + message + " p\n  put " + entry + " & \";\" after gLog\n" +
                (pass ? std::string("  pass ") + message + "\n" : "") + "end " + message + "\n";
    }
    return script;
  }
  static void SetScript(QdObject *object, const std::string &text) {
    object->setScriptRef(Utf8(text));
    // A script already compiled keeps its handlers until it is compiled again.
    object->parseScript(true, true);
  }
  // Runs statements in the first card.
  void Run(const std::string &statements) {
    QdExecStatus status = one_->doScript(Utf8(statements), nullptr, true);
    (void)status;
  }
  std::string Log() {
    std::string log = Global("gLog");
    Run("global gLog\nput empty into gLog");
    return log;
  }
  std::string Id(const QdObject *object) const { return std::to_string(object->id); }

  QdStackServices *saved_services_ = nullptr;
  TestObject<kQdChunkTypeNone> root_;
  QdStack *stack_ = nullptr;
  QdCard *one_ = nullptr;
  QdCard *two_ = nullptr;
  QdCard *three_ = nullptr;
  QdGroup *background_ = nullptr;
  QdGroup *inner_ = nullptr;
  QdGroup *local_ = nullptr;
};
