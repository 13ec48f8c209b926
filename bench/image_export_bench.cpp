// Exporting a picture to a PNG file as the export command does (the disk check, a replacement of
// the file in its folder, the encoder, the durable rename) against bare libpng encoding the same
// pixels with the same transforms into a file of its own, flushed to the disk as well, in the
// same run. Reports the ratio of our time to the peer's (x_libpng); the goal is within 1.2.
#include <fcntl.h>
#include <png.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/commands/commands.h"
#include "engine/image/image.h"

namespace {

// A photograph-like opaque picture: smooth gradients with noise.
std::vector<uint32_t> Picture(uint32_t width, uint32_t height) {
  std::vector<uint32_t> pixels(size_t(width) * height);
  uint32_t seed = 7;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      const uint32_t noise = seed >> 28;
      const uint32_t r = (x * 255 / width + noise) & 0xFF, g = (y * 255 / height + noise) & 0xFF,
                     b = (x + y) & 0xFF;
      pixels[size_t(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  return pixels;
}

void BarePngToFile(const std::vector<uint32_t> &pixels, uint32_t width, uint32_t height,
                   const char *path) {
  FILE *file = fopen(path, "wb");
  if (file == nullptr) abort();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_bgr(png);
  for (uint32_t y = 0; y < height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels.data() + size_t(y) * width));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  if (fflush(file) != 0 || fsync(fileno(file)) != 0 || fclose(file) != 0) abort();
}

void BM_ExportPngFile(benchmark::State &state) {
  static bool started = QdInitialize();
  (void)started;
  const uint32_t side = uint32_t(state.range(0));
  const std::vector<uint32_t> pixels = Picture(side, side);
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapCreate(side, side, &bitmap)) abort();
  memcpy(bitmap->pixels, pixels.data(), pixels.size() * 4);
  QdImageBitmapCheckTransparency(bitmap);

  char folder[] = "/tmp/qd-export-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) abort();
  const std::string ours_path = std::string(folder) + "/ours.png";
  const std::string peer_path = std::string(folder) + "/peer.png";
  QdAutoRef<QdStringRef> path;
  if (!QdStringCreateWithCString(ours_path.c_str(), &path)) abort();
  QdExecContext context(nullptr, nullptr, nullptr);
  const QdExecImageExportSettings settings = {
      kQdImageExportPng, {kQdImagePaletteNone, nullptr, 256}, nullptr};

  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      QdExecInterfaceExportBitmapToFile(context, bitmap, true, settings, path, nullptr);
      if (context.hasError()) abort();
    });
    theirs += qd_bench::Seconds([&] { BarePngToFile(pixels, side, side, peer_path.c_str()); });
  }
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "libpng", ours / rounds, theirs / rounds);
  printf("export of a %u² picture to a PNG file: %.1f ms, libpng %.1f ms, ratio %.2f\n", side,
         ours / rounds * 1000, theirs / rounds * 1000, ours / theirs);
  unlink(ours_path.c_str());
  unlink(peer_path.c_str());
  rmdir(folder);
  QdImageBitmapDestroy(bitmap);
}

BENCHMARK(BM_ExportPngFile)->Apply([](benchmark::internal::Benchmark *b) {
  qd_bench::Sizes(b, {200, 2000})->Unit(benchmark::kMillisecond);
});

}  // namespace
