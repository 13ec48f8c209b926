// Speed of building data values one byte at a time.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "foundation/foundation.h"

namespace {

void StartFoundation() {
  // The static initializer runs QdInitialize once per process, though the benchmark library may
  // enter a benchmark function several times while it settles the iteration count.
  static const bool started = QdInitialize();
  if (!started) abort();
}

void BM_DataAppendByte(benchmark::State &state) {
  StartFoundation();
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    QdDataRef data = nullptr;
    if (!QdDataCreateMutable(0, &data)) abort();
    for (uint32_t i = 0; i < count; ++i) {
      // The cast keeps the low eight bits, so byte 256 is 0 again.
      if (!QdDataAppendByte(data, static_cast<uint8_t>(i))) abort();
    }
    benchmark::DoNotOptimize(QdDataGetBytePtr(data));
    // Creation and release both fall inside the timed loop.
    QdValueRelease(data);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DataAppendByte)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
