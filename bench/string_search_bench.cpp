// Caseless search for a 10-character needle that sits at the end of 1 MB of text, held natively
// (byte loops) and as UTF-16 (code point filters).
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/foundation.h"

namespace {

constexpr uint32_t kTextLength = 1u << 20;
constexpr char kNeedle[] = "QuaverLine";
constexpr char kHidden[] = "qUAVERlINE";

// Words of random lowercase letters separated by spaces, with the needle in other case at
// the end.
std::string MakeText() {
  std::string text;
  text.reserve(kTextLength);
  uint32_t state = 12345;
  size_t body = kTextLength - (sizeof(kHidden) - 1);
  while (text.size() < body) {
    state = state * 1103515245u + 12345u;
    uint32_t pick = (state >> 16) % 27;
    text.push_back(pick == 26 ? ' ' : char('a' + pick));
  }
  text += kHidden;
  return text;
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

}  // namespace
