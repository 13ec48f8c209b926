// Speed of wrapping HTML in the "HTML Format" block and unwrapping it again, against a plain
// copy of the same bytes in and out (the least any transfer costs), in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "bench/bench_support.h"
#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

std::string Html(size_t size) {
  std::string html;
  html.reserve(size);
  while (html.size() < size) html += "<p>Quaverline <b>clipboard</b> text</p>\n";
  html.resize(size);
  return html;
}

void BM_ClipboardHtmlBlockRoundTrip(benchmark::State &state) {
  const std::string html = Html(size_t(state.range(0)));
  const uint8_t *bytes = reinterpret_cast<const uint8_t *>(html.data());
  double ours = 0, copy = 0;
  for (auto _ : state) {
    const double seconds = qd_bench::Seconds([&] {
      std::string block;
      if (!QdClipboardEncodeHtmlBlock(bytes, html.size(), &block)) abort();
      std::string document = QdClipboardDecodeHtmlBlock(
          reinterpret_cast<const uint8_t *>(block.data()), block.size());
      benchmark::DoNotOptimize(document.data());
    });
    // Only our round trip counts as the benchmark's time; the copy is the peer.
    state.SetIterationTime(seconds);
    ours += seconds;
    copy += qd_bench::Seconds([&] {
      std::string there(html.size(), '\0');
      memcpy(there.data(), html.data(), html.size());
      benchmark::DoNotOptimize(there.data());
      std::string back(there.size(), '\0');
      memcpy(back.data(), there.data(), there.size());
      benchmark::DoNotOptimize(back.data());
    });
  }
  const double mean = ours / double(state.iterations());
  qd_bench::ReportPeer(state, "copy", mean, copy / double(state.iterations()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClipboardHtmlBlockRoundTrip)->Apply([](benchmark::internal::Benchmark *b) {
  b->UseManualTime()->Unit(benchmark::kMillisecond);
  qd_bench::Sizes(b, {64 << 10, 10 << 20});
});

}  // namespace
