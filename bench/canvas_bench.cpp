// The canvas library: a paint handler's frame of rectangles in alternating paints and lines of
// text on an 800 × 600 canvas, against the same frame drawn with plain Cairo and Pango; and SVG
// path data of many commands read and written, against a bare strtod scan of the same text.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stdlib.h>

#include <string>

#include "bench_support.h"
#include "engine/extensions/extensions.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "vm/canvas/canvas.h"
#include "vm/machine/machine.h"

namespace {

// The foundation, the system layer, the machine, the canvas module (which the program starts
// when extension code first needs it, while these loops call its functions directly), the
// graphics library and the engine's fonts, once per program.
bool Start() {
  // The static keeps the first result, so a failed start is not tried again. The chain stops at
  // the first step that fails, and a later step runs only once those before it have succeeded.
  static const bool started = [] {
    if (!QdInitialize() || !QdSInitialize() || !QdScriptInitialize() ||
        !QdCanvasModuleEnsureStarted() || !QdGInitialize())
      return false;
    QdExtensionInstallCanvasFonts();
    return true;
  }();
  return started;
}

// The caller owns the returned paint and must release it; the colour is only needed to make it and
// is released here.
QdValueRef Solid(float r, float g, float b) {
  QdValueRef color = nullptr, paint = nullptr;
  QdCanvasColorMakeRGBA(r, g, b, 1, &color);
  QdCanvasSolidPaintMakeWithColor(color, &paint);
  QdValueRelease(color);
  return paint;
}

void DrawOurs(QdValueRef canvas, int64_t rectangles, int64_t lines, QdValueRef paints[2],
              QdStringRef text) {
  // Each rectangle makes and releases its own rectangle and path values, as a paint handler would,
  // so that cost is part of the frame.
  for (int64_t i = 0; i < rectangles; i++) {
    QdValueRef rectangle = nullptr, path = nullptr;
    // A grid of 40 by 30 cells, 20 pixels apart, fills the 800 × 600 canvas, and the 18-pixel
    // squares leave a gap of 2. After 1200 rectangles it starts again from the top: number 1245
    // lands in column 5 of row 1, at 100, 20.
    const float x = float(i % 40) * 20, y = float(i / 40 % 30) * 20;
    QdCanvasRectangleMakeWithLTRB(x, y, x + 18, y + 18, &rectangle);
    QdCanvasPathMakeWithRectangle(rectangle, &path);
    QdCanvasSetPaint(paints[i & 1], canvas);
    QdCanvasFillPath(path, canvas);
    QdValueRelease(path);
    QdValueRelease(rectangle);
  }
  // The loop may end on the second paint, so the first is set again to give the text the same red
  // as the peer's.
  QdCanvasSetPaint(paints[0], canvas);
  for (int64_t i = 0; i < lines; i++) {
    QdValueRef point = nullptr;
    QdCanvasPointMake(10, float(12 + i * 6 % 590), &point);
    QdCanvasFillText(text, point, canvas);
    QdValueRelease(point);
  }
}

// Must keep the same grid, colours and text positions as DrawOurs, or the ratio compares two
// different frames.
void DrawPeer(cairo_t *cr, PangoLayout *layout, int64_t rectangles, int64_t lines) {
  for (int64_t i = 0; i < rectangles; i++) {
    const double x = double(i % 40) * 20, y = double(i / 40 % 30) * 20;
    if (i & 1)
      cairo_set_source_rgba(cr, 0, 0, 1, 1);
    else
      cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, x, y, 18, 18);
    cairo_fill(cr);
  }
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  for (int64_t i = 0; i < lines; i++) {
    // Pango places a layout by its top left corner, so the baseline is subtracted to put the
    // text's baseline at the given height. Pango measures in units of 1/PANGO_SCALE, and the
    // integer division keeps whole pixels only.
    cairo_move_to(cr, 10,
                  double(12 + i * 6 % 590) - pango_layout_get_baseline(layout) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
  }
}

const char kLine[] = "The quick brown fox jumps over the lazy dog 0123456789";

// range(0): rectangles; the frame also draws a tenth as many lines of text.
void BM_PaintFrame(benchmark::State &state) {
  if (!Start()) {
    state.SkipWithError("the canvas library did not start");
    return;
  }
  // With 1000 rectangles the frame has 100 lines of text.
  const int64_t rectangles = state.range(0), lines = rectangles / 10;
  QdAutoRef<QdProperListRef> size;
  const double side[2] = {800, 600};
  QdCanvasListCreateWithReals(side, 2, &size);
  QdValueRef canvas = nullptr;
  QdCanvasNewCanvasWithSize(size, &canvas);
  QdValueRef font = nullptr;
  QdAutoRef<QdStringRef> family;
  QdStringCreateWithCString("DejaVu Sans", &family);
  QdCanvasFontMakeWithSize(family, false, false, 12, &font);
  if (canvas == nullptr || font == nullptr) {
    state.SkipWithError("no canvas");
    return;
  }
  // The font is set once, before the loop, and serves every line of text in every frame.
  QdCanvasSetFont(font, canvas);
  QdValueRef paints[2] = {Solid(1, 0, 0), Solid(0, 0, 1)};
  QdStringRef text = nullptr;
  QdStringCreateWithCString(kLine, &text);

  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
  cairo_t *cr = cairo_create(surface);
  PangoLayout *layout = pango_cairo_create_layout(cr);
  PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans");
  // An absolute size is in device units, so this is 12 pixels whatever the resolution; a plain
  // size would be 12 points.
  pango_font_description_set_absolute_size(description, 12 * PANGO_SCALE);
  pango_layout_set_font_description(layout, description);
  // The text is set once and Pango keeps the laid-out lines until the layout changes, so the
  // peer's timed part draws them without laying them out again.
  pango_layout_set_text(layout, kLine, -1);

  double ours = 0, theirs = 0;
  for (auto _ : state) {
    // Both frames are timed in every round, so a change in the machine's load falls on both sides
    // alike.
    ours += qd_bench::Seconds([&] { DrawOurs(canvas, rectangles, lines, paints, text); });
    theirs += qd_bench::Seconds([&] { DrawPeer(cr, layout, rectangles, lines); });
  }
  const double rounds = double(state.iterations());
  state.counters["ms_per_frame"] = ours / rounds * 1000;
  qd_bench::ReportPeer(state, "cairo_pango", ours / rounds, theirs / rounds);

  pango_font_description_free(description);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // These are plain references and are released by hand; size and family are held by QdAutoRef and
  // let go by themselves.
  QdValueRelease(text);
  QdValueRelease(paints[0]);
  QdValueRelease(paints[1]);
  QdValueRelease(font);
  QdValueRelease(canvas);
}

BENCHMARK(BM_PaintFrame)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {100, 1000});
    })
    ->Unit(benchmark::kMillisecond);

// Path data of count commands: moves, lines and cubics.
std::string PathText(int64_t count) {
  std::string text;
  for (int64_t i = 0; i < count; i++) {
    // The first three commands come out as "M0.5 0.25", "L7,1.75" and "C1.5 2.5 2 -3.125 14 4".
    // Nothing separates one command from the next but its letter, and the data starts with a move,
    // as SVG path data must.
    const int x = int(i % 700), y = int(i * 7 % 500);
    switch (i % 3) {
      case 0:
        text += "M" + std::to_string(x) + ".5 " + std::to_string(y) + ".25";
        break;
      case 1:
        text += "L" + std::to_string(y) + "," + std::to_string(x) + ".75";
        break;
      default:
        text += "C1.5 2.5 " + std::to_string(x) + " -3.125 " + std::to_string(y) + " 4";
        break;
    }
  }
  return text;
}

// The peer: every number of the text read with strtod, the letters stepped over.
double ScanWithStrtod(const std::string &text) {
  const char *p = text.c_str();
  double total = 0;
  while (*p != '\0') {
    char *end;
    const double value = strtod(p, &end);
    // strtod leaves end at p when no number starts there, so letters and commas are passed one
    // character at a time; it skips spaces itself. "M0.5 0.25L7,1.75" adds up to 9.5.
    if (end == p) {
      p++;
      continue;
    }
    total += value;
    p = end;
  }
  return total;
}

// range(0): commands.
void BM_PathData(benchmark::State &state) {
  if (!Start()) {
    state.SkipWithError("the canvas library did not start");
    return;
  }
  const std::string text = PathText(state.range(0));
  double ours = 0, theirs = 0, sink = 0;
  for (auto _ : state) {
    // The time covers making the path, reading, writing and releasing it; the text was built
    // before the loop.
    ours += qd_bench::Seconds([&] {
      QdGPathRef path = nullptr;
      QdGPathCreateMutable(&path);
      QdCanvasPathDataError error;
      std::string written;
      if (QdCanvasPathDataRead(text.data(), text.size(), path, &error))
        QdCanvasPathDataWrite(path, &written);
      // The sizes and sums go into sink, which is handed to DoNotOptimize after the loop, so the
      // compiler cannot drop the work as unused.
      sink += double(written.size());
      QdGPathRelease(path);
    });
    theirs += qd_bench::Seconds([&] { sink += ScanWithStrtod(text); });
  }
  benchmark::DoNotOptimize(sink);
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "strtod", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_PathData)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 10000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
