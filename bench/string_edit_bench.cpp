// Splitting one million key-value pairs into an array, and find-and-replace over 10 MB of
// text, held natively and as UTF-16.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/foundation.h"

namespace {

// Times splitting and replacing on three large strings that are built once, at the first request,
// and shared by all the benchmarks. Building them also starts the library, so a benchmark must
// fetch the fixture before it makes any string of its own. The split reads the shared string
// directly, while the replacements work on a mutable copy, which leaves the shared text the same
// for the next pass.
constexpr uint32_t kPairCount = 1000000;
constexpr uint32_t kReplaceLength = 10u << 20;

// "k0=v0&k1=v1&...": every key distinct, so the array ends with one entry per pair.
std::string MakePairs() {
  std::string text;
  text.reserve(size_t(kPairCount) * 16);
  for (uint32_t i = 0; i < kPairCount; ++i) {
    // The separator goes before each pair but the first, so no empty element follows the last one.
    if (i != 0) text += '&';
    text += "key";
    text += std::to_string(i);
    text += '=';
    // The text starts key0=0&key1=7&key2=14; the largest value, 6999993, is far from overflowing.
    text += std::to_string(i * 7u);
  }
  return text;
}

// Words of random lowercase letters and spaces.
std::string MakeWords() {
  std::string text;
  text.reserve(kReplaceLength);
  // A fixed seed gives the same text, and so the same number of matches, in every run.
  uint32_t state = 12345;
  while (text.size() < kReplaceLength) {
    state = state * 1103515245u + 12345u;
    // The high half is used because the low bits of such a generator repeat quickly. The first
    // state, 3554416254, shifts to 54236, which leaves 20 modulo 27: the letter 'u'.
    uint32_t pick = (state >> 16) % 27;
    text.push_back(pick == 26 ? ' ' : char('a' + pick));
  }
  return text;
}

struct Fixture {
  QdStringRef pairs = nullptr;
  QdStringRef words = nullptr;
  QdStringRef wide_words = nullptr;

  Fixture() {
    QdInitialize();
    std::string text = MakePairs();
    QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &pairs);
    text = MakeWords();
    QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &words);
    // Made from the native string, so both replacement tests search the same characters.
    QdStringUnicodeCopy(words, &wide_words);
  }
};

const Fixture &GetFixture() {
  static const Fixture fixture;
  return fixture;
}

void BM_SplitKeyValuePairs(benchmark::State &state) {
  QdStringRef pairs = GetFixture().pairs;
  QdStringRef element = QdSTR("&");
  QdStringRef key = QdSTR("=");
  uint32_t count = 0;
  for (auto _ : state) {
    QdArrayRef array;
    if (!QdStringSplit(pairs, element, key, kQdStringOptionCompareExact, &array)) {
      state.SkipWithError("split failed");
      break;
    }
    // Kept for the check after the loop, which is then not timed.
    count = QdArrayGetCount(array);
    QdValueRelease(array);
  }
  if (count != kPairCount) state.SkipWithError("wrong pair count");
  state.SetItemsProcessed(int64_t(state.iterations()) * kPairCount);
  state.SetBytesProcessed(int64_t(state.iterations()) * QdStringGetLength(pairs));
}
BENCHMARK(BM_SplitKeyValuePairs)->Unit(benchmark::kMillisecond);

// Each pass edits a fresh mutable copy, so the copy's first change copies the text back.
void RunReplace(benchmark::State &state, QdStringRef text, const char *pattern,
                const char *replacement, QdStringOptions options) {
  QdStringRef wanted = QdSTR(pattern);
  QdStringRef substitute = QdSTR(replacement);
  for (auto _ : state) {
    QdStringRef copy;
    QdStringMutableCopy(text, &copy);
    if (!QdStringFindAndReplace(copy, wanted, substitute, options)) {
      state.SkipWithError("replace failed");
      QdValueRelease(copy);
      break;
    }
    benchmark::DoNotOptimize(QdStringGetLength(copy));
    QdValueRelease(copy);
  }
  // The rate counts characters: 10,485,760 per pass for the UTF-16 text too, although its units
  // are wider.
  state.SetBytesProcessed(int64_t(state.iterations()) * kReplaceLength);
}

void BM_ReplaceNativeWord(benchmark::State &state) {
  RunReplace(state, GetFixture().words, "ab", "<AB>", kQdStringOptionCompareExact);
}
BENCHMARK(BM_ReplaceNativeWord)->Unit(benchmark::kMillisecond);

void BM_ReplaceNativeWordCaseless(benchmark::State &state) {
  // The text has no capitals, so this pattern can match only when case is ignored.
  RunReplace(state, GetFixture().words, "Ab", "<AB>", kQdStringOptionCompareCaseless);
}
BENCHMARK(BM_ReplaceNativeWordCaseless)->Unit(benchmark::kMillisecond);

void BM_ReplaceNativeByte(benchmark::State &state) {
  // One byte replaces one byte, so the length stays the same, whereas "<AB>" adds two units per
  // match.
  RunReplace(state, GetFixture().words, " ", "_", kQdStringOptionCompareExact);
}
BENCHMARK(BM_ReplaceNativeByte)->Unit(benchmark::kMillisecond);

void BM_ReplaceUnicodeWord(benchmark::State &state) {
  RunReplace(state, GetFixture().wide_words, "ab", "<AB>", kQdStringOptionCompareExact);
}
BENCHMARK(BM_ReplaceUnicodeWord)->Unit(benchmark::kMillisecond);

}  // namespace
