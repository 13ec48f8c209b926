// String throughput: creating and releasing short strings, interning and looking up, and
// appending one unit at a time to a mutable string.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <vector>

#include "foundation/foundation.h"
#include "foundation/string.h"

namespace {

// Times tight loops of string calls, with item counts taken from the loop bounds. A function-local
// static starts the library at the first benchmark's call, before its timed loop, and shuts it
// down at process exit, so all three benchmarks share one start-up. What an iteration creates it
// also releases, so memory does not build up from one iteration to the next.
struct Foundation {
  Foundation() { QdInitialize(); }
  ~Foundation() { QdFinalize(); }
};

void EnsureFoundation() {
  static Foundation foundation;
}

void BM_CreateAndReleaseShortStrings(benchmark::State &state) {
  EnsureFoundation();
  for (auto _ : state) {
    for (int i = 0; i < 10000000; ++i) {
      QdStringRef string;
      QdStringCreateWithNativeChars("short text", 10, &string);
      benchmark::DoNotOptimize(string);
      QdValueRelease(string);
    }
  }
  state.SetItemsProcessed(state.iterations() * 10000000);
}
BENCHMARK(BM_CreateAndReleaseShortStrings)->Unit(benchmark::kMillisecond);

void BM_InternAndLookUp(benchmark::State &state) {
  EnsureFoundation();
  const int count = 1000000;
  for (auto _ : state) {
    std::vector<QdValueRef> interned(count);
    char text[32];
    for (int i = 0; i < count; ++i) {
      int length = snprintf(text, sizeof text, "key-%d", i);
      QdStringRef string;
      QdStringCreateWithNativeChars(text, uint32_t(length), &string);
      QdValueInterAndRelease(string, &interned[i]);
    }
    // The same text is built again in a new string, so a match has to come from its content. The
    // first pass's references are still held here, which keeps those values alive to compare by
    // pointer.
    for (int i = 0; i < count; ++i) {
      int length = snprintf(text, sizeof text, "key-%d", i);
      QdStringRef string;
      QdStringCreateWithNativeChars(text, uint32_t(length), &string);
      QdValueRef found;
      QdValueInterAndRelease(string, &found);
      if (found != interned[i]) state.SkipWithError("lookup found another record");
      QdValueRelease(found);
    }
    for (QdValueRef value : interned) QdValueRelease(value);
  }
  // Both passes count: 2,000,000 items per iteration.
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_InternAndLookUp)->Unit(benchmark::kMillisecond);

void BM_AppendOneUnit(benchmark::State &state) {
  EnsureFoundation();
  const uint32_t count = 10000000;
  for (auto _ : state) {
    QdStringRef string;
    QdStringCreateMutable(0, &string);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t at = QdStringGetLength(string);
      QdStringExpandAt(string, at, 1);
      // The byte goes straight into the buffer, so the unit must first exist: at length 5,
      // expanding by 1 makes index 5 writable. The pointer is read afresh because growth may move
      // the buffer.
      string->native[at] = char('a' + i % 26);
      QdStringNoteNativeChange(string);
    }
    benchmark::DoNotOptimize(string->native);
    QdValueRelease(string);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendOneUnit)->Unit(benchmark::kMillisecond);

}  // namespace
