// Speed of property access by id: an object's "id" read and its "altid" written through the
// property table, the execution-value conversions and the row's worker. The argument is the
// number of reads (and as many writes) per iteration; the larger one is the million run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "bench/bench_support.h"
#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "engine/script/script_state.h"
#include "foundation/foundation.h"

namespace {

void Start() {
  static const bool started = QdInitialize() && QdDeletedObjectPoolsInitialize() &&
                              QdPredefinedNamesCreate() && QdScriptStateInitialize();
  if (!started) abort();
  QdObjectPropertiesInitialize();
}

void BM_PropertyReadById(benchmark::State &state) {
  Start();
  QdObject object;
  object.id = 1234;
  QdExecContext ctx(&object, nullptr, nullptr);
  const int64_t count = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++) {
      QdExecValue value;
      if (!object.getProperty(&ctx, 0, kQdPropertyIdId, nullptr, false, &value)) abort();
      benchmark::DoNotOptimize(value.payload.uintValue);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PropertyReadById)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 1'000'000})->Unit(benchmark::kMillisecond);
});

void BM_PropertyWriteById(benchmark::State &state) {
  Start();
  QdObject object;
  QdExecContext ctx(&object, nullptr, nullptr);
  const int64_t count = state.range(0);
  QdExecValue value;
  value.type = kQdExecValueTypeInt;
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++) {
      value.payload.intValue = int32_t(i & 0x7FFF);
      if (!object.setProperty(&ctx, 0, kQdPropertyIdAltid, nullptr, false, value)) abort();
    }
    benchmark::DoNotOptimize(object.altId);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PropertyWriteById)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 1'000'000})->Unit(benchmark::kMillisecond);
});

// Writes of a number given as text, the common case for scripts.
void BM_PropertyWriteTextById(benchmark::State &state) {
  Start();
  QdObject object;
  QdExecContext ctx(&object, nullptr, nullptr);
  QdExecValue value;
  QdStringRef text;
  if (!QdStringCreateWithCString("4242", &text)) abort();
  QdExecValueSetValueRef(value, text);
  const int64_t count = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++)
      if (!object.setProperty(&ctx, 0, kQdPropertyIdAltid, nullptr, false, value)) abort();
    benchmark::DoNotOptimize(object.altId);
  }
  state.SetItemsProcessed(state.iterations() * count);
  QdExecValueRelease(value);
}
BENCHMARK(BM_PropertyWriteTextById)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 1'000'000})->Unit(benchmark::kMillisecond);
});

}  // namespace
