// Pending messages: time order, one delivery per wait, the replace and idle rules, ids,
// cancelling, listing, the script limit and posts from other threads.
#include <gtest/gtest.h>

#include <thread>

#include "tests/engine/app/app_fixture.h"
#include "tests/support/value_text.h"

namespace {

// Scripts that compile to a handler list declaring the given special handlers, under a tool
// the test picks.
class IdleServices : public TestStackServices {
 public:
  bool compileScript(QdObject *object, QdStringRef script, QdHandlerList *&x_list) override {
    return true;
  }
  uint8_t getHandlerFlags(QdHandlerList *list) override { return flags; }
  uint32_t getEffectiveTool(QdObject *stack, QdObject *object) override { return tool; }
  uint8_t flags = kQdHandlerFlagIdle;
  uint32_t tool = kQdToolBrowse;
};

class PendingMessageTest : public EngineLoopTest {
 protected:
  void SetUp() override {
    EngineLoopTest::SetUp();
    gStackServices = &idleServices;
    gScriptServices = &idleServices;
  }
  // An open object whose script has an idle handler.
  void MakeIdler(RecordingObject &idler) {
    idler.setScriptRef(QdAutoRef<QdStringRef>::Retained(QdSTR("on idle\nend idle")));
    idler.open();
  }
  QdNameRef Name(const char *text) { return QdNAME(text); }
  // Sends in time through the script's path; the due time is absolute.
  void Send(QdObject *object, const char *message, double due) {
    ASSERT_TRUE(gScreen->sendInTime(object, Name(message), due, nullptr));
  }
  std::string Result() {
    QdValueRef value = nullptr;
    EXPECT_TRUE(QdEngineCopyResult(&value));
    std::string text = Text(static_cast<QdStringRef>(value));
    QdValueRelease(value);
    return text;
  }
  std::string List() {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(gScreen->listPendingMessages(ctx, &text));
    return Text(text);
  }

  IdleServices idleServices;
  RecordingObject object{&ownerCard};
};

TEST_F(PendingMessageTest, MessagesDueAtOneTimeArriveInTheOrderSentOnePerWait) {
  const double due = QdOsGetCurrentTime() - 1;
  Send(&object, "first", due);
  Send(&object, "second", due);
  Send(&object, "earlier", due - 1);
  gScreen->wait(60, true, true);
  EXPECT_EQ(Received(object), std::vector<std::string>{"earlier"});
  gScreen->wait(60, true, true);
  gScreen->wait(60, true, true);
  EXPECT_EQ(Received(object), (std::vector<std::string>{"earlier", "first", "second"}));
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
}

TEST_F(PendingMessageTest, DelayedMessageCarriesItsTwoParameters) {
  gScreen->delayMessage(&object, Name("later"), QdSTR("a"), QdSTR("b"));
  gScreen->wait(0, true, true);
  EXPECT_EQ(Received(object), std::vector<std::string>{"later"});
  EXPECT_EQ(Arguments(object), std::vector<std::string>{"a,b"});
}

TEST_F(PendingMessageTest, ReplacedTimerIsDeliveredOnce) {
  MakeIdler(object);
  Send(&object, "idle", QdOsGetCurrentTime());
  gScreen->addPendingMessage(&object, gNameIdle, 0);
  gScreen->addPendingMessage(&object, gNameIdle, 0);
  gScreen->addPendingMessage(&object, Name("IDLE"), 0);
  EXPECT_EQ(gScreen->getPendingMessageCount(), 1u);
  gScreen->wait(0.05, true, false);
  EXPECT_EQ(Received(object), std::vector<std::string>{"idle"});
}

TEST_F(PendingMessageTest, IdleRunsOnlyForAnOpenIdlerUnderTheBrowseTool) {
  // Each case: whether the object is open, the handler flags, the tool. None is sent and
  // none is scheduled again.
  struct Case {
    bool open;
    uint8_t flags;
    uint32_t tool;
  } dropped[] = {{false, kQdHandlerFlagIdle, kQdToolBrowse},
                 {true, kQdHandlerFlagMouseWithin, kQdToolBrowse},
                 {true, kQdHandlerFlagIdle, 2}};
  for (const Case &c : dropped) {
    RecordingObject idler(&ownerCard);
    idler.setScriptRef(QdAutoRef<QdStringRef>::Retained(QdSTR("on idle\nend idle")));
    if (c.open) idler.open();
    idleServices.flags = c.flags;
    idleServices.tool = c.tool;
    gScreen->addPendingMessage(&idler, gNameIdle, 0);
    gScreen->wait(0, true, true);
    EXPECT_TRUE(idler.received.empty()) << c.open << " " << int(c.flags) << " " << c.tool;
    EXPECT_EQ(gScreen->getPendingMessageCount(), 0u) << c.open << " " << int(c.flags);
  }
  idleServices.flags = kQdHandlerFlagIdle;
  idleServices.tool = kQdToolBrowse;
  MakeIdler(object);
  gIdleRate = 10;
  gScreen->addPendingMessage(&object, gNameIdle, 0);
  for (int i = 0; i < 200 && object.received.size() < 2; ++i) gScreen->wait(1, true, true);
  EXPECT_EQ(Received(object), (std::vector<std::string>{"idle", "idle"}));
  EXPECT_EQ(gScreen->getPendingMessageCount(), 1u);
}

// A failing idle handler is not run again.
class FailingIdler : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    RecordingObject::handleMessage(kind, message, parameters, passing);
    return kQdExecStatusError;
  }
};

TEST_F(PendingMessageTest, IdleThatFailsIsNotScheduledAgain) {
  FailingIdler idler(&ownerCard);
  MakeIdler(idler);
  gScreen->addPendingMessage(&idler, gNameIdle, 0);
  gScreen->wait(0, true, true);
  EXPECT_EQ(Received(idler), std::vector<std::string>{"idle"});
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
}

TEST_F(PendingMessageTest, WaitWithoutDispatchKeepsScriptMessagesAndPushesIdleBack) {
  const double now = QdOsGetCurrentTime();
  Send(&object, "scripted", now - 2);
  gScreen->addPendingMessage(&object, gNameIdle, 0);
  gScreen->addPendingMessageWithParameter(&object, QdSTR("x"), Name("blink"), 0);
  gScreen->wait(0.05, false, false);
  EXPECT_EQ(Received(object), std::vector<std::string>{"blink"});
  ASSERT_EQ(gScreen->getPendingMessageCount(), 2u);
  const QdPendingMessageList &list = gScreen->getPendingMessages();
  EXPECT_EQ(list.at(0).id, 1u);
  EXPECT_EQ(list.at(1).id, 0u);
  EXPECT_GT(list.at(1).due, now + gIdleRate / 1000.0 - 0.001);
  gScreen->wait(0, true, true);
  EXPECT_EQ(Received(object), (std::vector<std::string>{"blink", "scripted"}));
  EXPECT_EQ(Arguments(object), (std::vector<std::string>{"x", ""}));
}

// The wait without dispatch must wake for an engine timer that stands behind a script
// message it may not deliver, or the timer would wait for the end of the wait.
TEST_F(PendingMessageTest, EngineTimerBehindAWaitingScriptMessageRunsDuringTheWait) {
  Send(&object, "scripted", QdOsGetCurrentTime() - 1);
  gScreen->addPendingMessage(&object, Name("blink"), 50);
  gScreen->wait(0.5, false, false);
  EXPECT_EQ(Received(object), std::vector<std::string>{"blink"});
}

TEST_F(PendingMessageTest, IdsCountUpAndCancellingAMissingIdChangesNothing) {
  const double later = QdOsGetCurrentTime() + 100;
  Send(&object, "a", later);
  EXPECT_EQ(Result(), "1");
  Send(&object, "b", later);
  EXPECT_EQ(Result(), "2");
  gScreen->cancelPendingMessageById(7);
  EXPECT_EQ(gScreen->getPendingMessageCount(), 2u);
  gScreen->cancelPendingMessageById(1);
  ASSERT_EQ(gScreen->getPendingMessageCount(), 1u);
  EXPECT_EQ(gScreen->getPendingMessages().at(0).id, 2u);
  Send(&object, "c", later);
  EXPECT_EQ(Result(), "3");
}

TEST_F(PendingMessageTest, CancelMatchesMessageCaselesslyAndTheVeryParameterValue) {
  QdStringRef value = QdSTR("v");
  QdAutoRef<QdStringRef> equal_text;
  ASSERT_TRUE(QdStringCreateWithCString("v", &equal_text));
  gScreen->addPendingMessageWithParameter(&object, value, Name("tick"), 1000);
  gScreen->cancelPendingMessage(&object, Name("TICK"), equal_text);
  EXPECT_EQ(gScreen->getPendingMessageCount(), 1u);
  gScreen->cancelPendingMessage(&object, Name("TICK"), value);
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
}

TEST_F(PendingMessageTest, ListShowsScriptEntriesOfLivingObjectsOnly) {
  const double later = QdOsGetCurrentTime() + 100;
  Send(&object, "shown", later);
  gScreen->addPendingMessage(&object, gNameIdle, 100000);
  {
    RecordingObject doomed(&ownerCard);
    Send(&doomed, "gone", later);
  }
  std::string list = List();
  EXPECT_EQ(list.rfind("1,", 0), 0u) << list;
  EXPECT_NE(list.find(",shown,"), std::string::npos) << list;
  EXPECT_EQ(list.find("gone"), std::string::npos) << list;
  EXPECT_EQ(list.find('\n'), std::string::npos) << list;
}

TEST_F(PendingMessageTest, EntryOfADeadObjectIsDroppedWithoutACall) {
  auto *doomed = new RecordingObject(&ownerCard);
  Send(doomed, "never", QdOsGetCurrentTime() - 1);
  delete doomed;
  EXPECT_TRUE(gScreen->wait(0, true, true) == false);
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
}

TEST_F(PendingMessageTest, ScriptsMayHaveAtMost65534PendingMessages) {
  const double later = QdOsGetCurrentTime() + 100;
  for (int i = 0; i < 65534; ++i) gScreen->addMessage(&object, Name("m"), later, nullptr);
  EXPECT_TRUE(gScreen->sendInTime(&object, Name("m"), later, nullptr));
  EXPECT_FALSE(gScreen->sendInTime(&object, Name("m"), later, nullptr));
  EXPECT_EQ(gScreen->getPendingMessageCount(), 65535u);
}

// The cross-thread fault: a message added from another thread is put on the list by the
// engine thread, so the list is never touched by two threads at once.
TEST_F(PendingMessageTest, MessageAddedFromAnotherThreadIsDeliveredOnTheEngineThread) {
  QdNameRef message = Name("fromThread");
  const double due = QdOsGetCurrentTime() - 1;
  std::thread poster([&] { gScreen->addMessage(&object, message, due, nullptr); });
  for (int i = 0; i < 100 && object.received.empty(); ++i) gScreen->wait(1, true, true);
  poster.join();
  EXPECT_EQ(Received(object), std::vector<std::string>{"fromThread"});
}

}  // namespace

namespace {

// Front scripts removed while a message ran leave the list at the end of the loop step.
TEST_F(PendingMessageTest, LoopStepPrunesRemovedInsertedScripts) {
  RecordingObject kept(&ownerCard), removed(&ownerCard);
  gFrontScripts.push_back({QdObjectHandle(&removed), true});
  gFrontScripts.push_back({QdObjectHandle(&kept), false});
  gBackScripts.push_back({QdObjectHandle(&removed), true});
  Send(&object, "tick", QdOsGetCurrentTime());
  EXPECT_TRUE(QdEngineLoopStep());
  // The front script that stays takes the message; the removed one is skipped.
  EXPECT_EQ(Received(kept), std::vector<std::string>{"tick"});
  EXPECT_TRUE(removed.received.empty());
  ASSERT_EQ(gFrontScripts.size(), 1u);
  EXPECT_TRUE(gFrontScripts[0].object.refersTo(&kept));
  EXPECT_TRUE(gBackScripts.empty());
  gFrontScripts.clear();
}

}  // namespace

namespace {

// A control that records its messages; its script declares the special handlers the
// services say.
class IdleControl : public QdControl {
 public:
  explicit IdleControl(QdObject *card) {
    parent = card;
    stack = card->getStack();
    rect = {0, 0, 50, 20};
    flags |= kQdObjectFlagVisible;
    setScriptRef(QdAutoRef<QdStringRef>::Retained(QdSTR("on mouseWithin\nend mouseWithin")));
  }
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  QdObject *findStack() override { return stack.get(); }
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType, QdNameRef message, QdParameter *, QdObject *) override {
    received.push_back(QdAutoRef<QdNameRef>::Retained(message));
    return kQdExecStatusNormal;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &name : received) names.push_back(QdTestText(QdNameGetString(name)));
    return names;
  }
  QdObjectHandle stack;
  std::vector<QdAutoRef<QdNameRef>> received;
};

TEST_F(PendingMessageTest, ControlIdleSendsMouseWithinWhileTheMouseIsOverIt) {
  idleServices.flags = kQdHandlerFlagMouseWithin;
  IdleControl control(&ownerCard);
  control.open();
  control.lastMouseX = 10;
  control.lastMouseY = 5;
  gScreen->addPendingMessage(&control, gNameIdle, 0);
  gScreen->wait(0, true, true);
  EXPECT_EQ(control.Names(), std::vector<std::string>{"mouseWithin"});
  EXPECT_EQ(gScreen->getPendingMessageCount(), 1u);  // the timer goes on
  // Off the control and not pressed: nothing is sent and the timer stops.
  control.lastMouseX = 200;
  gIdleRate = 0;
  gScreen->cancelPendingMessage(&control, gNameIdle, nullptr);
  gScreen->addPendingMessage(&control, gNameIdle, 0);
  gScreen->wait(0, true, true);
  EXPECT_EQ(control.Names(), std::vector<std::string>{"mouseWithin"});
  EXPECT_EQ(gScreen->getPendingMessageCount(), 0u);
  // Pressed, with a mouseStillDown handler.
  idleServices.flags = kQdHandlerFlagMouseStillDown;
  control.parseScript(false, true);
  control.state |= kQdObjectStatePressed;
  gScreen->addPendingMessage(&control, gNameIdle, 0);
  gScreen->wait(0, true, true);
  EXPECT_EQ(control.Names(), (std::vector<std::string>{"mouseWithin", "mouseStillDown"}));
  gScreen->cancelPendingMessage(&control, nullptr, nullptr);
}

}  // namespace
