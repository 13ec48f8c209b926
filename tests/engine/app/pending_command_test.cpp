// A pending message that no handler takes runs as the command of its name, with its values as
// parameters: the text run never holds a parameter's value, so a value with a line break or
// script in it runs no code.
#include "engine/app/pending_command.h"

#include "engine/app/message.h"
#include "engine/script/script.h"
#include "tests/engine/object/test_objects.h"
#include "tests/support/value_text.h"

namespace {

// Stands in for the stack and script services and records each script run instead of executing it.
// The fixture's deliver builds a name and a value list and sends them to a button as a timer
// message; when that ends in a command, doScript receives the text and the parameters separately,
// and the tests compare both.
class RecordingScripts : public TestStackServices {
 public:
  QdExecStatus doScript(QdObject *object, QdStringRef text, QdParameter *parameters,
                        bool clearErrors) override {
    texts.push_back(QdTestText(text));
    for (QdParameter *p = parameters; p != nullptr; p = p->next)
      values.push_back(QdTestText(static_cast<QdStringRef>(p->ensureValueRef())));
    return kQdExecStatusNormal;
  }
  // Nothing empties these between deliveries, so a test that delivers twice sees the results of
  // both.
  std::vector<std::string> texts, values;
};

class PendingCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
    ASSERT_TRUE(QdPredefinedNamesCreate());
    gStackServices = &scripts;
    gScriptServices = &scripts;
  }
  void TearDown() override {
    QdDeletedObjectPoolsFinalize();
    QdObjectServicesReset();
    QdPredefinedNamesRelease();
  }
  QdExecStatus deliver(const char *message, std::vector<const char *> parameters) {
    QdAutoRef<QdNameRef> name;
    EXPECT_TRUE(QdNameCreateWithNativeChars(message, uint32_t(strlen(message)), &name));
    QdAutoRef<QdProperListRef> list;
    EXPECT_TRUE(QdProperListCreateMutable(&list));
    for (const char *parameter : parameters)
      EXPECT_TRUE(QdProperListPushElementOntoBack(list, QdTestString(parameter)));
    return QdEngineDeliverTimerMessage(&button, name, list);
  }

  // Declaration order matters: the card takes the stack's address and the button the card's.
  RecordingScripts scripts;
  TestStack stack;
  TestCard card{&stack};
  TestButton button{&card};
};

TEST_F(PendingCommandTest, LineBreakInAParameterRunsNoCode) {
  EXPECT_EQ(deliver("beep", {"1\nanswer \"owned\""}), kQdExecStatusNormal);
  // The text depends only on the number of values: one gives "beep param(1)", whatever it holds.
  EXPECT_EQ(scripts.texts, (std::vector<std::string>{"beep param(1)"}));
  EXPECT_EQ(scripts.values, (std::vector<std::string>{"1\nanswer \"owned\""}));
}

TEST_F(PendingCommandTest, OnlyCommandNamesRun) {
  // The whole name must be a command: "beep 1" and "beep\nanswer" merely begin with one.
  for (const char *name : {"notACommand", "beep\nanswer", "beep 1", "", "mouseUp"})
    EXPECT_EQ(deliver(name, {"x"}), kQdExecStatusNotHandled) << name;
  EXPECT_TRUE(scripts.texts.empty());
}

TEST_F(PendingCommandTest, LockMessagesRunsNoCommandEither) {
  gEngineSettings.lockMessages = true;
  EXPECT_EQ(deliver("beep", {}), kQdExecStatusNotHandled);
  // The setting is global, so it is put back for the tests that follow.
  gEngineSettings.lockMessages = false;
  EXPECT_TRUE(scripts.texts.empty());
}

TEST_F(PendingCommandTest, EveryValueBecomesAParameter) {
  // Runs as "beep", so the text does not keep the message's capitals, and without values it has no
  // parameter list.
  deliver("BEEP", {});
  deliver("beep", {"a", "b"});
  EXPECT_EQ(scripts.texts, (std::vector<std::string>{"beep", "beep param(1), param(2)"}));
  EXPECT_EQ(scripts.values, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
