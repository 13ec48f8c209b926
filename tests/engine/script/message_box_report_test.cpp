// Changes of the message box: "msgchanged" with the handler's name and line goes to the running
// object, even under lockMessages; when no handler takes it the text is printed, on the
// standard output without a user interface and on the standard error stream with one.
#include <string>

#include "engine/object/message_path.h"
#include "engine/script/eval_calls.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

class MessageBoxReportTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    QdVariable *box = nullptr;
    ASSERT_TRUE(QdVariableEnsureGlobal(QdNAME("msg"), &box));
    box->isMessageVariable = true;
    gNoUserInterface = true;
  }
  void TearDown() override {
    gNoUserInterface = false;
    ScriptRunFixture::TearDown();
  }

  // Runs the handler "t" holding the lines; gives what was printed on the standard output.
  std::string Run(const std::string &lines) {
    button.setScriptRef(Utf8("on t\n" + lines + "\nend t\n"));
    EXPECT_TRUE(button.parseScript(false, true)) << ListText(gParseErrors);
    card.parseScript(false, true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(button.message(QdNAME("t"), nullptr), kQdExecStatusNormal)
        << ListText(gParseErrors) << ListText(gExecErrors);
    return testing::internal::GetCapturedStdout();
  }

  TestRoot root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "First"};
  TestButton button{&card, "Go"};
};

TEST_F(MessageBoxReportTest, PrintsEachTextWithOneLineFeed) {
  EXPECT_EQ(Run("  put \"one\" into msg\n  put \"two\" & return into msg\n  put 3 after msg"),
            "one\ntwo\ntwo\n3\n");
}

// Text put after or before the box edits the box's own text, which no copy taken before shares.
TEST_F(MessageBoxReportTest, TextPutAfterOrBeforeTheBoxJoinsItsText) {
  const std::pair<const char *, const char *> cases[] = {
      {"  put 3 into msg\n  put \"5\" after msg", "3\n35\n"},
      {"  put 3 into msg\n  put \"5\" before msg", "3\n53\n"},
      {"  put empty into msg\n  put \"x\" after msg\n  put \"y\" after msg", "\nx\nxy\n"},
      {"  put \"ab\" into msg\n  put msg after msg", "ab\nabab\n"},
      {"  put \"a\" into msg\n  put msg into t\n  put \"b\" after msg\n  put t after msg",
       "a\nab\naba\n"},
      {"  put \"caf\" into msg\n  put \"\u00e9\u2013\" after msg", "caf\ncaf\u00e9\u2013\n"},
      {"  put \"n\" into msg\n  put 1 + 1 after msg", "n\nn2\n"},
  };
  for (const auto &[lines, printed] : cases) EXPECT_EQ(Run(lines), printed) << lines;
}

TEST_F(MessageBoxReportTest, AHandlerTakesTheReportInstead) {
  card.setScriptRef(Utf8("global gSeen\non msgchanged pHandler, pLine\n"
                         "  put pHandler & \",\" & pLine & \";\" after gSeen\nend msgchanged\n"));
  EXPECT_EQ(Run("  put \"hidden\" into msg"), "");
  EXPECT_EQ(Global("gSeen"), "t,2;");

  // The report goes out while messages are locked, and the lock stays.
  gEngineSettings.lockMessages = true;
  QdExecContext ctx(&button, nullptr, nullptr);
  testing::internal::CaptureStdout();
  ctx.sendMsgChanged(Utf8("locked"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(gEngineSettings.lockMessages);
  gEngineSettings.lockMessages = false;
  EXPECT_EQ(Global("gSeen"), "t,2;,0;");

  // A handler that passes the message lets the text through.
  card.setScriptRef(Utf8("on msgchanged\n  pass msgchanged\nend msgchanged\n"));
  EXPECT_EQ(Run("  put \"shown\" into msg"), "shown\n");
}

// A card that notes the innermost recorded context when it is told of a change.
class ContextCard : public TestCard {
 public:
  using TestCard::TestCard;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    seen = gDebugContextCount > 0 ? gDebugContexts[gDebugContextCount - 1] : nullptr;
    return kQdExecStatusNormal;
  }
  QdExecContext *seen = nullptr;
};

TEST_F(MessageBoxReportTest, TheReportRecordsTheContextOfAnObjectOnly) {
  ContextCard told(&stack, "Told");
  QdExecContext with_object(&told, nullptr, nullptr);
  with_object.sendMsgChanged(Utf8("x"));
  EXPECT_EQ(told.seen, &with_object);
  // Without an object the report goes to the default stack, and no context is recorded.
  ASSERT_EQ(gDebugContextCount, 0u);
  gDefaultStack = &told;
  QdExecContext without(nullptr, nullptr, nullptr);
  without.sendMsgChanged(Utf8("y"));
  gDefaultStack.reset();
  EXPECT_EQ(told.seen, nullptr);
}

TEST_F(MessageBoxReportTest, WithAUserInterfaceTheTextGoesToTheDebugLog) {
  gNoUserInterface = false;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run("  put \"logged\" into msg"), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "logged\n");
}

}  // namespace
