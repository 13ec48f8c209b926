// Speed of the name table: creating a million distinct names in mixed case, looking them up
// caselessly, and making the names of integers.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "foundation/foundation.h"

namespace {

constexpr uint32_t kNameCount = 1'000'000;

void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

// The texts "Name_<i>" in one case and "nAME_<i>" in the other, as strings made up front so
// the loops time only the name table.
std::vector<QdStringRef> MakeTexts(bool upper) {
  std::vector<QdStringRef> texts(kNameCount);
  char buffer[32];
  for (uint32_t i = 0; i < kNameCount; i++) {
    int length = snprintf(buffer, sizeof(buffer), upper ? "Name_%u" : "nAME_%u", i);
    if (!QdStringCreateWithNativeChars(buffer, uint32_t(length), &texts[i])) abort();
  }
  return texts;
}

void ReleaseAll(std::vector<QdStringRef> &values) {
  for (QdStringRef value : values) QdValueRelease(value);
}

// Each iteration creates a million names as new groups, then a million case variants that
// join those groups, then releases them all (the table grows and shrinks back).
void BM_NameCreateCaseless(benchmark::State &state) {
  StartFoundation();
  std::vector<QdStringRef> keys = MakeTexts(true);
  std::vector<QdStringRef> variants = MakeTexts(false);
  std::vector<QdNameRef> names(2 * kNameCount);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kNameCount; i++)
      if (!QdNameCreate(keys[i], &names[i])) abort();
    for (uint32_t i = 0; i < kNameCount; i++)
      if (!QdNameCreate(variants[i], &names[kNameCount + i])) abort();
    state.PauseTiming();
    for (QdNameRef name : names) QdValueRelease(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kNameCount);
  ReleaseAll(variants);
  ReleaseAll(keys);
}
BENCHMARK(BM_NameCreateCaseless)->Unit(benchmark::kMillisecond);

// A million caseless lookups of existing names by a differently cased text.
void BM_NameLookupCaseless(benchmark::State &state) {
  StartFoundation();
  std::vector<QdStringRef> keys = MakeTexts(true);
  std::vector<QdStringRef> variants = MakeTexts(false);
  std::vector<QdNameRef> names(kNameCount);
  for (uint32_t i = 0; i < kNameCount; i++)
    if (!QdNameCreate(keys[i], &names[i])) abort();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kNameCount; i++) {
      QdNameRef found = QdNameLookupCaseless(variants[i]);
      if (found != names[i]) abort();
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNameCount);
  for (QdNameRef name : names) QdValueRelease(name);
  ReleaseAll(variants);
  ReleaseAll(keys);
}
BENCHMARK(BM_NameLookupCaseless)->Unit(benchmark::kMillisecond);

// Creating again the names of a million existing texts: a lookup and a retain each.
void BM_NameCreateExisting(benchmark::State &state) {
  StartFoundation();
  std::vector<QdStringRef> keys = MakeTexts(true);
  std::vector<QdNameRef> names(kNameCount);
  for (uint32_t i = 0; i < kNameCount; i++)
    if (!QdNameCreate(keys[i], &names[i])) abort();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kNameCount; i++) {
      QdNameRef again;
      if (!QdNameCreate(keys[i], &again)) abort();
      QdValueRelease(again);
    }
  }
  state.SetItemsProcessed(state.iterations() * kNameCount);
  for (QdNameRef name : names) QdValueRelease(name);
  ReleaseAll(keys);
}
BENCHMARK(BM_NameCreateExisting)->Unit(benchmark::kMillisecond);

// The names of a million integers (array keys), created and found again without strings.
void BM_NameCreateWithIndex(benchmark::State &state) {
  StartFoundation();
  std::vector<QdNameRef> names(kNameCount);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kNameCount; i++)
      if (!QdNameCreateWithIndex(int32_t(i), &names[i])) abort();
    for (uint32_t i = 0; i < kNameCount; i++)
      if (QdNameLookupIndex(int32_t(i)) != names[i]) abort();
    state.PauseTiming();
    for (QdNameRef name : names) QdValueRelease(name);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 2 * kNameCount);
}
BENCHMARK(BM_NameCreateWithIndex)->Unit(benchmark::kMillisecond);

}  // namespace
