// A filled 3,500-point polygon with a square marker on every vertex, drawn by the graphic
// control into an offscreen context and hit-tested at a grid of points, against the same
// polygon and markers filled and stroked straight with Cairo and the same points tested with
// cairo_in_fill in the same run; the time of one draw and hit-test round of each and the ratio.
#include <cairo.h>
#include <math.h>

#include <vector>

#include "bench_support.h"
#include "engine/controls/controls.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

constexpr int32_t kSize = 600;
constexpr int32_t kHitStep = 20;

// A star-like outline around the centre whose radius wobbles with the angle.
std::vector<QdPoint> Outline(int32_t count) {
  std::vector<QdPoint> points;
  for (int32_t i = 0; i < count; ++i) {
    const double a = 2 * M_PI * i / count;
    const double r = 200 + 80 * sin(a * 37);
    points.push_back({int16_t(300 + r * cos(a)), int16_t(300 + r * sin(a))});
  }
  points.push_back(points.front());
  return points;
}

const std::vector<QdPoint> kMarker = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}};

void DrawOurs(QdGraphic &graphic, std::vector<uint32_t> &pixels, int32_t *r_hits) {
  {
    QdGraphicsContext context(kSize, kSize, uint32_t(kSize) * 4, pixels.data(), true);
    graphic.draw(&context, {0, 0, uint16_t(kSize), uint16_t(kSize)}, false, false);
  }
  int32_t hits = 0;
  for (int16_t y = 0; y < kSize; y += kHitStep)
    for (int16_t x = 0; x < kSize; x += kHitStep) hits += graphic.isInRectangle({x, y, 1, 1});
  *r_hits = hits;
}

void Path(cairo_t *cr, const std::vector<QdPoint> &points, double dx, double dy) {
  cairo_move_to(cr, points[0].x + dx + 0.5, points[0].y + dy + 0.5);
  for (size_t i = 1; i < points.size(); ++i)
    cairo_line_to(cr, points[i].x + dx + 0.5, points[i].y + dy + 0.5);
  cairo_close_path(cr);
}

void DrawPeer(const std::vector<QdPoint> &points, std::vector<uint32_t> &pixels, int32_t *r_hits) {
  cairo_surface_t *surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels.data()),
                                          CAIRO_FORMAT_ARGB32, kSize, kSize, kSize * 4);
  cairo_t *cr = cairo_create(surface);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
  Path(cr, points, 0, 0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  for (QdPoint p : points) {
    Path(cr, kMarker, p.x, p.y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
  }
  Path(cr, points, 0, 0);
  int32_t hits = 0;
  for (int32_t y = 0; y < kSize; y += kHitStep)
    for (int32_t x = 0; x < kSize; x += kHitStep) hits += cairo_in_fill(cr, x, y);
  *r_hits = hits;
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_GraphicPolygonDrawAndHit(benchmark::State &state) {
  qd_bench::StartEngineLoop();
  const std::vector<QdPoint> points = Outline(int32_t(state.range(0)) - 1);
  QdGraphic graphic;
  graphic.flags = (graphic.flags & ~kQdGraphicFlagStyle) | kQdGraphicStylePolygon;
  graphic.setFlag(true,
                  kQdGraphicFlagFilled | kQdGraphicFlagMarkerDrawn | kQdGraphicFlagMarkerFilled);
  graphic.lineSize = 2;
  graphic.points = points;
  graphic.markerPoints = kMarker;
  graphic.recomputeRectangle();
  std::vector<uint32_t> pixels(size_t(kSize) * kSize);
  double ours = 0, theirs = 0;
  int32_t our_hits = 0, their_hits = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] { DrawOurs(graphic, pixels, &our_hits); });
    theirs += qd_bench::Seconds([&] { DrawPeer(points, pixels, &their_hits); });
  }
  const double rounds = double(state.iterations());
  state.counters["ours_ms"] = ours / rounds * 1000;
  state.counters["hits"] = our_hits;
  state.counters["peer_hits"] = their_hits;
  qd_bench::ReportPeer(state, "cairo", ours / rounds, theirs / rounds);
}

BENCHMARK(BM_GraphicPolygonDrawAndHit)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {350, 3500});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
