// Speed of the value core's hot paths: retain and release, pooled record reuse, interning
// lookups and the byte and character hashes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"
#include "foundation/value.h"

namespace {

// The foundation runs for the whole program.
struct FoundationRun {
  FoundationRun() { QdInitialize(); }
  ~FoundationRun() { QdFinalize(); }
};

void EnsureFoundation() {
  // Built on the first call and finalized at normal program exit; later calls do nothing more.
  static FoundationRun run;
}

void BM_RetainRelease(benchmark::State &state) {
  EnsureFoundation();
  for (auto _ : state) {
    // The pair leaves the shared constant's count as it was, however many passes run.
    QdValueRetain(kQdTrue);
    QdValueRelease(kQdTrue);
  }
}
BENCHMARK(BM_RetainRelease);

void BM_CreateAndReleasePooledRecord(benchmark::State &state) {
  EnsureFoundation();
  for (auto _ : state) {
    QdValueRef record;
    QdValueCreateRaw(kQdValueTypeCodeNull, 32, &record);
    // Releasing before the next create means at most one of these records is alive at a time.
    QdValueRelease(record);
  }
}
BENCHMARK(BM_CreateAndReleasePooledRecord);

// Looks up strings that are already interned, in a table of the given size.
void BM_InternExisting(benchmark::State &state) {
  EnsureFoundation();
  std::vector<QdValueRef> interned;
  std::vector<QdStringRef> probes;
  // The range must be at least 1, because the timed loop reads probes[0] on its first pass.
  for (int64_t i = 0; i < state.range(0); i++) {
    std::string text = "interned text number " + std::to_string(i);
    QdStringRef string, probe;
    QdStringCreateWithCString(text.c_str(), &string);
    // A second string made from the same text serves as the probe, so the timed lookup starts from
    // a string that was not itself given to the interning call.
    QdStringCreateWithCString(text.c_str(), &probe);
    QdValueRef unique;
    // This call takes over the reference to string, which is why only unique and probe are
    // released at the end.
    QdValueInterAndRelease(string, &unique);
    // Holding these references keeps the interned strings alive while the lookups are timed.
    interned.push_back(unique);
    probes.push_back(probe);
  }
  size_t next = 0;
  for (auto _ : state) {
    QdValueRef unique;
    QdValueInter(probes[next], &unique);
    // Drops the reference the lookup handed out, so passes do not pile up references.
    QdValueRelease(unique);
    // Walks the probes in order and wraps: with 16 of them, next runs 0 to 15 and then returns to
    // 0.
    if (++next == probes.size()) next = 0;
  }
  for (QdStringRef probe : probes) QdValueRelease(probe);
  for (QdValueRef unique : interned) QdValueRelease(unique);
}
BENCHMARK(BM_InternExisting)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {16, 1024, 65536});
});

void BM_HashBytes(benchmark::State &state) {
  std::vector<uint8_t> bytes(state.range(0), 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(QdHashBytes(bytes.data(), bytes.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashBytes)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {16, 4096});
});

void BM_HashChars(benchmark::State &state) {
  std::vector<char16_t> chars(state.range(0), u'q');
  for (auto _ : state) benchmark::DoNotOptimize(QdHashChars(chars.data(), chars.size()));
  // A UTF-16 unit is two bytes, so 4096 units count as 8192 bytes per pass.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_HashChars)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {16, 4096});
});

}  // namespace
