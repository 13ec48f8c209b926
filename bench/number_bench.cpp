// Speed of numbers: parsing text into numbers and formatting them back, and the creation and
// release of number values.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

// Each benchmark runs its work this many times per iteration: the smallest in CI, ten million by
// hand.
void RoundTrips(benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {100'000, 10'000'000});
}

void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

// Round trips text -> number -> text over a small mix of integers and reals.
void BM_NumberParseFormatRoundTrip(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  const char *samples[] = {"12",   "-4096",      "3.25",       "1e3",
                           "0x1F", "2147483647", "3000000000", "-0.5"};
  constexpr uint32_t kSampleCount = sizeof(samples) / sizeof(samples[0]);
  std::vector<QdStringRef> texts(kSampleCount);
  for (uint32_t i = 0; i < kSampleCount; i++)
    if (!QdStringCreateWithCString(samples[i], &texts[i])) abort();
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++) {
      QdNumberRef number;
      if (!QdNumberParse(texts[i % kSampleCount], &number)) abort();
      QdStringRef text;
      if (!QdValueCopyDescription(number, &text)) abort();
      benchmark::DoNotOptimize(text);
      QdValueRelease(text);
      QdValueRelease(number);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  for (QdStringRef text : texts) QdValueRelease(text);
}
BENCHMARK(BM_NumberParseFormatRoundTrip)->Apply(RoundTrips)->Unit(benchmark::kMillisecond);

// Parsing alone, for comparison with the round trip.
void BM_NumberParse(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  QdStringRef integer_text, real_text;
  if (!QdStringCreateWithCString("-4096", &integer_text)) abort();
  if (!QdStringCreateWithCString("3.25", &real_text)) abort();
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++) {
      QdNumberRef number;
      if (!QdNumberParse((i & 1) != 0 ? real_text : integer_text, &number)) abort();
      benchmark::DoNotOptimize(number);
      QdValueRelease(number);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  QdValueRelease(real_text);
  QdValueRelease(integer_text);
}
BENCHMARK(BM_NumberParse)->Apply(RoundTrips)->Unit(benchmark::kMillisecond);

// Creations and releases, alternating integers and reals (the value pool serves
// every record after the first).
void BM_NumberCreateRelease(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++) {
      QdNumberRef number;
      bool ok = (i & 1) != 0 ? QdNumberCreateWithReal(double(i) * 0.5, &number)
                             : QdNumberCreateWithInteger(int32_t(i), &number);
      if (!ok) abort();
      benchmark::DoNotOptimize(number);
      QdValueRelease(number);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NumberCreateRelease)->Apply(RoundTrips)->Unit(benchmark::kMillisecond);

// Many numbers alive at once, then all released: the allocator's path, not the pool's.
void BM_NumberCreateManyThenRelease(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  std::vector<QdNumberRef> numbers(count);
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++)
      if (!QdNumberCreateWithInteger(int32_t(i), &numbers[i])) abort();
    for (QdNumberRef number : numbers) QdValueRelease(number);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NumberCreateManyThenRelease)->Apply(RoundTrips)->Unit(benchmark::kMillisecond);

}  // namespace
