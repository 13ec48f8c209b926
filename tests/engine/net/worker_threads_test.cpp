// Worker threads: jobs run at once even while earlier ones still wait, and a worker that
// finished its job takes the next one.
#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/net/net.h"

namespace {

struct Handshake {
  std::atomic<bool> second_ran{false};
  std::atomic<bool> first_saw_second{false};
  std::atomic<int> finished{0};
};

bool WaitFor(const std::atomic<bool> &flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return flag;
}

TEST(WorkerThreadsTest, AJobRunsWhileAnEarlierOneStillWaitsForIt) {
  Handshake handshake;
  // The first job ends only once the second has run: one shared worker would never get there.
  ASSERT_TRUE(QdThreadRun(
      [](void *argument) {
        auto *shared = static_cast<Handshake *>(argument);
        shared->first_saw_second = WaitFor(shared->second_ran);
        ++shared->finished;
      },
      &handshake));
  ASSERT_TRUE(QdThreadRun(
      [](void *argument) {
        auto *shared = static_cast<Handshake *>(argument);
        shared->second_ran = true;
        ++shared->finished;
      },
      &handshake));
  EXPECT_TRUE(WaitFor(handshake.first_saw_second));
  while (handshake.finished < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The threads of this process.
size_t ThreadCount() {
  size_t count = 0;
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  while (const dirent *entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++count;
  closedir(tasks);
  return count;
}

TEST(WorkerThreadsTest, AnIdleWorkerTakesTheNextJob) {
  struct Gate {
    std::atomic<bool> running{false};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
  };
  const auto hold = [](void *argument) {
    auto *gate = static_cast<Gate *>(argument);
    gate->running = true;
    WaitFor(gate->release);
    gate->ended = true;
  };
  Gate first;
  first.release = true;
  ASSERT_TRUE(QdThreadRun(hold, &first));
  ASSERT_TRUE(WaitFor(first.ended));
  // Give the worker time to get back to waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const size_t before = ThreadCount();
  Gate second;
  ASSERT_TRUE(QdThreadRun(hold, &second));
  ASSERT_TRUE(WaitFor(second.running));
  // The job runs on the waiting worker: no thread was added for it.
  EXPECT_EQ(ThreadCount(), before);
  second.release = true;
  EXPECT_TRUE(WaitFor(second.ended));
}

}  // namespace
