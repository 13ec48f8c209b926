// What the tests of script-loaded extensions share: modules assembled with the builder, a card
// whose handler runs statements as a script would, loading and unloading through the engine's
// entry points, the machine started for the suite, and the event queue and screen for posts and
// logs.
#pragma once

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/extensions/extensions.h"
#include "tests/engine/stack/dispatch_fixture.h"
#include "tests/support/value_text.h"
#include "tools/module_assembler.h"

inline std::vector<uint8_t> Assemble(const std::string &description) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(QdModuleAssemble(description, &bytes, &error)) << error;
  return bytes;
}

inline QdAutoRef<QdDataRef> DataOf(const std::vector<uint8_t> &bytes) {
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &data));
  return data;
}

class ExtensionFixture : public DispatchFixture {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(QdSInitialize());
    ASSERT_TRUE(QdScriptInitialize());
    DispatchFixture::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    DispatchFixture::TearDownTestSuite();
    QdExtensionFinalize();
    QdScriptFinalize();
    QdSFinalize();
  }
  void SetUp() override {
    DispatchFixture::SetUp();
    stack_ = new QdStack;
    stack_->setNameFromCString("Home");
    card_ = NewCard(stack_, "card");
    stack_->currentCard = card_;
    card_->setScriptRef(
        Utf8("on run pCommand\n  global gOut\n  do pCommand\n"
             "  if gOut is empty then put the result into gOut\nend run\n"));
    gDispatch->addStack(stack_);
    QdEventQueueInitialize();
    gScreen = new QdScreen;
  }
  void TearDown() override {
    QdEventQueueFinalize();
    delete gScreen;
    gScreen = nullptr;
    QdExtensionFinalize();
    EXPECT_FALSE(QdErrorIsPending());
    QdErrorReset();
    DispatchFixture::TearDown();
  }

  // The result the load leaves.
  std::string Load(const std::vector<uint8_t> &bytes) {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdExtensionLoadFromData(ctx, DataOf(bytes), nullptr);
    return ResultText();
  }
  std::string Unload(const char *name) {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdExtensionUnload(ctx, Utf8(name));
    return ResultText();
  }
  static std::string ResultText() {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> text;
    if (!ctx.convertToString(gResult->getValueRef(), &text)) return "<not text>";
    return Text(text);
  }
  // Runs the statements in the card's script and answers what they put into gOut, else the
  // result they left, or the errors.
  std::string Run(const std::string &statements) {
    if (QdVariable *out = QdVariableFindGlobalByCString("gOut")) out->clear();
    QdParameter command;
    command.setValue(Utf8("global gOut\n" + statements));
    gExecErrors->clear();
    if (card_->message(QdNAME("run"), &command) == kQdExecStatusError)
      return "error " + ListText(gExecErrors);
    return Global("gOut");
  }
  static std::string Loaded() {
    QdAutoRef<QdProperListRef> names;
    EXPECT_TRUE(QdExtensionListLoaded(&names));
    std::string text;
    for (uint32_t i = 0; i < QdProperListGetLength(names); i++)
      text += (i ? "," : "") +
              Text(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(names, i)));
    return text;
  }

  QdStack *stack_ = nullptr;
  QdCard *card_ = nullptr;
};
