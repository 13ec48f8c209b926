// Unicode services throughput: streamed comparison, search and hashing of UTF-16 text under
// the compare options, and making a break iterator (each one clones the locale's prototype).
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/foundation.h"

namespace {

// Ties the foundation's start and shutdown to one object's lifetime, so the static in
// EnsureFoundation gives a matching pair of calls.
struct Foundation {
  Foundation() { QdInitialize(); }
  ~Foundation() { QdFinalize(); }
};

void EnsureFoundation() {
  // A function-local static is constructed on the first call only and destroyed at normal program
  // exit, so each benchmark may call this whatever the run order or filter.
  static Foundation foundation;
}

// Mixed-case UTF-16 text of the given length with one non-native letter in it.
std::u16string MakeText(size_t length) {
  std::u16string text;
  // Each pass appends one unit, so i equals the text's length before the append. U+0141 lands on
  // multiples of 7 and the rest follow i % 5: length 8 gives U+0141, B, c, D, e, a, B, U+0141.
  for (size_t i = 0; text.size() < length; ++i) text += (i % 7 == 0) ? u'\u0141' : u"aBcDe"[i % 5];
  return text;
}

void BM_CompareEqualTexts(benchmark::State &state) {
  EnsureFoundation();
  std::u16string a = MakeText(4096);
  // The copy has its own buffer: equal contents at different addresses, with no difference to end
  // the comparison early.
  std::u16string b = a;
  uint32_t options = static_cast<uint32_t>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        QdUnicodeCompare(a.data(), 4096, false, b.data(), 4096, false, options));
  state.SetBytesProcessed(state.iterations() * 4096 * 2);
}
BENCHMARK(BM_CompareEqualTexts)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_FirstIndexOfAtTheEnd(benchmark::State &state) {
  EnsureFoundation();
  // The filler has no n, so the only match starts at offset 4096.
  std::u16string text = MakeText(4096) + u"needle";
  uint32_t options = static_cast<uint32_t>(state.range(0));
  uint32_t offset = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(QdUnicodeFirstIndexOf(text.data(), text.size(), false, u"needle", 6,
                                                   false, options, &offset));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_FirstIndexOfAtTheEnd)->Arg(0)->Arg(2);

void BM_Hash(benchmark::State &state) {
  EnsureFoundation();
  std::u16string text = MakeText(4096);
  uint32_t options = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(QdUnicodeHash(text.data(), 4096, options));
  state.SetBytesProcessed(state.iterations() * 4096 * 2);
}
BENCHMARK(BM_Hash)->Arg(0)->Arg(3);

void BM_CreateWordIterator(benchmark::State &state) {
  EnsureFoundation();
  for (auto _ : state) {
    QdBreakIteratorRef iterator = nullptr;
    QdBreakIteratorCreate(kQdDefaultLocale, kQdBreakIteratorKindWord, &iterator);
    // Released in the same pass, so the time covers both creation and release.
    QdBreakIteratorRelease(iterator);
  }
}
BENCHMARK(BM_CreateWordIterator);

}  // namespace
