// The wait loop: runloop actions, queued events, notifications from other threads, the
// any-event exit and quit.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/controls/controls.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/open_stack_list.h"
#include "tests/engine/app/app_fixture.h"

namespace {

using WaitTest = EngineLoopTest;

// The counter is passed as the user data, so one function can serve several actions, each with its
// own count.
void Count(void *user_data) {
  ++*static_cast<int *>(user_data);
}

TEST_F(WaitTest, NegativeDurationRunsOneIteration) {
  int runs = 0;
  QdRunloopAction *action = nullptr;
  ASSERT_TRUE(gScreen->addRunloopAction(Count, &runs, &action));
  // The result is false because no quit was requested; the counter shows that the actions still
  // ran once.
  EXPECT_FALSE(gScreen->wait(-1, true, false));
  EXPECT_EQ(runs, 1);
  gScreen->removeRunloopAction(action);
}

TEST_F(WaitTest, RunloopActionsCountTheirUsesAndMayRemoveThemselves) {
  int runs = 0;
  QdRunloopAction *first = nullptr, *again = nullptr;
  ASSERT_TRUE(gScreen->addRunloopAction(Count, &runs, &first));
  ASSERT_TRUE(gScreen->addRunloopAction(Count, &runs, &again));
  // The same function with the same data gives the same action with one more use, not a second
  // entry. Two adds therefore need two removes.
  EXPECT_EQ(first, again);
  gScreen->removeRunloopAction(first);
  gScreen->runRunloopActions();
  // One use is left after the first remove, so the action still runs, and only once although it
  // was added twice.
  EXPECT_EQ(runs, 1);
  gScreen->removeRunloopAction(first);
  gScreen->runRunloopActions();
  // The second remove took the last use, so this pass leaves the count at 1.
  EXPECT_EQ(runs, 1);

  struct SelfRemover {
    QdRunloopAction *action = nullptr;
    int runs = 0;
  } remover;
  int other = 0;
  QdRunloopAction *other_action = nullptr;
  ASSERT_TRUE(gScreen->addRunloopAction(Count, &other, &other_action));
  // The action's address is stored in remover.action by this call, before any pass runs, so the
  // callback can find itself there.
  ASSERT_TRUE(gScreen->addRunloopAction(
      [](void *user_data) {
        auto *self = static_cast<SelfRemover *>(user_data);
        ++self->runs;
        // Removes the action while the list is being run. That must neither run it again nor make
        // the pass lose its place.
        gScreen->removeRunloopAction(self->action);
      },
      &remover, &remover.action));
  gScreen->runRunloopActions();
  gScreen->runRunloopActions();
  EXPECT_EQ(remover.runs, 1);
  // Two passes were made: the remover ran in the first only, the other action in both.
  EXPECT_EQ(other, 2);
  // Its counter is a local of this test, so the action must not stay on the list.
  gScreen->removeRunloopAction(other_action);
}

TEST_F(WaitTest, OneQueuedEventPerIterationAndNoneWithoutDispatch) {
  std::vector<int> order;
  struct Tagged {
    std::vector<int> *order;
    int tag;
  } first{&order, 1}, second{&order, 2};
  auto record = [](void *user_data, bool dispatched) {
    auto *tagged = static_cast<Tagged *>(user_data);
    // The sign keeps the two outcomes apart: event 2 adds 2 when dispatched and -2 when cancelled.
    tagged->order->push_back(dispatched ? tagged->tag : -tagged->tag);
  };
  ASSERT_TRUE(QdEventQueuePostCustom(record, &first));
  ASSERT_TRUE(QdEventQueuePostCustom(record, &second));
  gScreen->wait(0, false, false);
  // Without dispatch the events are neither run nor cancelled, as either would have added an
  // entry. They stay queued for the next wait.
  EXPECT_TRUE(order.empty());
  // The last argument ends the wait after any event, so the 60 seconds are not used up and event 2
  // is left for the following call.
  gScreen->wait(60, true, true);
  EXPECT_EQ(order, std::vector<int>{1});
  gScreen->wait(60, true, true);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(WaitTest, LongAnyEventWaitReturnsWhenAnotherThreadsNotificationRuns) {
  bool ran = false;
  std::thread poster([&] {
    // The pause gives the main thread time to enter its wait, so that the notification has to wake
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QdNotifyPush([](void *user_data, bool) { *static_cast<bool *>(user_data) = true; }, &ran, true,
                 true, false);
  });
  auto start = std::chrono::steady_clock::now();
  // False means that the wait ended because of the event and not because of a quit.
  EXPECT_FALSE(gScreen->wait(60, true, true));
  auto waited = std::chrono::steady_clock::now() - start;
  poster.join();
  EXPECT_TRUE(ran);
  // Half of the 60 second limit: wide enough for a slow machine, yet a wait that slept to its
  // deadline would still fail.
  EXPECT_LT(waited, std::chrono::seconds(30));
}

TEST_F(WaitTest, ShortWaitWithoutEventsRunsToItsDeadline) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(gScreen->wait(0.05, true, false));
  // Only the lower bound is checked, since how late a wait returns depends on the load of the
  // machine.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(WaitTest, QuitRequestedByAnEventEndsTheWaitWithTrue) {
  ASSERT_TRUE(QdEventQueuePostCustom([](void *, bool) { gQuitRequested = 1; }, nullptr));
  // The any-event exit is off here, so the event alone would not end the wait; the quit flag it
  // sets does. The nesting depth must be back at 0 afterwards.
  EXPECT_TRUE(gScreen->wait(60, true, false));
  EXPECT_EQ(gWaitDepth, 0);
}

TEST_F(WaitTest, ObjectDeletedDuringAWaitIsDestroyedWhenThatWaitEnds) {
  // Static because the callback is passed as a plain function pointer and so cannot capture
  // locals.
  static QdObjectHandle sDeleted;
  static bool sAliveAfterDeletion;
  ASSERT_TRUE(QdEventQueuePostCustom(
      [](void *, bool) {
        auto *doomed = new RecordingObject;
        sDeleted = doomed;
        doomed->scheduleDeletion(false);
        // Read inside the callback, while the wait is still running: scheduling the deletion must
        // leave the object alive until that wait ends.
        sAliveAfterDeletion = sDeleted.isValid();
      },
      nullptr));
  gScreen->wait(0, true, true);
  EXPECT_TRUE(sAliveAfterDeletion);
  EXPECT_FALSE(sDeleted.isValid());
  // The handle is static and would otherwise last until the program exits.
  sDeleted.reset();
}

TEST_F(WaitTest, StacksToDestroyGoAtTheNextWaitThatDispatches) {
  QdDispatchCreate(nullptr);
  QdStack *home = new QdStack, *doomed = new QdStack;
  home->setNameFromCString("Home");
  doomed->setNameFromCString("Doomed");
  gDispatch->addStack(home);
  gDispatch->addStack(doomed);
  QdObjectHandle held(doomed);
  gStacksToDestroy.add(doomed);
  // The first wait does not dispatch, so the doomed stack must survive it. The second does, and
  // must destroy the stack and empty the list while home stays in the dispatcher.
  gScreen->wait(0, false, false);
  EXPECT_TRUE(held.isValid());
  gScreen->wait(0, true, false);
  EXPECT_FALSE(held.isValid());
  EXPECT_TRUE(gStacksToDestroy.isEmpty());
  EXPECT_TRUE(gDispatch->hasStack(home));
  QdDispatchDestroy();
}

// The dispatcher's "internal" message goes to the mode's timer (which has nothing to do here)
// and counts as served; the same name reaches any other object as a message.
TEST_F(WaitTest, TheDispatchersInternalMessageIsTheModesTimer) {
  QdDispatchCreate(nullptr);
  RecordingObject object{&ownerCard};
  // The name is given in capitals here, so the match must not depend on case. Another name sent to
  // the dispatcher comes back as not handled.
  EXPECT_EQ(QdEngineDeliverTimerMessage(gDispatch, QdNAME("INTERNAL"), nullptr),
            kQdExecStatusNormal);
  EXPECT_EQ(QdEngineDeliverTimerMessage(gDispatch, QdNAME("ping"), nullptr),
            kQdExecStatusNotHandled);
  // A time of 0 is long past, so the message is due in the single pass of the next wait.
  gScreen->addPendingMessage(&object, QdNAME("internal"), 0);
  gScreen->wait(0, true, false);
  EXPECT_EQ(Received(object), (std::vector<std::string>{"internal"}));
  QdDispatchDestroy();
}

// A stack's "internal" is the step of its menu's auto-scroll.
TEST_F(WaitTest, AStacksInternalMessageScrollsItsMenu) {
  QdStack menu;
  menu.menuFlags |= kQdStackMenuFlagIsMenu;
  menu.rect = {0, 0, 100, 100};
  // The content is 200 high in a rectangle of 100, which leaves the menu room to scroll down.
  menu.menuFullHeight = 200;
  auto *item = new QdGroup;
  item->rect = {0, 0, 100, 20};
  menu.appendControl(item);
  menu.menuScrollState = kQdMenuScrollDown;
  EXPECT_EQ(QdEngineDeliverTimerMessage(&menu, gNameInternal, nullptr), kQdExecStatusNormal);
  // One step takes the scroll from 0 to -20, and the item moves with it from y 0 to -20.
  EXPECT_EQ(menu.menuScroll, -20);
  EXPECT_EQ(item->rect.y, -20);
  // The menu is a local, so nothing may stay pending for it after the test.
  gScreen->cancelPendingMessage(&menu, nullptr, nullptr);
}

// A group's held scroll bar repeats on the bar's own timer, which the bar takes, held or not.
TEST_F(WaitTest, AGroupsScrollBarTakesItsOwnRepeatTimer) {
  QdScrollbarInstallEmbeddingServices();
  QdGroup group;
  ASSERT_TRUE(group.setScrollbar(true, true));
  ASSERT_NE(group.getScrollbar(true), nullptr);
  // The message goes to the bar, not to the group. It counts as served although the bar is not
  // being held, as the last check shows.
  EXPECT_EQ(QdEngineDeliverTimerMessage(group.getScrollbar(true), gNameInternal2, nullptr),
            kQdExecStatusNormal);
  EXPECT_FALSE(group.isTrackingScrollbar());
}

TEST_F(WaitTest, UnhandledShutdownRequestQuits) {
  ASSERT_TRUE(QdEventQueuePostShutdownRequest());
  EXPECT_TRUE(gScreen->wait(60, true, false));
  EXPECT_TRUE(gEngineSettings.abortPending);
}

// A card that handles "shutDownRequest" only when told to.
class RefusingCard : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // Records what it is offered, so it hears every message.
  bool hearsNoMessage(QdNameRef) override { return false; }
  QdExecStatus handleMessage(QdHandlerType kind, QdNameRef message, QdParameter *parameters,
                             QdObject *passing) override {
    // The base class is called only to record the message. Its status is dropped, and refuse
    // decides the answer.
    RecordingObject::handleMessage(kind, message, parameters, passing);
    // Normal means the card has dealt with the request itself, which stops the shutdown; Pass lets
    // it go on.
    return refuse ? kQdExecStatusNormal : kQdExecStatusPass;
  }
  bool refuse = true;
};

class OneCardServices : public TestStackServices {
 public:
  // Answers with the same card for any stack and any id, and with null until a test has set one.
  QdObject *findCard(QdObject *stack, uint32_t card_id) override { return card; }
  QdObject *card = nullptr;
};

TEST_F(WaitTest, ShutdownRequestGoesToTheDefaultCardWhichMayRefuseIt) {
  // The services outlive the objects, whose destructors call them.
  OneCardServices cards;
  TestStack stack;
  RefusingCard card(&stack);
  cards.card = &card;
  gStackServices = &cards;
  gDefaultStack = &stack;
  ASSERT_TRUE(QdEventQueuePostShutdownRequest());
  // The card handled the request, so the wait reports no quit.
  EXPECT_FALSE(gScreen->wait(0, true, true));
  EXPECT_EQ(Received(card), std::vector<std::string>{"shutDownRequest"});
  card.refuse = false;
  ASSERT_TRUE(QdEventQueuePostShutdownRequest());
  EXPECT_TRUE(gScreen->wait(0, true, true));
  // Two requests but one "shutDown": it is sent only after the request that the card passed on.
  EXPECT_EQ(Received(card),
            (std::vector<std::string>{"shutDownRequest", "shutDownRequest", "shutDown"}));
}

TEST_F(WaitTest, ShutdownCancelsQueuedCustomEventsAndDisposesLogEntries) {
  std::vector<int> heard;
  ASSERT_TRUE(QdEventQueuePostCustom(
      [](void *user_data, bool dispatched) {
        static_cast<std::vector<int> *>(user_data)->push_back(dispatched ? 1 : 0);
      },
      &heard));
  struct Log : QdEventLogEntry {
    int *disposed;
  };
  int disposed = 0, performed = 0;
  // The perform callback is a plain function pointer and cannot capture, so it reaches the local
  // counter through this static. The dispose callback finds its counter in the entry instead.
  static int *sPerformed;
  sPerformed = &performed;
  Log *log = new Log;
  log->perform = [](QdEventLogEntry *) { ++*sPerformed; };
  log->dispose = [](QdEventLogEntry *entry) {
    Log *self = static_cast<Log *>(entry);
    ++*self->disposed;
    // The entry frees itself when disposed of, so the test must not delete it after it has been
    // posted.
    delete self;
  };
  log->disposed = &disposed;
  ASSERT_TRUE(QdEventQueuePostLog(log));
  // Finalizing calls the custom event once with dispatched false, which records 0, and disposes of
  // the log entry without performing it.
  QdEventQueueFinalize();
  EXPECT_EQ(heard, std::vector<int>{0});
  EXPECT_EQ(disposed, 1);
  EXPECT_EQ(performed, 0);
  EXPECT_TRUE(QdEventQueueIsEmpty());
}

TEST_F(WaitTest, DelayedObjectMessagesReachLivingObjectsOnly) {
  RecordingObject button(&ownerCard);
  auto *doomed = new RecordingObject(&ownerCard);
  ASSERT_TRUE(QdEventQueuePostMouseDownMessage(QdObjectHandle(doomed)));
  ASSERT_TRUE(QdEventQueuePostMenuPick(QdObjectHandle(&button), QdSTR("Open")));
  ASSERT_TRUE(QdEventQueuePostMouseDownMessage(QdObjectHandle(&button)));
  // Deleted while its message is first in the queue. The handle then reads as invalid, and the
  // message must be dropped rather than sent.
  delete doomed;
  // Three events were queued and each wait takes one, the dropped one included.
  for (int i = 0; i < 3; ++i) gScreen->wait(0, true, true);
  EXPECT_EQ(Received(button), (std::vector<std::string>{"menuPick", "mouseDown"}));
  EXPECT_EQ(Arguments(button), (std::vector<std::string>{"Open", ""}));
  EXPECT_TRUE(QdEventQueueIsEmpty());
}

TEST_F(WaitTest, ScreenWithoutDisplayAnswersNeutralValues) {
  EXPECT_EQ(gScreen->getWidth(), 1u);
  EXPECT_EQ(gScreen->getHeight(), 1u);
  QdStringRef text = nullptr;
  ASSERT_TRUE(gScreen->copyDisplayName(&text));
  EXPECT_TRUE(QdStringIsEmpty(text));
  // The caller owns the copied text and releases it before the same variable takes the next one.
  QdValueRelease(text);
  ASSERT_TRUE(gScreen->copyPrinterNames(&text));
  EXPECT_TRUE(QdStringIsEmpty(text));
  QdValueRelease(text);
  // Starts as a colour other than black, so the check proves that the call wrote black.
  QdColor pixel = {1, 2, 3};
  gScreen->getPixelColorAt(5, 5, &pixel);
  EXPECT_PRED2(QdColorIsEqual, pixel, (QdColor{0, 0, 0}));

  ASSERT_TRUE(gScreen->copyBeepSound(&text));
  EXPECT_TRUE(QdStringIsEqualTo(text, QdSTR("system"), kQdStringOptionCompareExact));
  QdValueRelease(text);
  // The name is accepted in any case but kept in small letters, which the exact comparison below
  // shows.
  EXPECT_TRUE(gScreen->setBeepSound(QdSTR("Internal")));
  ASSERT_TRUE(gScreen->copyBeepSound(&text));
  EXPECT_TRUE(QdStringIsEqualTo(text, QdSTR("internal"), kQdStringOptionCompareExact));
  QdValueRelease(text);
  EXPECT_FALSE(gScreen->setBeepSound(QdSTR("loud")));
}

}  // namespace
