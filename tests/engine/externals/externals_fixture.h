// The fixture of the externals' tests: a dispatcher whose program folder holds the sample
// libraries of both interfaces, stacks opened deliberately that name them, and scripts run in
// a handler of a stack's card.
#pragma once

#include <string.h>

#include <string>

#include "engine/externals/externals.h"
#include "tests/engine/stack/dispatch_fixture.h"

class ExternalsTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    ASSERT_TRUE(QdSInitialize());
    QdLibrarySetFolder(::Text(QD_SAMPLE_EXTERNALS_DIR));
  }
  void TearDown() override {
    gSecurityDenied = 0;
    DispatchFixture::TearDown();
    QdExternalUnloadAll();
    QdLibrarySetFolder(nullptr);
    QdSFinalize();
  }

  // A main stack opened deliberately, naming the libraries; its externals are loaded.
  static QdStack *OpenStack(const char *name, const char *externals, const char *script = "") {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    stack->setScriptRef(::Text(script));
    stack->setFlag(script[0] != '\0', kQdObjectFlagHasScript);
    NewCard(stack, "card");
    stack->origin = kQdStackOriginOpened;
    stack->externals = ::Text(externals);
    gDispatch->addStack(stack);
    stack->loadExternals();
    return stack;
  }
  // Runs the statements in a handler of the stack's card and answers global gOut.
  static std::string Run(QdStack *stack, const std::string &statements) {
    gExecErrors->clear();
    gDefaultStack = stack;
    stack->currentCard->doScript(::Text(("global gOut\n" + statements).c_str()), nullptr, false);
    return Global("gOut");
  }
  static std::string Property(QdStack *stack, const char *name) {
    return Run(stack, std::string("put the ") + name + " of this stack into gOut");
  }
  static std::string ExecErrors() {
    QdAutoRef<QdStringRef> text;
    return gExecErrors->copyText(&text) && text.get() != nullptr ? Text(text.get()) : "";
  }
  static QdExternal *Loaded(const char *name) {
    for (QdExternal *external = gExternals; external != nullptr; external = external->next)
      if (strcmp(external->getName(), name) == 0) return external;
    return nullptr;
  }
};
