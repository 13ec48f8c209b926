// Text measures through the graphics library's width cache, against a fresh Pango layout per
// measure in the same run: mostly repeated texts, and texts that are all distinct.
#include <string>
#include <vector>

#include "bench_support.h"
#include "pango_peer.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

// The foundation first, then the graphics library, once per program.
bool Start() {
  static const bool started = QdInitialize() && QdGInitialize();
  return started;
}

const QdGFontDescriptor kSans = {"DejaVu Sans", 400, false, false, 13};
const QdGFont kFont = {&kSans, 13, 0, 10, 3, 0, false};

// count texts; with repeats, nine in ten are one of a hundred texts seen before.
std::vector<std::u16string> Texts(int64_t count, bool repeats, int64_t salt) {
  std::vector<std::u16string> texts;
  for (int64_t i = 0; i < count; i++) {
    int64_t n = repeats && i % 10 != 0 ? i % 100 : i + salt;
    std::string ascii = "Label " + std::to_string(n) + " of the card";
    texts.emplace_back(ascii.begin(), ascii.end());
  }
  return texts;
}

double MeasureOurs(const std::vector<std::u16string> &texts) {
  double total = 0;
  for (const std::u16string &text : texts)
    total += QdGContextMeasurePlatformText(nullptr, text.data(), uint32_t(text.size() * 2),
                                           kFont, {1, 0, 0, 1, 0, 0});
  return total;
}

// range(0): measures; range(1): 1 for mostly repeats, 0 for all distinct.
void BM_TextMeasure(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  int64_t count = state.range(0);
  bool repeats = state.range(1) != 0;
  // The peer runs in the same rounds, interleaved, so that a busy machine slows both alike.
  double ours = 0, theirs = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    // Distinct texts are new to the cache on every round.
    std::vector<std::u16string> texts = Texts(count, repeats, repeats ? 0 : rounds * count);
    double total = 0;
    ours += qd_bench::Seconds([&] { total = MeasureOurs(texts); });
    if (total <= 0) state.SkipWithError("texts measured 0");
    theirs += qd_bench::Seconds([&] { benchmark::DoNotOptimize(qd_bench::MeasurePango(texts)); });
    rounds++;
  }
  double rounds_run = double(state.iterations());
  qd_bench::ReportPeer(state, "pango", ours / rounds_run, theirs / rounds_run);
}

void TextArgs(benchmark::internal::Benchmark *bench) {
  bench->Args({qd_bench::Size(200, 100000), 1});
  bench->Args({qd_bench::Size(200, 10000), 0});
}

BENCHMARK(BM_TextMeasure)->Apply(TextArgs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
