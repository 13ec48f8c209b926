// Speed of the name table: creating many distinct names (a million by hand) in mixed case,
// looking them up caselessly, and making the names of integers.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

// Each benchmark works on this many names: the smallest in CI, a million by hand.
void NameCounts(benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {10'000, 1'000'000});
}

void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

// The texts "Name_<i>" in one case and "nAME_<i>" in the other, as strings made up front so
// the loops time only the name table.
std::vector<QdStringRef> MakeTexts(bool upper, uint32_t count) {
  std::vector<QdStringRef> texts(count);
  char buffer[32];
  for (uint32_t i = 0; i < count; i++) {
    int length = snprintf(buffer, sizeof(buffer), upper ? "Name_%u" : "nAME_%u", i);
    if (!QdStringCreateWithNativeChars(buffer, uint32_t(length), &texts[i])) abort();
  }
  return texts;
}

void ReleaseAll(std::vector<QdStringRef> &values) {
  for (QdStringRef value : values) QdValueRelease(value);
}

// Each iteration creates the names as new groups, then as many case variants that
// join those groups, then releases them all (the table grows and shrinks back).
void BM_NameCreateCaseless(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  std::vector<QdStringRef> keys = MakeTexts(true, count);
  std::vector<QdStringRef> variants = MakeTexts(false, count);
  std::vector<QdNameRef> names(2 * count);
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++)
      if (!QdNameCreate(keys[i], &names[i])) abort();
    for (uint32_t i = 0; i < count; i++)
      if (!QdNameCreate(variants[i], &names[count + i])) abort();
    state.PauseTiming();
    for (QdNameRef name : names) QdValueRelease(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * count);
  ReleaseAll(variants);
  ReleaseAll(keys);
}
BENCHMARK(BM_NameCreateCaseless)->Apply(NameCounts)->Unit(benchmark::kMillisecond);

// Caseless lookups of existing names by a differently cased text.
void BM_NameLookupCaseless(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  std::vector<QdStringRef> keys = MakeTexts(true, count);
  std::vector<QdStringRef> variants = MakeTexts(false, count);
  std::vector<QdNameRef> names(count);
  for (uint32_t i = 0; i < count; i++)
    if (!QdNameCreate(keys[i], &names[i])) abort();
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++) {
      QdNameRef found = QdNameLookupCaseless(variants[i]);
      if (found != names[i]) abort();
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  for (QdNameRef name : names) QdValueRelease(name);
  ReleaseAll(variants);
  ReleaseAll(keys);
}
BENCHMARK(BM_NameLookupCaseless)->Apply(NameCounts)->Unit(benchmark::kMillisecond);

// Creating again the names of existing texts: a lookup and a retain each.
void BM_NameCreateExisting(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  std::vector<QdStringRef> keys = MakeTexts(true, count);
  std::vector<QdNameRef> names(count);
  for (uint32_t i = 0; i < count; i++)
    if (!QdNameCreate(keys[i], &names[i])) abort();
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++) {
      QdNameRef again;
      if (!QdNameCreate(keys[i], &again)) abort();
      QdValueRelease(again);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  for (QdNameRef name : names) QdValueRelease(name);
  ReleaseAll(keys);
}
BENCHMARK(BM_NameCreateExisting)->Apply(NameCounts)->Unit(benchmark::kMillisecond);

// The names of many integers (array keys), created and found again without strings.
void BM_NameCreateWithIndex(benchmark::State &state) {
  StartFoundation();
  uint32_t count = uint32_t(state.range(0));
  std::vector<QdNameRef> names(count);
  for (auto _ : state) {
    for (uint32_t i = 0; i < count; i++)
      if (!QdNameCreateWithIndex(int32_t(i), &names[i])) abort();
    for (uint32_t i = 0; i < count; i++)
      if (QdNameLookupIndex(int32_t(i)) != names[i]) abort();
    state.PauseTiming();
    for (QdNameRef name : names) QdValueRelease(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_NameCreateWithIndex)->Apply(NameCounts)->Unit(benchmark::kMillisecond);

}  // namespace
