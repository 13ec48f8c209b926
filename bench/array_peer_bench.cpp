// Arrays against their peers, phase by phase: inserting n keys, looking them all up and
// releasing the array, with integer keys and with text keys made from their text each time.
// Python's dict and Tcl's dict do the same work as subprocesses, std::unordered_map in process;
// the counters give each peer's seconds and this library's time divided by them.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>
#include <unordered_map>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

enum Phase : size_t { kInsert = 0, kLookup = 1, kRelease = 2 };

// The peers' runs: insert, look-up, release.
constexpr const char *kPythonIntegerKeys = R"(def run():
    t0 = time.perf_counter()
    d = {}
    for i in range(1, n + 1):
        d[i] = True
    t1 = time.perf_counter()
    for i in range(1, n + 1):
        d[i]
    t2 = time.perf_counter()
    del d
    t3 = time.perf_counter()
    return (t1 - t0, t2 - t1, t3 - t2)
)";

constexpr const char *kPythonTextKeys = R"(def run():
    t0 = time.perf_counter()
    d = {}
    for i in range(1, n + 1):
        d[f"key{i}"] = True
    t1 = time.perf_counter()
    for i in range(1, n + 1):
        d[f"key{i}"]
    t2 = time.perf_counter()
    del d
    t3 = time.perf_counter()
    return (t1 - t0, t2 - t1, t3 - t2)
)";

constexpr const char *kTclIntegerKeys = R"(proc run {} {
  global n
  set t0 [clock microseconds]
  set d [dict create]
  for {set i 1} {$i <= $n} {incr i} { dict set d $i 1 }
  set t1 [clock microseconds]
  for {set i 1} {$i <= $n} {incr i} { dict get $d $i }
  set t2 [clock microseconds]
  unset d
  set t3 [clock microseconds]
  return [list [expr {$t1 - $t0}] [expr {$t2 - $t1}] [expr {$t3 - $t2}]]
}
)";

constexpr const char *kTclTextKeys = R"(proc run {} {
  global n
  set t0 [clock microseconds]
  set d [dict create]
  for {set i 1} {$i <= $n} {incr i} { dict set d key$i 1 }
  set t1 [clock microseconds]
  for {set i 1} {$i <= $n} {incr i} { dict get $d key$i }
  set t2 [clock microseconds]
  unset d
  set t3 [clock microseconds]
  return [list [expr {$t1 - $t0}] [expr {$t2 - $t1}] [expr {$t3 - $t2}]]
}
)";

// The text "key<i>" in the buffer; its length.
uint32_t KeyText(int32_t i, char (&buffer)[16]) {
  memcpy(buffer, "key", 3);
  return uint32_t(std::to_chars(buffer + 3, buffer + sizeof buffer, i).ptr - buffer);
}

// The three phases of this library with integer keys.
struct IntegerKeys {
  static void Insert(QdArrayRef array, int32_t count) {
    for (int32_t i = 1; i <= count; ++i)
      if (!QdArrayStoreValueAtIndex(array, i, kQdTrue)) abort();
  }
  static void Lookup(QdArrayRef array, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) {
      QdValueRef value;
      if (!QdArrayFetchValueAtIndex(array, i, &value)) abort();
      benchmark::DoNotOptimize(value);
    }
  }
  using Map = std::unordered_map<int32_t, QdValueRef>;
  static void MapInsert(Map &map, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) map[i] = kQdTrue;
  }
  static void MapLookup(Map &map, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) benchmark::DoNotOptimize(map.find(i));
  }
  static constexpr const char *kPython = kPythonIntegerKeys;
  static constexpr const char *kTcl = kTclIntegerKeys;
};

// The three phases with text keys, each key's name made from its text.
struct TextKeys {
  static void Insert(QdArrayRef array, int32_t count) {
    char text[16];
    for (int32_t i = 1; i <= count; ++i) {
      QdNameRef name;
      if (!QdNameCreateWithNativeChars(text, KeyText(i, text), &name)) abort();
      if (!QdArrayStoreValue(array, true, name, kQdTrue)) abort();
      QdValueRelease(name);
    }
  }
  static void Lookup(QdArrayRef array, int32_t count) {
    char text[16];
    for (int32_t i = 1; i <= count; ++i) {
      QdNameRef name;
      if (!QdNameCreateWithNativeChars(text, KeyText(i, text), &name)) abort();
      QdValueRef value;
      if (!QdArrayFetchValue(array, true, name, &value)) abort();
      benchmark::DoNotOptimize(value);
      QdValueRelease(name);
    }
  }
  using Map = std::unordered_map<std::string, QdValueRef>;
  static void MapInsert(Map &map, int32_t count) {
    char text[16];
    for (int32_t i = 1; i <= count; ++i) map[std::string(text, KeyText(i, text))] = kQdTrue;
  }
  static void MapLookup(Map &map, int32_t count) {
    char text[16];
    for (int32_t i = 1; i <= count; ++i)
      benchmark::DoNotOptimize(map.find(std::string(text, KeyText(i, text))));
  }
  static constexpr const char *kPython = kPythonTextKeys;
  static constexpr const char *kTcl = kTclTextKeys;
};

// Each iteration runs every phase for this library and for std::unordered_map and times the
// one asked for. A release is timed with the merging of the freed blocks that the C library
// would otherwise leave to the next large allocation.
template <typename Keys, Phase kPhase>
void RunPhase(benchmark::State &state) {
  StartFoundation();
  const int32_t count = int32_t(state.range(0));
  double ours = 0;
  double map_seconds = 0;
  for (auto _ : state) {
    // Each side starts from a heap whose freed blocks are merged, so that neither pays for
    // the other's frees.
    qd_bench::SettleHeap();
    QdArrayRef array = nullptr;
    if (!QdArrayCreateMutable(&array)) abort();
    double times[3];
    times[kInsert] = qd_bench::Seconds([&] { Keys::Insert(array, count); });
    times[kLookup] = qd_bench::Seconds([&] { Keys::Lookup(array, count); });
    times[kRelease] = qd_bench::Seconds([&] {
      QdValueRelease(array);
      qd_bench::SettleHeap();
    });
    state.SetIterationTime(times[kPhase]);
    ours += times[kPhase];

    qd_bench::SettleHeap();
    auto *map = new typename Keys::Map;
    double map_times[3];
    map_times[kInsert] = qd_bench::Seconds([&] { Keys::MapInsert(*map, count); });
    map_times[kLookup] = qd_bench::Seconds([&] { Keys::MapLookup(*map, count); });
    map_times[kRelease] = qd_bench::Seconds([&] {
      delete map;
      qd_bench::SettleHeap();
    });
    map_seconds += map_times[kPhase];
  }
  double mean = ours / double(state.iterations());
  qd_bench::ReportPeer(state, "unordered_map", mean, map_seconds / double(state.iterations()));
  qd_bench::ReportScriptPeer(state, "python", qd_bench::Python(),
                             qd_bench::PythonScript(Keys::kPython), kPhase, mean);
  qd_bench::ReportScriptPeer(state, "tcl", qd_bench::Tcl(), qd_bench::TclScript(Keys::kTcl), kPhase,
                             mean);
  state.SetItemsProcessed(state.iterations() * count);
}

void Sizes(benchmark::internal::Benchmark *bench) {
  bench->UseManualTime()->Unit(benchmark::kMillisecond);
  qd_bench::Sizes(bench, {1000, 1'000'000});
}

BENCHMARK(RunPhase<IntegerKeys, kInsert>)->Name("BM_ArrayIntegerKeysInsert")->Apply(Sizes);
BENCHMARK(RunPhase<IntegerKeys, kLookup>)->Name("BM_ArrayIntegerKeysLookup")->Apply(Sizes);
BENCHMARK(RunPhase<IntegerKeys, kRelease>)->Name("BM_ArrayIntegerKeysRelease")->Apply(Sizes);
BENCHMARK(RunPhase<TextKeys, kInsert>)->Name("BM_ArrayTextKeysInsert")->Apply(Sizes);
BENCHMARK(RunPhase<TextKeys, kLookup>)->Name("BM_ArrayTextKeysLookup")->Apply(Sizes);
BENCHMARK(RunPhase<TextKeys, kRelease>)->Name("BM_ArrayTextKeysRelease")->Apply(Sizes);

}  // namespace
