// Speed of building proper lists one element at a time, of the stable sort, and of list
// (delimiter-joined text) building.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

// Times three operations on lists, each against a list made afresh in every iteration and released
// before it ends, so creation and release count in the result. The foundation is started first,
// once per process, and failures abort. Rates are given in elements, as iterations times the
// list's length.
void StartFoundation() {
  static const bool started = QdInitialize();
  if (!started) abort();
}

void BM_ProperListPushBack(benchmark::State &state) {
  StartFoundation();
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    QdProperListRef list = nullptr;
    if (!QdProperListCreateMutable(&list)) abort();
    for (uint32_t i = 0; i < count; ++i) {
      // Pushing one shared constant keeps the cost of creating elements out of the timing.
      if (!QdProperListPushElementOntoBack(list, kQdTrue)) abort();
    }
    QdValueRelease(list);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProperListPushBack)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1'000, 1'000'000})->Unit(benchmark::kMicrosecond);
});

// The casts are unchecked, so the list being sorted may hold nothing but numbers.
int32_t CompareNumbers(void *, QdValueRef left, QdValueRef right) {
  return QdNumberCompareTo(static_cast<QdNumberRef>(left), static_cast<QdNumberRef>(right));
}

void BM_ProperListStableSort(benchmark::State &state) {
  StartFoundation();
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  QdProperListRef source = nullptr;
  if (!QdProperListCreateMutable(&source)) abort();
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    QdNumberRef number;
    // The shift leaves 24 bits, so the value is never negative and the remainder is 0 to 999.
    // Among 100,000 elements each value recurs about a hundred times, giving the sort many ties.
    if (!QdNumberCreateWithInteger(int32_t(seed >> 8) % 1000, &number)) abort();
    if (!QdProperListPushElementOntoBack(source, number)) abort();
    // The list keeps its own reference, so this one can go.
    QdValueRelease(number);
  }
  for (auto _ : state) {
    QdProperListRef list = nullptr;
    // The sort works in place, so each iteration sorts a new copy; otherwise later ones would get
    // sorted input. The copy is timed too.
    if (!QdProperListMutableCopy(source, &list)) abort();
    if (!QdProperListStableSort(list, false, CompareNumbers, nullptr)) abort();
    QdValueRelease(list);
  }
  QdValueRelease(source);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProperListStableSort)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ListAppend(benchmark::State &state) {
  StartFoundation();
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  QdStringRef word = QdSTR("word");
  for (auto _ : state) {
    QdListRef list = nullptr;
    if (!QdListCreateWithDelimiterChar(',', &list)) abort();
    for (uint32_t i = 0; i < count; ++i) {
      if (!QdListAppend(list, word)) abort();
    }
    QdValueRelease(list);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ListAppend)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
