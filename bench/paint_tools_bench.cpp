// Speed of the paint tools: a 200-move brush drag over a 2000 x 2000 picture against Cairo
// masking the same A8 mask onto a surface of that size 200 times (the mask painted through is
// the whole picture's at every step), with the p99 step times; and the bucket fill of a maze of
// 4000 x 4000 against a plain queue flood fill into a byte mask. Each prints the ratio of our
// time to the peer's (x_cairo, x_queue).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"

namespace {

class BrushTool : public QdStackServices {
 public:
  uint32_t getObjectTool(QdObject *) override { return kQdPaintToolBrush; }
};

void Start() {
  static bool started = (QdInitialize(), QdPredefinedNamesCreate(), QdStackLibraryInitialize(),
                         QdImageLibraryInitialize(), true);
  (void)started;
  static BrushTool tool;
  gStackServices = &tool;
}

// A round 16-pixel stamp.
QdGImageRef RoundStamp() {
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapCreate(16, 16, &bitmap)) abort();
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      const int32_t dx = int32_t(x) * 2 - 15, dy = int32_t(y) * 2 - 15;
      QdImageBitmapSetPixel(bitmap, x, y, dx * dx + dy * dy <= 225 ? 0xFF000000 : 0);
    }
  QdImageBitmapCheckTransparency(bitmap);
  QdGImageRef image = nullptr;
  if (!QdImageBitmapCreateGImage(bitmap, true, &image)) abort();
  QdImageBitmapDestroy(bitmap);
  return image;
}

void BM_BrushDrag(benchmark::State &state) {
  Start();
  const uint32_t side = uint32_t(qd_bench::Size(200, 2000)), moves = 200;
  QdGImageRef stamp = RoundStamp();
  QdPaintToolSetShape(kQdPaintShapePropertyBrush, stamp, 8, 8);
  QdImage image;
  image.rect = {0, 0, uint16_t(side), uint16_t(side)};
  if (!image.beginEditing()) abort();
  QdEditableImageRep *rep = image.getEditableRep();

  // The peer: the same size of A8 mask painted black through cairo_mask_surface.
  cairo_surface_t *target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(side), int(side));
  cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, int(side), int(side));
  cairo_t *cr = cairo_create(target);
  // The peer's mask holds the same kind of stroke, so Cairo cannot skip it as clear.
  cairo_t *stroke = cairo_create(mask);
  cairo_set_line_width(stroke, 16);
  cairo_move_to(stroke, 10, 10);
  cairo_line_to(stroke, side - 10, side / 2);
  cairo_stroke(stroke);
  cairo_destroy(stroke);
  cairo_surface_flush(mask);
  std::vector<double> ours_steps, peer_steps;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    rep->mouseMove(10, 10);
    rep->mouseDown(1);
    for (uint32_t i = 1; i <= moves; ++i) {
      const int32_t x = int32_t(10 + (side - 20) * i / moves);
      const int32_t y = int32_t(10 + (side - 20) * i / (2 * moves));
      const double step = qd_bench::Seconds([&] { rep->mouseMove(x, y); });
      ours += step;
      ours_steps.push_back(step);
    }
    rep->mouseUp(1);
    for (uint32_t i = 1; i <= moves; ++i) {
      const double step = qd_bench::Seconds([&] {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_mask_surface(cr, mask, 0, 0);
        cairo_surface_flush(target);
      });
      theirs += step;
      peer_steps.push_back(step);
    }
  }
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "cairo", ours / rounds, theirs / rounds);
  qd_bench::ReportLatencies(state, "brush step", "cairo_mask_surface", ours_steps, peer_steps);
  cairo_destroy(cr);
  cairo_surface_destroy(mask);
  cairo_surface_destroy(target);
  QdUndoListClear(&gUndoList);
  QdPaintToolSetShape(kQdPaintShapePropertyBrush, nullptr, 1, 1);
  QdGImageRelease(stamp);
}
BENCHMARK(BM_BrushDrag)->Iterations(3)->Unit(benchmark::kMillisecond);

// A maze on odd cells: walls black, passages white, carved as a random spanning tree so the
// whole passage system is one winding region.
QdImageBitmap *Maze(uint32_t side) {
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapCreate(side, side, &bitmap)) abort();
  QdImageBitmapFill(bitmap, 0xFF000000);
  const uint32_t cells = (side - 1) / 2;
  std::vector<uint8_t> seen(size_t(cells) * cells, 0);
  std::vector<uint32_t> stack = {0};
  seen[0] = 1;
  std::mt19937 random(4000);
  auto open = [&](uint32_t x, uint32_t y) { QdImageBitmapSetPixel(bitmap, x, y, 0xFFFFFFFF); };
  open(1, 1);
  while (!stack.empty()) {
    const uint32_t cell = stack.back(), cx = cell % cells, cy = cell / cells;
    uint32_t next[4], count = 0;
    if (cx > 0 && !seen[cell - 1]) next[count++] = cell - 1;
    if (cx + 1 < cells && !seen[cell + 1]) next[count++] = cell + 1;
    if (cy > 0 && !seen[cell - cells]) next[count++] = cell - cells;
    if (cy + 1 < cells && !seen[cell + cells]) next[count++] = cell + cells;
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const uint32_t chosen = next[random() % count], nx = chosen % cells, ny = chosen / cells;
    seen[chosen] = 1;
    open(2 * nx + 1, 2 * ny + 1);
    open(cx + nx + 1, cy + ny + 1);
    stack.push_back(chosen);
  }
  return bitmap;
}

// The peer: a queue of pixel indices, four neighbours each.
uint32_t QueueFill(const QdImageBitmap *bitmap, uint32_t x, uint32_t y, uint8_t *mask,
                   std::vector<uint32_t> &queue) {
  const uint32_t w = bitmap->width, h = bitmap->height;
  const uint32_t value = QdImageBitmapGetPixel(bitmap, x, y);
  queue.clear();
  queue.push_back(y * w + x);
  mask[y * w + x] = 255;
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t at = queue[head], px = at % w, py = at / w;
    const uint32_t around[4] = {px > 0 ? at - 1 : at, px + 1 < w ? at + 1 : at,
                                py > 0 ? at - w : at, py + 1 < h ? at + w : at};
    for (uint32_t n : around)
      if (mask[n] == 0 && bitmap->pixels[n] == value) {
        mask[n] = 255;
        queue.push_back(n);
      }
  }
  return uint32_t(queue.size());
}

void BM_BucketFillMaze(benchmark::State &state) {
  Start();
  const uint32_t side = uint32_t(qd_bench::Size(401, 4001));
  QdImageBitmap *maze = Maze(side);
  QdPaintMask mask;
  if (!QdPaintMaskPrepare(side, side, &mask)) abort();
  std::vector<uint8_t> peer_mask(size_t(side) * side);
  std::vector<uint32_t> queue;
  double ours = 0, theirs = 0;
  uint32_t filled = 0;
  for (auto _ : state) {
    memset(mask.raster.pixels, 0, size_t(mask.raster.stride) * side);
    ours += qd_bench::Seconds([&] {
      if (!QdImageBitmapBucketFill(maze, 0xFFFFFFFF, &mask.raster, 1, 1)) abort();
    });
    memset(peer_mask.data(), 0, peer_mask.size());
    theirs += qd_bench::Seconds([&] { filled = QueueFill(maze, 1, 1, peer_mask.data(), queue); });
  }
  uint32_t marked = 0;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      marked += static_cast<uint8_t *>(mask.raster.pixels)[size_t(y) * mask.raster.stride + x] != 0;
  if (marked != filled) abort();
  state.counters["pixels"] = filled;
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "queue", ours / rounds, theirs / rounds);
  printf("bucket fill of a %u maze: ours %.1f ms, queue %.1f ms, ratio %.2f\n", side,
         ours / rounds * 1e3, theirs / rounds * 1e3, ours / theirs);
  QdPaintMaskFree(&mask);
  QdImageBitmapDestroy(maze);
}
BENCHMARK(BM_BucketFillMaze)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
