// Speed of the engine's number text: numbers formatted at the default number format (8, 6, 0)
// and texts scanned back into numbers, over a mix of integers and reals. The argument is the
// number of conversions per iteration; the larger one is the ten-million run.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bench/bench_support.h"
#include "engine/object/object.h"
#include "foundation/foundation.h"

namespace {

void Start() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

const double kSamples[] = {12, -4096, 3.25, 1.0 / 3, 1e6, 0.1, -2.5, 2147483647};
constexpr uint32_t kSampleCount = sizeof(kSamples) / sizeof(kSamples[0]);

void BM_NumberToText(benchmark::State &state) {
  Start();
  const int64_t count = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++) {
      QdStringRef text;
      if (!QdFormatNumber(kSamples[i % kSampleCount], 8, 6, 0, &text)) abort();
      benchmark::DoNotOptimize(text);
      QdValueRelease(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_NumberToText)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 10'000'000})->Unit(benchmark::kMillisecond);
});

void BM_TextToNumber(benchmark::State &state) {
  Start();
  // The texts as the default format writes them, scanned as the engine reads numbers.
  std::vector<QdStringRef> texts(kSampleCount);
  for (uint32_t i = 0; i < kSampleCount; i++)
    if (!QdFormatNumber(kSamples[i], 8, 6, 0, &texts[i])) abort();
  std::vector<std::pair<const char *, uint32_t>> chars;
  for (QdStringRef text : texts) {
    uint32_t length;
    const char *native = QdStringGetNativeCharPtrAndLength(text, &length);
    chars.push_back({native, length});
  }
  const int64_t count = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++) {
      auto [cursor, length] = chars[i % kSampleCount];
      bool done;
      double value = QdCharsParseReal(&cursor, &length, ',', &done, false);
      if (!done) abort();
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  for (QdStringRef text : texts) QdValueRelease(text);
}
BENCHMARK(BM_TextToNumber)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 10'000'000})->Unit(benchmark::kMillisecond);
});

}  // namespace
