// A pending message takes the message path: sent to a button with no handler for it, it reaches
// the handler in its card's script, and lockMessages holds it back. Scripts queue one with
// "send ... in time": its parameters are evaluated when it is queued, the result is its id.
#include <memory>

#include "engine/app/app.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

class PendingMessageScriptTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    // The engine's globals bring the script state with them, so they come before the fixture's.
    QdEngineResetGlobals();
    ASSERT_TRUE(QdPredefinedNamesCreate());
    ASSERT_TRUE(QdEngineGlobalsCreate());
    ScriptRunFixture::SetUp();
    QdEventQueueInitialize();
    gScreen = new QdScreen;
    card.setScriptRef(Utf8("global gOut\non arrive a, b\n  put \"card\" & a & b after gOut\nend arrive\n"));
  }
  void TearDown() override {
    // The objects give their compiled handlers back to the script library before it stops.
    tree.reset();
    QdEventQueueFinalize();
    delete gScreen;
    gScreen = nullptr;
    QdEngineGlobalsDestroy();
    QdPredefinedNamesRelease();
    gEngineSettings.lockMessages = false;
    gDefaultStack.reset();
    ScriptRunFixture::TearDown();
  }

  // Sends "arrive" to the button, already due, and lets one wait deliver it.
  void Arrive() {
    ASSERT_TRUE(
        gScreen->sendInTime(&button, QdNAME("arrive"), QdOsGetCurrentTime() - 1, nullptr));
    gScreen->wait(0, true, true);
    EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
  }
  static std::string Out() {
    std::string out = Global("gOut");
    return out == "<none>" ? "" : out;
  }

  struct Tree {
    TestRoot root;
    TestStack stack{&root, "Home"};
    TestCard card{&stack, "Start"};
    TestButton button{&card, "Go"};
  };
  std::unique_ptr<Tree> tree = std::make_unique<Tree>();
  TestCard &card = tree->card;
  TestButton &button = tree->button;
};

TEST_F(PendingMessageScriptTest, MessageTheButtonDoesNotHandleReachesItsCard) {
  const std::string before = Out();
  Arrive();
  EXPECT_EQ(Out(), before + "card");
}

TEST_F(PendingMessageScriptTest, LockMessagesHoldsTheMessageBack) {
  const std::string before = Out();
  gEngineSettings.lockMessages = true;
  Arrive();
  EXPECT_EQ(Out(), before);
  gEngineSettings.lockMessages = false;
  Arrive();
  EXPECT_EQ(Out(), before + "card");
}

TEST_F(PendingMessageScriptTest, SendInTimeQueuesTheMessageWithItsValues) {
  const std::string before = Out();
  QdExecContext ctx(&button, nullptr, nullptr);
  QdExecEngineSendInTime(ctx, Utf8("arrive 1 + 1,\"x\""), nullptr, 0, kQdTimeUnitTicks);
  ASSERT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  ASSERT_EQ(gScreen->getPendingMessageCount(), 1u);
  QdAutoRef<QdStringRef> result;
  ASSERT_TRUE(ctx.convertToString(gResult->getValueRef(), &result));
  EXPECT_EQ(Text(result), std::to_string(gScreen->getLastMessageId()));
  // Half a second later, in milliseconds: not due yet.
  QdExecEngineSendInTime(ctx, Utf8("arrive"), nullptr, 500, kQdTimeUnitMilliseconds);
  gScreen->wait(0, true, true);
  EXPECT_EQ(Out(), before + "card2x");
  EXPECT_EQ(gScreen->getPendingMessageCount(), 1u);
}

}  // namespace
