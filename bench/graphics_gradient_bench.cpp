// Radial, spiral and sqrtxy gradient fills through the generalized gradient shader, plain and
// filtered, against Cairo's own radial gradient over the same area in the same run.
#include <cairo.h>

#include "bench_support.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

// The foundation first, then the graphics library, once per program.
bool Start() {
  static const bool started = QdInitialize() && QdGInitialize();
  return started;
}

const float kOffsets[3] = {0, 0.5f, 1};
const QdGColor kColors[3] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF};

void FillOurs(int size, int function, QdGImageFilter filter) {
  QdGContextRef ctx;
  if (!QdGContextCreate(size, size, true, &ctx)) return;
  float half = float(size) / 2;
  QdGContextSetFillGradient(ctx, function, kOffsets, kColors, 3, false, true, 1,
                            {half, 0, 0, half, half, half}, filter);
  QdGContextBeginPath(ctx);
  QdGContextAddRectangle(ctx, {{0, 0}, {float(size), float(size)}});
  QdGContextFill(ctx);
  QdGContextRelease(ctx);
}

void FillCairo(int size) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t *cr = cairo_create(surface);
  double half = size / 2.0;
  cairo_pattern_t *radial = cairo_pattern_create_radial(half, half, 0, half, half, half);
  for (int i = 0; i < 3; i++) {
    QdGColor c = kColors[i];
    cairo_pattern_add_color_stop_rgba(radial, kOffsets[i], ((c >> 16) & 255) / 255.0,
                                      ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                                      (c >> 24) / 255.0);
  }
  cairo_pattern_set_extend(radial, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, radial);
  cairo_rectangle(cr, 0, 0, size, size);
  cairo_fill(cr);
  cairo_pattern_destroy(radial);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// range(0): side in pixels; range(1): gradient function; range(2): filter.
void BM_GradientFill(benchmark::State &state) {
  if (!Start()) state.SkipWithError("the graphics library did not start");
  int size = int(state.range(0));
  // The peer runs in the same rounds, interleaved, so that a busy machine slows both alike.
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] { FillOurs(size, int(state.range(1)), int(state.range(2))); });
    theirs += qd_bench::Seconds([&] { FillCairo(size); });
  }
  double rounds_run = double(state.iterations());
  qd_bench::ReportPeer(state, "cairo_radial", ours / rounds_run, theirs / rounds_run);
}

void GradientArgs(benchmark::internal::Benchmark *bench) {
  const int64_t size = qd_bench::Size(64, 1000);
  for (int function : {kQdGGradientFunctionRadial, kQdGGradientFunctionSpiral,
                       kQdGGradientFunctionSqrtXY}) {
    for (int filter = 0; filter < 2; filter++) bench->Args({size, function, filter});
  }
}

BENCHMARK(BM_GradientFill)->Apply(GradientArgs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
