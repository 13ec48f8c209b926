// Cross-thread notification: posts from other threads run on the engine thread, in order,
// safe ones only where the wait dispatches, and shutdown releases every waiting poster.
#include "engine/app/notify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/app/os_poll.h"

namespace {

// The test's own thread initializes notification and so acts as the engine thread, while
// std::thread posters push callbacks that it dispatches. The three flags of a push are, in order:
// wait until the callback has run, run only in a dispatch that allows safe ones, and hear of a
// cancellation at shutdown. Remember writes each outcome into a Record that the test then checks.
class NotifyTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QdNotifyInitialize()); }
  void TearDown() override { QdNotifyFinalize(); }

  // Dispatches until `done` holds, sleeping on the wake descriptor in between.
  template <typename Done>
  void DispatchUntil(Done done, bool dispatch = true) {
    // At most 5000 rounds of up to 0.01 s, about 50 s, so the loop ends even if the notification
    // never comes.
    for (int i = 0; i < 5000 && !done(); ++i) {
      QdNotifyDispatch(dispatch);
      if (!done()) QdOsPoll(0.01);
    }
  }
};

// Plain fields without a lock: they rely on the callbacks running on the engine thread.
struct Record {
  std::vector<int> order;
  std::thread::id ran_on;
  int cancelled = 0;
};

// Posted by address, so it has to outlive the callback, also when the push does not wait.
struct Call {
  Record *record;
  int tag;
};

void Remember(void *user_data, bool cancelled) {
  auto *call = static_cast<Call *>(user_data);
  // A cancelled call is only counted and leaves the order alone, so tests can tell it from one
  // that ran.
  if (cancelled) {
    ++call->record->cancelled;
    return;
  }
  call->record->order.push_back(call->tag);
  call->record->ran_on = std::this_thread::get_id();
}

TEST_F(NotifyTest, WaitingPostFromAnotherThreadRunsOnTheEngineThreadAndReleasesItsPoster) {
  Record record;
  Call call{&record, 1};
  std::atomic<bool> returned{false};
  std::atomic<bool> result{false};
  std::thread poster([&] {
    result = QdNotifyPush(Remember, &call, true, false, false);
    returned = true;
  });
  // Dispatching has to come before the join: the poster is blocked in its push until this thread
  // runs the callback.
  DispatchUntil([&] { return !record.order.empty(); });
  poster.join();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(result);
  EXPECT_EQ(record.order, std::vector<int>{1});
  EXPECT_EQ(record.ran_on, std::this_thread::get_id());
}

TEST_F(NotifyTest, EngineThreadRunsItsOwnWaitingPostAtOnceAndRefusesASafeOne) {
  Record record;
  Call call{&record, 7};
  // Waiting in the queue would never end here, since this is the thread that would have to
  // dispatch, so the callback runs inside the push.
  EXPECT_TRUE(QdNotifyPush(Remember, &call, true, false, false));
  EXPECT_EQ(record.order, std::vector<int>{7});
  EXPECT_FALSE(QdNotifyPush(Remember, &call, true, true, false));
  EXPECT_EQ(record.order.size(), 1u);
  EXPECT_FALSE(QdNotifyHasPending());
}

TEST_F(NotifyTest, SafeNotificationsWaitForADispatchingWaitAndRunAfterTheNormalOnes) {
  Record record;
  Call safe1{&record, 1}, normal2{&record, 2}, safe3{&record, 3}, normal4{&record, 4};
  std::thread poster([&] {
    QdNotifyPush(Remember, &safe1, false, true, false);
    QdNotifyPush(Remember, &normal2, false, false, false);
    QdNotifyPush(Remember, &safe3, false, true, false);
    QdNotifyPush(Remember, &normal4, false, false, false);
  });
  // With the poster finished, all four are queued as 1, 2, 3, 4; the first dispatch takes 2 and 4,
  // the second 1 and 3.
  poster.join();
  EXPECT_TRUE(QdNotifyDispatch(false));
  EXPECT_EQ(record.order, (std::vector<int>{2, 4}));
  EXPECT_TRUE(QdNotifyHasPending());
  EXPECT_TRUE(QdNotifyDispatch(true));
  EXPECT_EQ(record.order, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_FALSE(QdNotifyDispatch(true));
}

TEST_F(NotifyTest, PostingWakesASleepingPoll) {
  Record record;
  Call call{&record, 1};
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QdNotifyPush(Remember, &call, false, false, false);
  });
  auto start = std::chrono::steady_clock::now();
  // The push comes after about 20 ms; the 20 s limit leaves room for a slow machine yet stays
  // below the full 30 s.
  QdOsPoll(30.0);
  auto slept = std::chrono::steady_clock::now() - start;
  poster.join();
  EXPECT_LT(slept, std::chrono::seconds(20));
  EXPECT_TRUE(QdNotifyDispatch(false));
}

// The shutdown fault: posters that are queued but may not yet be waiting must be released
// without touching freed memory, and cancellable callbacks hear that they were cancelled.
TEST_F(NotifyTest, ShutdownCancelsQueuedNotificationsAndReleasesEveryWaitingPoster) {
  Record record;
  constexpr int kPosters = 8;
  std::vector<Call> calls(kPosters, Call{&record, 0});
  std::atomic<int> released{0}, refused{0};
  std::vector<std::thread> posters;
  for (int i = 0; i < kPosters; ++i) {
    posters.emplace_back([&, i] {
      // Even indexes post safe notifications and odd ones normal, so shutdown meets both kinds.
      if (!QdNotifyPush(Remember, &calls[i], true, i % 2 == 0, true)) ++refused;
      ++released;
    });
  }
  // Let some posters queue; others may still be on their way and are then refused.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // TearDown finalizes once more, so a second call has to be harmless.
  QdNotifyFinalize();
  for (std::thread &poster : posters) poster.join();
  EXPECT_EQ(released, kPosters);
  EXPECT_TRUE(record.order.empty());
  // Nothing was dispatched, so each of the 8 posts was either cancelled or refused. A cancelled
  // push must still return true, or it would count twice.
  EXPECT_EQ(record.cancelled + refused, kPosters);
  EXPECT_FALSE(QdNotifyPush(Remember, &calls[0], false, false, true));
}

TEST_F(NotifyTest, NotificationsWithoutTheCancelFlagAreDroppedSilentlyAtShutdown) {
  Record record;
  Call call{&record, 1};
  std::thread poster([&] { QdNotifyPush(Remember, &call, false, false, false); });
  poster.join();
  QdNotifyFinalize();
  EXPECT_EQ(record.cancelled, 0);
  EXPECT_TRUE(record.order.empty());
}

}  // namespace
