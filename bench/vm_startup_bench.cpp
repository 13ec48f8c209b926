// Start-up of the extension-language machine with every builtin module image needed (error types
// made, each module read and made usable through a walk of the registry, then shut down) against reading the same image bytes as plain
// pickles with the module schema, in the same run; x_pickle is the ratio of the two.
#include <stdlib.h>

#include "bench/bench_support.h"
#include "foundation/foundation.h"
#include "vm/machine/machine.h"

namespace {

void StartFoundation() {
  static const bool started = QdInitialize() && QdSInitialize();
  if (!started) abort();
}

// Reads every builtin image's record as a pickle and releases it.
void ReadImagesAsPickles() {
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    QdStreamRef stream;
    QdScriptModule module = {};
    // The record follows the four header bytes.
    if (!QdMemoryInputStreamCreate(entry->data + 4, entry->size - 4, &stream) ||
        !QdScriptReadModuleFields(stream, &module))
      abort();
    benchmark::DoNotOptimize(module.definitions);
    QdScriptReleaseModuleFields(&module);
    QdValueRelease(stream);
  }
}

// Start-up reads no module; the walk reads each of them as a first need would.
void StartAndStopMachine() {
  if (!QdScriptInitialize()) abort();
  auto read = [](void *, QdScriptModule *module) { return module != nullptr; };
  if (!QdScriptForEachBuiltinModule(read, nullptr)) abort();
  QdScriptFinalize();
}

// Each iteration starts and stops the machine n times, and reads the images n times.
void BM_MachineStartUp(benchmark::State &state) {
  StartFoundation();
  const int64_t n = state.range(0);
  double ours = 0, pickles = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < n; i++) StartAndStopMachine();
    });
    state.PauseTiming();
    pickles += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < n; i++) ReadImagesAsPickles();
    });
    state.ResumeTiming();
  }
  size_t bytes = 0;
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next)
    bytes += entry->size;
  state.counters["image_bytes"] = static_cast<double>(bytes);
  const double iterations = static_cast<double>(state.iterations());
  qd_bench::ReportPeer(state, "pickle", ours / iterations, pickles / iterations);
}
BENCHMARK(BM_MachineStartUp)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {10, 1000});
    })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
