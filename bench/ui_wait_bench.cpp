// The display's wait: the round trip of addMessage from another thread into a sleeping wait
// of the display services (headless device), against a bare GLib main context woken through
// an eventfd, with p50 and p99 of each and their ratio; and the CPU an idle wait uses. The
// idle wait lasts QD_IDLE_WAIT_MS milliseconds (50 unless set; 5000 for the figure).
#include <benchmark/benchmark.h>
#include <glib-unix.h>
#include <glib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/app/app.h"
#include "engine/app/ui_screen.h"

namespace {

using qd_bench::Target;

// The display services on the headless device, open, for the whole program.
void EnsureEngine() {
  qd_bench::StartEngineLoop([]() -> QdScreen * {
    QdScreen *screen = new QdUiScreen(std::make_unique<QdUiHeadlessDevice>());
    screen->open();
    return screen;
  });
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Posts `count` messages from another thread; each post returns once the engine's wait
// has woken and taken the message.
std::vector<double> EngineRoundTrips(int64_t count) {
  Target target;
  std::atomic<bool> done{false};
  std::vector<double> trips;
  trips.reserve(size_t(count));
  std::thread poster([&] {
    for (int64_t i = 0; i < count; ++i) {
      const double start = Now();
      gScreen->addMessage(&target, QdNAME("tick"), QdOsGetCurrentTime() + 1000, nullptr);
      trips.push_back(Now() - start);
    }
    done = true;
    gScreen->pingWait();
  });
  while (!done) gScreen->wait(0.5, true, true);
  poster.join();
  gScreen->cancelPendingMessage(&target, nullptr, nullptr);
  return trips;
}

// Answers one request of the bare GLib peer on the eventfd in data.
gboolean AnswerRequest(gint fd, GIOCondition, gpointer data) {
  uint64_t value;
  if (read(fd, &value, sizeof value) < 0) return FALSE;
  const uint64_t one = 1;
  return write(*static_cast<int *>(data), &one, sizeof one) >= 0;
}

// The same round trip through a bare GLib main context: the poster writes an eventfd the
// context watches and waits for the answer on a second one.
std::vector<double> GlibRoundTrips(int64_t count) {
  GMainContext *context = g_main_context_new();
  const int request = eventfd(0, EFD_CLOEXEC), answer = eventfd(0, EFD_CLOEXEC);
  GSource *source = g_unix_fd_source_new(request, G_IO_IN);
  g_source_set_callback(source, G_SOURCE_FUNC(AnswerRequest), const_cast<int *>(&answer), nullptr);
  g_source_attach(source, context);
  std::atomic<bool> done{false};
  std::vector<double> trips;
  trips.reserve(size_t(count));
  std::thread poster([&] {
    const uint64_t one = 1;
    for (int64_t i = 0; i < count; ++i) {
      const double start = Now();
      uint64_t value;
      if (write(request, &one, sizeof one) < 0 || read(answer, &value, sizeof value) < 0) break;
      trips.push_back(Now() - start);
    }
    done = true;
    if (write(request, &one, sizeof one) < 0) return;
  });
  while (!done) g_main_context_iteration(context, TRUE);
  poster.join();
  g_source_destroy(source);
  g_source_unref(source);
  g_main_context_unref(context);
  close(request);
  close(answer);
  return trips;
}

void BM_AddMessageWakeLatency(benchmark::State &state) {
  EnsureEngine();
  const int64_t count = state.range(0);
  std::vector<double> ours, peer;
  for (auto _ : state) {
    ours = EngineRoundTrips(count);
    peer = GlibRoundTrips(count);
  }
  qd_bench::ReportLatencies(state,
                            "addMessage wake round trip over " + std::to_string(count) + " posts",
                            "GLib+eventfd", ours, peer);
}
BENCHMARK(BM_AddMessageWakeLatency)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {200, 10000});
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

double ProcessCpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

void BM_IdleWaitCpu(benchmark::State &state) {
  EnsureEngine();
  const char *ms = getenv("QD_IDLE_WAIT_MS");
  const double seconds = (ms != nullptr ? atof(ms) : 50) / 1000;
  double cpu = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    gScreen->wait(seconds, true, false);
    cpu = ProcessCpuSeconds() - before;
  }
  state.counters["cpu_ms"] = cpu * 1000;
  printf("idle wait of %.3f s used %.3f ms of CPU\n", seconds, cpu * 1000);
}
BENCHMARK(BM_IdleWaitCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
