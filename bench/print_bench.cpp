// Printing to PDF: fifty text-heavy cards through the recording context and the PDF writer,
// against the same drawing made straight on a Cairo PDF surface in the same run; and a card of
// many rasterised blended groups, whose time must grow with the count of groups, not faster.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <string>

#include "bench_support.h"
#include "engine/print/print.h"
#include "engine/script/script.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

constexpr int kLines = 30;

bool Start() {
  static const bool started = QdInitialize() && QdGInitialize() && QdScriptStateInitialize();
  return started;
}

std::string LineText(int card, int line) {
  return "Card " + std::to_string(card) + ", line " + std::to_string(line) +
         ": the quick brown fox jumps over the lazy dog";
}

void DrawTextCard(void *info, QdDrawContext *ctx, QdRectangle area) {
  int card = int(reinterpret_cast<intptr_t>(info));
  ctx->setForeground({0xffff, 0xffff, 0xffff});
  ctx->fillRect(area, false);
  ctx->setForeground({0x2000, 0x4000, 0x8000});
  ctx->fillRect({10, 10, 280, 20}, false);
  ctx->setForeground({0, 0, 0});
  for (int line = 0; line < kLines; ++line) {
    QdAutoRef<QdStringRef> text;
    if (!QdStringCreateWithCString(LineText(card, line).c_str(), &text)) return;
    ctx->drawText(10, int16_t(50 + line * 12), text, nullptr, false, 0, 0);
  }
}

std::string OutputPath(const char *name) {
  return "/tmp/quaverline-print-bench-" + std::to_string(getpid()) + "-" + name + ".pdf";
}

void PrintOurs(int cards, const std::string &path) {
  QdCustomPrinter *printer = nullptr;
  if (!QdCustomPrinterCreateForType("pdf", path.c_str(), {}, nullptr, &printer)) return;
  printer->beginJob();
  for (int card = 0; card < cards; ++card) {
    printer->printArea({0, 0, 300, 440}, DrawTextCard, reinterpret_cast<void *>(intptr_t(card)));
    printer->printBreak();
  }
  printer->endJob();
  delete printer;
}

// The same pages drawn by hand: background, bar and lines of text laid out by Pango.
void PrintCairo(int cards, const std::string &path) {
  cairo_surface_t *surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
  cairo_t *cr = cairo_create(surface);
  PangoLayout *layout = pango_cairo_create_layout(cr);
  PangoFontDescription *font = pango_font_description_from_string("DejaVu Sans 12px");
  pango_layout_set_font_description(layout, font);
  for (int card = 0; card < cards; ++card) {
    cairo_save(cr);
    cairo_translate(cr, 72, 72);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, 300, 440);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.125, 0.25, 0.5);
    cairo_rectangle(cr, 10, 10, 280, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int line = 0; line < kLines; ++line) {
      std::string text = LineText(card, line);
      pango_layout_set_text(layout, text.data(), int(text.size()));
      cairo_move_to(cr, 10, 50 + line * 12 - pango_layout_get_baseline(layout) / PANGO_SCALE);
      pango_cairo_show_layout(cr, layout);
    }
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

// range(0): cards.
void BM_PdfTextCards(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the engine did not start");
  int cards = int(state.range(0));
  std::string ours_path = OutputPath("ours"), cairo_path = OutputPath("cairo");
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] { PrintOurs(cards, ours_path); });
    theirs += qd_bench::Seconds([&] { PrintCairo(cards, cairo_path); });
  }
  unlink(ours_path.c_str());
  unlink(cairo_path.c_str());
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "cairo_pdf", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_PdfTextCards)
    ->Apply([](benchmark::internal::Benchmark *b) { qd_bench::Sizes(b, {2, 50}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Groups in an ink the PDF writer has no blend mode for, so each one is rasterised; each is
// clipped to its own square, as a control's drawing is.
void DrawGroups(void *info, QdDrawContext *ctx, QdRectangle area) {
  int groups = int(reinterpret_cast<intptr_t>(info));
  ctx->setForeground({0xffff, 0xffff, 0xffff});
  ctx->fillRect(area, false);
  for (int i = 0; i < groups; ++i) {
    QdRectangle square = {int16_t(i * 7 % 280), int16_t(i * 13 % 380), 16, 16};
    ctx->save();
    ctx->clipToRect(square);
    ctx->setFunction(kQdInkAddOver);
    ctx->begin(false);
    ctx->setFunction(kQdInkSrcCopy);
    ctx->setForeground({uint16_t(i * 97), 0x8000, uint16_t(0xffff - i * 31)});
    ctx->fillRect(square, false);
    ctx->end();
    ctx->restore();
  }
}

double PrintGroups(int groups) {
  std::string path = OutputPath("groups");
  double seconds = qd_bench::Seconds([&] {
    QdCustomPrinter *printer = nullptr;
    if (!QdCustomPrinterCreateForType("pdf", path.c_str(), {}, nullptr, &printer)) return;
    printer->printArea({0, 0, 300, 400}, DrawGroups, reinterpret_cast<void *>(intptr_t(groups)));
    delete printer;
  });
  unlink(path.c_str());
  return seconds;
}

// range(0): groups of the large card; the peer is a card of a tenth as many.
void BM_BlendedGroups(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the engine did not start");
  int groups = int(state.range(0));
  double large = 0, small = 0;
  for (auto _ : state) {
    large += PrintGroups(groups);
    small += PrintGroups(groups / 10);
  }
  double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "tenth", large / rounds, small / rounds);
}

BENCHMARK(BM_BlendedGroups)
    ->Apply([](benchmark::internal::Benchmark *b) { qd_bench::Sizes(b, {20, 1000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
