// Walking the lines of a text (1 million lines, 50 MB, by hand; fewer in CI) through the line
// iterator, with the default compare options, over the text held natively and as UTF-16.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

constexpr uint32_t kLineLength = 50;  // with its line feed

// Lines of random lowercase words, each kLineLength units long with its line feed.
std::string MakeText(uint32_t line_count) {
  std::string text;
  text.reserve(size_t(line_count) * kLineLength);
  uint32_t state = 12345;
  for (uint32_t line = 0; line < line_count; ++line) {
    for (uint32_t column = 0; column + 1 < kLineLength; ++column) {
      state = state * 1103515245u + 12345u;
      uint32_t pick = (state >> 16) % 27;
      text.push_back(pick == 26 ? ' ' : char('a' + pick));
    }
    text.push_back('\n');
  }
  return text;
}

struct Texts {
  QdStringRef native = nullptr;
  QdStringRef unicode = nullptr;

  explicit Texts(uint32_t line_count) {
    QdInitialize();
    std::string text = MakeText(line_count);
    QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &native);
    QdStringUnicodeCopy(native, &unicode);
  }
};

// The texts of each line count, made once.
const Texts &GetTexts(uint32_t line_count) {
  static std::map<uint32_t, Texts> texts;
  return texts.try_emplace(line_count, line_count).first->second;
}

void LineCounts(benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {10'000, 1'000'000})->Unit(benchmark::kMillisecond);
}

void RunLines(benchmark::State &state, QdStringRef text) {
  uint32_t line_count = uint32_t(state.range(0));
  uint32_t lines = 0;
  for (auto _ : state) {
    QdTextChunkIterator *iterator =
        QdChunkCreateTextIterator(text, nullptr, kQdTextUnitLine, kQdLineEndString, kQdCommaString,
                                  kQdStringOptionCompareCaselessNormalized);
    lines = 0;
    while (iterator->next()) ++lines;
    benchmark::DoNotOptimize(lines);
    delete iterator;
  }
  if (lines != line_count) state.SkipWithError("wrong line count");
  state.SetBytesProcessed(int64_t(state.iterations()) * line_count * kLineLength);
  state.SetItemsProcessed(int64_t(state.iterations()) * line_count);
}

void BM_LineWalkNative(benchmark::State &state) {
  RunLines(state, GetTexts(uint32_t(state.range(0))).native);
}
BENCHMARK(BM_LineWalkNative)->Apply(LineCounts);

void BM_LineWalkUtf16(benchmark::State &state) {
  const Texts &texts = GetTexts(uint32_t(state.range(0)));
  if (QdStringIsNative(texts.unicode)) state.SkipWithError("text is not UTF-16");
  RunLines(state, texts.unicode);
}
BENCHMARK(BM_LineWalkUtf16)->Apply(LineCounts);

}  // namespace
