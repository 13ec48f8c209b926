// Walking the 1 million lines of a 50 MB text through the line iterator, with the default
// compare options, over the text held natively and as UTF-16.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/foundation.h"

namespace {

constexpr uint32_t kLineCount = 1000000;
constexpr uint32_t kLineLength = 50;  // with its line feed

// Lines of random lowercase words, each kLineLength units long with its line feed.
std::string MakeText() {
  std::string text;
  text.reserve(size_t(kLineCount) * kLineLength);
  uint32_t state = 12345;
  for (uint32_t line = 0; line < kLineCount; ++line) {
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

  Texts() {
    QdInitialize();
    std::string text = MakeText();
    QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &native);
    QdStringUnicodeCopy(native, &unicode);
  }
};

const Texts &GetTexts() {
  static const Texts texts;
  return texts;
}

void RunLines(benchmark::State &state, QdStringRef text) {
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
  if (lines != kLineCount) state.SkipWithError("wrong line count");
  state.SetBytesProcessed(int64_t(state.iterations()) * kLineCount * kLineLength);
  state.SetItemsProcessed(int64_t(state.iterations()) * kLineCount);
}

void BM_LineWalkNative(benchmark::State &state) {
  RunLines(state, GetTexts().native);
}
BENCHMARK(BM_LineWalkNative)->Unit(benchmark::kMillisecond);

void BM_LineWalkUtf16(benchmark::State &state) {
  if (QdStringIsNative(GetTexts().unicode)) state.SkipWithError("text is not UTF-16");
  RunLines(state, GetTexts().unicode);
}
BENCHMARK(BM_LineWalkUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
