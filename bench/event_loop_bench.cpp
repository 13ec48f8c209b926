// The event loop: scheduling and cancelling 10,000 messages sent in time, the latency of a
// notification posted from another thread into a sleeping wait, and the CPU an idle engine
// uses while it waits. The idle wait lasts QD_IDLE_WAIT_MS milliseconds (50 unless set; set
// it to 10000 for the ten-second figure).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench/bench_support.h"
#include "engine/app/app.h"

namespace {

using qd_bench::Target;

void EnsureEngine() {
  qd_bench::StartEngineLoop();
}

void BM_SendInTimeAndCancel(benchmark::State &state) {
  EnsureEngine();
  Target target;
  QdNameRef message = QdNAME("tick");
  const int64_t count = state.range(0);
  for (auto _ : state) {
    const double now = QdOsGetCurrentTime();
    const uint32_t first = gScreen->getLastMessageId() + 1;
    // Due times spread over a hundred slots, so insertions land all along the list.
    for (int64_t i = 0; i < count; ++i)
      gScreen->sendInTime(&target, message, now + 100 + static_cast<double>(i % 100), nullptr);
    for (int64_t i = 0; i < count; ++i)
      gScreen->cancelPendingMessageById(first + static_cast<uint32_t>(i));
    benchmark::DoNotOptimize(gScreen->getPendingMessageCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SendInTimeAndCancel)->Arg(10000)->Unit(benchmark::kMillisecond);

// The time of the post being measured, and the sum of post-to-run times.
std::atomic<int64_t> gPostedAt{0};
double gPostToRunSeconds = 0;

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Each iteration: a second thread posts one notification while the engine thread sleeps in
// a 60-second wait, which returns once the notification has run. The iteration's time holds
// two thread wake-ups (engine to poster, poster to engine); "post_to_run_us" is the one-way
// time from the post to the callback running on the engine thread.
void BM_CrossThreadPostLatency(benchmark::State &state) {
  EnsureEngine();
  gPostToRunSeconds = 0;
  std::mutex lock;
  std::condition_variable go;
  uint64_t requested = 0, posted = 0;
  bool stop = false;
  std::thread poster([&] {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      go.wait(guard, [&] { return stop || requested > posted; });
      if (stop) return;
      ++posted;
      guard.unlock();
      gPostedAt = NowNanoseconds();
      QdNotifyPush([](void *, bool) { gPostToRunSeconds += (NowNanoseconds() - gPostedAt) / 1e9; },
                   nullptr, false, false, false);
      guard.lock();
    }
  });
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> guard(lock);
      ++requested;
    }
    go.notify_one();
    gScreen->wait(60, true, true);
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    stop = true;
  }
  go.notify_one();
  poster.join();
  state.counters["post_to_run_us"] =
      gPostToRunSeconds * 1e6 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_CrossThreadPostLatency)->UseRealTime()->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int64_t IdleWaitMilliseconds() {
  const char *text = getenv("QD_IDLE_WAIT_MS");
  long value = text != nullptr ? strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : 50;
}

// One wait with nothing to do; "cpu_ms" is the processor time it used, "cpu_share" that time
// over the wait's length.
void BM_IdleEngineCpu(benchmark::State &state) {
  EnsureEngine();
  const double seconds = static_cast<double>(state.range(0)) / 1000.0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    gScreen->wait(seconds, true, false);
    cpu += CpuSeconds() - before;
  }
  const double per_wait = cpu / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = per_wait * 1000.0;
  state.counters["cpu_share"] = per_wait / seconds;
}
BENCHMARK(BM_IdleEngineCpu)
    ->Arg(IdleWaitMilliseconds())
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
