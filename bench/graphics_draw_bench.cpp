// Hairline lines and rectangles, and rounded rectangles, drawn into small contexts through the
// graphics library, against the same shapes drawn through plain Cairo in the same run.
#include <cairo.h>
#include <math.h>

#include "bench_support.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

// The foundation first, then the graphics library, once per program.
bool Start() {
  static const bool started = QdInitialize() && QdGInitialize();
  return started;
}

// Draws count shapes of the kind into a fresh 32×32 context.
void DrawOurs(int64_t count, int kind, bool antialias) {
  QdGContextRef ctx;
  if (!QdGContextCreate(32, 32, true, &ctx)) return;
  QdGContextSetShouldAntialias(ctx, antialias);
  QdGContextSetStrokeRGBAColor(ctx, 0, 0, 0, 1);
  for (int64_t i = 0; i < count; i++) {
    float o = float(i % 16);
    QdGContextBeginPath(ctx);
    if (kind == 0) {
      QdGContextAddLine(ctx, {o + 0.5f, 0.5f}, {31.5f - o, 31.5f});
      QdGContextStroke(ctx);
    } else if (kind == 1) {
      QdGContextAddRectangle(ctx, {{o + 0.5f, o + 0.5f}, {12, 9}});
      QdGContextStroke(ctx);
    } else {
      QdGContextAddRoundedRectangle(ctx, {{o, o}, {14, 12}}, {4, 4});
      QdGContextFill(ctx);
    }
  }
  QdGContextRelease(ctx);
}

void DrawCairo(int64_t count, int kind, bool antialias) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  cairo_t *cr = cairo_create(surface);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_set_line_width(cr, 1);
  for (int64_t i = 0; i < count; i++) {
    double o = double(i % 16);
    if (kind == 0) {
      cairo_move_to(cr, o + 0.5, 0.5);
      cairo_line_to(cr, 31.5 - o, 31.5);
      cairo_stroke(cr);
    } else if (kind == 1) {
      cairo_rectangle(cr, o + 0.5, o + 0.5, 12, 9);
      cairo_stroke(cr);
    } else {
      double x = o, y = o, w = 14, h = 12, r = 4;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
      cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
      cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// range(0): shapes; range(1): 0 lines, 1 rectangles, 2 rounded rectangles; range(2): antialias.
void BM_Shapes(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  int64_t count = state.range(0);
  int kind = int(state.range(1));
  bool antialias = state.range(2) != 0;
  // The peer runs in the same rounds, interleaved, so that a busy machine slows both alike.
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] { DrawOurs(count, kind, antialias); });
    theirs += qd_bench::Seconds([&] { DrawCairo(count, kind, antialias); });
  }
  double rounds_run = double(state.iterations());
  qd_bench::ReportPeer(state, "cairo", ours / rounds_run, theirs / rounds_run);
}

void ShapeArgs(benchmark::internal::Benchmark *bench) {
  for (int kind = 0; kind < 3; kind++) {
    for (int antialias = 0; antialias < 2; antialias++) {
      int64_t count = kind == 2 ? 10000 : 100000;
      bench->Args({qd_bench::Size(100, count), kind, antialias});
    }
  }
}

BENCHMARK(BM_Shapes)->Apply(ShapeArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
