// The stored forms of pictures against their peers in the same run: the run-length form of a
// painted 2000² picture (8 colours, and 32-bit with 1,000 colours) compressed and decompressed
// against zlib at level 1 over the same pixels, and median cut with mapping to 256 colours of a
// 1000² photograph against giflib's GifQuantizeBuffer (the dithered time reported beside it).
// Each reports the ratio of our time to the peer's (x_<peer>) and the compressed sizes.
#include <gif_lib.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "engine/image/image.h"

namespace {

void Start() {
  static bool started = QdInitialize();
  (void)started;
}

QdImageBitmap *Painted(uint32_t side, uint32_t colours) {
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(side, side, &bitmap)) abort();
  for (uint32_t y = 0; y < side; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < side; ++x) {
      // Flat strokes a few pixels long, as painted pictures have.
      uint32_t colour = colours <= 8 ? (x / 37 + y / 53) % colours : (x / 7 + y * 13) % colours;
      // Scatters neighbouring indexes over the colour range. The multiplier is odd, so different
      // indexes below 2^24 give different 24-bit colours and the number of colours is kept: 0
      // gives black and 1 gives 0x3779B1.
      row[x] = 0xFF000000u | (colour * 2654435761u & 0xFFFFFF);
    }
  }
  QdImageBitmapCheckTransparency(bitmap);
  return bitmap;
}

QdImageBitmap *Photo(uint32_t side) {
  QdImageBitmap *bitmap;
  if (!QdImageBitmapCreate(side, side, &bitmap)) abort();
  uint32_t seed = 1;
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x) {
      seed = seed * 1103515245 + 12345;
      // Noise runs from 0 to 31 in red and green, and half of it, 0 to 15, goes into blue. Sums
      // above 255 wrap within their channel.
      uint32_t noise = seed >> 27;
      uint32_t r = (x * 255 / side + noise) & 0xFF, g = (y * 255 / side + noise) & 0xFF,
               b = ((x + y) * 255 / (2 * side) + (noise >> 1)) & 0xFF;
      QdImageBitmapRow(bitmap, y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  return bitmap;
}

// Times four steps separately in each round. Freeing the results stays outside the clocks, and the
// last record is kept after the loop to measure its size.
void RunLength(benchmark::State &state, uint32_t colours) {
  Start();
  uint32_t side = uint32_t(qd_bench::Size(200, 2000));
  QdImageBitmap *bitmap = Painted(side, colours);
  uLong raw = uLong(side) * side * 4;
  // compressBound gives the largest size zlib can need, so compress2 cannot run out of room. Both
  // buffers are allocated once, outside the timing.
  std::vector<Bytef> zipped(compressBound(raw)), unzipped(raw);
  uLongf zipped_size = 0;
  QdImageCompressedBitmap *record = nullptr;
  double compress = 0, zlib_compress = 0, decompress = 0, zlib_decompress = 0;
  for (auto _ : state) {
    if (record != nullptr) QdImageCompressedBitmapDestroy(record);
    compress += qd_bench::Seconds([&] {
      if (!QdImageBitmapCompressRle(bitmap, &record)) abort();
    });
    zlib_compress += qd_bench::Seconds([&] {
      // This size is capacity on the way in and compressed length on the way out. Without the
      // reset, the next round would offer only the previous length as room. The raw input is read
      // as one block, so the bitmap's rows must lie without gaps.
      zipped_size = zipped.size();
      if (compress2(zipped.data(), &zipped_size, reinterpret_cast<const Bytef *>(bitmap->pixels),
                    raw, 1) != Z_OK)
        abort();
    });
    QdImageBitmap *back = nullptr;
    decompress += qd_bench::Seconds([&] {
      if (!QdImageBitmapDecompressRle(record, &back)) abort();
    });
    QdImageBitmapDestroy(back);
    zlib_decompress += qd_bench::Seconds([&] {
      uLongf size = raw;
      if (uncompress(unzipped.data(), &size, zipped.data(), zipped_size) != Z_OK) abort();
    });
  }
  // Adds every part of the stored form: the data, the mask and, when the record is split into
  // planes, one size for each of its colours.
  uint64_t stored = record->dataSize + record->maskSize;
  if (record->planes != nullptr)
    for (uint32_t i = 0; i < record->colorCount; ++i) stored += record->planeSizes[i];
  double rounds = double(state.iterations());
  state.counters["compress_s"] = compress / rounds;
  state.counters["decompress_s"] = decompress / rounds;
  state.counters["zlib1_compress_s"] = zlib_compress / rounds;
  state.counters["zlib1_decompress_s"] = zlib_decompress / rounds;
  // Dividing the sums gives the same ratio as dividing the averages, since both cover the same
  // rounds.
  state.counters["x_zlib1_compress"] = compress / zlib_compress;
  state.counters["x_zlib1_decompress"] = decompress / zlib_decompress;
  state.counters["bytes"] = double(stored);
  state.counters["zlib1_bytes"] = double(zipped_size);
  QdImageCompressedBitmapDestroy(record);
  QdImageBitmapDestroy(bitmap);
}

void BM_RunLengthEightColours(benchmark::State &state) {
  RunLength(state, 8);
}
BENCHMARK(BM_RunLengthEightColours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunLengthThousandColours(benchmark::State &state) {
  RunLength(state, 1000);
}
BENCHMARK(BM_RunLengthThousandColours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MedianCut256(benchmark::State &state) {
  Start();
  uint32_t side = uint32_t(qd_bench::Size(100, 1000));
  QdImageBitmap *photo = Photo(side);
  size_t count = size_t(side) * side;
  // giflib takes the three channels as separate arrays, so the split is done once beforehand and
  // not charged to it.
  std::vector<GifByteType> red(count), green(count), blue(count), out(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t pixel = photo->pixels[i];
    red[i] = GifByteType(pixel >> 16), green[i] = GifByteType(pixel >> 8), blue[i] = GifByteType(pixel);
  }
  std::vector<GifColorType> map(256);
  QdImagePaletteSettings settings = {kQdImagePaletteOptimal, nullptr, 256};
  double ours = 0, theirs = 0, dithered = 0;
  for (auto _ : state) {
    QdImageIndexedBitmap *indexed;
    ours += qd_bench::Seconds([&] {
      if (!QdImageBitmapQuantize(photo, settings, false, false, &indexed)) abort();
    });
    QdImageIndexedBitmapDestroy(indexed);
    // The same call with dithering switched on. It is reported by itself and is no part of the
    // ratio, because the giflib call does no dithering.
    dithered += qd_bench::Seconds([&] {
      if (!QdImageBitmapQuantize(photo, settings, true, false, &indexed)) abort();
    });
    QdImageIndexedBitmapDestroy(indexed);
    theirs += qd_bench::Seconds([&] {
      // The call replaces this with the number of colours it really used, so it starts from 256
      // again each round.
      int size = 256;
      if (GifQuantizeBuffer(side, side, &size, red.data(), green.data(), blue.data(), out.data(),
                            map.data()) != GIF_OK)
        abort();
    });
  }
  double rounds = double(state.iterations());
  state.counters["ours_s"] = ours / rounds;
  state.counters["dithered_s"] = dithered / rounds;
  qd_bench::ReportPeer(state, "giflib", ours / rounds, theirs / rounds);
  QdImageBitmapDestroy(photo);
}
BENCHMARK(BM_MedianCut256)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
