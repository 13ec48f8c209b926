// Speed of dragging a scroll bar's thumb: each move of the mouse clamps the value, formats it
// and sends "scrollbarDrag" to an empty handler of the scroll bar. Measured beside sending the
// same messages with the same texts straight to the scroll bar in the same run ("x_send": our
// time over the plain sends', 1 meaning the drag costs nothing beyond the message).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/controls/controls.h"

namespace {

QdAutoRef<QdStringRef> Text(const char *text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text, &string)) abort();
  return string;
}

struct Bar {
  BenchObject<kQdChunkTypeStack> stack{nullptr};
  BenchObject<kQdChunkTypeCard> card{&stack};
  QdScrollbar *bar = new QdScrollbar;

  Bar() {
    bar->parent = &card;
    bar->rect = {0, 0, 420, 20};
    bar->endValue = 1000;
    bar->thumbSize = 10;
    bar->layoutValueArea();
    bar->setScriptRef(Text("on scrollbarDrag p\nend scrollbarDrag\n"));
    // Shown as an open card shows it, without a window to draw in.
    bar->openCount = 1;
  }
  ~Bar() {
    bar->openCount = 0;
    delete bar;
  }
};

void BM_ThumbDrags(benchmark::State &state) {
  qd_bench::StartScriptEngine();
  const int64_t n = state.range(0);
  Bar fixture;
  QdScrollbar *bar = fixture.bar;
  const QdRectangle thumb = bar->getThumbRect(0);
  bar->recordMove(thumb.x + 2, 10);
  gMouseButtons = 1;
  bar->mouseDown(1);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < n; ++i) bar->mouseMove(thumb.x + 2 + int32_t(i % 300), 10);
    });
    // The same messages sent with the texts the drag formats.
    theirs += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < n; ++i) {
        QdAutoRef<QdStringRef> value;
        if (!QdFormatNumber(double(i % 300) * 990 / 378, 0, 0, 0, &value)) abort();
        QdObjectSendMessageWithString(bar, gNameScrollbarDrag, value);
      }
    });
  }
  bar->mouseUp(1, false);
  gMouseButtons = 0;
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportPeer(state, "send", ours, theirs);
}
BENCHMARK(BM_ThumbDrags)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
