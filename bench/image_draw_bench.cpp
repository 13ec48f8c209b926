// Speed of drawing image controls: 200 PNG-backed 256 x 256 images redrawn on a 1920 x 1080
// surface against Cairo painting the same 200 decoded surfaces (with the decodes after the first
// pass counted, which should stay 0), and a 2000 x 2000 picture drawn at "best" quality into
// 1000 x 1000 (one resample, then plain draws) against drawing a 1000 x 1000 picture as it is.
// Each reports the ratio of our time to the peer's (x_cairo, x_plain).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <stdlib.h>

#include <vector>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/image/image.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

namespace {

void Start() {
  // The comma operator runs these calls from left to right, with the stacks first, and yields true
  // whatever they return.
  static bool started = (qd_bench::StartStacks(), QdRenderLibraryInitialize(),
                         QdImageLibraryInitialize(), QdImageRepCacheInitialize(), true);
  (void)started;
}

// A 256 x 256 picture of smooth colour with some transparency, as PNG bytes.
std::vector<uint8_t> PngBytes(uint32_t side) {
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapCreate(side, side, &bitmap)) abort();
  // x and y go unmasked into red and green, so side must not exceed 256 or they would spill into
  // the next channel. The pixel at x = 200, y = 100 has alpha 300 & 255 = 44 and blue 20000 & 255
  // = 32, which makes 0x2CC86420.
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      QdImageBitmapSetPixel(bitmap, x, y,
                            uint32_t((x + y) & 0xFF) << 24 | x << 16 | y << 8 | ((x * y) & 0xFF));
  QdImageBitmapCheckTransparency(bitmap);
  QdAutoRef<QdDataRef> data;
  if (!QdImageBitmapEncodePngData(bitmap, &data)) abort();
  QdImageBitmapDestroy(bitmap);
  // Copies the bytes out, because the data reference is released when this function returns.
  return std::vector<uint8_t>(QdDataGetBytePtr(data), QdDataGetBytePtr(data) + QdDataGetLength(data));
}

void BM_ImageRedraw(benchmark::State &state) {
  Start();
  const uint32_t count = 200, side = 256;
  const std::vector<uint8_t> png = PngBytes(side);
  std::vector<QdImage *> images;
  for (uint32_t i = 0; i < count; ++i) {
    QdImage *image = new QdImage;
    // Twenty columns and ten rows of overlapping images: number 45 lies at 415, 160. The last
    // column ends at 1833 and the last row at 976, so no image is clipped by the surface.
    image->rect = {int16_t((i % 20) * 83), int16_t((i / 20) * 80), uint16_t(side), uint16_t(side)};
    if (!image->setEncodedBytes(png.data(), uint32_t(png.size()))) abort();
    images.push_back(image);
  }
  QdGraphicsContext dc(1920, 1080, true);
  const QdRectangle all = {0, 0, 1920, 1080};
  auto redraw = [&] {
    for (QdImage *image : images) image->draw(&dc, all, false, false);
  };
  // This untimed pass makes each image decode. The frame pointers noted after it are compared with
  // those after the timing, and a changed pointer counts as a new decode. The casts rely on images
  // set from encoded bytes having a QdDecodedImageRep.
  redraw();
  std::vector<QdImageGFrame *> decoded;
  for (QdImage *image : images) decoded.push_back(static_cast<QdDecodedImageRep *>(image->rep)->imageFrames);

  // The peer: the same decoded surfaces painted by Cairo at the same places.
  cairo_surface_t *target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
  cairo_t *cr = cairo_create(target);
  std::vector<cairo_surface_t *> surfaces;
  for (QdImage *image : images) {
    QdImageGFrame frame = {nullptr, 1, 1};
    if (!image->rep->lockImageFrame(0, 1, frame)) abort();
    // The extra reference keeps the surface usable after the frame is unlocked. It is given back
    // at the end, before the images are deleted.
    surfaces.push_back(cairo_surface_reference(QdGImageGetSurface(frame.image)));
    image->rep->unlockImageFrame(0, frame);
  }
  auto paint = [&] {
    for (size_t i = 0; i < surfaces.size(); ++i) {
      cairo_set_source_surface(cr, surfaces[i], images[i]->rect.x, images[i]->rect.y);
      cairo_paint(cr);
    }
    cairo_surface_flush(target);
  };
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      // One iteration is 100 passes over 200 images, 20,000 draws for each side.
      for (int pass = 0; pass < 100; ++pass) redraw();
    });
    theirs += qd_bench::Seconds([&] {
      for (int pass = 0; pass < 100; ++pass) paint();
    });
  }
  uint32_t decodes = 0;
  for (size_t i = 0; i < images.size(); ++i)
    if (static_cast<QdDecodedImageRep *>(images[i]->rep)->imageFrames != decoded[i]) decodes++;
  state.counters["decodes_after_first"] = decodes;
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "cairo", ours / rounds, theirs / rounds);
  for (cairo_surface_t *surface : surfaces) cairo_surface_destroy(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  for (QdImage *image : images) delete image;
}
// A fixed count keeps the library from choosing its own number of iterations for such long rounds.
BENCHMARK(BM_ImageRedraw)->Iterations(3)->Unit(benchmark::kMillisecond);

// Makes an opaque test picture of side x side pixels shown in a square of rect_side, so unequal
// sides force scaling when it is drawn. The caller deletes the image.
QdImage *PixelImage(uint32_t side, uint32_t rect_side, uint8_t quality) {
  std::vector<uint8_t> bytes(size_t(side) * side * 4);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 7) ^ (i >> 9));
  // The format puts alpha first in memory, so every fourth byte from 0 on is set to opaque.
  for (size_t i = 0; i < bytes.size(); i += 4) bytes[i] = 0xFF;
  QdAutoRef<QdDataRef> data;
  if (!QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data)) abort();
  QdImageRep *rep = nullptr;
  if (!QdImageRepCreateWithPixels(data, side, side, kQdImagePixelFormatArgb, false, &rep)) abort();
  QdImage *image = new QdImage;
  image->rect = {0, 0, uint16_t(rect_side), uint16_t(rect_side)};
  image->setRep(rep);
  // Drops the reference from the creation; from here the image alone keeps the rep.
  QdImageRepRelease(rep);
  image->resizeQuality = quality;
  return image;
}

void BM_BestQualityDraw(benchmark::State &state) {
  Start();
  QdImage *best = PixelImage(2000, 1000, 2);
  QdImage *plain = PixelImage(1000, 1000, 0);
  QdGraphicsContext dc(1000, 1000, true);
  const QdRectangle all = {0, 0, 1000, 1000};
  // The first draw is timed by itself, as it includes the resampling from 2000 to 1000. The rounds
  // below then measure repeated draws, and the plain picture also gets one draw before them.
  const double resample = qd_bench::Seconds([&] { best->draw(&dc, all, false, false); });
  plain->draw(&dc, all, false, false);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int i = 0; i < 20; ++i) best->draw(&dc, all, false, false);
    });
    theirs += qd_bench::Seconds([&] {
      for (int i = 0; i < 20; ++i) plain->draw(&dc, all, false, false);
    });
  }
  state.counters["resample_s"] = resample;
  // Shows 1 when the image still holds a resampled copy after the rounds; with 0 the repeated
  // draws did not have one to use.
  state.counters["resampled_copy"] = best->drawRep != nullptr ? 1 : 0;
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "plain", ours / rounds, theirs / rounds);
  delete best;
  delete plain;
}
BENCHMARK(BM_BestQualityDraw)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
