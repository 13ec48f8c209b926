// measureText's measuring, through the engine's font routine and the glyph-run layout with
// its width cache, against a fresh Pango layout per text in the same run: short texts, nine
// in ten of them repeats.
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/commands/commands.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "pango_peer.h"

namespace {

bool Start() {
  static const bool started = QdInitialize() && QdGInitialize();
  return started;
}

// count texts; nine in ten are one of a hundred seen before, the others new in each round.
std::vector<std::u16string> Texts(int64_t count, int64_t salt) {
  std::vector<std::u16string> texts;
  for (int64_t i = 0; i < count; i++) {
    int64_t n = i % 10 != 0 ? i % 100 : i + salt;
    std::string ascii = "Label " + std::to_string(n) + " of the card";
    texts.emplace_back(ascii.begin(), ascii.end());
  }
  return texts;
}

std::vector<QdAutoRef<QdStringRef>> Strings(const std::vector<std::u16string> &texts) {
  std::vector<QdAutoRef<QdStringRef>> strings;
  for (const std::u16string &text : texts) {
    QdStringRef string = nullptr;
    QdStringCreateWithChars(text.data(), uint32_t(text.size()), &string);
    strings.emplace_back(string);
  }
  return strings;
}

double MeasureOurs(QdNameRef font, const std::vector<QdAutoRef<QdStringRef>> &texts) {
  double total = 0;
  for (const QdAutoRef<QdStringRef> &text : texts) {
    QdTextMeasure measure;
    if (QdTextMeasureInFont(font, 13, 0, text, &measure)) total += measure.width;
  }
  return total;
}

void BM_MeasureText(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  const int64_t count = state.range(0);
  QdNameRef font = QdNAME("DejaVu Sans");
  double ours = 0, theirs = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::vector<std::u16string> texts = Texts(count, (rounds + 1) * count);
    const std::vector<QdAutoRef<QdStringRef>> strings = Strings(texts);
    state.ResumeTiming();
    double total = 0;
    ours += qd_bench::Seconds([&] { total = MeasureOurs(font, strings); });
    if (total <= 0) state.SkipWithError("texts measured 0");
    theirs += qd_bench::Seconds([&] { benchmark::DoNotOptimize(qd_bench::MeasurePango(texts)); });
    rounds++;
  }
  const double rounds_run = double(state.iterations());
  qd_bench::ReportPeer(state, "pango", ours / rounds_run, theirs / rounds_run);
}

BENCHMARK(BM_MeasureText)
    ->Arg(qd_bench::Size(200, 100000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
