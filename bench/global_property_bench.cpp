// Speed of reading a global property through the global table (a row near the start and one
// near the end of its linear scan) and of an effective colour inherited from two owners up.
// The argument is the number of reads per iteration; the larger one is the million run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "bench/bench_support.h"
#include "engine/commands/global_property_workers.h"
#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "engine/script/script_state.h"
#include "foundation/foundation.h"

namespace {

void Start() {
  static const bool started = QdInitialize() && QdDeletedObjectPoolsInitialize() &&
                              QdPredefinedNamesCreate() && QdScriptStateInitialize();
  if (!started) abort();
  QdExecGlobalPropertiesInitialize();
}

void ReadGlobal(benchmark::State &state, uint32_t property) {
  Start();
  QdExecContext ctx(nullptr, nullptr, nullptr);
  const int64_t count = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++) {
      QdExecValue value = {};
      QdGlobalPropertyFetch(&ctx, property, false, nullptr, &value);
      if (ctx.getStatus() != kQdExecStatusNormal) abort();
      // The whole word: kept in a register as a union, the payload is not written back.
      benchmark::DoNotOptimize(value.payload.bits);
      QdExecValueRelease(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// "casesensitive", the first row: a boolean of the context.
void BM_GlobalPropertyReadFirstRow(benchmark::State &state) {
  ReadGlobal(state, 9);
}
BENCHMARK(BM_GlobalPropertyReadFirstRow)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 1'000'000})->Unit(benchmark::kMillisecond);
});

// "outputtextencoding", near the end: the scan and the tag lookup of an enumeration.
void BM_GlobalPropertyReadLateRow(benchmark::State &state) {
  ReadGlobal(state, 202);
}
BENCHMARK(BM_GlobalPropertyReadLateRow)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 1'000'000})->Unit(benchmark::kMillisecond);
});

class Object : public QdObject {
 public:
  Object(QdChunkType type, QdObject *owner) : type_(type) { parent = owner; }
  QdChunkType getChunkType() const override { return type_; }

 private:
  QdChunkType type_;
};

// A button's back colour set on its stack, read through the card.
void BM_InheritedEffectiveColor(benchmark::State &state) {
  Start();
  Object stack(kQdChunkTypeStack, nullptr);
  Object card(kQdChunkTypeCard, &stack);
  Object button(kQdChunkTypeButton, &card);
  if (!stack.setColorSlot(1, {0xffff, 0, 0}, nullptr)) abort();
  const int64_t count = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < count; i++) {
      QdColor color;
      QdPattern *pattern = nullptr;
      int16_t x, y;
      if (!button.getEffectiveColor(1, false, true, &color, &pattern, &x, &y, 0, &button, false))
        abort();
      benchmark::DoNotOptimize(color);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InheritedEffectiveColor)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {1000, 1'000'000})->Unit(benchmark::kMillisecond);
});

}  // namespace
