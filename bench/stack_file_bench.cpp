// Speed of saving and loading a stack file of many objects, each with 100 custom properties,
// against writing and reading the same number of bytes as a plain file in the same run. The
// counter "ratio" is the stack operation's time over the plain one's (lower is better), and
// "plain_ms" the plain transfer's time. A load may leave each property set's array to its first
// use, so the load also reports "reads_ms", a first reading of every property after the load,
// "ratio_with_reads", the load and that reading over the plain read, and "first_over_later",
// that first reading over a later one. The "*_faults" counters are the minor page faults of the
// load, the first reading and the plain read, per iteration: the heap's handling of its pages
// moves the times between runs, and the faults show how much.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"

namespace {

using Clock = std::chrono::steady_clock;

void Start() {
  static const bool started = QdInitialize() && (QdStackLibraryInitialize(), true);
  if (!started) abort();
}

QdStringRef Text(const std::string &text) {
  QdStringRef string = nullptr;
  QdStringCreateWithCString(text.c_str(), &string);
  return string;
}

// A stack of count objects (cards), each with 100 custom properties.
QdStack *MakeStack(int64_t count) {
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Bench");
  std::vector<QdNameRef> keys;
  for (int k = 0; k < 100; ++k) keys.push_back(QdNAME(("property" + std::to_string(k)).c_str()));
  for (int64_t i = 0; i < count; ++i) {
    QdCard *card = new QdCard;
    card->id = stack->allocateObjectId();
    QdObjectPropertySet *set = nullptr;
    card->findOrCreatePropertySet(kQdEmptyName, false, &set);
    QdArrayRef properties = nullptr;
    set->getMutableArray(&properties);
    for (int k = 0; k < 100; ++k) {
      QdStringRef value = Text("value " + std::to_string(i * 100 + k));
      QdArrayStoreValue(properties, true, keys[k], value);
      QdValueRelease(value);
    }
    QdValueRelease(properties);
    stack->appendCard(card);
  }
  return stack;
}

std::string TempPath(const char *name) {
  return std::string(getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp") + "/qd_bench_" +
         std::to_string(getpid()) + "_" + name;
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's minor page faults so far.
double MinorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

void PlainWrite(const std::string &path, const std::vector<char> &bytes) {
  FILE *file = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

std::vector<char> PlainRead(const std::string &path) {
  std::vector<char> bytes;
  FILE *file = fopen(path.c_str(), "rb");
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  fclose(file);
  return bytes;
}

void BM_StackFileSave(benchmark::State &state) {
  Start();
  QdStack *stack = MakeStack(state.range(0));
  std::string path = TempPath("save.qd"), plain = TempPath("save.plain");
  QdStringRef target = Text(path);
  double stack_time = 0, plain_time = 0;
  size_t size = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    QdStringRef message = nullptr;
    if (QdStackFileSave(stack, target, kQdStackFileVersionNewest, &message) != kQdIoStatusNormal)
      state.SkipWithError("save failed");
    QdValueRelease(message);
    stack_time += Seconds(start);
    state.PauseTiming();
    std::vector<char> bytes = PlainRead(path);
    size = bytes.size();
    start = Clock::now();
    PlainWrite(plain, bytes);
    plain_time += Seconds(start);
    state.ResumeTiming();
  }
  state.counters["bytes"] = double(size);
  state.counters["plain_ms"] = 1000 * plain_time / double(state.iterations());
  state.counters["ratio"] = plain_time > 0 ? stack_time / plain_time : 0;
  unlink(path.c_str());
  unlink(plain.c_str());
  QdValueRelease(target);
  delete stack;
}

// Reads every custom property of every card once, as a script going over them all would.
void ReadEveryProperty(QdStack *stack) {
  for (QdCard *card : QdListRange<QdCard>(stack->cards))
    for (QdObjectPropertySet *set = card->propertySets; set != nullptr; set = set->next) {
      uintptr_t iterator = 0;
      QdNameRef key;
      QdValueRef value;
      while (QdArrayIterate(set->getArray(), &iterator, &key, &value))
        benchmark::DoNotOptimize(value);
    }
}

void BM_StackFileLoad(benchmark::State &state) {
  Start();
  QdStack *stack = MakeStack(state.range(0));
  std::string path = TempPath("load.qd");
  QdStringRef target = Text(path);
  QdStringRef message = nullptr;
  QdStackFileSave(stack, target, kQdStackFileVersionNewest, &message);
  QdValueRelease(message);
  delete stack;
  double stack_time = 0, plain_time = 0, read_time = 0, later_time = 0;
  double load_faults = 0, read_faults = 0, plain_faults = 0;
  for (auto _ : state) {
    double faults = MinorFaults();
    auto start = Clock::now();
    QdStack *loaded = nullptr;
    message = nullptr;
    if (QdStackFileLoad(target, &loaded, &message) != kQdIoStatusNormal)
      state.SkipWithError("load failed");
    QdValueRelease(message);
    stack_time += Seconds(start);
    load_faults += MinorFaults() - faults;
    state.PauseTiming();
    // Loading may leave work to the first use of the properties, so their first reading is
    // timed too, apart from the load.
    faults = MinorFaults();
    start = Clock::now();
    if (loaded != nullptr) ReadEveryProperty(loaded);
    read_time += Seconds(start);
    read_faults += MinorFaults() - faults;
    // A later reading, which finds the properties made.
    start = Clock::now();
    if (loaded != nullptr) ReadEveryProperty(loaded);
    later_time += Seconds(start);
    delete loaded;
    faults = MinorFaults();
    start = Clock::now();
    benchmark::DoNotOptimize(PlainRead(path));
    plain_time += Seconds(start);
    plain_faults += MinorFaults() - faults;
    state.ResumeTiming();
  }
  state.counters["plain_ms"] = 1000 * plain_time / double(state.iterations());
  state.counters["reads_ms"] = 1000 * read_time / double(state.iterations());
  state.counters["later_reads_ms"] = 1000 * later_time / double(state.iterations());
  state.counters["load_faults"] = load_faults / double(state.iterations());
  state.counters["reads_faults"] = read_faults / double(state.iterations());
  state.counters["plain_faults"] = plain_faults / double(state.iterations());
  state.counters["ratio"] = plain_time > 0 ? stack_time / plain_time : 0;
  // The load and a first reading of every property, over the plain read.
  state.counters["ratio_with_reads"] = plain_time > 0 ? (stack_time + read_time) / plain_time : 0;
  // What the first reading costs over a later one, which finds every array made.
  state.counters["first_over_later"] = later_time > 0 ? read_time / later_time : 0;
  unlink(path.c_str());
  QdValueRelease(target);
}

BENCHMARK(BM_StackFileSave)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {10, 10000})->Unit(benchmark::kMillisecond);
});
BENCHMARK(BM_StackFileLoad)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {10, 10000})->Unit(benchmark::kMillisecond);
});

}  // namespace
