// Caseless search for a 10-character needle that sits at the end of 1 MB of text, held natively
// (byte loops) and as UTF-16 (code point filters); and caseless search of native text of 1 MB
// and 10 MB beside glibc's strcasestr on the same bytes in the same run.
#include <string.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"

namespace {

constexpr uint32_t kTextLength = 1u << 20;
constexpr char kNeedle[] = "QuaverLine";
constexpr char kHidden[] = "qUAVERlINE";

// Pieces picked at random up to the size, then the needle in other case at the very end.
std::string MakeText(size_t size, const std::vector<std::string> &pieces, uint32_t seed) {
  std::string text;
  text.reserve(size);
  uint32_t state = seed;
  size_t body = size - (sizeof(kHidden) - 1);
  while (text.size() < body) {
    state = state * 1103515245u + 12345u;
    text += pieces[(state >> 16) % pieces.size()];
  }
  text.resize(body);
  text += kHidden;
  return text;
}

// Words of random lowercase letters separated by spaces.
std::string MakeText() {
  std::vector<std::string> letters = {" "};
  for (char c = 'a'; c <= 'z'; ++c) letters.push_back(std::string(1, c));
  return MakeText(kTextLength, letters, 12345);
}

struct Texts {
  QdStringRef native = nullptr;
  QdStringRef unicode = nullptr;
  QdStringRef needle = nullptr;

  Texts() {
    QdInitialize();
    std::string text = MakeText();
    QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &native);
    QdStringUnicodeCopy(native, &unicode);
    QdStringCreateWithCString(kNeedle, &needle);
  }
};

const Texts &GetTexts() {
  static const Texts texts;
  return texts;
}

void RunSearch(benchmark::State &state, QdStringRef text) {
  QdStringRef needle = GetTexts().needle;
  uint32_t index = 0;
  for (auto _ : state) {
    bool found = QdStringFirstIndexOf(text, needle, 0, kQdStringOptionCompareCaseless, &index);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(index);
  }
  if (index != kTextLength - (sizeof(kHidden) - 1)) state.SkipWithError("needle not found");
  state.SetBytesProcessed(int64_t(state.iterations()) * kTextLength);
}

void BM_CaselessFirstIndexNative(benchmark::State &state) {
  RunSearch(state, GetTexts().native);
}
BENCHMARK(BM_CaselessFirstIndexNative)->Unit(benchmark::kMillisecond);

void BM_CaselessFirstIndexUtf16(benchmark::State &state) {
  if (QdStringIsNative(GetTexts().unicode)) state.SkipWithError("text is not UTF-16");
  RunSearch(state, GetTexts().unicode);
}
BENCHMARK(BM_CaselessFirstIndexUtf16)->Unit(benchmark::kMillisecond);

// Text-like bytes: words of a small vocabulary in mixed case, so the needle's first letters
// occur often.
std::string MakeWords(size_t size) {
  return MakeText(size,
                  {"Quiet ", "quaver ", "line ", "Stack ", "card ", "QUEUE ", "lines ", "quest ",
                   "the ", "Quaver\n", "linear ", "of ", "put ", "into ", "end\n"},
                  777);
}

// Ten searches per iteration: the needle and nine others of different lengths, none of which
// occur before the end.
void BM_CaselessSearchNativeVsStrcasestr(benchmark::State &state) {
  GetTexts();  // starts the foundation, once
  size_t size = size_t(state.range(0));
  std::string text = MakeWords(size);
  static const char *const kNeedles[] = {kNeedle,      "qUAVERlINEs", "QuAvErLiNe", "quaverline",
                                         "QUAVERLINE", "Quaverlin",   "uaverLine",  "quaVerline",
                                         "QuaverLINE", "quaverLINE"};
  QdAutoRef<QdStringRef> native;
  QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &native);
  QdAutoRef<QdStringRef> needles[std::size(kNeedles)];
  for (size_t i = 0; i < std::size(kNeedles); ++i)
    QdStringCreateWithCString(kNeedles[i], &needles[i]);
  double ours = 0, theirs = 0, exact = 0;
  size_t found_ours = 0, found_theirs = 0;
  for (auto _ : state) {
    double t = qd_bench::Seconds([&] {
      for (const auto &needle : needles) {
        uint32_t index;
        found_ours +=
            QdStringFirstIndexOf(native, needle, 0, kQdStringOptionCompareCaseless, &index);
      }
    });
    state.SetIterationTime(t);
    ours += t;
    theirs += qd_bench::Seconds([&] {
      for (const char *needle : kNeedles)
        found_theirs += strcasestr(text.c_str(), needle) != nullptr;
    });
    exact += qd_bench::Seconds([&] {
      for (const auto &needle : needles) {
        uint32_t index;
        benchmark::DoNotOptimize(
            QdStringFirstIndexOf(native, needle, 0, kQdStringOptionCompareExact, &index));
      }
    });
  }
  if (found_ours != found_theirs) state.SkipWithError("the searches disagree");
  state.counters["ours_ms"] = 1000 * ours / state.iterations();
  state.counters["strcasestr_ms"] = 1000 * theirs / state.iterations();
  state.counters["exact_ms"] = 1000 * exact / state.iterations();
  state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_CaselessSearchNativeVsStrcasestr)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {int64_t{1} << 20, int64_t{10} << 20})
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
});

}  // namespace
