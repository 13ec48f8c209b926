// Speed of integer-key stores and fetches and of caseless string-key lookups in one array.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

// Two benchmarks drive an array through its public calls and abort as soon as a call reports
// failure, so a broken run yields no figure. Both begin with StartFoundation, whose function-local
// static runs QdInitialize once however often they are entered. The first creates, fills, reads
// and releases a new array inside every timed iteration. The second builds its array and its probe
// names before the timed loop, which then only fetches.
void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

void BM_ArrayIntegerStoreAndFetch(benchmark::State &state) {
  StartFoundation();
  const int32_t count = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    QdArrayRef array = nullptr;
    if (!QdArrayCreateMutable(&array)) abort();
    for (int32_t i = 1; i <= count; ++i) {
      if (!QdArrayStoreValueAtIndex(array, i, kQdTrue)) abort();
    }
    for (int32_t i = 1; i <= count; ++i) {
      QdValueRef value;
      if (!QdArrayFetchValueAtIndex(array, i, &value)) abort();
      benchmark::DoNotOptimize(value);
    }
    QdValueRelease(array);
  }
  // Each iteration makes count stores and count fetches, so 1,000,000 keys are reported as
  // 2,000,000 items.
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_ArrayIntegerStoreAndFetch)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One million caseless lookups of keys spelled differently from the stored ones.
void BM_ArrayCaselessLookup(benchmark::State &state) {
  StartFoundation();
  const int32_t keys = static_cast<int32_t>(state.range(0));
  constexpr int32_t kLookups = 1'000'000;
  QdArrayRef array = nullptr;
  if (!QdArrayCreateMutable(&array)) abort();
  std::vector<QdNameRef> probes;
  for (int32_t i = 0; i < keys; ++i) {
    char stored[32];
    char probe[32];
    snprintf(stored, sizeof stored, "Property%d", i);
    snprintf(probe, sizeof probe, "PROPERTY%d", i);
    QdNameRef name = nullptr;
    QdNameRef other = nullptr;
    if (!QdNameCreateWithNativeChars(stored, strlen(stored), &name)) abort();
    if (!QdNameCreateWithNativeChars(probe, strlen(probe), &other)) abort();
    if (!QdArrayStoreValue(array, false, name, kQdTrue)) abort();
    // Only the stored spelling is released here; the probe names stay referenced by the vector
    // until the timed loop has ended.
    QdValueRelease(name);
    probes.push_back(other);
  }
  for (auto _ : state) {
    for (int32_t i = 0; i < kLookups; ++i) {
      QdValueRef value;
      // The modulo cycles through the probes: with 1,000 keys each is looked up 1,000 times an
      // iteration, with 100,000 keys ten times.
      if (!QdArrayFetchValue(array, false, probes[i % keys], &value)) abort();
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  for (QdNameRef name : probes) QdValueRelease(name);
  QdValueRelease(array);
}
BENCHMARK(BM_ArrayCaselessLookup)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 100'000})->Unit(benchmark::kMillisecond);
});

}  // namespace
