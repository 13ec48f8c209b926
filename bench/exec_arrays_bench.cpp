// Arrays as the script commands use them: split a text of lines into an array and combine it
// back, filter the elements by a wildcard pattern, and add a number to every element.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"

namespace {

// Each benchmark calls this before it makes a value. The static runs the start-up once, on the
// first call, and the && keeps the script state from starting unless QdInitialize succeeded.
void EnsureEngine() {
  static bool started = QdInitialize() && QdScriptStateInitialize();
  if (!started) abort();
}

// Lines(3) gives "line number 0", "line number 1" and "line number 2" with two newlines between
// them; a count of 0 gives an empty string.
QdAutoRef<QdStringRef> Lines(int64_t count) {
  std::string text;
  for (int64_t i = 0; i < count; ++i) {
    text += "line number ";
    text += std::to_string(i);
    // No newline follows the last line, so the text has exactly count lines and no empty one at
    // the end.
    if (i + 1 < count) text += '\n';
  }
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string))
    abort();
  return string;
}

// The split uses the context's own line delimiter. The result comes back through a reference that
// starts as null, so one still null afterwards means failure.
QdAutoRef<QdArrayRef> SplitLines(QdExecContext &ctx, QdStringRef text) {
  QdArrayRef array = nullptr;
  QdExecArraysSplitByDelimiters(ctx, text, ctx.getLineDelimiter(), nullptr, array);
  if (array == nullptr) abort();
  return QdAutoRef<QdArrayRef>(array);
}

void BM_SplitLines(benchmark::State &state) {
  EnsureEngine();
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdAutoRef<QdStringRef> text = Lines(state.range(0));
  // The temporary array lives until the end of the statement, so get() stays valid while
  // DoNotOptimize reads it.
  for (auto _ : state) benchmark::DoNotOptimize(SplitLines(ctx, text).get());
  // A line counts as one item, so the reported rate is lines a second and can be compared between
  // sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SplitLines)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 1000000})->Unit(benchmark::kMillisecond);
});

void BM_CombineLines(benchmark::State &state) {
  EnsureEngine();
  QdExecContext ctx(nullptr, nullptr, nullptr);
  // Splitting happens once, before the loop, so only the combining is timed.
  QdAutoRef<QdArrayRef> array = SplitLines(ctx, Lines(state.range(0)));
  for (auto _ : state) {
    QdStringRef text = nullptr;
    QdExecArraysCombineByRow(ctx, array, text);
    if (text == nullptr) abort();
    QdValueRelease(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CombineLines)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 1000000})->Unit(benchmark::kMillisecond);
});

void BM_FilterByWildcard(benchmark::State &state) {
  EnsureEngine();
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdAutoRef<QdArrayRef> array = SplitLines(ctx, Lines(state.range(0)));
  QdAutoRef<QdStringRef> pattern;
  if (!QdStringCreateWithCString("*5?7*", &pattern)) abort();
  for (auto _ : state) {
    QdArrayRef filtered = nullptr;
    QdExecArraysFilterWithWildcard(ctx, array, pattern, false, false, filtered);
    if (filtered == nullptr) abort();
    QdValueRelease(filtered);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterByWildcard)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 100000})->Unit(benchmark::kMillisecond);
});

void BM_ArrayPlusNumber(benchmark::State &state) {
  EnsureEngine();
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdAutoRef<QdArrayRef> array;
  if (!QdArrayCreateMutable(&array)) abort();
  // Script arrays count from 1, so the loop includes its upper bound, and element i holds the
  // number i.
  for (int32_t i = 1; i <= state.range(0); ++i) {
    QdAutoRef<QdNumberRef> number;
    if (!QdNumberCreateWithInteger(i, &number) || !QdArrayStoreValueAtIndex(array, i, number))
      abort();
  }
  for (auto _ : state) {
    QdArrayRef sum = nullptr;
    // Element 3, for example, comes out as 5.5. The fraction means the results are not whole
    // numbers although the elements are.
    QdExecMathAddNumberToArray(ctx, array, 2.5, sum);
    if (sum == nullptr) abort();
    QdValueRelease(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArrayPlusNumber)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 100000})->Unit(benchmark::kMillisecond);
});

}  // namespace
